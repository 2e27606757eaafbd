// The Manager's notes without a window: reading the notes directory into entries, their order, pictures and header edits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/alarm_math.h"
#include "common/data_layout.h"
#include "common/note_file.h"

/// One listed note: the file it came from and its contents, header kept byte for byte.
struct NoteEntry {
    std::string directory;
    std::string fileName;
    NoteFile note;

    std::string Path() const { return directory + "/" + fileName; }
};

using NoteEntries = std::vector<std::unique_ptr<NoteEntry>>;

/// The picture of a list row, as an index into the list's picture list.
enum class EntryPicture {
    NoAlarm = 0,
    AlarmPassedOrRepeating = 1,
    AlarmFuture = 2,
    Hidden = 3,
};

/// Columns of the list, also the keys it can be sorted by.
enum NoteColumn { COLUMN_TITLE = 0, COLUMN_CREATED = 1, COLUMN_MODIFIED = 2 };

/// The current time in seconds since 1970, or -1 when it does not fit 32 bits.
std::int32_t NowSeconds();

/// Hidden wins; then no alarm (alarmTime <= 0); then passed or repeating; else a future single alarm.
EntryPicture PictureOf(const NoteFileHeader& header, std::int32_t now);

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

/// Takes the note as it is on disk now; the entry changes only when the file
/// can be read. An in-place change (the hidden mark, the position) starts from
/// it, so that it never writes an older copy back over what the note program
/// saved meanwhile.
NoteReadResult RereadEntry(NoteEntry& entry);

/// Stamps modified with now and writes the entry to its file, crash-safely. The
/// lengths and the time stay in the entry even when the write fails.
WriteResult StampAndWriteEntry(NoteEntry& entry, std::int32_t now);

/// Size shown for a note: title and body length in UTF-16 code units.
long NoteSizeInUnits(const NoteFile& note);
