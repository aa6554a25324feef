#!/usr/bin/python3
# Stands in for a desktop portal that offers global shortcuts, on the session
# bus: answers CreateSession and BindShortcuts as the portal does (through
# Response signals on request objects), writes each request to a log, one line
# a shortcut ("bind <id> <preferred trigger> <description>"), and sends
# Activated for a shortcut when asked through its own Press(id) method.
#   shortcuts_portal.py <log file>   (writes "ready" to it once it owns its name)
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"

XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.StandIn">
    <method name="Press"><arg type="s" direction="in"/></method>
  </interface>
</node>
"""

log_path = sys.argv[1]
sessions = []


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


def request_path(sender, options):
    token = options.get("handle_token", "t")
    return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)


def respond(connection, sender, path, results):
    def send():
        connection.emit_signal(sender, path, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (0, results)))
        return False
    GLib.idle_add(send)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "CreateSession":
        options = parameters.unpack()[0]
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), options.get("session_handle_token", "s"))
        sessions.append(session)
        log("session")
        reply = request_path(sender, options)
        invocation.return_value(GLib.Variant("(o)", (reply,)))
        respond(connection, sender, reply, {"session_handle": GLib.Variant("s", session)})
    elif method == "BindShortcuts":
        session, shortcuts, parent, options = parameters.unpack()
        bound = []
        for shortcut_id, props in shortcuts:
            log("bind %s %s %s" % (shortcut_id, props.get("preferred_trigger", "-"), props.get("description", "-")))
            bound.append((shortcut_id, {"description": GLib.Variant("s", props.get("description", "")),
                                        "trigger_description": GLib.Variant("s", props.get("preferred_trigger", ""))}))
        reply = request_path(sender, options)
        invocation.return_value(GLib.Variant("(o)", (reply,)))
        respond(connection, sender, reply, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})
    elif method == "Press":
        (shortcut_id,) = parameters.unpack()
        for session in sessions:
            connection.emit_signal(None, PATH, SHORTCUTS, "Activated",
                                   GLib.Variant("(osta{sv})", (session, shortcut_id, 0, {})))
        invocation.return_value(None)


def on_get(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        connection.register_object(PATH, interface, on_call, on_get, None)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                 lambda connection, name: log("ready"), lambda connection, name: sys.exit(1))
GLib.MainLoop().run()
