// The fixture both end-to-end suites build on: a private home, the programs as child processes, their windows seen from outside.
#include "tests/e2e/program_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/config_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace e2e {

// m_home is declared before m_root and m_user, so it is built first and both strings can be taken
// from it; the notes directory is made here so each test starts with it present and empty.
ProgramTest::ProgramTest() : m_root(m_home.Root()), m_user(m_home.UserDir())
{
    fs::create_directories(m_user + "/notes");
}

void ProgramTest::TearDown()
{
    // Each process that Launch recorded and Forget did not remove is killed here, even when the
    // test failed part way.
    for (pid_t pid : m_pids)
        Kill(pid);
    m_pids.clear();
}

pid_t ProgramTest::Launch(const std::vector<std::string>& args)
{
    const pid_t pid = Spawn(args);
    // A failed start gives -1, which is not recorded, so TearDown never signals it.
    if (pid > 0)
        m_pids.push_back(pid);
    return pid;
}

void ProgramTest::Forget(pid_t pid)
{
    // Removes every copy of pid; a pid never launched leaves the list unchanged.
    m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
}

std::vector<std::string> ProgramTest::Windows(pid_t pid, const std::string& name) const
{
    // The ^ and $ anchor the pattern, so a window titled "Note 2" does not match name "Note".
    return Lines(Capture("xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + name +
                         "$' 2>/dev/null"));
}

void ProgramTest::WriteConfig()
{
    ConfigData config;
    // ASSERT_EQ in a void method only returns from this method; the test goes on after a failed
    // write.
    ASSERT_EQ(WriteConfigFile(m_user + "/configs.dat", config), WriteResult::Ok);
}

void ProgramTest::WriteNote(const std::string& name, const NoteBuilder& note)
{
    ASSERT_EQ(note.WriteTo(NotePath(name)), WriteResult::Ok);
}

bool ProgramTest::ReadNote(const std::string& name, NoteFile& out) const
{
    // Any result other than Ok gives false, and out may then hold partial data.
    return ReadNoteFile(NotePath(name), out) == NoteReadResult::Ok;
}

Geometry WindowGeometry(const std::string& id)
{
    Geometry g;
    // Each line is tried against all four patterns and only the matching one assigns; a field
    // xwininfo does not print stays 0.
    for (const std::string& line : Lines(Capture("xwininfo -id " + id))) {
        std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &g.x);
        std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &g.y);
        std::sscanf(line.c_str(), "  Width: %d", &g.width);
        std::sscanf(line.c_str(), "  Height: %d", &g.height);
    }
    return g;
}

SessionBus::SessionBus()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // The pipe's write end is passed to the daemon by number, so it must be inherited across the
    // spawn.
    m_pid = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(fds[1])});
    // Closing the parent's copy lets the read below see end of file when the daemon exits without
    // printing.
    close(fds[1]);
    // The address comes once the bus listens.
    std::string address;
    char c;
    // Nothing is read when the spawn failed, so the address then stays empty.
    while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(fds[0]);
    m_address = address;
}

SessionBus::~SessionBus()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting reaps the daemon so it does not linger as a zombie.
        waitpid(m_pid, nullptr, 0);
    }
}

std::optional<Geometry> AccessiblePlace(const std::string& busAddress, pid_t pid, const std::string& role,
                                        const std::string& name, const std::vector<std::string>& states,
                                        std::chrono::seconds timeout)
{
    std::string command = "DBUS_SESSION_BUS_ADDRESS='" + busAddress + "' /usr/bin/python3 " VELLUMO_SOURCE_DIR
                          "/tests/e2e/accessible_find.py " + std::to_string(pid) + " " +
                          std::to_string(timeout.count()) + " '" + role + "' '" + name + "'";
    for (const std::string& state : states)
        command += " '" + state + "'";
    Geometry g;
    // The script prints "x y w h" when it finds the object; fewer than four numbers, as on a
    // timeout, give nullopt.
    if (std::sscanf(Capture(command).c_str(), "%d %d %d %d", &g.x, &g.y, &g.width, &g.height) != 4)
        return std::nullopt;
    return g;
}

AccessibleNamesResult AccessibleNames(const std::string& busAddress, pid_t pid, const std::string& window,
                                      const std::vector<std::string>& patterns, std::chrono::seconds timeout)
{
    std::string command = "DBUS_SESSION_BUS_ADDRESS='" + busAddress + "' /usr/bin/python3 " VELLUMO_SOURCE_DIR
                          "/tests/e2e/accessible_names.py " + std::to_string(pid) + " " +
                          std::to_string(timeout.count()) + " '" + window + "'";
    for (const std::string& pattern : patterns)
        command += " '" + pattern + "'";
    AccessibleNamesResult result;
    // Errors go into text too, and the echo appends the script's exit status as the last line:
    // "…\nexit=0\n" counts as found, while "exit=1\n" does not.
    result.text = Capture(command + " 2>&1; echo \"exit=$?\"");
    const std::string success = "exit=0\n";
    result.found = result.text.size() >= success.size() &&
                   result.text.compare(result.text.size() - success.size(), success.size(), success) == 0;
    return result;
}

std::string AccessibleTree(const std::string& program, const std::string& appName,
                           const std::vector<std::string>& names)
{
    std::string quoted;
    for (const std::string& name : names)
        quoted += " \"" + name + "\"";
    // The tree comes back through a file rather than a pipe: the accessibility
    // bus and its registry, started on demand by the session bus, inherit its
    // output, and a pipe would be read until the last of them had gone.
    TempDir dir;
    const std::string treeFile = dir.File("tree");
    const std::string command = "dbus-run-session -- bash -c 'env -u NO_AT_BRIDGE " + program + " & p=$!; "
                                "/usr/bin/python3 " VELLUMO_SOURCE_DIR "/tests/e2e/accessible_tree.py " + appName +
                                " 60" + quoted + " >" + treeFile + "; kill $p; wait $p' >/dev/null 2>&1";
    // -1 means only that the shell could not be run; any other failure leaves the file empty or
    // missing.
    if (std::system(command.c_str()) == -1)
        return std::string();
    std::ifstream in(treeFile);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace e2e
