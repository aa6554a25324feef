/*
 * Shows the launcher's tray icon. It prefers a StatusNotifierItem on the session bus with a
 * dbusmenu menu, and falls back to a GtkStatusIcon when there is no bus, no watcher or no bus
 * name. Add chooses the kind and Remove undoes whatever was set up; both finish through the
 * changed callback. That callback also fires when the watcher appears or vanishes, or when the
 * status icon's embedding changes. Host requests arrive through static callbacks that get this
 * object as data: Activate and left clicks reach activate, ContextMenu and right clicks reach
 * context_menu, and menu items reach command on a later idle pass.
 */
#include "frame/tray_icon.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "frame/tray_menu.h"
#include "platform/debug_log.h"
#include "skin/resource_ids.h"

namespace qiv {
namespace {

// The watcher's bus name, which the registration call also uses as the interface name.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// The item object is exported at kItemPath and the dbusmenu server at kMenuPath; the Menu property
// reports kMenuPath too.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";

// Introspection data, parsed into a node that lives for the whole process. Its single interface is
// the one registered, and OnMethodCall and OnGetProperty answer it.
constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The tray icon in one of the sizes it is drawn in, or nullptr.
GObjectPtr<GdkPixbuf> LoadIcon(int size) {
  // A size with no icon path gives nullptr without any load attempt. A failed load is reported and
  // also gives nullptr.
  const std::string path = IconPathForId(kTrayIconId, size);
  if (path.empty()) return nullptr;
  GError* error = nullptr;
  auto icon = AdoptRef(gdk_pixbuf_new_from_resource(path.c_str(), &error));
  DebugFailure("tray icon " + path, error);
  return icon;
}

// Makes a synchronous NameHasOwner call with a 1000 ms timeout. A failed call counts as no
// watcher, which makes Add use the status icon.
bool WatcherRuns(GDBusConnection* bus) {
  GError* error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  if (!reply) {
    DebugFailure("asking for the tray watcher", error);
    return false;
  }
  gboolean has_owner = FALSE;
  g_variant_get(reply, "(b)", &has_owner);
  return has_owner;
}

// Requests the name without queuing. Only a primary-owner reply succeeds, so a name already held
// elsewhere makes Add fall back instead of waiting for it.
bool RequestName(GDBusConnection* bus, const std::string& name) {
  GError* error = nullptr;
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "RequestName", g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  if (!reply) {
    DebugFailure("requesting the tray item's bus name", error);
    return false;
  }
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  return result == 1;  // primary owner
}

}  // namespace

TrayIcon::TrayIcon(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

// Remove unregisters the bus object, the name watch and the signal handlers, all of which hold
// this object as data.
TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::Add(const std::string& tip) {
  // A second Add while already added is ignored, including its tip. The tip is stored before
  // either path runs because both paths publish it.
  if (added_) return;
  tip_ = tip;
  added_ = true;
  if (!AddStatusNotifier()) AddStatusIcon();
  Changed();
}

void TrayIcon::Changed() {
  if (callbacks_.changed) callbacks_.changed();
}

bool TrayIcon::AddStatusNotifier() {
  GError* error = nullptr;
  bus_ = AdoptRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus_) {
    DebugFailure("no session bus for the tray item", error);
    return false;
  }
  // The pid and counter make each Add's name distinct, so adding again after Remove does not reuse
  // a released name. For example, process 4321's first Add asks for
  // "org.kde.StatusNotifierItem-4321-1".
  static int counter = 0;
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  // Clearing both makes Remove skip its bus branch once the icon has fallen back.
  if (!WatcherRuns(bus_.get()) || !RequestName(bus_.get(), bus_name_)) {
    bus_name_.clear();
    bus_.reset();
    return false;
  }
  // Parsed on first use and kept for the process. The vtable has no property setter because every
  // property is read-only.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  static const GDBusInterfaceVTable vtable{&TrayIcon::OnMethodCall, &TrayIcon::OnGetProperty, nullptr, {}};
  object_id_ =
      g_dbus_connection_register_object(bus_.get(), kItemPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
  ExportMenu();
  // Starts true because WatcherRuns has just found an owner. The watch callbacks then track the
  // name and report through Changed.
  watcher_present_ = true;
  watcher_watch_ = g_bus_watch_name_on_connection(
      bus_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<TrayIcon*>(data);
        self->watcher_present_ = true;
        self->Changed();
      },
      [](GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<TrayIcon*>(data);
        self->watcher_present_ = false;
        self->Changed();
      },
      this, nullptr);
  // Asynchronous: the watcher may be served by this very main loop.
  g_dbus_connection_call(bus_.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                         nullptr, nullptr);
  // The registration call has no reply handler, so a rejection is not reported. kind_ is set only
  // after every step before it has gone through.
  kind_ = Kind::kStatusNotifier;
  return true;
}

void TrayIcon::ExportMenu() {
  // Each item's dbusmenu id is its command number, which OnMenuItemActivated reads back. Every
  // item connects to the same handler with this object as data.
  menu_server_ = AdoptRef(dbusmenu_server_new(kMenuPath));
  const auto root = AdoptRef(dbusmenu_menuitem_new());
  for (const auto& [text, command] : TrayMenuItems()) {
    const auto item = AdoptRef(dbusmenu_menuitem_new_with_id(command));
    dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, text);
    g_signal_connect(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(&TrayIcon::OnMenuItemActivated),
                     this);
    dbusmenu_menuitem_child_append(root.get(), item.get());
  }
  dbusmenu_server_set_root(menu_server_.get(), root.get());
}

void TrayIcon::OnMenuItemActivated(DbusmenuMenuitem* item, guint, gpointer data) {
  auto* self = static_cast<TrayIcon*>(data);
  // Outside the bus call, so that a prompt's own loop does not hold up the
  // host's request.
  Glib::signal_idle().connect_once(
      sigc::bind(sigc::mem_fun(*self, &TrayIcon::DeliverCommand), dbusmenu_menuitem_get_id(item)));
}

void TrayIcon::DeliverCommand(int command) {
  // A command queued before Remove is dropped, because added_ is already false when the idle pass
  // runs.
  if (added_ && callbacks_.command) callbacks_.command(command);
}

void TrayIcon::AddStatusIcon() {
  const auto sizes = IconSizes(kTrayIconId);
  // Uses the last size IconSizes lists. When there is no size, or that size fails to load, it uses
  // a themed generic icon instead.
  const auto icon = sizes.empty() ? nullptr : LoadIcon(sizes.back());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  status_icon_ = AdoptRef(icon ? gtk_status_icon_new_from_pixbuf(icon.get())
                               : gtk_status_icon_new_from_icon_name("application-x-executable"));
  GtkStatusIcon* status_icon = status_icon_.get();
  gtk_status_icon_set_tooltip_text(status_icon, tip_.c_str());
  gtk_status_icon_set_title(status_icon, tip_.c_str());
  gtk_status_icon_set_name(status_icon, "qiv-jorv");
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_signal_connect(status_icon, "button-press-event", G_CALLBACK(&TrayIcon::OnStatusIconPress), this);
  g_signal_connect(status_icon, "button-release-event", G_CALLBACK(&TrayIcon::OnStatusIconRelease), this);
  g_signal_connect_swapped(status_icon, "notify::embedded", G_CALLBACK(+[](TrayIcon* self) { self->Changed(); }), this);
  kind_ = Kind::kStatusIcon;
}

bool TrayIcon::InNotificationArea() const {
  switch (kind_) {
    case Kind::kStatusNotifier:
      // A notifier counts as shown while the watcher owns its name, and a status icon while GTK
      // reports it embedded. With no icon, the answer is false.
      return watcher_present_;
    case Kind::kStatusIcon:
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      return gtk_status_icon_is_embedded(status_icon_.get());
      G_GNUC_END_IGNORE_DEPRECATIONS
    case Kind::kNone:
      break;
  }
  return false;
}

unsigned long TrayIcon::StatusIconWindow() const {
  if (kind_ != Kind::kStatusIcon || !InNotificationArea()) return 0;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return gtk_status_icon_get_x11_window_id(status_icon_.get());
  G_GNUC_END_IGNORE_DEPRECATIONS
}

std::string TrayIcon::Tooltip() const {
  // The notifier path returns the stored tip while added. The status icon path reads GTK's copy
  // and turns null into an empty string.
  if (kind_ != Kind::kStatusIcon) return added_ ? tip_ : std::string();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_autofree gchar* tip = gtk_status_icon_get_tooltip_text(status_icon_.get());
  G_GNUC_END_IGNORE_DEPRECATIONS
  return tip ? tip : "";
}

void TrayIcon::Remove() {
  if (!added_) return;
  added_ = false;
  // Unwatching first keeps watcher callbacks from running during teardown. The object is
  // unregistered and the menu dropped before the name is released.
  if (watcher_watch_) g_bus_unwatch_name(watcher_watch_);
  watcher_watch_ = 0;
  watcher_present_ = false;
  if (bus_) {
    if (object_id_) g_dbus_connection_unregister_object(bus_.get(), object_id_);
    object_id_ = 0;
    menu_server_.reset();
    g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           1000, nullptr, nullptr, nullptr);
    GError* error = nullptr;
    // ReleaseName is sent without waiting for a reply. The flush pushes it out before the
    // connection reference is dropped.
    g_dbus_connection_flush_sync(bus_.get(), nullptr, &error);
    DebugFailure("removing the tray item", error);
    bus_.reset();
    bus_name_.clear();
  }
  if (status_icon_) {
    // Disconnects the press, release and embedding handlers before hiding the icon, so no later
    // signal reaches this object.
    g_signal_handlers_disconnect_by_data(status_icon_.get(), this);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_visible(status_icon_.get(), FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    status_icon_.reset();
  }
  kind_ = Kind::kNone;
  Changed();
}

void TrayIcon::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<TrayIcon*>(data);
  const std::string name = method;
  // Every method gets an empty reply at once, before any callback runs. SecondaryActivate and
  // Scroll are otherwise ignored, and Activate's coordinates are read but not used.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  gint x = 0, y = 0;
  if (name == "Activate" || name == "ContextMenu") g_variant_get(parameters, "(ii)", &x, &y);
  if (name == "Activate" && self->callbacks_.activate) {
    self->callbacks_.activate();
  } else if (name == "ContextMenu" && self->callbacks_.context_menu) {
    // The host names screen pixels; the menu is placed in logical ones.
    const int scale = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
    // At scale 2, a request at (1200, 40) becomes (600, 20); the division truncates odd pixels.
    self->callbacks_.context_menu(x / scale, y / scale);
  }
}

GVariant* TrayIcon::IconPixmaps() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  // Adds one entry per size that loads and skips sizes that fail, so the array can be empty.
  for (const int size : IconSizes(kTrayIconId)) {
    const auto pixbuf = LoadIcon(size);
    if (!pixbuf) continue;
    // Adding alpha where it is missing makes every pixel four bytes wide, which the loop below
    // relies on.
    const auto rgba = gdk_pixbuf_get_has_alpha(pixbuf.get())
                          ? KeepRef(pixbuf.get())
                          : AdoptRef(gdk_pixbuf_add_alpha(pixbuf.get(), FALSE, 0, 0, 0));
    const int w = gdk_pixbuf_get_width(rgba.get()), h = gdk_pixbuf_get_height(rgba.get());
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
    // ARGB32 in network byte order.
    std::vector<guchar> argb;
    argb.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        // Rows advance by the stride, which may be larger than the width times four. R, G, B, A
        // bytes 10, 20, 30, 255 come out as 255, 10, 20, 30.
        const guchar* p = pixels + row * stride + col * 4;
        argb.insert(argb.end(), {p[3], p[0], p[1], p[2]});
      }
    }
    // The fixed array copies the bytes, so the local vector can go away after each size.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", w, h, bytes);
  }
  return g_variant_builder_end(&builder);
}

GVariant* TrayIcon::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                  GError**, gpointer data) {
  auto* self = static_cast<TrayIcon*>(data);
  const std::string name = property;
  // Title and ToolTip report the tip given to Add. IconName is empty so the host uses IconPixmap,
  // and ItemIsMenu false makes a primary click send Activate instead of opening the menu.
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string("qiv-jorv");
  if (name == "Title") return g_variant_new_string(self->tip_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string("");
  if (name == "IconPixmap") return self->IconPixmaps();
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  // The ToolTip tuple holds an empty icon name, the pixmaps, the tip as title and an empty
  // description.
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", self->IconPixmaps(), self->tip_.c_str(), "");
  }
  return nullptr;
}

gboolean TrayIcon::OnStatusIconPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<TrayIcon*>(data);
  // Only a single left press activates. Double-click events, which GTK also delivers through this
  // signal, do not.
  if (event->type == GDK_BUTTON_PRESS && event->button == 1 && self->callbacks_.activate) {
    self->callbacks_.activate();
  }
  return TRUE;
}

gboolean TrayIcon::OnStatusIconRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<TrayIcon*>(data);
  // A right-button release opens the menu at the event's root coordinates, passed on without the
  // scaling the ContextMenu path applies.
  if (event->button == 3 && self->callbacks_.context_menu) {
    self->callbacks_.context_menu(static_cast<int>(event->x_root), static_cast<int>(event->y_root));
  }
  return TRUE;
}

}  // namespace qiv
