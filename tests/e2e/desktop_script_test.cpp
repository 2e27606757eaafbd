// tests/with-desktop.sh itself: whatever the command leaves running, the script ends, and its output with it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using namespace process;

namespace {

const std::string SCRIPT = VELLUMO_SOURCE_DIR "/tests/with-desktop.sh";

struct Leftover {
    const char* what;
    /// Run by sh under the script; $PIDFILE is where it writes the pid of what it leaves behind.
    const char* command;
    int status;
    /// What the script says about it on stderr.
    const char* says;
};

// Each leftover holds the script's output open for 100 s: a script that waited
// for it, or a caller reading the output to its end, would take that long.
const Leftover LEFTOVERS[] = {
    {"a daemon that left the command's session",
     "setsid sleep 100 & echo $! >\"$PIDFILE\"", 0,
     "these processes of the run left its sessions and are still running; ending them:"},
    {"a child that ignores TERM",
     "(trap '' TERM; exec sleep 100) & echo $! >\"$PIDFILE\"", 0,
     "the command has ended, but these processes it started have not; ending them:"},
    {"a test program that does not end after its tests",
     "touch \"$WITH_DESKTOP_TESTS_DONE\"; sleep 100 & echo $! >\"$PIDFILE\"; wait", 128 + SIGTERM,
     "the tests are over, but the command has not ended 2s later; still running:"},
};

/// text as one word for sh.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // A zombie has ended; its parent (init by now) has yet to reap it.
    const char state = line[line.rfind(") ") + 2];
    return state == 'Z' || state == 'X';
}

class DesktopScriptTest : public ::testing::Test {
protected:
    /// Runs command under the script with a bare display and short limits, as
    /// ctest does: the output read until every writer has closed it. Returns
    /// the script's exit status; the seconds it took go to seconds.
    int Run(const std::string& command, double& seconds)
    {
        std::filesystem::remove(m_dir.File("pid"));
        const auto start = std::chrono::steady_clock::now();
        const std::string out = Capture("PIDFILE=" + m_dir.File("pid") + " VELLUMO_KEEP_TMP=0 WITH_DESKTOP_NO_WM=1 "
                                        "WITH_DESKTOP_EXIT_LIMIT=2 WITH_DESKTOP_STOP_LIMIT=2 " + SCRIPT + " sh -c " +
                                        Quoted(command) + " 2>" + m_dir.File("stderr") + "; echo \"status $?\"");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string::size_type at = out.rfind("status ");
        return at == std::string::npos ? -1 : std::stoi(out.substr(at + 7));
    }

    std::string Stderr() const
    {
        std::ifstream in(m_dir.File("stderr"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    pid_t LeftoverPid() const
    {
        std::ifstream in(m_dir.File("pid"));
        pid_t pid = -1;
        in >> pid;
        return pid;
    }

    TempDir m_dir;
};

TEST_F(DesktopScriptTest, WhatTheCommandLeavesRunningIsEndedWithinItsLimits)
{
    for (const Leftover& leftover : LEFTOVERS) {
        SCOPED_TRACE(leftover.what);
        double seconds = 0;
        EXPECT_EQ(Run(leftover.command, seconds), leftover.status) << Stderr();
        // Desktop start-up on a loaded machine, the limits, a look with gdb: well below 100 s.
        EXPECT_LT(seconds, 40) << Stderr();
        EXPECT_TRUE(Contains(Stderr(), leftover.says)) << Stderr();
        const pid_t pid = LeftoverPid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(Ended(pid));
        if (!Ended(pid))
            kill(pid, SIGKILL);
    }
}

TEST_F(DesktopScriptTest, TheCommandsStatusPassesThroughAndACleanRunSaysNothing)
{
    double seconds = 0;
    EXPECT_EQ(Run("exit 3", seconds), 3);
    EXPECT_EQ(Stderr(), "");
}

} // namespace
