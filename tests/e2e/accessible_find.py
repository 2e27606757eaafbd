#!/usr/bin/python3
"""Finds one object of a running application the way a screen reader does
(AT-SPI) and prints where it is on the screen: "x y width height".

usage: accessible_find.py APP_PID TIMEOUT_SECONDS ROLE NAME [STATE...] [description=TEXT]
Waits until the application of process APP_PID holds an object of role ROLE
(as getRoleName() gives it, e.g. "table cell", "push button", "frame") named
NAME (any name for "*") that has every STATE (pyatspi's state names in lower case without
"STATE_": showing, selected, active...), and the description TEXT when one is
given. Exits 1, saying what it last saw of such objects, when none appears in time."""
import sys
import time

import pyatspi


def walk(accessible, wanted, found):
    """Appends to found every object from accessible down (itself included)
    for which wanted(object) holds."""
    try:
        if wanted(accessible):
            found.append(accessible)
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # an object that went away meanwhile
        return
    for child in children:
        if child is not None:
            walk(child, wanted, found)


def applications(pid):
    """The applications of process pid that the accessibility bus knows now."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:  # an application that went away meanwhile
            continue


def poll(timeout, look):
    """Calls look() every tenth of a second until it gives something other
    than None, which is returned; None once timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        result = look()
        if result is not None or time.monotonic() >= deadline:
            return result
        time.sleep(0.1)


def find(accessible, role, name, found):
    walk(accessible, lambda a: a.getRoleName() == role and name in ("*", a.name), found)


def description(accessible):
    try:
        return accessible.description or ""
    except Exception:
        return None


def state_names(accessible):
    try:
        return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}
    except Exception:
        return set()


def main():
    pid, timeout, role, name = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
    described = [a[len("description="):] for a in sys.argv[5:] if a.startswith("description=")]
    wanted = {s.replace("_", " ") for s in sys.argv[5:] if not s.startswith("description=")}
    seen = ["no application of process %d" % pid]

    def look():
        for app in applications(pid):
            found = []
            find(app, role, name, found)
            seen[0] = "%d object(s) %s|%s, states %s, descriptions %s" % (
                len(found), role, name, [sorted(state_names(a)) for a in found], [description(a) for a in found])
            for accessible in found:
                if wanted <= state_names(accessible) and all(description(accessible) == d for d in described):
                    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return None

    e = poll(timeout, look)
    if e is not None:
        print("%d %d %d %d" % (e.x, e.y, e.width, e.height))
        return 0
    print("not found: %s|%s with %s; %s" % (role, name, sorted(wanted), seen[0]), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
