// The user data directory at a program's start: private folders and no leftovers of killed saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "common/user_data_dir.h"
#include "test_files.h"

namespace {

// Runs once under a common umask and once under none, so the 0700 can't come from the mask; the
// parents made on the way ("share", "deep", "deep/er") are checked along with the leaves.
TEST(UserDataDir, MadeDirectoriesArePrivateWhateverTheUmask)
{
    for (const mode_t mask : {022, 0}) {
        SCOPED_TRACE(mask);
        TempDir dir;
        const std::string data = dir.File("share/Vellumo");
        {
            ScopedUmask scoped(mask);
            // Creates the data directory with its notes and templates folders inside; the list
            // below also checks the missing parent above it.
            PrepareUserDataDir(data);
            EXPECT_TRUE(MakePrivateDirectories(dir.File("deep/er/still")));
        }
        for (const std::string& path : {dir.File("share"), data, data + "/notes", data + "/templates",
                                         dir.File("deep"), dir.File("deep/er"), dir.File("deep/er/still")}) {
            SCOPED_TRACE(path);
            EXPECT_TRUE(std::filesystem::is_directory(path));
            EXPECT_EQ(ModeOf(path), 0700u);
        }
    }
}

TEST(UserDataDir, ExistingDirectoriesKeepTheirMode)
{
    TempDir dir;
    const std::string data = dir.File("Vellumo");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((data + "/notes").c_str(), 0750), 0);
    // mkdir's mode is cut by the process umask, so chmod sets the exact starting bits that the
    // test later expects to find unchanged.
    ASSERT_EQ(chmod(data.c_str(), 0755), 0);
    ASSERT_EQ(chmod((data + "/notes").c_str(), 0750), 0);
    {
        ScopedUmask scoped(022);
        PrepareUserDataDir(data);
    }
    EXPECT_EQ(ModeOf(data), 0755u);
    EXPECT_EQ(ModeOf(data + "/notes"), 0750u);
    // Only the folder that was missing is made, and it gets the private mode.
    EXPECT_EQ(ModeOf(data + "/templates"), 0700u);
}

TEST(UserDataDir, FileInTheWayIsNoDirectory)
{
    TempDir dir;
    WriteBytes(dir.File("file"), {0x01});
    EXPECT_FALSE(MakePrivateDirectories(dir.File("file")));
    // A regular file fails both as the target and as a parent on the path, an empty path fails,
    // and an existing directory written with a trailing slash succeeds.
    EXPECT_FALSE(MakePrivateDirectories(dir.File("file/below")));
    EXPECT_FALSE(MakePrivateDirectories(""));
    EXPECT_TRUE(MakePrivateDirectories(dir.Path() + "/"));
}

TEST(UserDataDir, StartClearsLeftoversOfKilledSaves)
{
    TempDir dir;
    const std::string data = dir.File("Vellumo");
    ASSERT_TRUE(MakePrivateDirectories(data + "/notes"));
    ASSERT_TRUE(MakePrivateDirectories(data + "/templates"));
    // Each temporary is a dot, its file's name, a dot and six characters, beside that file; the
    // last entry has that shape but no file of that name next to it.
    const Bytes bytes = {0x01};
    for (const char* name : {"/notes/20260101090000", "/notes/.20260101090000.Ab3dE9", "/templates/To do",
                             "/templates/.To do.xY12zz", "/configs.dat", "/.configs.dat.QwErTy",
                             "/.unrelated.Ab3dE9"})
        WriteBytes(data + name, bytes);

    PrepareUserDataDir(data);

    // In the data directory itself only the settings' temporaries go.
    for (const char* name : {"/notes/.20260101090000.Ab3dE9", "/templates/.To do.xY12zz", "/.configs.dat.QwErTy"})
        EXPECT_EQ(ModeOf(data + name), 0u) << name;
    // ModeOf gives 0 when nothing is at a path, which is how the removals are checked; every kept
    // entry, the dotted one without a matching file included, must still hold its bytes.
    for (const char* name : {"/notes/20260101090000", "/templates/To do", "/configs.dat", "/.unrelated.Ab3dE9"})
        EXPECT_EQ(ReadBytes(data + name), bytes) << name;
}

}  // namespace
