// Crash-safe replacement of whole files: content, modes, failures and the hidden temporary.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/safe_file.h"
#include "test_files.h"

namespace {

WriteResult WriteText(const std::string& path, const std::string& text)
{
    return WriteFileAtomically(path, text.data(), text.size());
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SafeFile, CreatesAndReplacesLeavingOnlyTheTarget)
{
    TempDir dir;
    ASSERT_EQ(WriteText(dir.File("note"), "first version, the longer one"), WriteResult::Ok);
    ASSERT_EQ(WriteText(dir.File("note"), "second"), WriteResult::Ok);
    EXPECT_EQ(ReadText(dir.File("note")), "second");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"note"});

    ASSERT_EQ(WriteFileAtomically(dir.File("empty"), nullptr, 0), WriteResult::Ok);
    EXPECT_EQ(ReadBytes(dir.File("empty")).size(), 0u);
}

TEST(SafeFile, PathWithoutDirectoryMeansTheWorkingDirectory)
{
    TempDir dir;
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const WriteResult result = WriteText("plain", "text");
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_EQ(result, WriteResult::Ok);
    EXPECT_EQ(ReadText(dir.File("plain")), "text");
}

TEST(SafeFile, LongNameStillFindsRoomForItsTemporary)
{
    TempDir dir;
    const std::string name(250, 'n');
    ASSERT_EQ(WriteText(dir.File(name), "text"), WriteResult::Ok);
    EXPECT_EQ(ReadText(dir.File(name)), "text");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
}

TEST(SafeFile, NewFileModeFollowsTheUmask)
{
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        const mode_t previous = umask(c.umask);
        const std::string path = dir.File("new" + std::to_string(c.umask));
        const WriteResult result = WriteText(path, "x");
        umask(previous);
        ASSERT_EQ(result, WriteResult::Ok);
        EXPECT_EQ(ModeOf(path), c.mode);
    }
}

TEST(SafeFile, ReplacedFileKeepsItsMode)
{
    TempDir dir;
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(WriteText(dir.File("note"), "old"), WriteResult::Ok);
        ASSERT_EQ(chmod(dir.File("note").c_str(), mode), 0);
        ASSERT_EQ(WriteText(dir.File("note"), "new"), WriteResult::Ok);
        EXPECT_EQ(ModeOf(dir.File("note")), mode);
    }
}

TEST(SafeFile, CannotCreateWithoutAUsableDirectory)
{
    TempDir dir;
    WriteBytes(dir.File("file"), {0x01});
    for (const std::string& path : {dir.File("missing/note"), dir.File("file/note"), dir.Path() + "/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(WriteText(path, "text"), WriteResult::CannotCreate);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"file"});
}

// Root ignores permissions, so the failure comes from the file size limit:
// the write into the temporary fails halfway, after the temporary exists.
TEST(SafeFile, FailedWriteKeepsTheOldFileWhole)
{
    TempDir dir;
    ASSERT_EQ(WriteText(dir.File("note"), "the old content"), WriteResult::Ok);

    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = WriteText(dir.File("note"), std::string(64 * 1024, 'n'));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, WriteResult::ShortWrite);
    EXPECT_EQ(ReadText(dir.File("note")), "the old content");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"note"});
}

TEST(SafeFile, FailedRenameRemovesTheTemporary)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("note").c_str(), 0755), 0);
    WriteBytes(dir.File("note/inside"), {0x01});
    EXPECT_EQ(WriteText(dir.File("note"), "text"), WriteResult::ShortWrite);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"note"});
    EXPECT_EQ(ReadBytes(dir.File("note/inside")), Bytes{0x01});
}

TEST(SafeFile, ReadWholeFile)
{
    TempDir dir;
    const std::string content(100000, 'z');
    ASSERT_EQ(WriteText(dir.File("big"), content), WriteResult::Ok);
    std::string out;
    bool opened = false;
    ASSERT_TRUE(ReadWholeFile(dir.File("big"), out, &opened));
    EXPECT_TRUE(opened);
    EXPECT_EQ(out, content);

    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    for (const std::string& path : {dir.File("missing"), dir.File("folder")}) {
        SCOPED_TRACE(path);
        opened = true;
        out = "kept";
        EXPECT_FALSE(ReadWholeFile(path, out, &opened));
        EXPECT_FALSE(opened);
        EXPECT_EQ(out, "kept");
    }
}

}  // namespace
