// The window-free readers of note files against the damaged-note corpus: each verdict as the corpus says, no hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/note_file.h"
#include "manager/core/note_list.h"
#include "test_files.h"
#include "tests/support/damaged_notes.h"
#include "tests/support/file_modes.h"

namespace {

// Opening the FIFO without O_NONBLOCK would wait for a writer for ever; the
// alarm turns such a hang into a failure of the one test.
constexpr unsigned HANG_SECONDS = 30;

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DamagedNotes, ReadNoteFileGivesEachVerdict)
{
    TempDir dir;
    const std::vector<DamagedNote> notes = WriteDamagedNotes(dir.Path());
    const FileModesEnforced modes;
    alarm(HANG_SECONDS);
    for (const DamagedNote& n : notes) {
        SCOPED_TRACE(n.name);
        NoteFile read;
        const NoteReadResult result = ReadNoteFile(dir.File(n.name), read);
        EXPECT_EQ(result == NoteReadResult::Ok, n.headerReadable);
    }
    alarm(0);
}

TEST(DamagedNotes, ManagerListsTheReadableAndNamesTheDamagedFiles)
{
    TempDir dir;
    const std::vector<DamagedNote> notes = WriteDamagedNotes(dir.Path());
    const FileModesEnforced modes;
    alarm(HANG_SECONDS);
    const NotesListing listing = ReadNotesDirectory(dir.Path());
    alarm(0);
    ASSERT_TRUE(listing.opened);

    std::vector<std::string> listed, readable, damagedFiles;
    for (const auto& entry : listing.entries)
        listed.push_back(entry->fileName);
    for (const DamagedNote& n : notes) {
        if (n.headerReadable) {
            readable.push_back(n.name);
            continue;
        }
        // A regular file that is no note, or that may not be read, is reported
        // by name; the rest (folders, FIFOs, dangling links) are not notes at all.
        struct stat st {};
        const std::string path = dir.File(n.name);
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            damagedFiles.push_back(path);
    }
    EXPECT_EQ(Sorted(listed), Sorted(readable));
    EXPECT_EQ(Sorted(listing.unreadable), Sorted(damagedFiles));
}

}  // namespace
