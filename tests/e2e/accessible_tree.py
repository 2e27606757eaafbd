#!/usr/bin/python3
"""Prints an application's accessibility tree as a screen reader reads it
(AT-SPI): one line per object, "role|name|description", indented by depth.

usage: accessible_tree.py APP_NAME TIMEOUT_SECONDS EXPECTED_NAME...
Waits until APP_NAME's tree holds an object named after each EXPECTED_NAME,
then prints the tree; exits 1, naming the missing ones, when they do not all
appear in time."""
import sys
import time

import pyatspi


def walk(accessible, depth, lines):
    try:
        role = accessible.getRoleName()
        name = accessible.name or ""
        description = accessible.description or ""
    except Exception:  # an object that went away meanwhile
        return
    lines.append("%s%s|%s|%s" % ("  " * depth, role, name, description.replace("\n", "\\n")))
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, lines)


def main():
    app_name, timeout, expected = sys.argv[1], float(sys.argv[2]), set(sys.argv[3:])
    deadline = time.monotonic() + timeout
    missing = expected
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != app_name:
                continue
            lines = []
            walk(app, 0, lines)
            missing = expected - {line.strip().split("|")[1] for line in lines}
            if not missing:
                print("\n".join(lines))
                return 0
        time.sleep(0.2)
    print("no object named %s in %r" % (", ".join(sorted(missing)), app_name), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
