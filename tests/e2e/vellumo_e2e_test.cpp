// The real note program as a user meets it: start-up, windows on screen, signals and a lost display.
#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <langinfo.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

class VellumoProcessTest : public ProgramTest {
protected:
    void WriteNote(const std::string& name, const std::string& title, int x, int y, int w, int h,
                   std::uint8_t flags = 0)
    {
        ProgramTest::WriteNote(name, NoteBuilder(Utf8ToUtf16(title)).At(x, y).Size(w, h).Flags(flags));
    }

    pid_t Start(const std::string& display = std::string())
    {
        if (!display.empty())
            return Launch({"/usr/bin/env", "DISPLAY=" + display, VELLUMO});
        return Launch({VELLUMO});
    }
};

/// Waits until the window manager makes the window the active one.
bool BecomesActive(const std::string& window)
{
    return WaitFor([&] { return Lines(Capture("xdotool getactivewindow 2>/dev/null")) == std::vector{window}; });
}

/// The process's menus that are open (visible popup menu windows), on the
/// test's desktop or on the given display.
std::vector<std::string> PopupMenus(pid_t pid, const std::string& display = std::string())
{
    const std::string on = display.empty() ? std::string() : "export DISPLAY=" + display + "; ";
    return Lines(Capture(on + "for w in $(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                         " 2>/dev/null); do xprop -id $w _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && "
                         "echo $w; done"));
}

TEST_F(VellumoProcessTest, ShowsStoredNotesAndSavesTypingOnSigterm)
{
    WriteConfig();
    WriteNote("20260101090000", "Groceries", 120, 140, 230, 170);
    WriteNote("20260101090001", "Folded away", 500, 400, 180, 160, NOTE_FLAG_MINIMIZED);
    WriteNote("20260101090002", "Hidden one", 700, 100, 200, 150, NOTE_FLAG_HIDDEN);

    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Groceries").size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Folded away").size() == 1; }));
    EXPECT_TRUE(Windows(pid, "Hidden one").empty());

    const Geometry g = WindowGeometry(Windows(pid, "Groceries")[0]);
    EXPECT_EQ(g.x, 120);
    EXPECT_EQ(g.y, 140);
    EXPECT_EQ(g.width, 230);
    EXPECT_EQ(g.height, 170);
    const Geometry folded = WindowGeometry(Windows(pid, "Folded away")[0]);
    EXPECT_EQ(folded.width, 180);
    EXPECT_EQ(folded.height, 21);

    // Click into the body and type: the note is modified but still has the focus.
    Capture("xdotool mousemove 230 240 click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Groceries")[0]));
    Capture("xdotool type --delay 20 'typed before logout'");
    // At once: the last keys may still wait in the queues, and they count.
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);

    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090000", saved), NoteReadResult::Ok);
    EXPECT_NE(Utf16ToUtf8(saved.body).find("typed before logout"), std::string::npos);
    ConfigData config;
    EXPECT_EQ(ReadConfigFile(m_user + "/configs.dat", config), ConfigReadResult::Ok);
    // Nothing but the notes themselves in the directory: no temporary left behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(m_user + "/notes"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3);
}

TEST_F(VellumoProcessTest, TypingSurvivesAKillWhileTheNoteKeepsTheFocus)
{
    WriteConfig();
    WriteNote("20260101090000", "Journal", 120, 140, 230, 170);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Journal").size() == 1; }));
    Capture("xdotool mousemove 230 240 click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Journal")[0]));
    Capture("xdotool type --delay 20 'written soon'");
    // No focus change, no exit: the note writes itself shortly after the typing stops.
    const auto stored = [&] {
        NoteFile file;
        return ReadNoteFile(m_user + "/notes/20260101090000", file) == NoteReadResult::Ok &&
               Utf16ToUtf8(file.body).find("written soon") != std::string::npos;
    };
    EXPECT_TRUE(WaitFor(stored, 20s));
    kill(pid, SIGKILL);
    EXPECT_NE(WaitExit(pid, 10s), -1);
    Forget(pid);
    EXPECT_TRUE(stored());
}

TEST_F(VellumoProcessTest, SignalEndsTheProgramWhileAQuestionIsOpen)
{
    WriteConfig();
    WriteNote("20260101090000", "Asking", 120, 140, 230, 170);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Asking").size() == 1; }));
    // Type, then Alt+Q: the "mark hidden" question stays open.
    Capture("xdotool mousemove 230 240 click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Asking")[0]));
    Capture("xdotool type --delay 20 'before the question'");
    Capture("xdotool key alt+q");
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Corvel Vellumo").size() == 1; }));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090000", saved), NoteReadResult::Ok);
    EXPECT_NE(Utf16ToUtf8(saved.body).find("before the question"), std::string::npos);
    EXPECT_FALSE(saved.header.HasFlag(NOTE_FLAG_HIDDEN));
}

TEST_F(VellumoProcessTest, SecondStartReportsAndLeavesFirstAlone)
{
    WriteConfig();
    WriteNote("20260101090000", "Only", 100, 100, 200, 150);
    const pid_t first = Start();
    std::vector<std::string> only;
    ASSERT_TRUE(WaitFor([&] { return (only = Windows(first, "Only")).size() == 1; }));

    const pid_t second = Start();
    // The second start shows its error and ends once it is acknowledged.
    std::vector<std::string> boxes;
    ASSERT_TRUE(WaitFor([&] {
        boxes = Lines(Capture("xdotool search --all --onlyvisible --pid " + std::to_string(second) + " --name Error 2>/dev/null"));
        return !boxes.empty();
    }));
    Capture("xdotool windowactivate --sync " + boxes[0] + " key --clearmodifiers Return");
    const int status = WaitExit(second, 10s);
    EXPECT_NE(status, -1);
    EXPECT_NE(status, 0);
    Forget(second);
    // The same window, still on screen; looked for until found, as everywhere
    // here: one search can miss it while the second program's windows go away.
    EXPECT_TRUE(WaitFor([&] { return Windows(first, "Only") == only; }));
    EXPECT_EQ(kill(first, 0), 0);
}

// The notes' texts by file name, read after the program has ended.
std::map<std::string, std::string> BodiesIn(const std::string& dir)
{
    std::map<std::string, std::string> bodies;
    for (const auto& entry : fs::directory_iterator(dir)) {
        NoteFile file;
        if (entry.is_regular_file() && ReadNoteFile(entry.path().string(), file) == NoteReadResult::Ok)
            bodies[entry.path().filename().string()] = Utf16ToUtf8(file.body);
    }
    return bodies;
}

/// What a command-line start of the note program printed, and how it ended.
struct Finished {
    int status = -1;
    std::string out, err;
};

/// Runs the note program with args to its end (at most a minute), with env
/// set before it ("DISPLAY=" to take the display away).
Finished RunVellumo(const std::string& dir, const std::vector<std::string>& args, const std::string& env = "")
{
    std::string command = "env " + env + " timeout 60 " + VELLUMO;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    const std::string out = dir + "/run.out", err = dir + "/run.err";
    Finished run;
    run.status = std::stoi(Capture(command + " >" + out + " 2>" + err + "; echo $?"));
    run.out = Capture("cat " + out);
    run.err = Capture("cat " + err);
    return run;
}

// Options the program does not know, and help and version, end the start at
// once: no display needed, no window, one line of error with status 2.
TEST_F(VellumoProcessTest, CommandLineMistakesHelpAndVersionNeedNoDisplay)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  ///< what standard output holds (the whole of it for the version)
        const char* err;  ///< a part of the one line on standard error
    } cases[] = {
        {{"--bogus"}, 2, "", "bogus"},
        {{"--new-note", "--hide-all"}, 2, "", "--hide-all"},
        {{"stray"}, 2, "", "stray"},
        {{"--help"}, 0, "--bring-to-front", nullptr},
        {{"--version"}, 0, "vellumo ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Finished run = RunVellumo(m_root, c.args, "-u DISPLAY -u WAYLAND_DISPLAY");
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(Contains(run.out, c.out)) << run.out;
        if (c.err) {
            EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
            EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
    // No start got as far as the data directory.
    EXPECT_FALSE(fs::exists(m_user + "/configs.dat"));
}

// With the program running, a start with an action hands it over and ends at
// once: the new note is on screen with the keyboard, the notes hide and show.
TEST_F(VellumoProcessTest, CommandLineActionsAreDoneByTheRunningProgram)
{
    WriteConfig();
    WriteNote("20260101090000", "Stored", 300, 200, 200, 150);
    const pid_t pid = Start();
    std::vector<std::string> stored;
    ASSERT_TRUE(WaitFor([&] { return (stored = Windows(pid, "Stored")).size() == 1; }, 30s));
    // The typing is in the stored note when the action comes.
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(stored[0]));

    Finished run = RunVellumo(m_root, {"--new-note"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> made;
    ASSERT_TRUE(WaitFor([&] { return (made = Windows(pid, "Note")).size() == 1; }));
    EXPECT_TRUE(BecomesActive(made[0]));
    Capture("xdotool type --delay 20 'typed at once'");

    // Hide All, then Toggle twice, then Show All: every note follows.
    const struct {
        const char* option;
        bool shown;
    } steps[] = {{"--hide-all", false}, {"--toggle", true}, {"--toggle", false}, {"--show-all", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.option);
        run = RunVellumo(m_root, {step.option});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(WaitFor([&] {
            const std::size_t expected = step.shown ? 1 : 0;
            return Windows(pid, "Stored").size() == expected && Windows(pid, "Note").size() == expected;
        }));
    }
    run = RunVellumo(m_root, {"--bring-to-front"});
    EXPECT_EQ(run.status, 0) << run.err;

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
    const auto bodies = BodiesIn(m_user + "/notes");
    ASSERT_EQ(bodies.size(), 2u);
    for (const auto& [name, body] : bodies)
        EXPECT_EQ(Contains(body, "typed at once"), name != "20260101090000") << name;
}

// With no program running, a start with an action starts it and then does it;
// --manager starts the Manager beside it.
TEST_F(VellumoProcessTest, CommandLineActionWithoutARunningProgramStartsItFirst)
{
    WriteConfig();
    WriteNote("20260101090000", "Stored", 300, 200, 200, 150);
    const pid_t pid = Launch({VELLUMO, "--new-note"});
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Stored").size() == 1; }, 30s));
    std::vector<std::string> made;
    ASSERT_TRUE(WaitFor([&] { return (made = Windows(pid, "Note")).size() == 1; }));
    EXPECT_TRUE(BecomesActive(made[0]));

    const Finished run = RunVellumo(m_root, {"--manager"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> managers;
    ASSERT_TRUE(WaitFor([&] {
        managers = Lines(Capture("xdotool search --all --onlyvisible --name '^Vellumo Manager$' 2>/dev/null"));
        return managers.size() == 1;
    }, 30s));
    const pid_t manager = std::stoi(Capture("xdotool getwindowpid " + managers[0]));
    EXPECT_NE(manager, pid);
    kill(manager, SIGTERM);
}

// A click on the tray icon makes a note that takes the keyboard at once, even
// while another note is being typed into, and notes made one after another
// cascade instead of covering each other.
TEST_F(VellumoProcessTest, TrayClicksOpenNotesThatTakeTheTyping)
{
    WriteConfig();
    WriteNote("20260101090000", "Stored", 300, 200, 200, 150);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Stored").size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "vellumo").size() == 1; }));
    const std::string tray = Windows(pid, "vellumo")[0];
    const std::string stored = Windows(pid, "Stored")[0];
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(stored));
    Capture("xdotool type --delay 20 'stored text'");

    std::vector<std::string> made;
    for (const std::string text : {"first new", "second new"}) {
        Capture("xdotool mousemove --window " + tray + " 8 8 click 1");
        std::string note;
        ASSERT_TRUE(WaitFor([&] {
            for (const std::string& id : Windows(pid, "Note")) {
                if (std::find(made.begin(), made.end(), id) == made.end())
                    note = id;
            }
            return !note.empty();
        }));
        made.push_back(note);
        EXPECT_TRUE(BecomesActive(note))
            << text;
        Capture("xdotool type --delay 20 '" + text + "'");
    }
    const Geometry first = WindowGeometry(made[0]);
    const Geometry second = WindowGeometry(made[1]);
    EXPECT_EQ(second.x - first.x, 24);
    EXPECT_EQ(second.y - first.y, 24);

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
    const auto bodies = BodiesIn(m_user + "/notes");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_TRUE(Contains(bodies.at("20260101090000"), "stored text"));
    EXPECT_FALSE(Contains(bodies.at("20260101090000"), "new"));
    int firsts = 0, seconds = 0;
    for (const auto& [name, body] : bodies) {
        firsts += Contains(body, "first new") && !Contains(body, "second");
        seconds += Contains(body, "second new") && !Contains(body, "first");
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 1);
}

// "Bring to Front" from the tray menu lifts the notes and leaves the typing
// where it was; while the exit question is open, the icon does nothing.
TEST_F(VellumoProcessTest, TrayMenuKeepsTheTypingAndWaitsForTheExitQuestion)
{
    WriteConfig();
    WriteNote("20260101090000", "Typed in", 300, 200, 200, 150);
    WriteNote("20260101090001", "Other", 700, 200, 200, 150);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Other").size() == 1 && Windows(pid, "vellumo").size() == 1; }));
    const std::string tray = Windows(pid, "vellumo")[0];
    const std::string typed = Windows(pid, "Typed in")[0];
    const std::string other = Windows(pid, "Other")[0];
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(typed));
    Capture("xdotool type --delay 20 'before '");
    // A command of the tray menu by its mnemonic, once the menu is open (it has
    // the keyboard by then). The menu closes as the command runs.
    const auto menuCommand = [&](const std::string& key) {
        Capture("xdotool mousemove --window " + tray + " 8 8 click 3");
        ASSERT_TRUE(WaitFor([&] { return !PopupMenus(pid).empty(); })) << key;
        Capture("xdotool key " + key);
        ASSERT_TRUE(WaitFor([&] { return PopupMenus(pid).empty(); })) << key;
    };
    // "Bring to &Front".
    menuCommand("f");
    EXPECT_TRUE(BecomesActive(typed));
    Capture("xdotool type --delay 20 'after'");

    // "E&xit" asks first; a click on the icon meanwhile makes no note.
    menuCommand("x");
    std::vector<std::string> question;
    ASSERT_TRUE(WaitFor([&] { return !(question = Windows(pid, "Corvel Vellumo")).empty(); }));
    // The answer follows the click, so once the question has gone the program
    // has handled the click. A note it made then would have been shown at once,
    // and the window manager has put it on screen once it has handled a later
    // request: the activation of one note after the other (at least one of
    // them was not active yet, so at least one waits for the window manager).
    Capture("xdotool mousemove --window " + tray + " 8 8 click 1");
    Capture("xdotool windowactivate --sync " + question[0] + " key --clearmodifiers alt+n");
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Corvel Vellumo").empty(); }));
    Capture("xdotool windowactivate --sync " + other + " windowactivate --sync " + typed);
    EXPECT_TRUE(Windows(pid, "Note").empty());
    // The program goes on, and the icon works again.
    Capture("xdotool mousemove --window " + tray + " 8 8 click 1");
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Note").size() == 1; }));

    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
    const auto bodies = BodiesIn(m_user + "/notes");
    EXPECT_TRUE(Contains(bodies.at("20260101090000"), "before after"));
    EXPECT_FALSE(Contains(bodies.at("20260101090001"), "after"));
}

// The properties dialog as a user works it with the keyboard: an alarm set
// for tomorrow is saved, the typing goes on in the note after the dialog,
// and the note still carries the alarm after a restart.
TEST_F(VellumoProcessTest, AlarmSetInThePropertiesDialogOutlivesARestart)
{
    WriteConfig();
    WriteNote("20260101090000", "Alarmed", 300, 200, 200, 150);
    // The date as the dialog's date field reads it: the locale's short date,
    // with the year in full.
    std::setlocale(LC_TIME, "");
    const std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
    std::tm local{};
    localtime_r(&tomorrow, &local);
    std::string format = nl_langinfo(D_FMT);
    if (const auto year = format.find("%y"); year != std::string::npos)
        format.replace(year, 2, "%Y");
    char date[64];
    std::strftime(date, sizeof date, format.c_str(), &local);
    std::setlocale(LC_TIME, "C");

    // Read as a screen reader reads it: each key goes in once the control
    // meant for it has the keyboard.
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no session bus";
    pid_t pid = Launch({"/usr/bin/env", "-u", "NO_AT_BRIDGE", "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), VELLUMO});
    const auto focused = [&](const std::string& role, const std::string& name, std::vector<std::string> states = {}) {
        states.push_back("focused");
        return AccessiblePlace(bus.Address(), pid, role, name, states).has_value();
    };
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Alarmed").size() == 1; }));
    const std::string note = Windows(pid, "Alarmed")[0];
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(note));
    Capture("xdotool type --delay 20 'before'");
    Capture("xdotool key alt+p");
    std::vector<std::string> dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Windows(pid, "Note Properties")).empty(); }));
    ASSERT_TRUE(BecomesActive(dialog[0]));
    // The focus starts on the first colour; "Set alarm" is the fifth stop. Ticked,
    // it offers today in the date field, the next stop, erased and typed over.
    ASSERT_TRUE(focused("push button", "Note"));
    Capture("xdotool key --delay 50 Tab Tab Tab Tab space");
    ASSERT_TRUE(focused("check box", "Set alarm", {"checked"}));
    Capture("xdotool key Tab");
    ASSERT_TRUE(focused("text", "*"));
    std::string erase;
    for (int i = 0; i < 16; ++i)
        erase += " BackSpace";
    Capture("xdotool key --delay 50 End" + erase + " type --delay 20 '" + date + "'");
    Capture("xdotool key --delay 50 Tab alt+o");
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Note Properties").empty(); }));
    EXPECT_TRUE(BecomesActive(note));
    // The keyboard back in the note's text, as a screen reader finds it.
    EXPECT_TRUE(focused("text", "Alarmed"));
    Capture("xdotool type --delay 20 ' after'");
    kill(pid, SIGTERM);
    ASSERT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);

    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090000", saved), NoteReadResult::Ok);
    EXPECT_TRUE(Contains(Utf16ToUtf8(saved.body), "before after")) << Utf16ToUtf8(saved.body);
    const std::int32_t alarm = saved.header.alarmTime;
    // Tomorrow, at the quarter hour the dialog proposed.
    EXPECT_GT(alarm, std::time(nullptr) + 23 * 3600 - 15 * 60);
    EXPECT_LE(alarm, std::time(nullptr) + 24 * 3600);
    EXPECT_EQ(alarm % 900, 0);

    // Started again and changed, the note writes the alarm back with it.
    pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Alarmed").size() == 1; }));
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Alarmed")[0]));
    Capture("xdotool key ctrl+End");
    Capture("xdotool type --delay 20 ' again'");
    kill(pid, SIGTERM);
    ASSERT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090000", saved), NoteReadResult::Ok);
    EXPECT_TRUE(Contains(Utf16ToUtf8(saved.body), "again"));
    EXPECT_EQ(saved.header.alarmTime, alarm);
}

// Notes stored where no display shows them (a monitor since unplugged, a
// larger screen) open within reach; their files keep the stored place.
TEST_F(VellumoProcessTest, NotesStoredOffTheScreenOpenOnIt)
{
    WriteConfig();
    const struct {
        const char* name;
        const char* title;
        int x, y;
    } notes[] = {
        {"20260101090000", "Far away", 3000, 2000},
        {"20260101090001", "Left of it", -500, 100},
        {"20260101090002", "Below it", 100, 990},
    };
    std::map<std::string, std::string> stored;
    for (const auto& n : notes) {
        WriteNote(n.name, n.title, n.x, n.y, 200, 150);
        std::ifstream in(m_user + "/notes/" + n.name, std::ios::binary);
        stored[n.name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Below it").size() == 1; }));
    for (const auto& n : notes) {
        SCOPED_TRACE(n.title);
        const std::vector<std::string> found = Windows(pid, n.title);
        ASSERT_EQ(found.size(), 1u);
        Geometry g;
        // Within the 1600x1000 screen, whole and at its own size.
        EXPECT_TRUE(WaitFor([&] {
            g = WindowGeometry(found[0]);
            return g.x >= 0 && g.y >= 0 && g.x + g.width <= 1600 && g.y + g.height <= 1000;
        })) << g.x << "," << g.y;
        EXPECT_EQ(g.width, 200);
        EXPECT_EQ(g.height, 150);
    }
    // Typed into, the note is saved with its stored place, not the one it was shown at.
    const Geometry below = WindowGeometry(Windows(pid, "Below it")[0]);
    Capture("xdotool mousemove " + std::to_string(below.x + 100) + " " + std::to_string(below.y + 70) + " click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Below it")[0]));
    Capture("xdotool type --delay 20 'typed'");
    kill(pid, SIGTERM);
    ASSERT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);

    for (const auto& n : notes) {
        std::ifstream in(m_user + "/notes/" + n.name, std::ios::binary);
        const std::string now(std::istreambuf_iterator<char>(in), {});
        if (std::string(n.title) != "Below it") {
            EXPECT_EQ(now, stored[n.name]) << n.title;
        }
    }
    NoteFile typed;
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090002", typed), NoteReadResult::Ok);
    EXPECT_TRUE(Contains(Utf16ToUtf8(typed.body), "typed"));
    EXPECT_EQ(typed.header.x, 100);
    EXPECT_EQ(typed.header.y, 990);
}

// A note file may hold any 32-bit place and size: the program starts, shows
// such notes within reach, and leaves their files as they are.
TEST_F(VellumoProcessTest, NotesAtTheEndsOfTheRangeOpenOnTheScreen)
{
    WriteConfig();
    const struct {
        const char* name;
        const char* title;
        int x, y, width, height;
        int shownWidth, shownHeight;  ///< 0: what the screen's work area gives
    } notes[] = {
        {"20260101090000", "Far right", INT_MAX, 300, 200, 150, 200, 150},
        {"20260101090001", "Far up", 300, INT_MIN, 200, 150, 200, 150},
        {"20260101090002", "Smallest", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 1, 1},
        {"20260101090003", "Largest", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1600, 0},
    };
    std::map<std::string, std::string> stored;
    for (const auto& n : notes) {
        WriteNote(n.name, n.title, n.x, n.y, n.width, n.height);
        std::ifstream in(m_user + "/notes/" + n.name, std::ios::binary);
        stored[n.name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    const pid_t pid = Start();
    for (const auto& n : notes) {
        SCOPED_TRACE(n.title);
        std::vector<std::string> found;
        ASSERT_TRUE(WaitFor([&] { return (found = Windows(pid, n.title)).size() == 1; }));
        Geometry g;
        EXPECT_TRUE(WaitFor([&] {
            g = WindowGeometry(found[0]);
            return g.x >= 0 && g.y >= 0 && g.x + g.width <= 1600 && g.y + g.height <= 1000;
        })) << g.x << "," << g.y << " " << g.width << "x" << g.height;
        EXPECT_EQ(g.width, n.shownWidth);
        if (n.shownHeight) {
            EXPECT_EQ(g.height, n.shownHeight);
        }
    }
    kill(pid, SIGTERM);
    ASSERT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
    for (const auto& n : notes) {
        std::ifstream in(m_user + "/notes/" + n.name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stored[n.name]) << n.title;
    }
}

// A screen reader (AT-SPI, on a private session bus) finds every note button
// by what it does, and the text of a note nobody has clicked yet.
TEST_F(VellumoProcessTest, ScreenReadersFindTheNoteButtonsAndTheTextOfANoteNeverClicked)
{
    WriteConfig();
    WriteNote("20260101090000", "Read me", 300, 200, 200, 150);
    NoteFile file;
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090000", file), NoteReadResult::Ok);
    file.body = Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
                            "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>Milk and bread"
                            "</text></paragraph></paragraphlayout></richtext>");
    ASSERT_EQ(WriteNoteFile(m_user + "/notes/20260101090000", file), WriteResult::Ok);

    const std::string tree = AccessibleTree(VELLUMO, "vellumo", {"Read me"});
    EXPECT_TRUE(Contains(tree, "|Read me|Milk and bread")) << tree;
    for (const char* button : {"push button|Menu|", "push button|Minimize|", "push button|Trash|",
                               "push button|Format|"})
        EXPECT_TRUE(Contains(tree, button)) << button << "\n" << tree;
}

/// What a screen reader reads of the focused text of process pid
/// (tests/e2e/accessible_text.py read): "role", "name", "states", "text",
/// "caret", "line", and "word@N", "wordstring@N", "line@N" for each offset N;
/// line breaks in the values as "\\n". Empty when nothing focused gives text.
std::map<std::string, std::string> ReadFocusedText(const std::string& bus, pid_t pid,
                                                   const std::vector<int>& offsets = {})
{
    std::string command = "DBUS_SESSION_BUS_ADDRESS='" + bus + "' /usr/bin/python3 " VELLUMO_SOURCE_DIR
                          "/tests/e2e/accessible_text.py read " + std::to_string(pid) + " 5";
    for (int offset : offsets)
        command += " " + std::to_string(offset);
    std::map<std::string, std::string> values;
    for (const std::string& line : Lines(Capture(command))) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

/// The text the insert and delete events of an accessible_text.py listen log
/// make of an empty text, and the offset of its last caret event (-1 for none).
struct HeardText {
    std::string text;
    long caret = -1;
};

HeardText Replay(const std::string& log)
{
    HeardText heard;
    for (const std::string& line : Lines(log)) {
        std::istringstream in(line);
        std::string kind;
        long offset = 0;
        in >> kind >> offset;
        // One blank after the offset; the text (a blank itself, perhaps) follows.
        in.get();
        std::string escaped;
        std::getline(in, escaped);
        std::string piece;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '\\' && i + 1 < escaped.size()) {
                ++i;
                piece += escaped[i] == 'n' ? '\n' : escaped[i];
            } else {
                piece += escaped[i];
            }
        }
        if (kind == "insert" && offset >= 0 && offset <= static_cast<long>(heard.text.size()))
            heard.text.insert(static_cast<std::size_t>(offset), piece);
        else if (kind == "delete" && offset >= 0 && offset + piece.size() <= heard.text.size() &&
                 heard.text.compare(static_cast<std::size_t>(offset), piece.size(), piece) == 0)
            heard.text.erase(static_cast<std::size_t>(offset), piece.size());
        else if (kind == "delete")
            heard.text += "<removed " + piece + " not there>";
        else if (kind == "caret")
            heard.caret = offset;
    }
    return heard;
}

// A screen reader reads the text of the note being edited where the keyboard
// focus is (a text object named after the note, clicked on its title), its
// lines and words at the caret as the caret moves, and hears each change.
TEST_F(VellumoProcessTest, ScreenReadersReadAndFollowTheTextBeingEdited)
{
    WriteConfig();
    WriteNote("20260101090000", "Typed", 300, 200, 200, 150);
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no session bus";
    const std::string busVariable = "DBUS_SESSION_BUS_ADDRESS=" + bus.Address();
    const pid_t pid = Launch({"/usr/bin/env", "-u", "NO_AT_BRIDGE", busVariable, VELLUMO});
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Typed").size() == 1; }));
    const std::string note = Windows(pid, "Typed")[0];
    const std::string events = m_root + "/events";
    const auto heard = [&] {
        std::ifstream in(events);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Launch({"/usr/bin/env", busVariable, "/usr/bin/python3", VELLUMO_SOURCE_DIR "/tests/e2e/accessible_text.py",
            "listen", std::to_string(pid), events});
    ASSERT_TRUE(WaitFor([&] { return Contains(heard(), "ready"); }, 30s));

    // A click on the title puts the focus on the note's text, not on a panel.
    // (Asked after "ready", the program answers once it knows the listener.)
    Capture("xdotool mousemove 400 208 click 1");
    ASSERT_TRUE(BecomesActive(note));
    std::map<std::string, std::string> read;
    ASSERT_TRUE(WaitFor([&] { return (read = ReadFocusedText(bus.Address(), pid))["role"] == "text"; }, 30s))
        << read["role"];
    EXPECT_EQ(read["name"], "Typed");
    for (const char* state : {"editable", "multi line", "focusable", "focused"})
        EXPECT_TRUE(Contains("," + read["states"] + ",", std::string(",") + state + ",")) << state << ": " << read["states"];
    EXPECT_EQ(read["text"], "");
    EXPECT_EQ(read["caret"], "0");

    // Typing, a line break and a letter taken back: the text, and each change as it happens.
    Capture("xdotool type --delay 30 'first line'");
    Capture("xdotool key Return");
    Capture("xdotool type --delay 30 'second words heree'");
    // Changes between two idle times are told as one: the letter is taken back
    // once it has been read.
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadFocusedText(bus.Address(), pid)["text"], "heree"); }, 30s));
    Capture("xdotool key BackSpace");
    const std::string typed = "first line\nsecond words here";
    EXPECT_TRUE(WaitFor([&] { return ReadFocusedText(bus.Address(), pid)["text"] == "first line\\nsecond words here"; },
                        30s));
    HeardText changes;
    EXPECT_TRUE(WaitFor([&] { return (changes = Replay(heard())).text == typed && changes.caret == 28; }, 30s))
        << changes.text << " / caret " << changes.caret << "\n" << heard();
    EXPECT_TRUE(Contains(heard(), "delete 28 e\n")) << heard();

    // The caret moved by the keys: each move heard, and the line at the caret read.
    const struct {
        const char* key;
        long caret;  ///< -1: anywhere on the line
        const char* line;
    } moves[] = {
        {"Home", 11, "second words here"},
        {"Up", 0, "first line\\n"},
        {"End", 10, "first line\\n"},
        {"Down", -1, "second words here"},
        {"ctrl+End", 28, "second words here"},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.key);
        Capture(std::string("xdotool key ") + move.key);
        EXPECT_TRUE(WaitFor([&] {
            read = ReadFocusedText(bus.Address(), pid);
            const long caret = std::atol(read["caret"].c_str());
            return read["line"] == move.line && (move.caret < 0 ? caret > 11 : caret == move.caret) &&
                   Replay(heard()).caret == caret;
        }, 30s)) << read["caret"] << " " << read["line"] << " / heard " << Replay(heard()).caret;
    }

    // Words and lines anywhere in the text.
    read = ReadFocusedText(bus.Address(), pid, {3, 14, 20});
    EXPECT_EQ(read["word@3"], "first ");
    EXPECT_EQ(read["wordstring@3"], "first");
    EXPECT_EQ(read["line@3"], "first line\\n");
    EXPECT_EQ(read["word@14"], "second ");
    EXPECT_EQ(read["wordstring@14"], "second");
    EXPECT_EQ(read["line@14"], "second words here");
    EXPECT_EQ(read["word@20"], "words ");
    EXPECT_EQ(read["wordstring@20"], "words");
}

// The formatting items of the note menu say the style of the selection: a
// screen reader hears "checked" on Bold once the text is bold.
TEST_F(VellumoProcessTest, ScreenReadersHearTheStyleOfTheSelectionOnTheFormatItems)
{
    WriteConfig();
    WriteNote("20260101090000", "Styled", 300, 200, 200, 150);
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no session bus";
    const pid_t pid =
        Launch({"/usr/bin/env", "-u", "NO_AT_BRIDGE", "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), VELLUMO});
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Styled").size() == 1; }));
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Styled")[0]));
    Capture("xdotool type --delay 20 'words'");
    Capture("xdotool key --delay 50 ctrl+a ctrl+b shift+F10");
    ASSERT_TRUE(WaitFor([&] { return !PopupMenus(pid).empty(); }));
    const AccessibleNamesResult menu =
        AccessibleNames(bus.Address(), pid, "*", {"^check menu item\\|Bold\\|.*\\bchecked\\b"});
    EXPECT_TRUE(menu.found) << menu.text;
    for (const char* plain : {"Italic", "Underline"}) {
        const std::string item = std::string("check menu item|") + plain + "|";
        const std::vector<std::string> lines = Lines(menu.text);
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(item, 0) == 0; });
        ASSERT_NE(line, lines.end()) << plain << "\n" << menu.text;
        EXPECT_FALSE(Contains(*line, "checked")) << *line;
    }
    Capture("xdotool key Escape");
}

// The properties dialog read by a screen reader: each control by its own
// name, and the Info page by its text when the keyboard lands there.
TEST_F(VellumoProcessTest, ScreenReadersHearThePropertiesDialogsControlsByTheirNames)
{
    WriteConfig();
    WriteNote("20260101090000", "Named", 300, 200, 200, 150);
    SessionBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "no session bus";
    const pid_t pid =
        Launch({"/usr/bin/env", "-u", "NO_AT_BRIDGE", "DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), VELLUMO});
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Named").size() == 1; }));
    Capture("xdotool mousemove 400 300 click 1");
    ASSERT_TRUE(BecomesActive(Windows(pid, "Named")[0]));
    Capture("xdotool key alt+p");
    std::vector<std::string> dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Windows(pid, "Note Properties")).empty(); }));
    ASSERT_TRUE(BecomesActive(dialog[0]));

    const AccessibleNamesResult names =
        AccessibleNames(bus.Address(), pid, "Note Properties",
                        {"^check box\\|Buttons visible when note is not focused\\|",
                         "^check box\\|Keep transparency on focus\\|", "^check box\\|Custom title color\\|",
                         "^text\\|Date\\|"});
    EXPECT_TRUE(names.found) << names.text;
    for (const char* wrong : {"check box|User's Note Templates|", "check box||"})
        EXPECT_FALSE(Contains(names.text, wrong)) << wrong << "\n" << names.text;

    // To the Info page and into it: its text is read where the keyboard is.
    ASSERT_TRUE(AccessiblePlace(bus.Address(), pid, "push button", "Note", {"focused"}));
    Capture("xdotool key --delay 100 ctrl+Next");
    const AccessibleNamesResult info =
        AccessibleNames(bus.Address(), pid, "Note Properties", {"^[^|]+\\|Info\\|Created:.*\\bfocused\\b"});
    EXPECT_TRUE(info.found) << info.text;
    Capture("xdotool key Escape");
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Note Properties").empty(); }));
}

// Panels that host StatusNotifierItems rather than tray icons (a watcher of
// our own here, sni_host.py, on a private session bus).
class StatusNotifierTest : public VellumoProcessTest {
protected:
    void SetUp() override
    {
        VellumoProcessTest::SetUp();
        ASSERT_FALSE(m_bus.Address().empty()) << "no session bus";
        m_busAddress.emplace("DBUS_SESSION_BUS_ADDRESS", m_bus.Address());
    }

    void TearDown() override
    {
        VellumoProcessTest::TearDown();
        m_busAddress.reset();
    }

    /// Starts the watcher and host; its log names each item that registers.
    pid_t StartHost(const std::string& log)
    {
        const pid_t pid = Launch({"/bin/sh", "-c", "exec /usr/bin/python3 " + HOST + " serve >" + log});
        EXPECT_TRUE(WaitFor([&] { return Contains(ReadText(log), "ready"); }));
        return pid;
    }

    /// What the host sees of the registered item: "menu", "icon" (the picture's
    /// path), or after "click LABEL" and "secondary", nothing.
    static std::string Host(const std::string& command)
    {
        return Capture("/usr/bin/python3 " + HOST + " " + command + " 2>&1");
    }

    /// The top level of the item's menu, and the template submenu's entries apart.
    static std::vector<std::string> TopLevel(const std::string& menu, std::vector<std::string>* templates = nullptr)
    {
        std::vector<std::string> top;
        for (const std::string& line : Lines(menu)) {
            if (line.rfind("  ", 0) != 0)
                top.push_back(line);
            else if (templates)
                templates->push_back(line.substr(2));
        }
        return top;
    }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static inline const std::string HOST = VELLUMO_SOURCE_DIR "/tests/e2e/sni_host.py";
    /// Ends after the programs on it, which TearDown ends.
    SessionBus m_bus;
    std::optional<ScopedEnv> m_busAddress;
};

// With a host on the bus the item carries the tray's menu and no tray icon
// shows; the menu's commands, the middle click and the hidden state work as
// the tray icon's do, and a question open makes the menu wait.
TEST_F(StatusNotifierTest, HostShowsTheTrayMenuAndItsCommandsWork)
{
    WriteConfig();
    NoteFile weekly;
    weekly.title = Utf8ToUtf16("Weekly plan");
    weekly.header.width = 200;
    weekly.header.height = 150;
    const std::string log = m_root + "/host.log";
    StartHost(log);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(log), "registered :"); }, 30s)) << ReadText(log);

    const std::vector<std::string> expected = {"About Corvel Vellumo", "Help", "-", "New _Note", "New from _Template",
                                               "-", "_Hide All Notes", "Bring to _Front", "-", "E_xit"};
    std::string menu;
    ASSERT_TRUE(WaitFor([&] { return TopLevel(menu = Host("menu")) == expected; })) << menu;
    std::vector<std::string> templates;
    TopLevel(menu, &templates);
    for (const char* delivered : {"Shopping list", "To do", "Phone message"})
        EXPECT_NE(std::find(templates.begin(), templates.end(), delivered), templates.end()) << menu;
    // The host finds the picture by its name in the folder the item gives.
    const std::string icon = Host("icon");
    EXPECT_TRUE(Contains(icon, "/vellumo-tray.png\n")) << icon;
    EXPECT_TRUE(fs::is_regular_file(icon.substr(0, icon.size() - 1))) << icon;

    // A template saved meanwhile is in the menu at once, its underscore kept
    // (doubled, as the menu protocol writes one that is no mnemonic), and opens from there.
    ASSERT_EQ(WriteNoteFile(m_user + "/templates/Weekly_plan", weekly), WriteResult::Ok);
    ASSERT_TRUE(WaitFor([&] { return Contains(menu = Host("menu"), "\n  Weekly__plan\n"); })) << menu;
    Host("click Weekly_plan");
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Weekly plan").size() == 1; }));

    Host("click 'New Note'");
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Note").size() == 1; }));
    Host("secondary");
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Note").size() == 2; }));

    // Hidden: another icon and "Show All Notes", which the middle click chooses too.
    Host("click 'Hide All Notes'");
    EXPECT_TRUE(WaitFor([&] { return Contains(Host("icon"), "/vellumo-tray-hidden.png\n"); }));
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Note").empty(); }));
    EXPECT_TRUE(WaitFor([&] { return Contains(Host("menu"), "\n_Show All Notes\n"); }));
    Host("secondary");
    EXPECT_TRUE(WaitFor([&] { return Contains(Host("icon"), "/vellumo-tray.png\n"); }));
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Note").size() == 2; }));

    // While the exit question is open every entry is greyed out; "No" brings them back.
    Host("click Exit");
    std::vector<std::string> question;
    ASSERT_TRUE(WaitFor([&] { return !(question = Windows(pid, "Corvel Vellumo")).empty(); }));
    EXPECT_TRUE(WaitFor([&] { return Contains(menu = Host("menu"), "New _Note (disabled)\n"); })) << menu;
    Capture("xdotool windowactivate --sync " + question[0] + " key --clearmodifiers alt+n");
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "Corvel Vellumo").empty(); }));
    EXPECT_TRUE(WaitFor([&] { return TopLevel(menu = Host("menu")) == expected; })) << menu;

    // One icon only, all along: none in the tray.
    EXPECT_TRUE(Windows(pid, "vellumo").empty());
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
}

// A host that goes takes the item with it and the tray icon shows again; a
// host that comes gets the item, and the tray icon goes.
TEST_F(StatusNotifierTest, TrayIconGivesWayToAHostThatComesAndComesBackWhenItGoes)
{
    WriteConfig();
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "vellumo").size() == 1; }));

    const std::string firstLog = m_root + "/first.log";
    const pid_t host = StartHost(firstLog);
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(firstLog), "registered :"); }, 30s)) << ReadText(firstLog);
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "vellumo").empty(); }));

    kill(host, SIGTERM);
    waitpid(host, nullptr, 0);
    Forget(host);
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "vellumo").size() == 1; }));

    const std::string secondLog = m_root + "/second.log";
    StartHost(secondLog);
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadText(secondLog), "registered :"); }, 30s)) << ReadText(secondLog);
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "vellumo").empty(); }));
    Host("click 'New Note'");
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Note").size() == 1; }));
}

// Started from a desktop menu, nothing shows an explanation on stderr: with no
// converter to hand over to, the very first start is the program itself.
TEST_F(VellumoProcessTest, FirstStartWritesSettingsAndRuns)
{
    // Under a umask that lets others read, what the program makes is still its user's alone.
    fs::remove_all(m_home.DataHome());
    const mode_t previousMask = umask(022);
    const pid_t pid = Start();
    umask(previousMask);
    ASSERT_TRUE(WaitFor([&] { return Windows(pid, "vellumo").size() == 1; }));
    // Running, not on its way out: a click on the icon makes a note.
    Capture("xdotool mousemove --window " + Windows(pid, "vellumo")[0] + " 8 8 click 1");
    EXPECT_TRUE(WaitFor([&] { return Windows(pid, "Note").size() == 1; }));
    EXPECT_TRUE(fs::is_directory(m_user + "/notes"));
    EXPECT_TRUE(fs::is_directory(m_user + "/templates"));
    // Written at start, not only at the end.
    ASSERT_TRUE(fs::exists(m_user + "/configs.dat"));
    EXPECT_EQ(fs::file_size(m_user + "/configs.dat"), CONFIG_HEADER_SIZE);
    for (const std::string& dir : {m_home.DataHome(), m_user, m_user + "/notes", m_user + "/templates"})
        EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
    EXPECT_EQ(fs::status(m_user + "/configs.dat").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0);
    Forget(pid);
}

// Started by name from a desktop entry, the program gets argv[0] "vellumo" and
// the home directory as its working directory: the converter must come from
// beside the executable, never from there.
TEST_F(VellumoProcessTest, FirstStartRunsTheConverterBesideTheProgramNotTheOneInTheWorkingDirectory)
{
    const std::string programDir = m_root + "/program";
    const std::string workDir = m_root + "/work";
    fs::create_directories(programDir);
    fs::create_directories(workDir);
    // A hard link, so that the running executable's path is in programDir (a
    // symbolic link would resolve to the build tree); a copy where links fail.
    std::error_code linkFailed;
    fs::create_hard_link(VELLUMO, programDir + "/vellumo", linkFailed);
    if (linkFailed)
        fs::copy_file(VELLUMO, programDir + "/vellumo");
    const auto converter = [&](const std::string& dir, const std::string& marker) {
        std::ofstream(dir + "/Convert.exe") << "#!/bin/sh\ntouch '" << marker << "'\n";
        fs::permissions(dir + "/Convert.exe", fs::perms::owner_all);
    };
    converter(programDir, m_root + "/ran-beside");
    converter(workDir, m_root + "/ran-in-working-directory");

    const pid_t pid = Launch({"/usr/bin/env", "-C", workDir, "PATH=" + programDir + ":/usr/bin:/bin",
                              "WX_VELLUMO_DATA_DIR=" VELLUMO_BINARY_DIR "/share/Vellumo", "vellumo"});
    EXPECT_EQ(WaitExit(pid, 15s), 0);
    Forget(pid);
    // One converter is started at most, so once this one ran the other never will.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(m_root + "/ran-beside"); }));
    EXPECT_FALSE(fs::exists(m_root + "/ran-in-working-directory"));
}

TEST_F(VellumoProcessTest, LostDisplaySavesTheNoteBeingTyped)
{
    WriteConfig();
    WriteNote("20260101090000", "Draft", 50, 50, 240, 180);
    // A display of our own, so that this test can end its session.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // -noreset: a probe that connects and leaves before the program does would
    // otherwise reset the server, and the program's connection meanwhile fails.
    const pid_t xvfb = Launch({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               "800x600x24", "-nolisten", "tcp", "-noreset"});
    close(fds[1]);
    char number[16] = {0};
    ASSERT_GT(read(fds[0], number, sizeof number - 1), 0);
    close(fds[0]);
    const std::string display = ":" + std::to_string(std::atoi(number));

    const pid_t pid = Start(display);
    const std::string on = "DISPLAY=" + display + " ";
    ASSERT_TRUE(WaitFor([&] {
        return !Lines(Capture(on + "xdotool search --onlyvisible --name '^Draft$' 2>/dev/null")).empty();
    }));
    // No window manager here: the keys go to the window under the pointer, and
    // the click before them puts the body's caret in place.
    Capture(on + "xdotool mousemove 150 150 click 1 type --delay 20 'unsaved draft'");
    // The body's menu, opened by the key after the text, shows once the program
    // has read every key before it: the typing is in the note, not yet on disk.
    Capture(on + "xdotool key Menu");
    ASSERT_TRUE(WaitFor([&] { return !PopupMenus(pid, display).empty(); }));
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    Forget(xvfb);
    EXPECT_NE(WaitExit(pid, 10s), -1);
    Forget(pid);

    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(m_user + "/notes/20260101090000", saved), NoteReadResult::Ok);
    EXPECT_NE(Utf16ToUtf8(saved.body).find("unsaved draft"), std::string::npos);
}

} // namespace
