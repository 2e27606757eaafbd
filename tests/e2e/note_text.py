#!/usr/bin/python3
"""Waits until a running note program shows a text in a note, as a screen
reader reads it (AT-SPI: the note's object is named after its title and
described by its text).

usage: note_text.py APP_PID TIMEOUT_SECONDS TITLE TEXT
Exits 0 once an object of process APP_PID named TITLE has TEXT in its
description; 1, printing what those objects said last, when none has in time."""
import sys
import time

import pyatspi


def described(accessible, title, found):
    try:
        if accessible.name == title:
            found.append(accessible.description or "")
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # an object that went away meanwhile
        return
    for child in children:
        if child is not None:
            described(child, title, found)


def main():
    pid, timeout, title, text = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
    deadline = time.monotonic() + timeout
    seen = []
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            seen = []
            described(app, title, seen)
            if any(text in description for description in seen):
                return 0
        if time.monotonic() >= deadline:
            break
        time.sleep(0.1)
    print("no %r in the notes titled %r of process %d: %r" % (text, title, pid, seen), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
