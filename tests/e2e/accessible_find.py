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


def find(accessible, role, name, found):
    try:
        if accessible.getRoleName() == role and name in ("*", accessible.name):
            found.append(accessible)
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # an object that went away meanwhile
        return
    for child in children:
        if child is not None:
            find(child, role, name, found)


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
    deadline = time.monotonic() + timeout
    seen = "no application of process %d" % pid
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            found = []
            find(app, role, name, found)
            seen = "%d object(s) %s|%s, states %s, descriptions %s" % (
                len(found), role, name, [sorted(state_names(a)) for a in found], [description(a) for a in found])
            for accessible in found:
                if wanted <= state_names(accessible) and all(description(accessible) == d for d in described):
                    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    print("%d %d %d %d" % (e.x, e.y, e.width, e.height))
                    return 0
        if time.monotonic() >= deadline:
            break
        time.sleep(0.1)
    print("not found: %s|%s with %s; %s" % (role, name, sorted(wanted), seen), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
