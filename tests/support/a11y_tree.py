#!/usr/bin/python3
# Prints what a screen reader sees of one process: every accessible object of
# its application, one a line, as
#   depth <TAB> role <TAB> name <TAB> actions <TAB> states <TAB> description
# With --type NAME=TEXT it first moves the focus to the entry called NAME and
# types TEXT on the keyboard there, as a screen reader's user does; with
# --press NAME it then does the first action of the push button or link
# called NAME (or whose name begins with the word NAME). Waits (with a limit)
# for the process to appear on the accessibility bus and, with --want TEXT,
# for a line containing TEXT. Names and descriptions are put on one line.
import argparse
import subprocess
import sys
import time

import pyatspi

LIMIT_S = 30

def lines_of(app):
    out = []

    # The tree is a tree; the depth limit only guards against a broken one.
    def walk(obj, depth):
        if obj is None or depth > 40:
            return
        try:
            role = obj.getRoleName()
            # A link's name is all its text, lines and all: one line here.
            name = " ".join((obj.name or "").split())
            desc = " ".join((obj.description or "").split())
        except Exception:
            return
        actions = []
        try:
            action = obj.queryAction()
            actions = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
        except Exception:
            pass
        states = obj.getState()
        flags = [n for n, s in (("focusable", pyatspi.STATE_FOCUSABLE), ("showing", pyatspi.STATE_SHOWING),
                                ("visible", pyatspi.STATE_VISIBLE)) if states.contains(s)]
        out.append((obj, "\t".join([str(depth), role, name, ",".join(actions), ",".join(flags), desc])))
        try:
            count = obj.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = obj.getChildAtIndex(i)
            except Exception:
                continue
            walk(child, depth + 1)

    walk(app, 0)
    return out

def wait_until(condition):
    deadline = time.monotonic() + LIMIT_S
    while time.monotonic() < deadline and not condition():
        time.sleep(0.05)

def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("--press")
    parser.add_argument("--type", action="append", default=[])
    parser.add_argument("--want", action="append", default=[])
    args = parser.parse_args()
    deadline = time.monotonic() + LIMIT_S
    lines = []
    while time.monotonic() < deadline:
        app = find_app(args.pid)
        if app is not None:
            lines = lines_of(app)
            text = "\n".join(line for _, line in lines)
            if all(w in text for w in args.want):
                break
        time.sleep(0.1)
    for typed in args.type:
        name, _, text = typed.partition("=")
        for obj, line in lines:
            fields = line.split("\t")
            if fields[1] in ("entry", "password text") and fields[2] == name:
                obj.queryComponent().grabFocus()
                wait_until(lambda: obj.getState().contains(pyatspi.STATE_FOCUSED))
                subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
                # The keys reach the page in their own time; a password's
                # characters are hidden, but they are counted.
                wait_until(lambda: obj.queryText().characterCount == len(text))
                break
        else:
            print("no entry called " + name, file=sys.stderr)
            return 1
    if args.press:
        for obj, line in lines:
            fields = line.split("\t")
            if fields[1] in ("push button", "link") and (fields[2] + " ").startswith(args.press + " "):
                obj.queryAction().doAction(0)
                break
        else:
            print("no push button or link called " + args.press + " in:", file=sys.stderr)
            for _, line in lines:
                print("  " + line, file=sys.stderr)
            return 1
    for _, line in lines:
        print(line)
    return 0

sys.exit(main())
