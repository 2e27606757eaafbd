#!/usr/bin/python3
"""Reads what a screen reader reads as the keyboard focus lands (AT-SPI): the
object of a running application that has the focus, as "role|name|description".

usage: accessible_focus.py APP_PID TIMEOUT_SECONDS TEXT
Waits until the focused object of the application of process APP_PID holds
TEXT in its name or description, then prints it; exits 1, saying what had the
focus last, when it does not within the time."""
import sys

import pyatspi

from accessible_find import applications, poll


def focused(accessible):
    """The focused object at or below accessible, or None. The rows of lists
    and tables are not entered: a row that has the focus is not looked for."""
    try:
        if accessible.getState().contains(pyatspi.STATE_FOCUSED):
            return accessible
        if accessible.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST):
            return None
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # an object that went away meanwhile
        return None
    for child in children:
        found = focused(child) if child is not None else None
        if found is not None:
            return found
    return None


def describe(accessible):
    try:
        return "%s|%s|%s" % (accessible.getRoleName(), accessible.name or "",
                             (accessible.description or "").replace("\n", "\\n"))
    except Exception:
        return ""


def main():
    pid, timeout, text = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    seen = ["nothing focused"]

    def look():
        for app in applications(pid):
            found = focused(app)
            if found is not None:
                seen[0] = describe(found)
                if text in seen[0].split("|", 1)[-1]:
                    return seen[0]
        return None

    heard = poll(timeout, look)
    if heard is not None:
        print(heard)
        return 0
    print("no focused object with %r; last focused: %s" % (text, seen[0]), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
