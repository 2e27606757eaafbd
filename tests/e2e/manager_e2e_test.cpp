// The real Manager and the real note program on one desktop: hiding, showing, resetting and deleting in the Manager changes the notes on screen.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "common/config_file.h"
#include "common/note_file.h"
#include "common/utf16.h"
#include "tests/e2e/program_test.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using namespace e2e;

namespace {

/// Title of the box in which the toolkit shows logged errors.
const std::string ERROR_BOX = "Vellumo Error";

class ManagerProcessTest : public ProgramTest {
protected:
    void SetUp() override
    {
        WriteConfig();
        ASSERT_FALSE(m_bus.Address().empty()) << "no session bus";
    }

    void WriteNote(const std::string& name, const std::string& title, int x, int y, std::uint8_t flags = 0)
    {
        ProgramTest::WriteNote(name, NoteBuilder(Utf8ToUtf16(title)).At(x, y).Size(150, 100).Flags(flags));
    }

    /// The note program as a desktop starts it; a Manager on the test's session
    /// bus with its accessibility bridge on, so that its rows and tools are
    /// found where a screen reader finds them.
    pid_t Start(const std::string& program)
    {
        if (program != MANAGER)
            return Launch({program});
        return Launch({"/usr/bin/env", "-u", "NO_AT_BRIDGE", "DBUS_SESSION_BUS_ADDRESS=" + m_bus.Address(), program});
    }

    /// Where the Manager shows the object, once it shows it with the states given.
    std::optional<Geometry> Find(const std::string& role, const std::string& name,
                                 std::vector<std::string> states = {})
    {
        states.push_back("showing");
        return AccessiblePlace(m_bus.Address(), m_managerPid, role, name, states);
    }

    /// Brings the Manager to the front, clicks the row of the note titled title
    /// and waits until that row is the one selected.
    void FocusRow(const std::string& title)
    {
        Capture("xdotool windowactivate --sync " + m_manager);
        ClickRow(title);
        ASSERT_TRUE(Find("table cell", title, {"selected"})) << title;
    }

    /// Clicks the row of the note titled title, in its title cell.
    void ClickRow(const std::string& title)
    {
        const std::optional<Geometry> cell = Find("table cell", title);
        ASSERT_TRUE(cell) << title;
        Click(*cell);
    }

    /// Clicks a tool of the note toolbar: "Show/Hide", "Reset Position".
    void ClickNoteTool(const std::string& tool)
    {
        const std::optional<Geometry> button = Find("push button", tool);
        ASSERT_TRUE(button) << tool;
        Click(*button);
    }

    /// Clicks the middle of the place. The server takes the move and the click
    /// in turn, so the pointer is there before the button goes down. (Not
    /// --sync: xdotool then waits for a move, and there is none when the
    /// pointer is there already.)
    static void Click(const Geometry& g)
    {
        Capture("xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " +
                std::to_string(g.y + g.height / 2) + " click 1");
    }

    /// Answers the Manager's message box with the given keys, once the box has
    /// the keyboard. (A screen reader knows such a box by its kind, "Error" or
    /// "Question", rather than by its caption; the Manager shows one at a time.)
    void Answer(const std::string& caption, const std::string& keys)
    {
        std::vector<std::string> boxes;
        ASSERT_TRUE(WaitFor([&] { return !(boxes = Windows(m_managerPid, caption)).empty(); })) << caption;
        Capture("xdotool windowactivate --sync " + boxes[0]);
        ASSERT_TRUE(Find("alert", "*", {"active"})) << caption;
        Capture("xdotool key --clearmodifiers " + keys);
    }

    /// What a screen reader reads of the Manager's object with the keyboard
    /// focus ("role|name|description", tests/e2e/accessible_focus.py), once
    /// its name or description holds text; empty when it does not within 30 seconds.
    std::string FocusedObject(const std::string& text)
    {
        return Capture("DBUS_SESSION_BUS_ADDRESS='" + m_bus.Address() +
                       "' /usr/bin/python3 " VELLUMO_SOURCE_DIR "/tests/e2e/accessible_focus.py " +
                       std::to_string(m_managerPid) + " 30 '" + text + "'");
    }

    /// Ends after the programs on it, which TearDown ends.
    SessionBus m_bus;
    pid_t m_managerPid = -1;
    std::string m_manager;
};

TEST_F(ManagerProcessTest, HideShowResetAndDeleteReachTheDesktop)
{
    // Listed by title: Alpha, Beta, Gamma. Placed below the Manager, wherever the window manager puts it.
    WriteNote("20260101090000", "Alpha", 1000, 820);
    WriteNote("20260101090001", "Beta", 1200, 820);
    WriteNote("20260101090002", "Gamma", 1400, 820, NOTE_FLAG_HIDDEN);
    const pid_t vellumo = Start(VELLUMO);
    ASSERT_TRUE(WaitFor([&] { return Windows(vellumo, "Alpha").size() == 1 && Windows(vellumo, "Beta").size() == 1; }));
    EXPECT_TRUE(Windows(vellumo, "Gamma").empty());

    m_managerPid = Start(MANAGER);
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));
    m_manager = Windows(m_managerPid, "Vellumo Manager")[0];

    // Show/Hide on Alpha: the note leaves the desktop.
    FocusRow("Alpha");
    ClickNoteTool("Show/Hide");
    EXPECT_TRUE(WaitFor([&] { return Windows(vellumo, "Alpha").empty(); }));
    NoteFile alpha;
    ASSERT_TRUE(ReadNote("20260101090000", alpha));
    EXPECT_TRUE(alpha.header.HasFlag(NOTE_FLAG_HIDDEN));

    // Show/Hide on Gamma: the hidden note opens.
    FocusRow("Gamma");
    ClickNoteTool("Show/Hide");
    EXPECT_TRUE(WaitFor([&] { return Windows(vellumo, "Gamma").size() == 1; }));

    // Reset Position on Beta, answered with the default button (Yes): the note moves.
    FocusRow("Beta");
    ClickNoteTool("Reset Position");
    Answer("Reset Position", "Return");
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> beta = Windows(vellumo, "Beta");
        return beta.size() == 1 && WindowGeometry(beta[0]).x == 0 && WindowGeometry(beta[0]).y == 0;
    }));

    // The Delete key on Gamma, confirmed: the note and its file are gone.
    FocusRow("Gamma");
    Capture("xdotool key --clearmodifiers Delete");
    Answer("Delete Notes", "alt+y");
    // The file first: Gamma's window may be away for a moment of the reload
    // before (Beta's), while the Manager has yet to remove anything.
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(m_user + "/notes/20260101090002"); }));
    EXPECT_TRUE(WaitFor([&] { return Windows(vellumo, "Gamma").empty(); }));
    // Beta read its file again at that reload (the window may blink while it does) and stays.
    EXPECT_TRUE(WaitFor([&] { return Windows(vellumo, "Beta").size() == 1; }));

    // Both programs are still running.
    EXPECT_EQ(kill(vellumo, 0), 0);
    EXPECT_EQ(kill(m_managerPid, 0), 0);
}

TEST_F(ManagerProcessTest, ClickOnTheInactiveManagerActsOnTheRowClicked)
{
    WriteNote("20260101090000", "Alpha", 1000, 820);
    WriteNote("20260101090001", "Beta", 1200, 820);
    WriteNote("20260101090002", "Gamma", 1400, 820);
    const pid_t vellumo = Start(VELLUMO);
    ASSERT_TRUE(WaitFor([&] { return Windows(vellumo, "Beta").size() == 1; }));
    m_managerPid = Start(MANAGER);
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));
    m_manager = Windows(m_managerPid, "Vellumo Manager")[0];

    const struct {
        const char* title;
        const char* file;
    } clicks[] = {{"Beta", "20260101090001"}, {"Gamma", "20260101090002"}};
    for (const auto& c : clicks) {
        // A note has the focus; the user clicks a row of the Manager behind it
        // and at once Show/Hide: the note of that row is hidden, no other.
        std::vector<std::string> alpha;
        ASSERT_TRUE(WaitFor([&] { return (alpha = Windows(vellumo, "Alpha")).size() == 1; }));
        Capture("xdotool windowactivate --sync " + alpha[0]);
        ASSERT_TRUE(WaitFor([&] { return Capture("xdotool getactivewindow").find(alpha[0]) == 0; }));
        // Both places are looked up first, so that the two clicks follow each other at once.
        const std::optional<Geometry> row = Find("table cell", c.title);
        const std::optional<Geometry> tool = Find("push button", "Show/Hide");
        ASSERT_TRUE(row && tool) << c.title;
        Click(*row);
        Click(*tool);
        EXPECT_TRUE(WaitFor([&] {
            NoteFile note;
            return ReadNote(c.file, note) && note.header.HasFlag(NOTE_FLAG_HIDDEN);
        })) << c.title;
        NoteFile first;
        ASSERT_TRUE(ReadNote("20260101090000", first));
        EXPECT_FALSE(first.header.HasFlag(NOTE_FLAG_HIDDEN)) << c.title;
    }
}

TEST_F(ManagerProcessTest, UnreadableFileIsReportedOnceAndTheManagerStaysUsable)
{
    WriteNote("20260101090000", "Alone", 1000, 820);
    {
        std::ofstream junk(m_user + "/notes/readme.txt");
        junk << "a stray file";
    }
    m_managerPid = Start(MANAGER);
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));
    m_manager = Windows(m_managerPid, "Vellumo Manager")[0];

    // The report, answered with OK: the frame gets the activation back.
    Answer(ERROR_BOX, "Return");
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, ERROR_BOX).empty(); }));

    // The Manager is usable: activated again and again, refreshed with F5,
    // and Show/Hide does its work, with no further report on the way.
    for (int round = 0; round < 3; ++round) {
        Capture("xdotool windowactivate --sync " + m_manager + " key --clearmodifiers F5");
        EXPECT_TRUE(Windows(m_managerPid, ERROR_BOX).empty()) << "round " << round;
    }
    ClickRow("Alone");
    ClickNoteTool("Show/Hide");
    EXPECT_TRUE(WaitFor([&] {
        NoteFile note;
        return ReadNote("20260101090000", note) && note.header.HasFlag(NOTE_FLAG_HIDDEN);
    }));
    EXPECT_TRUE(Windows(m_managerPid, ERROR_BOX).empty());
}

TEST_F(ManagerProcessTest, ManagerWithoutTheNoteProgramWorksAlone)
{
    WriteNote("20260101090000", "Alone", 1000, 820);
    m_managerPid = Start(MANAGER);
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));
    m_manager = Windows(m_managerPid, "Vellumo Manager")[0];

    FocusRow("Alone");
    const std::optional<Geometry> tool = Find("push button", "Show/Hide");
    ASSERT_TRUE(tool);
    const auto hiddenIs = [&](bool hidden) {
        return WaitFor([&] {
            NoteFile note;
            return ReadNote("20260101090000", note) && note.header.HasFlag(NOTE_FLAG_HIDDEN) == hidden;
        });
    };
    Click(*tool);
    ASSERT_TRUE(hiddenIs(true));
    // No receiver: nothing waits for an answer. Each change is written, then
    // the reload asked for; a Manager that waited for an answer nobody gives
    // would sit out the channel's limit (5 s) before it took the next click.
    // Three more rounds, each after such a request, take well under a second
    // each here (a click, a write, a look at the file); their bound leaves
    // them ten seconds of slack for a loaded machine, and still lies below the
    // fifteen seconds those waits would add up to.
    const auto start = std::chrono::steady_clock::now();
    for (const bool hidden : {false, true, false}) {
        Click(*tool);
        ASSERT_TRUE(hiddenIs(hidden)) << "hidden " << hidden;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(took, 12s) << took.count() << " ms";
    // A second Manager opens next to the first.
    const pid_t second = Start(MANAGER);
    EXPECT_TRUE(WaitFor([&] { return Windows(second, "Vellumo Manager").size() == 1; }));
}

// A screen reader (AT-SPI, on a private session bus) finds the list's rows
// by their titles, in the list's order, and the text of the note in focus.
TEST_F(ManagerProcessTest, ScreenReadersFindTheRowsInOrderAndTheFocusedNotesText)
{
    WriteNote("20260101090000", "b", 1000, 820);
    WriteNote("20260101090001", "a", 1000, 820);
    WriteNote("20260101090002", "B", 1000, 820);
    NoteFile focused;
    ASSERT_TRUE(ReadNote("20260101090002", focused));
    focused.body = Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
                               "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>Call the "
                               "plumber</text></paragraph></paragraphlayout></richtext>");
    ASSERT_EQ(WriteNoteFile(m_user + "/notes/20260101090002", focused), WriteResult::Ok);

    const std::string tree = AccessibleTree(MANAGER, "vellumo-manager", {"B", "a", "b"});
    std::vector<std::string> cells;
    for (const std::string& line : Lines(tree)) {
        const std::string object = line.substr(line.find_first_not_of(' '));
        for (const char* title : {"B", "a", "b"}) {
            if (object == std::string("table cell|") + title + "|")
                cells.push_back(title);
        }
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"B", "a", "b"})) << tree;
    EXPECT_TRUE(Contains(tree, "|B|Call the plumber")) << tree;
}

// Tabbing from the list, a screen reader hears the information page and then
// the note in the preview, where the focus lands; moving through the list, it
// hears a hidden note's state, alarm and all, in the row beside its title.
TEST_F(ManagerProcessTest, ScreenReadersHearThePanesWhereTheFocusLandsAndARowsState)
{
    ProgramTest::WriteNote("20260101090000",
                           NoteBuilder(u"Plumbing").At(1000, 820).Size(150, 100).Text(u"Call the plumber"));
    const std::int32_t alarm = 1797415200;
    ProgramTest::WriteNote("20260101090001",
                           NoteBuilder(u"Secret").At(1000, 820).Size(150, 100).Flags(NOTE_FLAG_HIDDEN).Alarm(alarm));
    // The alarm's time as the list gives its dates.
    char time[64];
    const std::time_t when = alarm;
    std::tm local{};
    ASSERT_TRUE(localtime_r(&when, &local));
    ASSERT_GT(std::strftime(time, sizeof time, "%d %b %Y, %I:%M %p", &local), 0u);
    const std::string state = std::string("hidden, alarm at ") + time;

    m_managerPid = Start(MANAGER);
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));
    m_manager = Windows(m_managerPid, "Vellumo Manager")[0];
    FocusRow("Plumbing");

    Capture("xdotool key --clearmodifiers Tab");
    const std::string info = FocusedObject("File Name: 20260101090000");
    EXPECT_TRUE(Contains(info, "|Information|Created:")) << info;
    Capture("xdotool key --clearmodifiers Tab");
    const std::string preview = FocusedObject("Call the plumber");
    EXPECT_TRUE(Contains(preview, "|Plumbing|Call the plumber")) << preview;

    // The state is the name of the row's picture, which is read before the title.
    Capture("xdotool key --clearmodifiers shift+Tab shift+Tab Down");
    ASSERT_TRUE(Find("table cell", "Secret", {"selected"}));
    const std::optional<Geometry> picture = Find("table cell", state);
    const std::optional<Geometry> title = Find("table cell", "Secret");
    ASSERT_TRUE(picture) << state;
    ASSERT_TRUE(title);
    EXPECT_EQ(picture->y, title->y);
    EXPECT_LT(picture->x, title->x);
}

// A screen reader finds the search field Ctrl+F opens by its name, and how
// many notes match in the field's description.
TEST_F(ManagerProcessTest, ScreenReadersFindTheSearchFieldAndTheCountOfMatches)
{
    WriteNote("20260101090000", "Garden plan", 1000, 820);
    WriteNote("20260101090001", "Shopping", 1000, 820);
    WriteNote("20260101090002", "Plan of the week", 1000, 820, NOTE_FLAG_HIDDEN);
    m_managerPid = Start(MANAGER);
    ASSERT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));
    m_manager = Windows(m_managerPid, "Vellumo Manager")[0];
    FocusRow("Shopping");

    Capture("xdotool key --clearmodifiers ctrl+f");
    ASSERT_TRUE(Find("text", "Search notes", {"focused"}));
    Capture("xdotool type --delay 50 PLAN");
    EXPECT_TRUE(Find("text", "Search notes", {"focused", "description=2 of 3 notes match"}));
    EXPECT_TRUE(Find("table cell", "Plan of the week"));

    // Escape: the keyboard back in the list, which shows every note again.
    Capture("xdotool key --clearmodifiers Escape");
    EXPECT_TRUE(Find("table", "*", {"focused"}));
    EXPECT_TRUE(Find("table cell", "Shopping"));
}

// Under a Wayland session GTK would talk Wayland, where windows cannot be
// placed, kept above others or given a notification-area icon: both programs
// open the X display instead, unless the user chose a backend.
TEST_F(ManagerProcessTest, BothProgramsOpenTheXDisplayUnderAWaylandSession)
{
    // A real compositor with no screen, so that GTK's Wayland backend would connect.
    const std::string runtime = m_home.RuntimeDir();
    const pid_t weston = Launch({"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtime, "/usr/bin/weston",
                                 "--backend=headless-backend.so", "--socket=wayland-vellumo", "--idle-time=0"});
    ASSERT_GT(weston, 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(runtime + "/wayland-vellumo"); })) << "weston did not start";
    ScopedEnv waylandDisplay("WAYLAND_DISPLAY", "wayland-vellumo");
    ScopedEnv backend("GDK_BACKEND", nullptr);

    WriteNote("20260101090000", "On X", 300, 200);
    const pid_t vellumo = Start(VELLUMO);
    m_managerPid = Start(MANAGER);
    EXPECT_TRUE(WaitFor([&] { return Windows(vellumo, "On X").size() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return Windows(m_managerPid, "Vellumo Manager").size() == 1; }));

    // A backend the user chose is kept: this Manager goes to the compositor.
    // Its frame, which a screen reader finds, shows that it got as far as
    // opening its window; by then it would have made its windows on the X display.
    backend.Set("wayland");
    const pid_t onWayland = Start(MANAGER);
    EXPECT_TRUE(AccessiblePlace(m_bus.Address(), onWayland, "frame", "Vellumo Manager", {"showing"}))
        << "the Manager opened no window on the compositor";
    EXPECT_EQ(WaitExit(onWayland, 0ms), -1) << "the Manager did not run on the compositor";
    EXPECT_EQ(Capture("xdotool search --pid " + std::to_string(onWayland) + " 2>/dev/null"), "");
}

} // namespace
