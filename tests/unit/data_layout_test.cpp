// Which files of a data folder are notes or templates: the one rule both programs list folders by.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "common/data_layout.h"
#include "common/note_file.h"
#include "common/sync_engine_files.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/unit/test_files.h"

namespace {

enum class Kind { File, Folder, LinkToFile, DanglingLink, Pipe };

struct Entry {
    const char* name;
    Kind kind;
    bool listed;
    bool engine = false;  ///< a sync engine's own file
};

void Make(const TempDir& dir, const Entry& entry)
{
    const std::string path = dir.File(entry.name);
    switch (entry.kind) {
    case Kind::File: {
        NoteFile note;
        ASSERT_EQ(WriteNoteFile(path, note), WriteResult::Ok) << entry.name;
        break;
    }
    case Kind::Folder:
        ASSERT_TRUE(std::filesystem::create_directory(path)) << entry.name;
        break;
    case Kind::LinkToFile:
        std::filesystem::create_symlink(dir.File("20260101120000"), path);
        break;
    case Kind::DanglingLink:
        std::filesystem::create_symlink(dir.File("nowhere"), path);
        break;
    case Kind::Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << entry.name;
        break;
    }
}

}  // namespace

TEST(DataLayout, FolderListsItsNotesAndTemplatesInNameOrder)
{
    // Made in an order unlike the names' own, so the listing has to sort.
    const Entry entries[] = {
        {"20260101120000", Kind::File, true},         // a note, named by its time
        {"20260101120000-2", Kind::File, true},       // the second note of that second
        {"Shopping list", Kind::File, true},          // a template, named by the user
        {"about", Kind::File, true},                  // names differ by case only: two files
        {"About", Kind::File, true},
        {"Notes.TXT", Kind::File, true},              // an extension means nothing
        {"plan.dat", Kind::File, true},
        {"Einkäufe", Kind::File, true},               // UTF-8 names as they are
        {"link to note", Kind::LinkToFile, true},     // a link to a file is followed
        {".hidden", Kind::File, false},
        {".20260101120000.a1B2c3", Kind::File, false},  // a crash-safe save's temporary
        {".Shopping list.Zz09aB", Kind::File, false},
        {"subfolder", Kind::Folder, false},
        {".git", Kind::Folder, false},
        {"gone", Kind::DanglingLink, false},
        {"pipe", Kind::Pipe, false},                  // reading it would block
        // What sync engines keep beside the notes: never notes, hidden or not.
        {"~syncthing~20260101120000.tmp", Kind::File, false, true},
        {"20260101120000.part", Kind::File, false, true},
        {".stfolder", Kind::Folder, false, true},
        // An engine's conflict copy is a note.
        {"20260101120000.sync-conflict-20261216-100400-ABCDEF7", Kind::File, true},
        {"Shopping list (conflicted copy 2026-12-16 100400)", Kind::File, true},
    };
    TempDir dir;
    for (const Entry& entry : entries)
        Make(dir, entry);

    std::vector<std::string> expected;
    for (const Entry& entry : entries) {
        EXPECT_EQ(IsNoteFileName(entry.name), entry.name[0] != '.' && !entry.engine) << entry.name;
        if (entry.listed)
            expected.push_back(entry.name);
    }
    std::sort(expected.begin(), expected.end());

    std::vector<std::string> listed;
    ASSERT_TRUE(ListNoteFiles(dir.Path(), listed));
    EXPECT_EQ(listed, expected);
}

TEST(DataLayout, FolderThatCannotBeOpenedListsNothing)
{
    TempDir dir;
    std::vector<std::string> listed;
    EXPECT_FALSE(ListNoteFiles(dir.File("missing"), listed));
    NoteFile note;
    ASSERT_EQ(WriteNoteFile(dir.File("a note"), note), WriteResult::Ok);
    EXPECT_FALSE(ListNoteFiles(dir.File("a note"), listed));  // a file is no folder
    EXPECT_TRUE(listed.empty());
}

TEST(SyncEngineFiles, EnginesOwnFilesAreKnownByName)
{
    const struct {
        const char* name;
        bool engine;
    } cases[] = {
        // Syncthing
        {".stfolder", true},
        {".stignore", true},
        {".stversions", true},
        {".syncthing.20260101120000.tmp", true},
        {"~syncthing~20260101120000.tmp", true},
        {"~syncthing~.tmp", true},
        // Nextcloud and ownCloud
        {".owncloudsync.log", true},
        {".sync_1a2b3c4d5e6f.db", true},
        {".sync_1a2b3c4d5e6f.db-wal", true},
        {".sync_journal.db-shm", true},
        {"20260101120000.part", true},
        {".20260101120000.~1f2e.part", true},
        {".~lock.20260101120000#", true},
        // Dropbox
        {".dropbox", true},
        {".dropbox.attr", true},
        {".dropbox.cache", true},
        // Notes and what is near the patterns without matching them
        {"20260101120000", false},
        {"Shopping list", false},
        {"stfolder", false},
        {".stfolder2", false},
        {"syncthing.tmp", false},
        {"~syncthing~note.txt", false},
        {"note.partial", false},
        {"part", false},
        {".sync_journal", false},
        {"dropbox", false},
        {"~lock.note", false},
        {"20260101120000.sync-conflict-20261216-100400-ABCDEF7", false},
        {"Plan (conflicted copy 2026-12-16).txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSyncEngineFile(c.name), c.engine) << c.name;
}

TEST(SyncEngineFiles, ConflictCopiesNameTheirOriginal)
{
    const struct {
        const char* name;
        const char* original;  ///< null: no conflict copy
    } cases[] = {
        // Syncthing: the mark goes before the extension, when there is one.
        {"20260101120000.sync-conflict-20261216-100400-ABCDEF7", "20260101120000"},
        {"20260101120000-2.sync-conflict-20261216-100400-7XQ2LMN", "20260101120000-2"},
        {"plan.sync-conflict-20261216-100400-ABCDEF7.txt", "plan.txt"},
        {"a.b.sync-conflict-20261216-100400-ABCDEF7.c", "a.b.c"},
        // Dropbox and Nextcloud
        {"20260101120000 (conflicted copy 2026-12-16 100400)", "20260101120000"},
        {"20260101120000 (conflicted copy 2026-12-16)", "20260101120000"},
        {"20260101120000 (Laptop's conflicted copy 2026-12-16)", "20260101120000"},
        {"Shopping list (conflicted copy alice 2026-12-16 100400)", "Shopping list"},
        {"plan (conflicted copy 2026-12-16).txt", "plan.txt"},
        // Near misses: no conflict copies.
        {"20260101120000", nullptr},
        {"20260101120000.sync-conflict-2026121-100400-ABCDEF7", nullptr},   // seven digits of date
        {"20260101120000.sync-conflict-20261216-100400-", nullptr},         // no device
        {".sync-conflict-20261216-100400-ABCDEF7", nullptr},                // no name before it
        {"20260101120000.sync-conflict-20261216-100400-abcdef7", nullptr},  // devices are upper case
        {"Notes (copy 2026-12-16)", nullptr},
        {"(conflicted copy 2026-12-16)", nullptr},
        {"Shopping (conflict copy, 16 Dec 2026, 10:04)", nullptr},  // titles, not file names
        {"plan (conflicted copy 2026-12-16) draft", nullptr},
    };
    for (const auto& c : cases) {
        std::string original = "untouched";
        EXPECT_EQ(IsEngineConflictCopy(c.name, &original), c.original != nullptr) << c.name;
        EXPECT_EQ(original, c.original ? c.original : "untouched") << c.name;
    }
}

TEST(SyncEngineFiles, SyncthingCopiesGiveTheClockTimeInTheirName)
{
    const struct {
        const char* name;
        bool dated;
        int year, month, day, hour, minute, second;  ///< the clock time read, when dated
    } cases[] = {
        {"20260101120000.sync-conflict-20261216-100412-ABCDEF7", true, 2026, 12, 16, 10, 4, 12},
        {"plan.sync-conflict-20270101-000000-7XQ2LMN.txt", true, 2027, 1, 1, 0, 0, 0},
        {"n.sync-conflict-20280229-235959-A", true, 2028, 2, 29, 23, 59, 59},
        // Digits that are no date or time.
        {"n.sync-conflict-20270229-100000-A", false},  // no 29 February that year
        {"n.sync-conflict-20261316-100000-A", false},
        {"n.sync-conflict-20261200-100000-A", false},
        {"n.sync-conflict-20261216-240000-A", false},
        {"n.sync-conflict-20261216-106000-A", false},
        {"n.sync-conflict-22001216-100000-A", false},  // past what a note's times hold
        // The other engines' copies, and no copy at all.
        {"20260101120000 (conflicted copy 2026-12-16 100400)", false},
        {"20260101120000", false},
    };
    // The time is read in this computer's zone, whichever that is.
    ScopedTimeZone zone("UTC");
    for (const char* tz : {"UTC", "UTC-1", "UTC+5"}) {
        ScopedTimeZone::Use(tz);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tz) + " " + c.name);
            const std::optional<std::int32_t> when = EngineConflictTime(c.name);
            ASSERT_EQ(when.has_value(), c.dated);
            if (!when)
                continue;
            const std::time_t t = *when;
            std::tm local{};
            ASSERT_TRUE(localtime_r(&t, &local));
            EXPECT_EQ(local.tm_year + 1900, c.year);
            EXPECT_EQ(local.tm_mon + 1, c.month);
            EXPECT_EQ(local.tm_mday, c.day);
            EXPECT_EQ(local.tm_hour, c.hour);
            EXPECT_EQ(local.tm_min, c.minute);
            EXPECT_EQ(local.tm_sec, c.second);
        }
    }
}
