// Two computers whose notes folders a real Syncthing keeps in sync over the
// loopback, each running the programs on a desktop of its own with a home of
// its own: what is done on one reaches the other, and nothing is lost.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/config_file.h"
#include "common/note_file.h"
#include "common/utf16.h"
#include "tests/e2e/program_test.h"
#include "tests/support/note_builder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

namespace {

const std::string WITH_DESKTOP = VELLUMO_SOURCE_DIR "/tests/with-desktop.sh";
const std::string SYNC_PAIR = "/usr/bin/python3 " VELLUMO_SOURCE_DIR "/tests/e2e/sync_pair.py";
const std::string NOTE_TEXT = "/usr/bin/python3 " VELLUMO_SOURCE_DIR "/tests/e2e/note_text.py";
/// The toolkit's box for logged errors, and the note program's questions.
const std::string ERROR_BOX = "Vellumo Error";
const std::string QUESTION = "Corvel Vellumo";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// Names the engines give their own files: markers, temporaries, versions.
bool EngineFile(const std::string& name)
{
    return name.rfind(".st", 0) == 0 || name.rfind(".syncthing.", 0) == 0 || name.rfind("~syncthing~", 0) == 0;
}

/// The note files of a folder by name, byte for byte; the engines' own files aside.
std::map<std::string, std::string> NoteFiles(const std::string& dir)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !EngineFile(name))
            files[name] = ReadText(entry.path().string());
    }
    return files;
}

/// The texts of the readable notes of a folder by file name.
std::map<std::string, std::string> Bodies(const std::string& dir)
{
    std::map<std::string, std::string> bodies;
    for (const auto& [name, bytes] : NoteFiles(dir)) {
        NoteFile note;
        if (ReadNoteFile(dir + "/" + name, note) == NoteReadResult::Ok)
            bodies[name] = Utf16ToUtf8(note.body);
    }
    return bodies;
}

/// How many of the notes hold each of the texts, as "text: count" lines.
std::string Holders(const std::map<std::string, std::string>& bodies, const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts) {
        int count = 0;
        for (const auto& [name, body] : bodies)
            count += Contains(body, text);
        out += text + ": " + std::to_string(count) + "\n";
    }
    return out;
}

/// How many visible windows of process pid (on display, or the test's own
/// desktop given none) carry each title; in one look, however many there are.
std::map<std::string, int> TitleCounts(pid_t pid, const std::string& display = std::string())
{
    std::map<std::string, int> counts;
    const std::string on = display.empty() ? std::string() : "DISPLAY=" + display + " ";
    for (const std::string& title : Lines(Capture(on + "xdotool search --all --onlyvisible --pid " +
                                                  std::to_string(pid) + " --name . getwindowname %@ 2>/dev/null")))
        ++counts[title];
    return counts;
}

/// The titles that are not shown exactly once among counts, and how often they are.
std::string NotOnce(const std::map<std::string, int>& counts, const std::vector<std::string>& titles)
{
    std::string wrong;
    for (const std::string& title : titles) {
        const auto found = counts.find(title);
        const int shown = found == counts.end() ? 0 : found->second;
        if (shown != 1)
            wrong += title + " shown " + std::to_string(shown) + " times\n";
    }
    return wrong;
}

/// One computer: a home, an engine that syncs its notes folder, and a desktop
/// on which its programs run.
struct Computer {
    std::string name;
    std::string home;
    std::string engineHome, id, gui, key;
    pid_t engine = -1;
    /// tests/with-desktop.sh, and the program it runs on its desktop.
    pid_t desktop = -1;
    pid_t program = -1;
    std::string display;
    std::unique_ptr<SessionBus> bus;

    std::string User() const { return home + "/.local/share/Vellumo"; }
    std::string Notes() const { return User() + "/notes"; }
    std::string Note(const std::string& file) const { return Notes() + "/" + file; }
};

class SyncPairTest : public ::testing::Test {
protected:
    SyncPairTest()
    {
        for (Computer* c : {&m_a, &m_b}) {
            c->name = c == &m_a ? "a" : "b";
            c->home = m_dir.File(c->name);
            fs::create_directories(c->Notes());
            fs::create_directories(c->home + "/.config");
            fs::create_directories(c->home + "/.cache");
            fs::permissions(c->User(), fs::perms::owner_all);
            fs::permissions(c->Notes(), fs::perms::owner_all);
        }
    }

    void SetUp() override
    {
        for (Computer* c : {&m_a, &m_b})
            ASSERT_EQ(WriteConfigFile(c->User() + "/configs.dat", ConfigData{}), WriteResult::Ok);
    }

    void TearDown() override
    {
        for (Computer* c : {&m_a, &m_b}) {
            EndDesktop(*c);
            EndEngine(*c);
        }
    }

    /// Makes the engines of both computers, starts them and waits until they
    /// are connected. bReceiveKbps slows what B receives (0: as fast as it goes).
    void Pair(int bReceiveKbps = 0)
    {
        const std::string ids = Capture(SYNC_PAIR + " setup " + Quoted(m_dir.File("engines")) + " " +
                                        Quoted(m_a.Notes()) + " " + Quoted(m_b.Notes()) + " " +
                                        std::to_string(bReceiveKbps));
        for (const std::string& line : Lines(ids)) {
            std::istringstream in(line);
            std::string name;
            in >> name;
            Computer& c = name == "a" ? m_a : m_b;
            in >> c.id >> c.gui >> c.key;
            c.engineHome = m_dir.File("engines/" + name);
        }
        ASSERT_FALSE(m_a.id.empty() || m_b.id.empty()) << ids;
        StartEngine(m_a);
        StartEngine(m_b);
        ASSERT_TRUE(Connected());
    }

    void StartEngine(Computer& c)
    {
        ChildEnvironment env;
        // One process: the engine otherwise runs under a monitor of its own,
        // and a kill would reach the monitor and leave the engine running.
        env.Set("HOME", c.home).Set("STMONITORED", "yes").Set("STNOUPGRADE", "1");
        c.engine = SpawnLogged({"/usr/bin/syncthing", "serve", "--home=" + c.engineHome, "--no-browser",
                                "--no-restart", "--no-upgrade"},
                               env, m_dir.File("engine-" + c.name + ".log"));
        ASSERT_GT(c.engine, 0);
    }

    static void EndEngine(Computer& c)
    {
        if (c.engine <= 0)
            return;
        kill(c.engine, SIGTERM);
        if (WaitExit(c.engine, 10s) == -1)
            Kill(c.engine);
        c.engine = -1;
    }

    bool Connected()
    {
        return WaitShell(SYNC_PAIR + " wait-connected 30 " + m_a.gui + " " + m_a.key + " " + m_b.id) &&
               WaitShell(SYNC_PAIR + " wait-connected 30 " + m_b.gui + " " + m_b.key + " " + m_a.id);
    }

    /// Both engines idle, nothing left to pull, and both folders hold the same
    /// notes, byte for byte; within timeout.
    bool Settled(std::chrono::seconds timeout = 30s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::string complaint;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
            if (RunWait(SYNC_PAIR + " wait-settled " + std::to_string(std::max<long>(1, left.count())) + " " +
                            m_a.gui + " " + m_a.key + " " + m_a.id + " " + m_b.gui + " " + m_b.key + " " + m_b.id,
                        complaint)) {
                if (NoteFiles(m_a.Notes()) == NoteFiles(m_b.Notes()))
                    return true;
                // The engines have not seen the latest change yet.
                complaint = "the folders differ";
                std::this_thread::sleep_for(50ms);
            }
        } while (std::chrono::steady_clock::now() < end);
        ADD_FAILURE() << "not settled: " << complaint;
        return false;
    }

    /// Runs a wait of tests/e2e/*.py; false, with what it said, when it gave up.
    static bool RunWait(const std::string& command, std::string& complaint)
    {
        const std::string out = Capture(command + " 2>&1 && echo ok");
        complaint = out;
        return Contains(out, "ok\n");
    }

    /// As RunWait; a wait given up on fails the test.
    static bool WaitShell(const std::string& command)
    {
        std::string complaint;
        if (RunWait(command, complaint))
            return true;
        ADD_FAILURE() << command << "\n" << complaint;
        return false;
    }

    /// Starts program (the note program or the Manager) on the computer's own
    /// desktop, with its home, and on a session bus of its own with the
    /// accessibility bridge on, so that its notes are read as a screen reader
    /// reads them.
    void StartDesktop(Computer& c, const std::string& program = VELLUMO)
    {
        ASSERT_EQ(c.desktop, -1);
        c.bus = std::make_unique<SessionBus>();
        ASSERT_FALSE(c.bus->Address().empty());
        const std::string started = m_dir.File("started-" + c.name);
        const std::string script =
            "echo \"$DISPLAY $$\" >" + Quoted(started + ".new") + " && mv " + Quoted(started + ".new") + " " +
            Quoted(started) + " && exec env -u NO_AT_BRIDGE HOME=" + Quoted(c.home) +
            " XDG_DATA_HOME=" + Quoted(c.home + "/.local/share") + " XDG_CONFIG_HOME=" + Quoted(c.home + "/.config") +
            " XDG_CACHE_HOME=" + Quoted(c.home + "/.cache") + " DBUS_SESSION_BUS_ADDRESS=" +
            Quoted(c.bus->Address()) + " " + Quoted(program) + " >" + Quoted(m_dir.File("program-" + c.name + ".log")) +
            " 2>&1";
        c.desktop = Spawn({WITH_DESKTOP, "/bin/sh", "-c", script});
        ASSERT_GT(c.desktop, 0);
        std::string line;
        ASSERT_TRUE(WaitFor([&] { return !(line = ReadText(started)).empty(); }, 60s));
        std::istringstream in(line);
        in >> c.display >> c.program;
        ASSERT_GT(c.program, 0) << line;
    }

    /// Ends the program as a logout does (it saves what is typed) and its desktop with it.
    void StopProgram(Computer& c)
    {
        ASSERT_GT(c.program, 0);
        kill(c.program, SIGTERM);
        EXPECT_EQ(WaitExit(c.desktop, 30s), 0) << c.name;
        c.desktop = c.program = -1;
        fs::remove(m_dir.File("started-" + c.name));
        c.bus.reset();
    }

    static void EndDesktop(Computer& c)
    {
        if (c.desktop <= 0)
            return;
        // The desktop script ends everything it started.
        kill(c.desktop, SIGTERM);
        if (WaitExit(c.desktop, 30s) == -1)
            Kill(c.desktop);
        c.desktop = c.program = -1;
        c.bus.reset();
    }

    static std::string On(const Computer& c, const std::string& command)
    {
        return Capture("DISPLAY=" + c.display + " " + command + " 2>/dev/null");
    }

    /// The visible windows of the computer's program titled exactly title.
    static std::vector<std::string> Windows(const Computer& c, const std::string& title)
    {
        return Lines(On(c, "xdotool search --all --onlyvisible --pid " + std::to_string(c.program) + " --name " +
                               Quoted("^" + title + "$")));
    }

    /// Error boxes on the computer's desktop, whichever program shows them.
    static std::vector<std::string> ErrorBoxes(const Computer& c)
    {
        return Lines(On(c, "xdotool search --onlyvisible --name " + Quoted(ERROR_BOX)));
    }

    /// The one window titled title, once it shows.
    static std::string WindowOf(const Computer& c, const std::string& title)
    {
        std::vector<std::string> found;
        return WaitFor([&] { return (found = Windows(c, title)).size() == 1; }, 30s) ? found[0] : std::string();
    }

    /// Clicks into the body of the note window, waits until it has the
    /// keyboard, and types text at the end of the body.
    static void TypeInto(const Computer& c, const std::string& window, const std::string& text)
    {
        ASSERT_FALSE(window.empty());
        Geometry g;
        for (const std::string& line : Lines(On(c, "xwininfo -id " + window))) {
            std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &g.x);
            std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &g.y);
            std::sscanf(line.c_str(), "  Width: %d", &g.width);
            std::sscanf(line.c_str(), "  Height: %d", &g.height);
        }
        On(c, "xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height * 2 / 3) +
                  " click 1");
        ASSERT_TRUE(WaitFor([&] { return Lines(On(c, "xdotool getactivewindow")) == std::vector{window}; }))
            << c.name;
        On(c, "xdotool key ctrl+End type --delay 20 " + Quoted(text));
    }

    /// Clicks the computer's tray icon and returns the new note's window.
    static std::string NewNote(const Computer& c)
    {
        const std::string tray = WindowOf(c, "vellumo");
        if (tray.empty())
            return tray;
        On(c, "xdotool mousemove --window " + tray + " 8 8 click 1");
        return WindowOf(c, "Note");
    }

    /// Whether the program shows text in its note titled title, within timeout.
    bool Shows(const Computer& c, const std::string& title, const std::string& text, int timeout = 20)
    {
        // Without a display the reader asks the session bus for the
        // accessibility bus: each computer's launcher has written its own
        // address on the test's display, the last one over the other's.
        return WaitShell("env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=" + Quoted(c.bus->Address()) + " " + NOTE_TEXT + " " +
                         std::to_string(c.program) + " " + std::to_string(timeout) + " " + Quoted(title) + " " +
                         Quoted(text));
    }

    /// The name of the one note file of the folder whose text holds text.
    static std::optional<std::string> FileWith(const Computer& c, const std::string& text)
    {
        for (const auto& [name, body] : Bodies(c.Notes())) {
            if (Contains(body, text))
                return name;
        }
        return std::nullopt;
    }

    /// A note as the other computer's program would have saved it.
    static void WriteNote(const Computer& c, const std::string& file, const std::string& title,
                          const std::string& text, int x, int y, std::uint8_t flags = 0)
    {
        ASSERT_EQ(NoteBuilder(Utf8ToUtf16(title)).Text(Utf8ToUtf16(text)).At(x, y).Size(260, 180).Flags(flags)
                      .WriteTo(c.Note(file)),
                  WriteResult::Ok);
    }

    TempDir m_dir;
    Computer m_a, m_b;
};

// The Manager lists what the engine brings: it watches the folder.
TEST_F(SyncPairTest, ManagerListsANoteTypedOnTheOtherComputer)
{
    Pair();
    StartDesktop(m_a);
    StartDesktop(m_b, MANAGER);
    TypeInto(m_a, NewNote(m_a), "typed on A");
    ASSERT_TRUE(WaitFor([&] { return FileWith(m_b, "typed on A").has_value(); }, 30s));
    // Read without a display, as in Shows.
    const ScopedEnv noDisplay("DISPLAY", nullptr);
    EXPECT_TRUE(AccessiblePlace(m_b.bus->Address(), m_b.program, "table cell", "Note", {"showing"}, 20s));
    EXPECT_TRUE(ErrorBoxes(m_a).empty());
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
}

TEST_F(SyncPairTest, NoteTypedOnOneComputerShowsOnTheOtherWithoutARestart)
{
    Pair();
    StartDesktop(m_a);
    StartDesktop(m_b);
    ASSERT_FALSE(WindowOf(m_b, "vellumo").empty());
    TypeInto(m_a, NewNote(m_a), "typed on A");
    ASSERT_TRUE(WaitFor([&] { return FileWith(m_b, "typed on A").has_value(); }, 30s));
    EXPECT_FALSE(WindowOf(m_b, "Note").empty());
    EXPECT_TRUE(Shows(m_b, "Note", "typed on A"));
    EXPECT_TRUE(ErrorBoxes(m_a).empty());
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
}

// B follows A's edit while its copy lies open and untouched, and B's own edit
// afterwards goes on from A's text rather than over it.
TEST_F(SyncPairTest, OpenNoteFollowsAnEditOnTheOtherComputer)
{
    WriteNote(m_a, "20261216100000", "Shared", "first line", 200, 200);
    Pair();
    ASSERT_TRUE(Settled());
    StartDesktop(m_a);
    StartDesktop(m_b);
    ASSERT_TRUE(Shows(m_b, "Shared", "first line"));
    TypeInto(m_a, WindowOf(m_a, "Shared"), " from A");
    EXPECT_TRUE(Shows(m_b, "Shared", "from A"));
    TypeInto(m_b, WindowOf(m_b, "Shared"), " then B");
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto bodies = Bodies(m_a.Notes());
            return bodies.size() == 1 && Contains(bodies.begin()->second, "then B");
        },
        30s))
        << Holders(Bodies(m_a.Notes()), {"from A", "then B"});
    ASSERT_TRUE(Settled());
    const auto bodies = Bodies(m_b.Notes());
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(Contains(bodies.at("20261216100000"), "first line from A then B")) << bodies.begin()->second;
    EXPECT_EQ(Windows(m_a, "Shared").size(), 1u);
    EXPECT_EQ(Windows(m_b, "Shared").size(), 1u);
    EXPECT_TRUE(ErrorBoxes(m_a).empty());
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
}

// Typed into on both computers within a second: once the engines are done,
// and again once both programs have ended (and saved), each computer holds
// both texts.
TEST_F(SyncPairTest, SameNoteEditedOnBothKeepsBothTexts)
{
    WriteNote(m_a, "20261216100000", "Shared", "first line", 200, 200);
    Pair();
    ASSERT_TRUE(Settled());
    StartDesktop(m_a);
    StartDesktop(m_b);
    const std::string onA = WindowOf(m_a, "Shared"), onB = WindowOf(m_b, "Shared");
    TypeInto(m_a, onA, " alpha");
    TypeInto(m_b, onB, " beta");
    const std::vector<std::string> texts = {"alpha", "beta"};
    const auto bothEverywhere = [&] {
        for (const Computer* c : {&m_a, &m_b}) {
            for (const std::string& text : texts) {
                if (!FileWith(*c, text))
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(WaitFor(bothEverywhere, 60s))
        << "A:\n" << Holders(Bodies(m_a.Notes()), texts) << "B:\n" << Holders(Bodies(m_b.Notes()), texts);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(bothEverywhere());
    EXPECT_TRUE(ErrorBoxes(m_a).empty());
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
    StopProgram(m_a);
    StopProgram(m_b);
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(bothEverywhere()) << "A:\n"
                                  << Holders(Bodies(m_a.Notes()), texts) << "B:\n"
                                  << Holders(Bodies(m_b.Notes()), texts);
}

// Trashed on A, the note closes on B, and does not come back from B.
TEST_F(SyncPairTest, NoteTrashedOnOneComputerClosesOnTheOther)
{
    WriteNote(m_a, "20261216100000", "Doomed", "going", 200, 200);
    WriteNote(m_a, "20261216100001", "Kept", "staying", 600, 200);
    Pair();
    ASSERT_TRUE(Settled());
    StartDesktop(m_a);
    StartDesktop(m_b);
    ASSERT_FALSE(WindowOf(m_b, "Doomed").empty());
    const std::string kept = WindowOf(m_b, "Kept");
    TypeInto(m_a, WindowOf(m_a, "Doomed"), "");
    On(m_a, "xdotool key ctrl+t");
    std::vector<std::string> question;
    ASSERT_TRUE(WaitFor([&] { return !(question = Windows(m_a, QUESTION)).empty(); }));
    On(m_a, "xdotool windowactivate --sync " + question[0] + " key --clearmodifiers alt+y");
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(m_b.Note("20261216100000")); }, 30s));
    EXPECT_TRUE(WaitFor([&] { return Windows(m_b, "Doomed").empty(); }, 10s));
    EXPECT_EQ(Windows(m_b, "Kept"), std::vector{kept});
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
    StopProgram(m_b);
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(fs::exists(m_a.Note("20261216100000")));
    EXPECT_TRUE(fs::exists(m_a.Note("20261216100001")));
}

// Trashed on A while B types in it: B writes its edits as a note of its own
// and says so once the typing stops; the edits reach A, the trashed file
// stays gone on both.
TEST_F(SyncPairTest, NoteTrashedOnOneComputerWhileTypedInOnTheOther)
{
    WriteNote(m_a, "20261216100000", "Doomed", "going", 200, 200);
    Pair();
    ASSERT_TRUE(Settled());
    StartDesktop(m_a);
    StartDesktop(m_b);
    TypeInto(m_b, WindowOf(m_b, "Doomed"), " typed on B");
    TypeInto(m_a, WindowOf(m_a, "Doomed"), "");
    On(m_a, "xdotool key ctrl+t");
    std::vector<std::string> question;
    ASSERT_TRUE(WaitFor([&] { return !(question = Windows(m_a, QUESTION)).empty(); }));
    On(m_a, "xdotool windowactivate --sync " + question[0] + " key --clearmodifiers alt+y");
    // B goes on typing until the removal arrives: its edits are not written yet.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (fs::exists(m_b.Note("20261216100000")) && std::chrono::steady_clock::now() < end)
        On(m_b, "xdotool type --delay 30 ' more'");
    ASSERT_FALSE(fs::exists(m_b.Note("20261216100000")));
    EXPECT_TRUE(WaitFor([&] { return !Windows(m_b, QUESTION).empty(); }, 20s));
    ASSERT_TRUE(WaitFor([&] { return FileWith(m_a, "typed on B").has_value(); }, 30s));
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(fs::exists(m_a.Note("20261216100000")));
    EXPECT_TRUE(FileWith(m_b, "typed on B").has_value());
    EXPECT_TRUE(ErrorBoxes(m_a).empty());
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
}

// B's engine is killed while it fetches a burst of notes from A, leaving its
// temporaries in the folder, and started again: B's program shows every note
// once, says nothing, and both folders end up the same.
TEST_F(SyncPairTest, EngineKilledMidTransferLosesNothing)
{
    // Slow enough for the burst to take a few seconds to arrive.
    Pair(24);
    StartDesktop(m_b);
    ASSERT_FALSE(WindowOf(m_b, "vellumo").empty());
    const int count = 40;
    const std::string filler(1500, 'x');
    for (int i = 0; i < count; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "202612161100%02d", i);
        WriteNote(m_a, file, "Burst " + std::to_string(i), filler, 40 + 30 * (i % 10), 40 + 40 * (i / 10));
    }
    const auto midTransfer = [&] {
        bool temporary = false;
        for (const auto& entry : fs::directory_iterator(m_b.Notes()))
            temporary |= entry.path().filename().string().rfind(".syncthing.", 0) == 0;
        return temporary && !NoteFiles(m_b.Notes()).empty();
    };
    ASSERT_TRUE(WaitFor(midTransfer, 30s));
    kill(m_b.engine, SIGKILL);
    waitpid(m_b.engine, nullptr, 0);
    m_b.engine = -1;
    ASSERT_LT(NoteFiles(m_b.Notes()).size(), static_cast<size_t>(count));
    StartEngine(m_b);
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Settled(60s));
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i)
        titles.push_back("Burst " + std::to_string(i));
    std::string wrong;
    EXPECT_TRUE(WaitFor([&] { return (wrong = NotOnce(TitleCounts(m_b.program, m_b.display), titles)).empty(); },
                        30s))
        << wrong;
    EXPECT_TRUE(ErrorBoxes(m_b).empty());
}

/// Writes into a notes folder as a sync engine does: each file first as a
/// temporary of the engine's, its modification time set to the one it had on
/// the other computer, then renamed into place; removals at once.
class EngineImitation {
public:
    explicit EngineImitation(std::string dir) : m_dir(std::move(dir)) {}

    void Write(const std::string& name, const NoteBuilder& note)
    {
        const std::vector<std::uint8_t> bytes = note.Bytes();
        // Both ways of naming the temporary that Syncthing has.
        const std::string temporary = m_dir + "/" + (++m_writes % 2 ? ".syncthing." + name + ".tmp"
                                                                      : "~syncthing~" + name + ".tmp");
        std::ofstream(temporary, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        fs::last_write_time(temporary, ORIGINAL_TIME);
        fs::rename(temporary, m_dir + "/" + name);
        m_files[name] = std::string(bytes.begin(), bytes.end());
    }

    void Remove(const std::string& name)
    {
        fs::remove(m_dir + "/" + name);
        m_files.erase(name);
    }

    /// A temporary an engine left behind when it was stopped mid-file.
    void LeaveTemporary(const std::string& name, const std::string& part)
    {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << part;
        m_files[name] = part;
    }

    /// Every file it wrote and did not remove, with the bytes it wrote.
    const std::map<std::string, std::string>& Files() const { return m_files; }

    /// The other computer's time, kept by the engine.
    static inline const fs::file_time_type ORIGINAL_TIME = fs::file_time_type::clock::now() - 24h * 15;

private:
    std::string m_dir;
    std::map<std::string, std::string> m_files;
    int m_writes = 0;
};

class EngineWriterTest : public ProgramTest {};

// While the user types into one note and it saves itself, an engine brings
// bursts of notes, changes and removes some of them, and leaves temporaries:
// nothing typed is lost, every note the engine left visible is shown exactly
// once and no other, no error shows, and the program writes none of the
// engine's files.
TEST_F(EngineWriterTest, TypingBesideBurstsOfAnEngineLosesNothing)
{
    WriteConfig();
    ProgramTest::WriteNote("20261216090000", NoteBuilder(u"Typed").At(40, 60).Size(400, 300));
    const pid_t pid = Launch({VELLUMO});
    std::vector<std::string> typed;
    ASSERT_TRUE(WaitFor([&] { return (typed = Windows(pid, "Typed")).size() == 1; }, 30s));
    Capture("xdotool mousemove 240 260 click 1");
    ASSERT_TRUE(WaitFor([&] { return Lines(Capture("xdotool getactivewindow 2>/dev/null")) == typed; }));

    EngineImitation engine(NotePath(""));
    std::map<std::string, std::string> titles;  // of the visible notes the engine brought, by file
    std::vector<std::string> gone;              // titles no window may show at the end
    std::string text;
    const int rounds = 4, burst = 150;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const std::string chunk = "round" + std::to_string(round) + " keeps every word ";
        text += chunk;
        // The keys go in while the engine writes.
        const pid_t typist = Launch({"/usr/bin/xdotool", "type", "--delay", "15", chunk});
        for (int i = 0; i < burst; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "2026120%d%07d", round, i);
            // One in ten shows; the rest are hidden notes.
            const bool visible = i % 10 == 0;
            const std::string title = "Engine " + std::to_string(round) + "-" + std::to_string(i / 10);
            const int k = static_cast<int>(titles.size());
            engine.Write(name, NoteBuilder(Utf8ToUtf16(title))
                                   .Text(u"from the other computer")
                                   .At(480 + 110 * (k % 10), 40 + 90 * (k / 10 % 10))
                                   .Size(100, 80)
                                   .Flags(visible ? 0 : NOTE_FLAG_HIDDEN));
            if (visible)
                titles[name] = title;
        }
        engine.LeaveTemporary(".syncthing.stopped" + std::to_string(round) + ".tmp", "VEL");
        engine.LeaveTemporary("~syncthing~stopped" + std::to_string(round) + ".tmp", std::string(40, '\0'));
        EXPECT_EQ(WaitExit(typist, 60s), 0);
        Forget(typist);
        // The typing has stopped and the note is about to save itself.
        if (round > 0) {
            // Of the last burst, a visible note changes (same size, same time,
            // other bytes; one of them is marked hidden), another goes, and so
            // do hidden ones.
            for (int i = 0; i < burst; i += 30) {
                char changed[32], removed[32], hidden[32];
                std::snprintf(changed, sizeof changed, "2026120%d%07d", round - 1, i);
                std::snprintf(removed, sizeof removed, "2026120%d%07d", round - 1, i + 10);
                std::snprintf(hidden, sizeof hidden, "2026120%d%07d", round - 1, i + 1);
                const bool hide = i == 60;
                gone.push_back(titles[changed]);
                titles[changed].replace(0, 6, "Change");
                engine.Write(changed, NoteBuilder(Utf8ToUtf16(titles[changed])).Text(u"from the other Computer")
                                          .At(480, 940).Size(100, 80).Flags(hide ? NOTE_FLAG_HIDDEN : 0));
                if (hide) {
                    gone.push_back(titles[changed]);
                    titles.erase(changed);
                }
                gone.push_back(titles[removed]);
                titles.erase(removed);
                engine.Remove(removed);
                engine.Remove(hidden);
            }
        }
        // Saved, the engine notwithstanding.
        EXPECT_TRUE(WaitFor(
            [&] {
                NoteFile saved;
                return ReadNote("20261216090000", saved) && Contains(Utf16ToUtf8(saved.body), text);
            },
            20s));
        EXPECT_TRUE(Windows(pid, ERROR_BOX).empty());
    }

    std::vector<std::string> shown = {"Typed"};
    for (const auto& [name, title] : titles)
        shown.push_back(title);
    std::map<std::string, int> counts;
    std::string wrong;
    EXPECT_TRUE(WaitFor([&] { return (wrong = NotOnce(counts = TitleCounts(pid), shown)).empty(); }, 30s)) << wrong;
    for (const std::string& title : gone)
        EXPECT_EQ(counts.count(title), 0u) << title;
    EXPECT_EQ(Windows(pid, "Typed"), typed);
    EXPECT_EQ(counts.count(ERROR_BOX), 0u);

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 30s), 0);
    Forget(pid);
    NoteFile saved;
    ASSERT_TRUE(ReadNote("20261216090000", saved));
    EXPECT_TRUE(Contains(Utf16ToUtf8(saved.body), text)) << Utf16ToUtf8(saved.body);
    // The engine's files as it left them, and nothing else beside the typed note.
    std::map<std::string, std::string> expected = engine.Files();
    expected["20261216090000"] = ReadText(NotePath("20261216090000"));
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(NotePath("")))
        found[entry.path().filename().string()] = ReadText(entry.path().string());
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, bytes] : expected)
        EXPECT_TRUE(found.count(name) && found[name] == bytes) << name;
    for (const auto& [name, bytes] : found)
        EXPECT_TRUE(expected.count(name)) << "unexpected " << name;
}

} // namespace
