#!/usr/bin/python3
"""Prints an application's accessibility tree as a screen reader reads it
(AT-SPI): one line per object, "role|name|description", indented by depth.

usage: accessible_tree.py APP_NAME EXPECTED_NAME TIMEOUT_SECONDS
Waits until an object named EXPECTED_NAME is in APP_NAME's tree, then prints
the tree; exits 1 when it does not appear in time."""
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
    app_name, expected, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != app_name:
                continue
            lines = []
            walk(app, 0, lines)
            if any(line.strip().split("|")[1] == expected for line in lines):
                print("\n".join(lines))
                return 0
        time.sleep(0.2)
    print("no object named %r in %r" % (expected, app_name), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
