// What an open note does about its file when another writer (a sync engine, the Manager) may have changed it.
#pragma once

/// What the note knows when it looks at its file again.
struct OutsideChangeFacts {
    bool fileChanged = false;  ///< the file is not what the note last read or wrote
    bool fileExists = true;    ///< something is at the note's path now
    bool hasEdits = false;     ///< the note holds changes not yet written
    bool busy = false;         ///< the user is dragging, sizing, typing in or asking about the note
};

enum class OutsideAction {
    Keep,        ///< nothing changed: the note and its file stay as they are
    Later,       ///< look again once the user has let go of the note
    Reload,      ///< show the file's version; nothing of the note is lost
    Close,       ///< the file went away and the note holds nothing of its own
    KeepBoth,    ///< the other version becomes a note of its own, then the note writes its file
    WriteAsNew,  ///< the file went away under edits: the edits become a new note
};

/// The one rule both the save and the folder's watch follow. A version from
/// outside is never written over, and edits are never thrown away: when both
/// exist, both are kept. Without edits the file wins, even while the user
/// holds the note, but it is taken only once they let go.
OutsideAction DecideOutsideChange(const OutsideChangeFacts& facts);
