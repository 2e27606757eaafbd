// Alarms in the note program: a due note comes forward, rings and is announced on the desktop, repeats move on,
// and gone notes stay silent.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <gtk/gtk.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "platform/alarm_sound.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/window_stacking.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "vellumo/alarms/alarms.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/delivered_images.h"

namespace {

/// Seconds of a UTC date and time.
std::int32_t Utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return static_cast<std::int32_t>(UtcTime(year, month, day, hour, minute, second));
}

// Two bitmaps count as the same only when both are valid, equal in size and equal in every RGB
// byte. An invalid or missing skin therefore never matches anything, not even another missing
// skin.
bool SameBitmap(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage ia = a.ConvertToImage();
    const wxImage ib = b.ConvertToImage();
    // The image data holds three bytes per pixel, with any alpha kept apart, so only colour is
    // compared. A 16x16 image, for instance, compares 768 bytes.
    const size_t bytes = static_cast<size_t>(ia.GetWidth()) * static_cast<size_t>(ia.GetHeight()) * 3;
    return std::equal(ia.GetData(), ia.GetData() + bytes, ib.GetData());
}

/// Checks the menu button's normal and pressed images against the skins named with suffix.
::testing::AssertionResult ShowsImages(NoteWidget* note, const wxString& suffix)
{
    // Both images must match, the normal one and the pressed one. Suffix "_alarm" checks
    // note_menu_alarm and note_menu_h_alarm, while an empty suffix checks the plain note_menu and
    // note_menu_h. The first mismatch is reported and the second check is skipped.
    if (!SameBitmap(note->m_menuButton->GetBitmapLabel(), LoadSkinBitmap("note_menu" + suffix)))
        return ::testing::AssertionFailure() << "normal image is not note_menu" << suffix;
    if (!SameBitmap(note->m_menuButton->GetBitmapPressed(), LoadSkinBitmap("note_menu_h" + suffix)))
        return ::testing::AssertionFailure() << "pressed image is not note_menu_h" << suffix;
    return ::testing::AssertionSuccess();
}

/// A session bus of the test's own that starts nothing by itself, with a
/// real notification server on it (dunst) unless told otherwise. The server
/// reads the text as markup, records each notification it shows as
/// "summary|body|urgency", and takes a left click on one as its default action.
class NotificationBus {
public:
    // Startup happens in two steps, each gated by readiness. First the bus starts, then, if asked
    // for, dunst starts on it. With withServer false the bus runs with nobody owning the
    // notification name, which is the "bus without a server" case.
    explicit NotificationBus(bool withServer)
    {
        // The address is a socket path inside the temporary directory, so the daemon has created
        // its socket once that file exists.
        m_address = "unix:path=" + m_dir.File("bus");
        WriteFile("bus.conf", "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
                              "<allow own=\"*\"/></policy></busconfig>\n");
        m_bus = process::Spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + m_dir.File("bus.conf"),
                                "--address=" + m_address});
        // m_ready stays false if the daemon could not be spawned or its socket never appeared; the
        // server step is then skipped.
        m_ready = m_bus > 0 && process::WaitFor([&] { return std::filesystem::exists(m_dir.File("bus")); });
        if (!m_ready || !withServer)
            return;
        // dunst hands a script the application name, summary, body, icon and urgency as $1 to $5.
        // Each shown notification therefore appends one "summary|body|urgency" line to the file
        // "shown".
        WriteFile("record.sh", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$2\" \"$3\" \"$5\" >> " + m_dir.File("shown") + "\n");
        // The script must be executable, or dunst cannot run it and nothing is ever recorded.
        std::filesystem::permissions(m_dir.File("record.sh"), std::filesystem::perms::owner_all);
        // markup = full makes dunst parse the body as markup. The [record] rule's "*" summary
        // matches every notification, so the script runs for each one. A left click runs the
        // default action and then closes the notification.
        WriteFile("dunstrc", "[global]\nmarkup = full\nmouse_left_click = do_action, close_current\n"
                             "[record]\nsummary = \"*\"\nscript = " + m_dir.File("record.sh") + "\n");
        process::ChildEnvironment env;
        env.Set("DBUS_SESSION_BUS_ADDRESS", m_address);
        // The server gets only the test bus's address in its environment, so it registers there
        // and never on the desktop's own session bus.
        m_server = process::SpawnLogged({"/usr/bin/dunst", "-config", m_dir.File("dunstrc")}, env,
                                        m_dir.File("dunst.log"));
        // The server only counts as ready once the bus says org.freedesktop.Notifications has an
        // owner. A notification sent before that moment would find no one to show it.
        m_ready = m_server > 0 && process::WaitFor([&] {
            return process::Contains(process::Capture("dbus-send --bus=" + m_address +
                                                      " --print-reply --dest=org.freedesktop.DBus / "
                                                      "org.freedesktop.DBus.NameHasOwner "
                                                      "string:org.freedesktop.Notifications 2>/dev/null"),
                                     "true");
        });
    }
    // The server is killed before the bus it is connected to.
    ~NotificationBus()
    {
        if (m_server > 0)
            process::Kill(m_server);
        if (m_bus > 0)
            process::Kill(m_bus);
    }
    // A copy would kill the same processes a second time in its own destructor.
    NotificationBus(const NotificationBus&) = delete;
    NotificationBus& operator=(const NotificationBus&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Address() const { return m_address; }
    /// The notifications the server has shown, oldest first.
    std::vector<std::string> Shown() const
    {
        // Before the first notification the file does not exist, so reading it yields an empty
        // list.
        std::ifstream in(m_dir.File("shown"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    /// The server's window while it shows a notification; empty otherwise.
    std::string Window() const
    {
        // Only visible windows of class Dunst are listed, so a notification that has closed gives
        // an empty string again.
        const std::vector<std::string> windows =
            process::Lines(process::Capture("xdotool search --onlyvisible --class Dunst 2>/dev/null"));
        return windows.empty() ? std::string() : windows.front();
    }

private:
    void WriteFile(const std::string& name, const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of the statement, so each file is
        // complete before any process reads it.
        std::ofstream(m_dir.File(name)) << text;
    }

    TempDir m_dir;
    std::string m_address;
    pid_t m_bus = -1;
    pid_t m_server = -1;
    bool m_ready = false;
};

bool Urgent(wxWindow* window)
{
    // This reads the hint on the native GTK window, which is what a window manager sees, rather
    // than any wxWidgets-side state.
    return gtk_window_get_urgency_hint(GTK_WINDOW(window->GetHandle()));
}

class NoteAlarmTest : public VellumoTest {
protected:
    // The scheduler reads time only through m_now, and sounds only get recorded into m_sounds.
    // Tests can therefore move time with TickAt and count rings without waiting and without audio.
    void SetUp() override
    {
        VellumoTest::SetUp();
        SetAlarmClock([this] { return m_now; });
        SetAlarmSoundPlayer([this](const wxString& path) { m_sounds.push_back(path); });
        WriteDefaultConfig();
    }
    void TearDown() override
    {
        // The fakes are removed only after the base teardown, so anything it shuts down still sees
        // the fake clock and the fake player.
        VellumoTest::TearDown();
        SetAlarmSoundPlayer(nullptr);
        SetAlarmClock(nullptr);
    }

    // An alarm of 0 means no alarm. count and unit are narrowed to the header's byte fields. The
    // default position, 300,200, overlaps the 320,220 that the "Cover" notes use.
    void WriteAlarmNote(const wxString& name, const wxString& title, std::int32_t alarm, int count = 0,
                        int unit = 0, int x = 300, int y = 200)
    {
        NoteFile file = MakeNoteFile(title, "text");
        file.header.x = x;
        file.header.y = y;
        file.header.alarmTime = alarm;
        file.header.repeatCount = static_cast<std::uint8_t>(count);
        file.header.repeatUnit = static_cast<std::uint8_t>(unit);
        WriteNote(name, file);
    }

    NoteWidget* Find(const wxString& title) const
    {
        // This takes the first note with the given title, or null if none matches; titles are
        // unique within each test.
        for (NoteWidget* note : g_noteFrame->m_notes) {
            if (note->GetTitleLabel() == title)
                return note;
        }
        return nullptr;
    }

    /// The scheduler's timer fires with the clock at `when`.
    void TickAt(std::int32_t when)
    {
        // The clock is moved before the timer fires, because the scheduler asks the clock for the
        // time while it handles the tick. Calling Notify directly runs one tick at once instead of
        // waiting for the real timer.
        m_now = when;
        ASSERT_NE(g_noteFrame->m_alarms, nullptr);
        g_noteFrame->m_alarms->GetTimer().Notify();
    }

    static wxString SoundFile() { return wxStandardPaths::Get().GetDataDir() + "/medias/alarm.wav"; }

    // 10:07:30 lies between two quarter-hour boundaries. The next one, 10:15, is the earliest
    // alarm that SetAlarm accepts.
    std::int64_t m_now = Utc(2026, 12, 15, 10, 7, 30);
    std::vector<wxString> m_sounds;
    // Day and year repeats are reckoned in UTC, so they line up with the Utc() values the tests
    // expect.
    ScopedTimeZone m_zone{"UTC"};
};

TEST_F(NoteAlarmTest, DueNoteIsShownWhileAllAreHiddenAndRings)
{
    // If the two skins were equal, the image checks could not tell a pending alarm from a due one.
    ASSERT_FALSE(SameBitmap(LoadSkinBitmap("note_menu_alarm"), LoadSkinBitmap("note_menu_alarmt")));
    WriteAlarmNote("20261215090000", "Call", Utc(2026, 12, 15, 10, 15));
    WriteAlarmNote("20261215090001", "Quiet", 0);
    NoteFrame* frame = StartFrame();
    NoteWidget* call = Find("Call");
    NoteWidget* quiet = Find("Quiet");
    ASSERT_TRUE(call && quiet);
    EXPECT_FALSE(call->m_alarmDue);
    EXPECT_TRUE(ShowsImages(call, "_alarm"));
    EXPECT_TRUE(ShowsImages(quiet, ""));
    // The hide has to take effect before the tick, so the test can see that the due note alone
    // comes back.
    frame->HideAllNotes(true);
    Pump();

    TickAt(Utc(2026, 12, 15, 10, 15));
    EXPECT_TRUE(call->IsShown());
    EXPECT_FALSE(quiet->IsShown());
    EXPECT_TRUE(frame->m_allHidden);
    EXPECT_TRUE(call->m_alarmDue);
    EXPECT_TRUE(ShowsImages(call, "_alarmt"));
    // Every recorded path must be the data directory's alarm.wav, and that file must exist, so a
    // wrong path or a missing file both fail.
    ASSERT_FALSE(m_sounds.empty());
    for (const wxString& path : m_sounds)
        EXPECT_EQ(path, SoundFile());
    EXPECT_TRUE(wxFileName::FileExists(SoundFile()));

    // A single alarm that rang stays due, and the emptied scheduler goes.
    EXPECT_EQ(call->m_alarmTime, Utc(2026, 12, 15, 10, 15));
    // The scheduler goes away on a later turn of the event loop, not inside the tick.
    EXPECT_TRUE(PumpUntil([&] { return frame->m_alarms == nullptr; }));
    EXPECT_TRUE(call->m_alarmDue);
}

TEST_F(NoteAlarmTest, DueNoteComesToTheFrontWithoutTakingTheFocus)
{
    WriteAlarmNote("20261215090000", "Call", Utc(2026, 12, 15, 10, 15));
    WriteAlarmNote("20261215090001", "Cover", 0, 0, 0, 320, 220);
    StartFrame();
    NoteWidget* call = Find("Call");
    NoteWidget* cover = Find("Cover");
    ASSERT_TRUE(call && cover);
    cover->Raise();
    // The cover has to be both above the note and active before the tick. Only then do the checks
    // afterwards show a raise without a change of focus.
    ASSERT_TRUE(PumpUntil([&] { return StackedAbove(cover, call) && cover->IsActive(); }));

    TickAt(Utc(2026, 12, 15, 10, 15));
    EXPECT_TRUE(PumpUntil([&] { return StackedAbove(call, cover); }));
    EXPECT_FALSE(call->IsOnTop()) << "brought forward, not kept on top";
    EXPECT_FALSE(call->GetWindowStyleFlag() & wxSTAY_ON_TOP);
    // An activation asked for with the raise would have reached the program by now.
    ASSERT_TRUE(SettleWithWindowManager());
    EXPECT_TRUE(cover->IsActive()) << "the user's typing stays where it was";
}

TEST_F(NoteAlarmTest, RepeatingAlarmMovesOnAndSavingAcknowledgesIt)
{
    // The alarm repeats twice a quarter hour, so after it rings at 10:15 it moves on to 10:45.
    WriteAlarmNote("20261215090000", "Stretch", Utc(2026, 12, 15, 10, 15), 2, REPEAT_QUARTER_HOURS);
    NoteFrame* frame = StartFrame();
    NoteWidget* note = Find("Stretch");
    ASSERT_NE(note, nullptr);

    TickAt(Utc(2026, 12, 15, 10, 15));
    EXPECT_EQ(note->m_alarmTime, Utc(2026, 12, 15, 10, 45));
    ASSERT_NE(frame->m_alarms, nullptr);
    // The scheduler keys each alarm by the note's address.
    const int index = frame->m_alarms->FindById(reinterpret_cast<wxUIntPtr>(note));
    ASSERT_NE(index, wxNOT_FOUND);
    EXPECT_EQ(frame->m_alarms->Item(static_cast<size_t>(index)).m_time, Utc(2026, 12, 15, 10, 45));
    EXPECT_EQ(frame->m_alarms->GetCount(), 1u);
    EXPECT_TRUE(note->m_alarmDue);
    EXPECT_TRUE(ShowsImages(note, "_alarmt"));
    EXPECT_FALSE(m_sounds.empty());
    EXPECT_FALSE(note->IsModified()) << "the alarm does not mark the note changed";

    // Saving acknowledges the due alarm: the image goes back to the pending one, and the moved
    // time is written out. The repeat is kept.
    ASSERT_TRUE(note->Save());
    EXPECT_FALSE(note->m_alarmDue);
    EXPECT_TRUE(ShowsImages(note, "_alarm"));
    NoteFile saved;
    ASSERT_TRUE(ReadNote("20261215090000", saved));
    EXPECT_EQ(saved.header.alarmTime, Utc(2026, 12, 15, 10, 45));
    EXPECT_EQ(saved.header.repeatCount, 2);
}

TEST_F(NoteAlarmTest, AlarmsMissedWhileNotRunningDoNotRing)
{
    // Starting at 9:00, the daily alarm's slots at 8:00 on the 13th, 14th and 15th have all
    // passed, so it moves silently to the 16th. The single alarm has no later slot, so it keeps
    // its time and is marked due without ringing. That leaves one alarm in the scheduler.
    m_now = Utc(2026, 12, 15, 9, 0);
    WriteAlarmNote("20261201000000", "Daily", Utc(2026, 12, 12, 8, 0), 1, REPEAT_DAYS);
    WriteAlarmNote("20261201000001", "Once", Utc(2026, 12, 14, 8, 0));
    NoteFrame* frame = StartFrame();
    NoteWidget* daily = Find("Daily");
    NoteWidget* once = Find("Once");
    ASSERT_TRUE(daily && once);

    EXPECT_EQ(daily->m_alarmTime, Utc(2026, 12, 16, 8, 0));
    EXPECT_FALSE(daily->m_alarmDue);
    EXPECT_TRUE(ShowsImages(daily, "_alarm"));
    EXPECT_EQ(once->m_alarmTime, Utc(2026, 12, 14, 8, 0));
    EXPECT_TRUE(once->m_alarmDue);
    EXPECT_TRUE(ShowsImages(once, "_alarmt"));
    EXPECT_TRUE(m_sounds.empty());
    ASSERT_NE(frame->m_alarms, nullptr);
    EXPECT_EQ(frame->m_alarms->GetCount(), 1u);
}

TEST_F(NoteAlarmTest, AlarmsWithNoNextOccurrenceEndAsRungSingleAlarms)
{
    // A yearly repeat from 2037-06-01 would land in 2038, past the largest 32-bit time. Each such
    // alarm is turned into a single alarm that has already rung.
    m_now = Utc(2037, 6, 1, 9, 5);
    // Next year would be past 2038-01-19; unit 7 names no span.
    WriteAlarmNote("20370101000000", "Yearly", Utc(2037, 6, 1, 9, 0), 1, REPEAT_YEARS);
    WriteAlarmNote("20370101000001", "Odd unit", Utc(2037, 5, 1, 9, 0), 1, 7);
    NoteFrame* frame = StartFrame();
    for (const char* title : {"Yearly", "Odd unit"}) {
        SCOPED_TRACE(title);
        NoteWidget* note = Find(title);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->m_repeatCount, 0);
        EXPECT_TRUE(note->m_alarmDue);
        EXPECT_TRUE(ShowsImages(note, "_alarmt"));
    }
    EXPECT_EQ(Find("Yearly")->m_alarmTime, Utc(2037, 6, 1, 9, 0));
    EXPECT_EQ(Find("Odd unit")->m_alarmTime, Utc(2037, 5, 1, 9, 0));
    EXPECT_TRUE(PumpUntil([&] { return frame->m_alarms == nullptr; })) << "nothing left to wake up for";
    EXPECT_TRUE(m_sounds.empty());
}

TEST_F(NoteAlarmTest, SchedulerLivesOnlyWhileAlarmsArePending)
{
    WriteAlarmNote("20261215090000", "Plain", 0);
    NoteFrame* frame = StartFrame();
    NoteWidget* note = Find("Plain");
    ASSERT_NE(note, nullptr);

    // Clearing an alarm that was never set still succeeds, and it creates no scheduler.
    EXPECT_TRUE(frame->SetAlarm(note, 0));
    EXPECT_EQ(frame->m_alarms, nullptr);

    // 10:00 comes before the clock's 10:07:30. Any scheduler made along the way goes on a later
    // turn, hence the pumping.
    EXPECT_FALSE(frame->SetAlarm(note, Utc(2026, 12, 15, 10, 0))) << "before the next boundary";
    EXPECT_TRUE(PumpUntil([&] { return frame->m_alarms == nullptr; })) << "a refused alarm leaves no scheduler";

    ASSERT_TRUE(frame->SetAlarm(note, Utc(2026, 12, 15, 10, 15)));
    wxAlarms* scheduler = frame->m_alarms.get();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_TRUE(scheduler->GetTimer().IsRunning());
    // Setting a new time for the same note replaces its entry rather than adding a second one.
    ASSERT_TRUE(frame->SetAlarm(note, Utc(2026, 12, 15, 11, 0)));
    Pump();
    EXPECT_EQ(frame->m_alarms.get(), scheduler) << "replacing the only alarm keeps the scheduler";
    ASSERT_EQ(scheduler->GetCount(), 1u);
    EXPECT_EQ(scheduler->Item(0).m_time, Utc(2026, 12, 15, 11, 0));

    EXPECT_TRUE(frame->SetAlarm(note, 0));
    EXPECT_TRUE(PumpUntil([&] { return frame->m_alarms == nullptr; }));
}

TEST_F(NoteAlarmTest, NotesThatAreGoneNeverRing)
{
    WriteAlarmNote("20261215090000", "Stays", Utc(2026, 12, 15, 10, 30));
    WriteAlarmNote("20261215090001", "Goes", Utc(2026, 12, 15, 10, 15));
    WriteAlarmNote("20261215090002", "Dying", Utc(2026, 12, 15, 10, 15));
    NoteFrame* frame = StartFrame();
    NoteWidget* goes = Find("Goes");
    NoteWidget* dying = Find("Dying");
    ASSERT_TRUE(goes && dying);
    // Stays rings at 10:30; Goes and Dying both ring at 10:15.
    ASSERT_EQ(frame->m_alarms->GetCount(), 3u);

    // A destroyed note takes its alarm with it, so no later note at its address can inherit it.
    const auto goneId = reinterpret_cast<wxUIntPtr>(goes);
    goes->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsRegistered(goes); }));
    EXPECT_EQ(frame->m_alarms->FindById(goneId), wxNOT_FOUND);
    EXPECT_EQ(frame->m_alarms->GetCount(), 2u);

    // An alarm event for an address the registry does not hold is dropped unread.
    wxAlarmEvent stale(-1, true, Utc(2026, 12, 15, 10, 15), goneId);
    frame->GetEventHandler()->ProcessEvent(stale);
    EXPECT_TRUE(m_sounds.empty());

    // A live window that is not a registered note is left alone.
    auto* stray = new NoteWidget(frame, 10001, "Note", wxDefaultPosition, wxSize(200, 150), wxBORDER_NONE);
    wxAlarmEvent forStray(-1, true, Utc(2026, 12, 15, 10, 15), reinterpret_cast<wxUIntPtr>(stray));
    frame->GetEventHandler()->ProcessEvent(forStray);
    EXPECT_FALSE(stray->IsShown());
    EXPECT_FALSE(stray->m_alarmDue);
    EXPECT_TRUE(m_sounds.empty());
    stray->Destroy();

    // A note destroyed but not yet deleted is silent when its slot comes.
    dying->Destroy();
    TickAt(Utc(2026, 12, 15, 10, 15));
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_FALSE(dying->m_alarmDue);
    Pump();
    ASSERT_NE(frame->m_alarms, nullptr);
    EXPECT_EQ(frame->m_alarms->GetCount(), 1u) << "only the 10:30 alarm is left";
}

TEST_F(NoteAlarmTest, RingingNoteIsAnnouncedAndAClickOnTheAnnouncementBringsItForward)
{
    NotificationBus bus(true);
    ASSERT_TRUE(bus.Ready()) << "no notification server on a bus of the test's own";
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    // The body holds & and <, so the recorded text shows whether it was escaped for the server's
    // markup.
    NoteFile file = MakeNoteFile("Call", "Milk & <eggs>");
    file.header.x = 300;
    file.header.y = 200;
    file.header.opacity = 5;
    file.header.alarmTime = Utc(2026, 12, 15, 10, 15);
    WriteNote("20261215090000", file);
    WriteAlarmNote("20261215090001", "Cover", 0, 0, 0, 320, 220);
    StartFrame();
    NoteWidget* call = Find("Call");
    NoteWidget* cover = Find("Cover");
    ASSERT_TRUE(call && cover);
    cover->Raise();
    ASSERT_TRUE(PumpUntil([&] { return cover->IsActive(); }));
    EXPECT_EQ(call->GetShownOpacity(), 5);

    // The longer timeouts allow for dunst, a separate process, to receive the notification, show
    // it and run its script.
    TickAt(Utc(2026, 12, 15, 10, 15));
    // The text goes as the server reads it: as markup, so escaped.
    EXPECT_TRUE(PumpUntil([&] { return !bus.Shown().empty(); }, 20000));
    EXPECT_EQ(bus.Shown(), std::vector<std::string>{"Call|Milk &amp; &lt;eggs&gt;|CRITICAL"});
    EXPECT_TRUE(call->IsRinging());
    EXPECT_TRUE(Urgent(call));
    EXPECT_EQ(call->GetShownOpacity(), 10) << "fully opaque while it rings";
    EXPECT_TRUE(cover->IsActive());

    std::string window;
    ASSERT_TRUE(PumpUntil([&] { return !(window = bus.Window()).empty(); }, 20000));
    // The click lands inside the notification window. Under the dunstrc rule it runs the default
    // action, which brings the note forward.
    process::Capture("xdotool mousemove --window " + window + " 20 10 click 1");
    EXPECT_TRUE(PumpUntil([&] { return call->IsActive(); }, 20000)) << "the click brings the note forward";
    EXPECT_TRUE(StackedAbove(call, cover));
    EXPECT_FALSE(call->IsRinging());
    EXPECT_FALSE(Urgent(call));

    // Left again, the note has its own opacity back.
    cover->Raise();
    ASSERT_TRUE(PumpUntil([&] { return cover->IsActive(); }));
    EXPECT_EQ(call->GetShownOpacity(), 5);
    EXPECT_TRUE(m_log->errors.empty());
    // The program goes before its bus: the tray's connection to a bus that
    // closes ends the process, as at the end of a session.
    DiscardFrame();
}

TEST_F(NoteAlarmTest, WithoutANotificationServiceTheAlarmRingsAsBefore)
{
    // Each case is set up from scratch: the notes are written again, the clock is reset, and a new
    // frame is started.
    const struct {
        const char* name;
        std::optional<bool> bus;  ///< none: no bus at all; false: a bus with no notification server
    } cases[] = {{"no session bus", std::nullopt}, {"no notification server", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // address is declared after bus, so it is destroyed first. The environment is restored
        // before the bus is killed at the end of each case.
        std::optional<NotificationBus> bus;
        std::optional<ScopedEnv> address;
        if (c.bus) {
            bus.emplace(*c.bus);
            ASSERT_TRUE(bus->Ready());
            address.emplace("DBUS_SESSION_BUS_ADDRESS", bus->Address());
        } else {
            address.emplace("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        }
        WriteAlarmNote("20261215090000", "Call", Utc(2026, 12, 15, 10, 15));
        WriteAlarmNote("20261215090001", "Cover", 0, 0, 0, 320, 220);
        // The previous case moved the clock to 10:15, so it is set back to before the alarm.
        m_now = Utc(2026, 12, 15, 10, 7, 30);
        StartFrame();
        NoteWidget* call = Find("Call");
        NoteWidget* cover = Find("Cover");
        ASSERT_TRUE(call && cover);
        cover->Raise();
        ASSERT_TRUE(PumpUntil([&] { return cover->IsActive(); }));

        TickAt(Utc(2026, 12, 15, 10, 15));
        EXPECT_TRUE(call->IsRinging());
        EXPECT_TRUE(Urgent(call));
        EXPECT_FALSE(m_sounds.empty());
        // Activating the ringing note is what stops the ringing and clears the urgency hint.
        call->Raise();
        EXPECT_TRUE(PumpUntil([&] { return call->IsActive(); }));
        EXPECT_FALSE(call->IsRinging());
        EXPECT_FALSE(Urgent(call));
        EXPECT_TRUE(m_log->errors.empty());
        // The program goes before its bus (see above).
        DiscardFrame();
        // Cleared here so the next case's check sees only its own sounds.
        m_sounds.clear();
    }
}

} // namespace
