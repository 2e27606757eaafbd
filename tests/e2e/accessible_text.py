#!/usr/bin/python3
"""Reads the text a running application is editing as a screen reader does
(AT-SPI), and hears what it reports while the user types.

usage: accessible_text.py listen APP_PID EVENTS_FILE
    Writes one line per event of the text objects of process APP_PID to
    EVENTS_FILE until killed:
    "focus ROLE|NAME", "insert OFFSET TEXT", "delete OFFSET TEXT",
    "caret OFFSET" (line breaks in TEXT written as \\n); "ready" first, once
    every application has been told of it: what the caller asks of the
    application after that is answered after its events are on their way.
usage: accessible_text.py read APP_PID TIMEOUT_SECONDS [OFFSET...]
    Once the application has a focused object that gives text, prints
    "role=", "name=", "states=" (sorted, comma-separated), "text=",
    "caret=", "line=" (the line at the caret), and for each OFFSET
    "word@OFFSET=" (getTextAtOffset, word start to word start),
    "wordstring@OFFSET=" (getStringAtOffset, the word itself) and
    "line@OFFSET=". Exits 1, saying what it saw, when there is none in time."""
import sys

import pyatspi

from accessible_find import applications, poll, walk


def escaped(text):
    return (text or "").replace("\\", "\\\\").replace("\n", "\\n")


def process_of(accessible):
    try:
        return accessible.get_process_id()
    except Exception:
        return None


def listen(pid, path):
    out = open(path, "w", buffering=1)

    def on_event(event):
        try:
            source = event.source
            # Labels (a note's date, say) tell their changes too: only text objects count.
            if process_of(source) != pid or source.getRoleName() != "text":
                return
            kind = event.type
            if kind.startswith("object:state-changed:focused"):
                if event.detail1:
                    out.write("focus %s|%s\n" % (source.getRoleName(), source.name or ""))
            elif kind.startswith("object:text-changed:insert"):
                out.write("insert %d %s\n" % (event.detail1, escaped(event.any_data)))
            elif kind.startswith("object:text-changed:delete"):
                out.write("delete %d %s\n" % (event.detail1, escaped(event.any_data)))
            elif kind.startswith("object:text-caret-moved"):
                out.write("caret %d\n" % event.detail1)
        except Exception as error:  # an object that went away meanwhile
            out.write("error %s\n" % error)

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:text-changed",
                                           "object:text-caret-moved")
    # A call answered by the registry after it took the listeners: it has told
    # the applications of them before anything asked of them from here on.
    try:
        pyatspi.Registry.getDesktop(0).getAttributes()
    except Exception:  # an error answers as well
        pass
    out.write("ready\n")
    pyatspi.Registry.start()


def read(pid, timeout, offsets):
    seen = ["no application of process %d" % pid]

    def look():
        for app in applications(pid):
            found = []
            walk(app, lambda a: a.getState().contains(pyatspi.STATE_FOCUSED), found)
            seen[0] = "focused: %s" % [(a.getRoleName(), a.name) for a in found]
            for accessible in found:
                try:
                    text = accessible.queryText()
                except NotImplementedError:
                    continue
                states = sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())
                caret = text.caretOffset
                lines = [
                    "role=" + accessible.getRoleName(),
                    "name=" + (accessible.name or ""),
                    "states=" + ",".join(states),
                    "text=" + escaped(text.getText(0, -1)),
                    "caret=%d" % caret,
                    "line=" + escaped(text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)[0]),
                ]
                for offset in offsets:
                    lines.append("word@%d=%s" % (offset, escaped(
                        text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)[0])))
                    lines.append("wordstring@%d=%s" % (offset, escaped(
                        text.getStringAtOffset(offset, pyatspi.TEXT_GRANULARITY_WORD)[0])))
                    lines.append("line@%d=%s" % (offset, escaped(
                        text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)[0])))
                return lines
        return None

    lines = poll(timeout, look)
    if lines is not None:
        print("\n".join(lines))
        return 0
    print("no focused text in process %d; %s" % (pid, seen[0]), file=sys.stderr)
    return 1


def main():
    mode, pid = sys.argv[1], int(sys.argv[2])
    if mode == "listen":
        listen(pid, sys.argv[3])
        return 0
    return read(pid, float(sys.argv[3]), [int(o) for o in sys.argv[4:]])


if __name__ == "__main__":
    sys.exit(main())
