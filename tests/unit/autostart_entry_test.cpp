// The entry that starts the note program with the session: where it lives, its Exec line, reading and switching it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/autostart_entry.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Pulls the whole file through stream-buffer iterators, so newlines and spaces come back byte for
// byte; a path that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The unnamed stream truncates or creates the file and is closed, and so flushed, at the end of
// this statement, before any later read of the same path.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

/// desktop-file-validate's verdict on text as a .desktop file; nothing said when it passes.
std::string ValidatorComplaints(const TempDir& dir, const std::string& text)
{
    // Every call writes to the same two names in dir, so repeated checks overwrite each other's
    // input and output.
    const std::string path = dir.File("check.desktop");
    WriteText(path, text);
    const std::string out = dir.File("check.out");
    // Standard output and error both go to the out file, so the validator's whole report can be
    // shown; status is the raw value std::system returns.
    const int status = std::system(("desktop-file-validate " + path + " >" + out + " 2>&1").c_str());
    // Empty means a zero status, which lets callers compare with "" and still see the report in
    // the failure message when it is not.
    return status == 0 ? std::string() : "status " + std::to_string(status) + ": " + ReadText(out);
}

TEST(AutostartEntry, LivesInTheConfigHomeOrUnderHome)
{
    // The rows show the rule: an absolute XDG_CONFIG_HOME is used with trailing slashes dropped;
    // unset, empty or relative falls back to HOME/.config; without an absolute HOME the path is
    // empty.
    const struct {
        const char* configHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/autostart/vellumo.desktop"},
        {"/cfg//", "/home/u", "/cfg/autostart/vellumo.desktop"},
        {nullptr, "/home/u", "/home/u/.config/autostart/vellumo.desktop"},
        {"", "/home/u", "/home/u/.config/autostart/vellumo.desktop"},
        {"relative/cfg", "/home/u", "/home/u/.config/autostart/vellumo.desktop"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.configHome ? c.configHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        // Both overrides last one iteration only, so each case starts from the surrounding
        // environment plus its own two values.
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(AutostartEntryPath(), c.expected);
    }
}

TEST(AutostartEntry, ExecHoldsTheProgramAsOneArgument)
{
    // A space forces quoting; % is doubled; inside quotes $, a double quote and a backslash each
    // get a backslash, itself doubled by the file's string escaping, so a\b becomes a\\\\b; a
    // newline or an empty program gives no argument.
    const struct {
        std::string program;
        std::string exec;
    } cases[] = {
        {"/usr/bin/vellumo", "/usr/bin/vellumo"},
        {"/opt/my notes/vellumo", "\"/opt/my notes/vellumo\""},
        {"/opt/100%/vellumo", "/opt/100%%/vellumo"},
        {"/opt/$x/vellumo", "\"/opt/\\\\$x/vellumo\""},
        {"/opt/a\"b/vellumo", "\"/opt/a\\\\\"b/vellumo\""},
        {"/opt/a\\b/vellumo", "\"/opt/a\\\\\\\\b/vellumo\""},
        {"/opt/it's/vellumo", "\"/opt/it's/vellumo\""},
        {"/opt/a\nb/vellumo", ""},
        {"", ""},
    };
    // One folder serves every case because ValidatorComplaints reuses the same two files.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(DesktopExecArgument(c.program), c.exec);
        const std::string text = AutostartEntryText(c.program);
        // A program that cannot be written as an argument must give no entry text at all.
        EXPECT_EQ(text.empty(), c.exec.empty());
        if (!text.empty()) {
            // The newlines on both sides make sure Exec is a whole line of its own, not the tail
            // of another key.
            EXPECT_NE(text.find("\nExec=" + c.exec + "\n"), std::string::npos) << text;
            EXPECT_EQ(ValidatorComplaints(dir, text), "");
        }
    }
}

TEST(AutostartEntry, StartsWithTheSessionOnlyWhileThereAndNotSwitchedOff)
{
    TempDir dir;
    const std::string path = dir.File("vellumo.desktop");
    EXPECT_FALSE(StartsWithSession(path));
    // Spaces around the equals sign are accepted, and a true value in either key switches the
    // entry off; the false values leave it on.
    const struct {
        const char* extra;
        bool starts;
    } cases[] = {
        {"", true},
        {"Hidden=true\n", false},
        {"Hidden = true\n", false},
        {"Hidden=false\n", true},
        {"X-GNOME-Autostart-enabled=false\n", false},
        {"X-GNOME-Autostart-enabled=true\n", true},
        // Keys of another group are not the entry's.
        {"[Desktop Action Other]\nHidden=true\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        // Each case rewrites the same file: a minimal entry with the extra lines at its end.
        WriteText(path, "[Desktop Entry]\nType=Application\nName=Vellumo\nExec=vellumo\n" + std::string(c.extra));
        EXPECT_EQ(StartsWithSession(path), c.starts);
    }
    fs::remove(path);
    // A folder in the entry's place does not count as an entry that starts the program.
    fs::create_directory(path);
    EXPECT_FALSE(StartsWithSession(path));
}

TEST(AutostartEntry, SwitchingWritesOrRemovesTheFile)
{
    TempDir dir;
    // The autostart folder and the one above it do not exist yet.
    const std::string path = dir.File("config/autostart/vellumo.desktop");
    // Switching on creates the missing parent folders before writing.
    ASSERT_TRUE(SetStartWithSession(path, true, "/usr/bin/vellumo"));
    EXPECT_TRUE(StartsWithSession(path));
    EXPECT_EQ(ReadText(path), AutostartEntryText("/usr/bin/vellumo"));
    // The config folder it created must be private to the user, mode 0700.
    EXPECT_EQ(ModeOf(dir.File("config")), 0700u);

    // An entry of the user's that starts the program is left as it is.
    WriteText(path, "[Desktop Entry]\nType=Application\nName=Mine\nExec=vellumo\n");
    // Its Exec differs from the given program, yet the file is kept byte for byte.
    ASSERT_TRUE(SetStartWithSession(path, true, "/usr/bin/vellumo"));
    EXPECT_EQ(ReadText(path), "[Desktop Entry]\nType=Application\nName=Mine\nExec=vellumo\n");
    // One switched off by the desktop's settings is written anew.
    WriteText(path, "[Desktop Entry]\nType=Application\nName=Mine\nExec=vellumo\nHidden=true\n");
    ASSERT_TRUE(SetStartWithSession(path, true, "/usr/bin/vellumo"));
    EXPECT_TRUE(StartsWithSession(path));

    // Switching off deletes the file rather than writing Hidden=true.
    ASSERT_TRUE(SetStartWithSession(path, false, "/usr/bin/vellumo"));
    // symlink_status also sees a link that points nowhere, so no link may be left either.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    // Switching off when nothing is there still reports success.
    EXPECT_TRUE(SetStartWithSession(path, false, "/usr/bin/vellumo"));  // nothing to remove

    // What cannot be done is said.
    EXPECT_FALSE(SetStartWithSession(path, true, ""));
    // An empty entry path is refused.
    EXPECT_FALSE(SetStartWithSession("", true, "/usr/bin/vellumo"));
    WriteText(dir.File("file"), "not a folder");
    // A regular file where a parent folder must be made makes the switch fail.
    EXPECT_FALSE(SetStartWithSession(dir.File("file/autostart/vellumo.desktop"), true, "/usr/bin/vellumo"));
}

} // namespace
