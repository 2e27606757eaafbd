// Which files of a data folder are notes or templates: the one rule both programs list folders by.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "common/data_layout.h"
#include "common/note_file.h"
#include "tests/unit/test_files.h"

namespace {

enum class Kind { File, Folder, LinkToFile, DanglingLink, Pipe };

struct Entry {
    const char* name;
    Kind kind;
    bool listed;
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
    };
    TempDir dir;
    for (const Entry& entry : entries)
        Make(dir, entry);

    std::vector<std::string> expected;
    for (const Entry& entry : entries) {
        EXPECT_EQ(IsNoteFileName(entry.name), entry.name[0] != '.') << entry.name;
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
