#!/usr/bin/python3
# Prints what a screen reader sees of one process: every accessible object of
# its application, one a line, as
#   depth <TAB> role <TAB> name <TAB> actions <TAB> states <TAB> description
# With --press NAME it first does the first action of the push button called
# NAME. Waits (with a limit) for the process to appear on the accessibility bus
# and, with --want TEXT, for a line containing TEXT.
import argparse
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
            name = obj.name or ""
            desc = obj.description or ""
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
    if args.press:
        for obj, line in lines:
            fields = line.split("\t")
            if fields[1] == "push button" and fields[2] == args.press:
                obj.queryAction().doAction(0)
                break
        else:
            print("no push button called " + args.press, file=sys.stderr)
            return 1
    for _, line in lines:
        print(line)
    return 0

sys.exit(main())
