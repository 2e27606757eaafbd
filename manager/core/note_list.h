// The Manager's notes without a window: reading the notes directory into entries, their order, pictures and header edits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/alarm_math.h"
#include "common/data_layout.h"
#include "common/file_identity.h"
#include "common/note_file.h"

/// One listed note: the file it came from and its contents, header kept byte for byte.
struct NoteEntry {
    std::string directory;
    std::string fileName;
    NoteFile note;
    /// The file as it was read for the list, or as the Manager last wrote it.
    FileIdentity identity;
    /// Title and body as a search reads them (NoteSearchText), made when the file is read.
    std::string searchText;

    std::string Path() const { return directory + "/" + fileName; }
    /// Whether the file is a conflict copy a sync engine made (IsEngineConflictCopy).
    bool IsConflictCopy() const;
};

using NoteEntries = std::vector<std::unique_ptr<NoteEntry>>;
/// Entries as rows of a list, in its order; the entries live elsewhere.
using NoteRows = std::vector<NoteEntry*>;

/// The picture of a list row, as an index into the list's picture list.
enum class EntryPicture {
    NoAlarm = 0,
    AlarmPassedOrRepeating = 1,
    AlarmFuture = 2,
    Hidden = 3,
    ConflictCopy = 4,
};

/// Columns of the list, also the keys it can be sorted by.
enum NoteColumn { COLUMN_TITLE = 0, COLUMN_CREATED = 1, COLUMN_MODIFIED = 2 };

/// The current time in seconds since 1970, or -1 when it does not fit 32 bits.
std::int32_t NowSeconds();

/// Hidden wins; then no alarm (alarmTime <= 0); then passed or repeating; else a future single alarm.
EntryPicture PictureOf(const NoteFileHeader& header, std::int32_t now);
/// As PictureOf for the entry's header, except that a conflict copy that is
/// not hidden shows ConflictCopy.
EntryPicture PictureOf(const NoteEntry& entry, std::int32_t now);

/// The title as the list shows it: a conflict copy's says so, so that it reads
/// apart from its original, also to a screen reader. A Syncthing copy shows
/// the time in its name (ShownNoteTitle); any other copy carries conflictMark
/// after its title (" (conflict copy)", translated by the caller).
std::u16string ListTitle(const NoteEntry& entry, const std::u16string& conflictMark);

/// UTF-16 code units compared as unsigned numbers, a proper prefix first: -1, 0 or 1.
int CompareTitles(const std::u16string& a, const std::u16string& b);

/// Sorts ascending by the column's key (dates: an unknown one first); ties keep
/// the order they had (the listing order).
/// An unknown column leaves the order as it is.
void SortEntries(NoteEntries& entries, int column);

/// Reads dir/name into a new entry (null unless the result is Ok).
NoteReadResult ReadNoteEntry(const std::string& dir, const std::string& name, std::unique_ptr<NoteEntry>& entry);

/// What a full read of a notes directory gave.
struct NotesListing {
    bool opened = false;
    NoteEntries entries;
    std::vector<std::string> unreadable;  ///< full paths of files that are there but cannot be read as notes
};

/// Lists dir and reads every file; a file that is gone by the time it is read is skipped quietly.
NotesListing ReadNotesDirectory(const std::string& dir);

/// The header edits of the Manager's operations; every other byte stays as read.
void ToggleHiddenFlag(NoteFileHeader& header);
void ResetStoredPosition(NoteFileHeader& header);

/// What is at an entry's path now, against what the list read there.
enum class EntryOnDisk {
    AsListed,    ///< the same bytes (or the bytes the Manager itself wrote last)
    Changed,     ///< other bytes that read as a note: someone wrote it since
    Unreadable,  ///< something that cannot be read as a note
    Gone,        ///< nothing: removed since
};

/// Compares the file at the entry's path with the identity recorded in the
/// entry (StillAsRecorded); the entry itself is left as it is. A write of the
/// Manager may go ahead only on AsListed: anything else would replace a
/// version the list has not shown.
EntryOnDisk CompareWithDisk(const NoteEntry& entry);

/// Stamps modified with now and writes the entry to its file, crash-safely,
/// recording the identity written. The lengths and the time stay in the entry
/// even when the write fails.
WriteResult StampAndWriteEntry(NoteEntry& entry, std::int32_t now);

/// Size shown for a note: title and body length in UTF-16 code units.
long NoteSizeInUnits(const NoteFile& note);
