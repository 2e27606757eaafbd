// The Manager's notes without a window: reading the notes directory into entries, their order, pictures and header edits.
#include "manager/core/note_list.h"
#include "manager/core/note_search.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

#include <sys/stat.h>

#include "common/note_versions.h"
#include "common/stored_time.h"
#include "common/sync_engine_files.h"

namespace {

// Only COLUMN_CREATED reads the created stamp; every other column, COLUMN_MODIFIED included, reads
// modified, and SortEntries calls this only for those two columns.
std::int32_t TimeOf(const NoteEntry& e, int column)
{
    return column == COLUMN_CREATED ? e.note.header.created : e.note.header.modified;
}

}  // namespace

std::int32_t NowSeconds()
{
    const std::time_t now = std::time(nullptr);
    // Where time_t is 64 bits, a time past the 32-bit range yields -1 rather than a wrapped
    // number; a failing std::time also returns -1, which fits and passes through unchanged.
    if (now < std::numeric_limits<std::int32_t>::min() || now > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(now);
}

// The order of the tests is the precedence. With now 200: alarmTime 0 gives NoAlarm, 100 gives
// AlarmPassedOrRepeating, and 300 gives AlarmFuture unless repeatCount is above 0. When now is -1,
// no positive alarm counts as passed, so only repeatCount can move it out of AlarmFuture.
EntryPicture PictureOf(const NoteFileHeader& header, std::int32_t now)
{
    if (header.HasFlag(NOTE_FLAG_HIDDEN))
        return EntryPicture::Hidden;
    if (header.alarmTime <= 0)
        return EntryPicture::NoAlarm;
    if (header.alarmTime < now || header.repeatCount > 0)
        return EntryPicture::AlarmPassedOrRepeating;
    return EntryPicture::AlarmFuture;
}

bool NoteEntry::IsConflictCopy() const
{
    return IsEngineConflictCopy(fileName);
}

EntryPicture PictureOf(const NoteEntry& entry, std::int32_t now)
{
    const EntryPicture picture = PictureOf(entry.note.header, now);
    // Hidden outranks a conflict copy, so a hidden conflict copy still shows Hidden.
    return picture != EntryPicture::Hidden && entry.IsConflictCopy() ? EntryPicture::ConflictCopy : picture;
}

std::u16string ListTitle(const NoteEntry& entry, const std::u16string& conflictMark)
{
    if (!entry.IsConflictCopy())
        return entry.note.title;
    // A copy whose name says when shows that time, as on the desktop, so that
    // two copies of one note read apart.
    const std::u16string shown = ShownNoteTitle(entry.note.title, entry.fileName);
    // ShownNoteTitle returning the title unchanged means the name carries no time, so the mark is
    // appended: "Shopping" becomes "Shopping" followed by conflictMark.
    return shown != entry.note.title ? shown : entry.note.title + conflictMark;
}

int CompareTitles(const std::u16string& a, const std::u16string& b)
{
    // char16_t is unsigned, so the standard comparison is unit by unit as numbers.
    const int c = a.compare(b);
    // std::u16string::compare promises only a sign, so it is narrowed here to exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SortEntries(NoteEntries& entries, int column)
{
    using Ptr = std::unique_ptr<NoteEntry>;
    switch (column) {
    case COLUMN_TITLE:
        // The sort is stable and the comparator is a strict less-than, so equal titles keep their
        // listing order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Ptr& a, const Ptr& b) { return CompareTitles(a->note.title, b->note.title) < 0; });
        break;
    case COLUMN_CREATED:
    case COLUMN_MODIFIED:
        std::stable_sort(entries.begin(), entries.end(), [column](const Ptr& a, const Ptr& b) {
            // CompareStoredTimes decides where an unknown stamp falls, so dates are never compared
            // directly here.
            return CompareStoredTimes(TimeOf(*a, column), TimeOf(*b, column)) < 0;
        });
        break;
    default:
        break;
    }
}

NoteReadResult ReadNoteEntry(const std::string& dir, const std::string& name, std::unique_ptr<NoteEntry>& entry)
{
    // The entry is built in a local, so the caller's pointer changes only once the result is
    // known.
    auto read = std::make_unique<NoteEntry>();
    read->directory = dir;
    read->fileName = name;
    const NoteReadResult result = ReadNoteFile(read->Path(), read->note, &read->identity);
    if (result == NoteReadResult::Ok)
        read->searchText = NoteSearchText(read->note);
    // On any failure the caller's pointer is reset to null, even if it held an entry before.
    entry = result == NoteReadResult::Ok ? std::move(read) : nullptr;
    return result;
}

NotesListing ReadNotesDirectory(const std::string& dir)
{
    NotesListing listing;
    std::vector<std::string> names;
    // The reserve covers every listed name, although failed reads add nothing to entries.
    listing.opened = ListNoteFiles(dir, names);
    listing.entries.reserve(names.size());
    for (const std::string& name : names) {
        std::unique_ptr<NoteEntry> entry;
        switch (ReadNoteEntry(dir, name, entry)) {
        case NoteReadResult::Ok:
            listing.entries.push_back(std::move(entry));
            break;
        case NoteReadResult::CannotRead:
            listing.unreadable.push_back(dir + "/" + name);
            break;
        case NoteReadResult::CannotOpen:
            // A file that vanished since the listing (the note program deleted
            // it) is no fault; one that is there but refuses to open is.
            if (struct stat st {}; lstat((dir + "/" + name).c_str(), &st) == 0)
                listing.unreadable.push_back(dir + "/" + name);
            break;
        }
    }
    return listing;
}

void ToggleHiddenFlag(NoteFileHeader& header)
{
    // The XOR flips only the hidden bit, so two toggles give back the header as read.
    header.flags ^= NOTE_FLAG_HIDDEN;
}

void ResetStoredPosition(NoteFileHeader& header)
{
    header.x = 0;
    header.y = 0;
}

EntryOnDisk CompareWithDisk(const NoteEntry& entry)
{
    // A matching identity answers without reading the file at all.
    if (StillAsRecorded(entry.Path(), entry.identity))
        return EntryOnDisk::AsListed;
    // A link whose file is gone is gone too: the list leaves such links out.
    if (struct stat st {}; stat(entry.Path().c_str(), &st) != 0)
        return EntryOnDisk::Gone;
    NoteFile fresh;
    // The file is read in full only to classify it; fresh is then discarded and the entry is not
    // updated.
    return ReadNoteFile(entry.Path(), fresh) == NoteReadResult::Ok ? EntryOnDisk::Changed : EntryOnDisk::Unreadable;
}

WriteResult StampAndWriteEntry(NoteEntry& entry, std::int32_t now)
{
    // The stamp is set before the write and stays even when the write fails.
    entry.note.header.modified = now;
    FileIdentity written;
    const WriteResult result = WriteNoteFile(entry.Path(), entry.note, &written);
    // The identity is replaced only after a successful write, so a later CompareWithDisk sees the
    // Manager's own write as AsListed.
    if (result == WriteResult::Ok)
        entry.identity = written;
    return result;
}

long NoteSizeInUnits(const NoteFile& note)
{
    // Counts are in UTF-16 code units, so a surrogate pair counts 2: a 2-unit title and a 10-unit
    // body give 12.
    return static_cast<long>(note.title.size() + note.body.size());
}
