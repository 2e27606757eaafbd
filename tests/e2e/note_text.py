#!/usr/bin/python3
"""Waits until a running note program shows a text in a note, as a screen
reader reads it (AT-SPI: the note's object is named after its title and
described by its text).

usage: note_text.py APP_PID TIMEOUT_SECONDS TITLE TEXT
Exits 0 once an object of process APP_PID named TITLE has TEXT in its
description; 1, printing what those objects said last, when none has in time."""
import sys

from accessible_find import applications, poll, walk


def descriptions(app, title):
    """The descriptions of the objects of app named title."""
    found = []
    walk(app, lambda a: a.name == title, found)
    texts = []
    for accessible in found:
        try:
            texts.append(accessible.description or "")
        except Exception:  # an object that went away meanwhile
            continue
    return texts


def main():
    pid, timeout, title, text = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
    seen = []

    def look():
        for app in applications(pid):
            seen[:] = descriptions(app, title)
            if any(text in description for description in seen):
                return True
        return None

    if poll(timeout, look):
        return 0
    print("no %r in the notes titled %r of process %d: %r" % (text, title, pid, seen), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
