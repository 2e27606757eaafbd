// Telling a file some other writer changed from the one a program last read or wrote.
#include "common/file_identity.h"

#include "common/note_file.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/unit/test_files.h"

namespace {

std::string Text(const std::string& path)
{
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

void Write(const std::string& path, const std::string& text)
{
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

/// Sets the modification time back to what it was, as sync engines do with
/// the other computer's time.
void SetModified(const std::string& path, const timespec& when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModifiedOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim;
}

// Each way another writer may leave the file, and whether the note may still
// take it for its own.
TEST(FileIdentityTest, ContentDecidesWhateverTheMetadataSays)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path, const std::string& dir)> change;
        bool stillAsRecorded;
    };
    const Case cases[] = {
        {"untouched", [](const std::string&, const std::string&) {}, true},
        {"the same bytes renamed over it, time kept",
         [](const std::string& path, const std::string& dir) {
             const timespec t = ModifiedOf(path);
             Write(dir + "/.incoming", Text(path));
             SetModified(dir + "/.incoming", t);
             ASSERT_EQ(std::rename((dir + "/.incoming").c_str(), path.c_str()), 0);
         },
         true},
        {"other bytes of the same length renamed over it, time kept",
         [](const std::string& path, const std::string& dir) {
             const timespec t = ModifiedOf(path);
             Write(dir + "/.incoming", "shopping: pears");
             SetModified(dir + "/.incoming", t);
             ASSERT_EQ(std::rename((dir + "/.incoming").c_str(), path.c_str()), 0);
         },
         false},
        {"rewritten in place with bytes of the same length, time set back",
         [](const std::string& path, const std::string&) {
             const timespec t = ModifiedOf(path);
             Write(path, "shopping: plums");
             SetModified(path, t);
         },
         false},
        {"grown", [](const std::string& path, const std::string&) { Write(path, Text(path) + " and nuts"); }, false},
        {"removed", [](const std::string& path, const std::string&) { ASSERT_EQ(unlink(path.c_str()), 0); }, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("20261216100400");
        Write(path, "shopping: apple");
        FileIdentity recorded;
        ASSERT_TRUE(ReadFileIdentity(path, recorded));
        ASSERT_TRUE(recorded.exists);
        c.change(path, dir.Path());
        FileIdentity now;
        EXPECT_EQ(StillAsRecorded(path, recorded, &now), c.stillAsRecorded) << c.what;
        if (now.exists) {
            FileIdentity reread;
            ASSERT_TRUE(ReadFileIdentity(path, reread));
            // What comes back describes the file as it is now.
            EXPECT_EQ(now, reread) << c.what;
        }
    }
}

TEST(FileIdentityTest, OwnWriteIsRecognisedAndAbsenceIsAState)
{
    TempDir dir;
    const std::string path = dir.File("note");
    FileIdentity absent;
    ASSERT_TRUE(ReadFileIdentity(path, absent));
    EXPECT_FALSE(absent.exists);
    EXPECT_TRUE(StillAsRecorded(path, absent));

    const std::string written = "a note's bytes";
    Write(path, written);
    EXPECT_FALSE(StillAsRecorded(path, absent));
    const FileIdentity own = IdentityAfterWrite(path, written.data(), written.size());
    EXPECT_TRUE(own.exists);
    EXPECT_TRUE(StillAsRecorded(path, own));
    FileIdentity reread;
    std::string bytes;
    ASSERT_TRUE(ReadFileIdentity(path, reread, &bytes));
    EXPECT_EQ(reread, own);
    EXPECT_EQ(bytes, written);

    // A link is followed to the file it names.
    const std::string link = dir.File("link");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_TRUE(StillAsRecorded(link, own));
    EXPECT_FALSE(IdentityAfterWrite(dir.File("nothing"), "", 0).exists);
}

// The note reader and writer report the file they read or wrote, as a
// separate look at the file would describe it.
TEST(FileIdentityTest, NoteReaderAndWriterRecordTheFileTheyTouched)
{
    TempDir dir;
    const std::string path = dir.File("20261216100400");
    NoteFile note;
    note.title = {u'T'};
    note.body = {u'b', u'o', u'd', u'y'};
    FileIdentity written;
    ASSERT_EQ(WriteNoteFile(path, note, &written), WriteResult::Ok);
    FileIdentity looked;
    ASSERT_TRUE(ReadFileIdentity(path, looked));
    EXPECT_EQ(written, looked);

    // Trailing bytes the reader ignores still belong to the file's content.
    Bytes bytes = ReadBytes(path);
    bytes.push_back(0);
    WriteBytes(path, bytes);
    NoteFile read;
    FileIdentity readIdentity;
    ASSERT_EQ(ReadNoteFile(path, read, &readIdentity), NoteReadResult::Ok);
    ASSERT_TRUE(ReadFileIdentity(path, looked));
    EXPECT_EQ(readIdentity, looked);
    EXPECT_NE(readIdentity.contentHash, written.contentHash);
}

} // namespace
