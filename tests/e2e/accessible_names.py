#!/usr/bin/python3
"""Prints what a screen reader says for each object of one window of a running
application (AT-SPI): one line per object, "role|label|description|states",
where the label is what the object is read as: the names of the objects it
is labelled by (its labelled-by relation), or its own name without one.

usage: accessible_names.py APP_PID TIMEOUT_SECONDS WINDOW_NAME PATTERN...
Waits until the window named WINDOW_NAME (every window for "*") of the
application of process APP_PID holds a line matching each PATTERN (a Python
regular expression), then prints the window's lines; exits 1, naming the
missing ones and printing what it last saw, when they do not all appear in
time."""
import re
import sys

import pyatspi

from accessible_find import applications, poll


def label(accessible):
    try:
        for relation in accessible.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
                return " ".join(t.name for t in targets if t is not None)
    except Exception:
        pass
    return accessible.name or ""


def states(accessible):
    try:
        return ",".join(sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()))
    except Exception:
        return ""


def walk(accessible, lines):
    try:
        line = "%s|%s|%s|%s" % (accessible.getRoleName(), label(accessible),
                                (accessible.description or "").replace("\n", "\\n"), states(accessible))
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # an object that went away meanwhile
        return
    lines.append(line)
    for child in children:
        if child is not None:
            walk(child, lines)


def window_lines(pid, window_name):
    for app in applications(pid):
        try:
            windows = [app.getChildAtIndex(j) for j in range(app.childCount)]
        except Exception:  # an application that went away meanwhile
            continue
        lines = []
        for window in windows:
            if window is not None and window_name in ("*", window.name):
                walk(window, lines)
        return lines
    return []


def main():
    pid, timeout, window_name, expected = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4:]
    seen = [[], expected]

    def look():
        lines = window_lines(pid, window_name)
        missing = [e for e in expected if not any(re.search(e, line) for line in lines)]
        seen[:] = [lines, missing]
        return lines if lines and not missing else None

    lines = poll(timeout, look)
    if lines is not None:
        print("\n".join(lines))
        return 0
    print("missing in %r: %s\n%s" % (window_name, seen[1], "\n".join(seen[0])), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
