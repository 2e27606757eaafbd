// The fixture both end-to-end suites build on: a private home, the programs as child processes, their windows seen from outside.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "common/note_file.h"
#include "tests/support/child_process.h"
#include "tests/support/data_home.h"
#include "tests/support/note_builder.h"

namespace e2e {

using namespace process;

const std::string VELLUMO = VELLUMO_BINARY_DIR "/bin/vellumo";
const std::string MANAGER = VELLUMO_BINARY_DIR "/bin/vellumo-manager";

/// Each test gets its own home (HOME and the XDG directories, see
/// UserDataHome) with an empty notes directory in it; whatever it started
/// through Launch() and did not Forget() is killed when it ends.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();
    void TearDown() override;

    /// Starts args[0] (a path) as a child; -1 when it cannot start.
    pid_t Launch(const std::vector<std::string>& args);
    /// The process ended or was reaped by the test: leave it alone at the end.
    void Forget(pid_t pid);

    /// The visible windows of the process titled exactly name (xdotool window ids).
    std::vector<std::string> Windows(pid_t pid, const std::string& name) const;

    /// Writes "configs.dat" with the default settings.
    void WriteConfig();
    void WriteNote(const std::string& name, const NoteBuilder& note);
    bool ReadNote(const std::string& name, NoteFile& out) const;
    std::string NotePath(const std::string& name) const { return m_user + "/notes/" + name; }

    UserDataHome m_home;
    /// $HOME, also the place for the test's own files.
    const std::string m_root;
    /// The programs' user data directory.
    const std::string m_user;
    std::vector<pid_t> m_pids;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Where the window is on the screen and its size (xwininfo).
Geometry WindowGeometry(const std::string& id);

/// A D-Bus session bus of the test's own (dbus-daemon), ended with it. What
/// it starts on demand (the accessibility bus and its registry) ends with it.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    /// DBUS_SESSION_BUS_ADDRESS for its clients; empty when it did not start.
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

/// Where an object of the accessibility tree (AT-SPI, through the session bus
/// at busAddress) of process pid is on the screen, found as a screen reader
/// finds it, by role and name (tests/e2e/accessible_find.py), once it is there
/// with every one of the states ("showing", "selected"...) and, for a state
/// "description=TEXT", that description; nothing when it is not within timeout.
std::optional<Geometry> AccessiblePlace(const std::string& busAddress, pid_t pid, const std::string& role,
                                        const std::string& name, const std::vector<std::string>& states = {},
                                        std::chrono::seconds timeout = std::chrono::seconds(30));

/// What a screen reader says for each object of the window named window (every
/// window for "*") of process pid, through the session bus at busAddress
/// (tests/e2e/accessible_names.py): "role|label|description|states" per line,
/// the label being what the object is read as (the objects it is labelled by,
/// or its own name). found is true once a line matches each of the patterns
/// (regular expressions) within timeout; text then holds the lines, otherwise
/// what was last seen and what is missing.
struct AccessibleNamesResult {
    bool found = false;
    std::string text;
};
AccessibleNamesResult AccessibleNames(const std::string& busAddress, pid_t pid, const std::string& window,
                                      const std::vector<std::string>& patterns,
                                      std::chrono::seconds timeout = std::chrono::seconds(30));

/// Starts program on a private session bus, with the accessibility bus it
/// asks for, and returns its accessibility tree as a screen reader reads it
/// (tests/e2e/accessible_tree.py: "role|name|description" per line) once it
/// holds an object with each of the names; what it holds then, or nothing,
/// when they do not all appear within a minute.
std::string AccessibleTree(const std::string& program, const std::string& appName,
                           const std::vector<std::string>& names);

} // namespace e2e
