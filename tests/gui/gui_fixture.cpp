// Shared fixture of the GUI tests: a private data directory, a captured log and event pumping.
#include "tests/gui/gui_fixture.h"

#include <filesystem>
#include <fstream>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/stdpaths.h>
#include <wx/stopwatch.h>

#include "common/config_file.h"
#include "platform/window_place.h"
#include "tests/gui/window_stacking.h"
#include "tests/support/note_builder.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

// Every test starts with the build tree's delivered files as its data directory;
// TestPaths::GetDataDir falls back to UserPaths only while this is empty, and TestPaths::Moved
// changes it only for its own lifetime.
wxString TestPaths::s_dataDir = VELLUMO_BINARY_DIR "/share/Vellumo";

// Each round yields with onlyIfNeeded set, so a call made from inside a handler that is already
// yielding does not re-enter, and then runs idle processing, where closed windows are destroyed.
// With ms 0 exactly one round runs with no sleep; otherwise rounds sleep 5 ms apiece, so the wait
// can overrun ms by one round.
void Pump(int ms)
{
    wxStopWatch watch;
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        if (ms > 0)
            wxMilliSleep(5);
    } while (watch.Time() < ms);
}

// False as soon as WindowManagerCaughtUp fails, without pumping that round.
bool SettleWithWindowManager()
{
    for (int round = 0; round < 2; ++round) {
        if (!WindowManagerCaughtUp())
            return false;
        Pump();
    }
    return true;
}

// Without a frame clock the window cannot be waited on, and the answer is false at once. The
// handler is disconnected on both outcomes because it writes to the local flag, which is gone
// after the return.
bool FrameDrawn(wxWindow* window)
{
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window->GetHandle());
    if (!clock)
        return false;
    bool drawn = false;
    const gulong handler = g_signal_connect(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
        &drawn);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
    const bool done = PumpUntil([&] { return drawn; });
    g_signal_handler_disconnect(clock, handler);
    return done;
}

// Also false when the position cannot be queried.
bool ShownAt(wxWindow* window, const wxPoint& place)
{
    wxPoint onScreen;
    return QueryScreenPosition(window, onScreen) && onScreen == place;
}

wxString RichTextDocument(const wxString& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\">" + content + "</richtext>\n";
}

// For example ("b", 2, "x") gives "<b><b>x</b></b>"; a depth of 0 or less returns inside
// unchanged.
wxString NestedElements(const wxString& name, int depth, const wxString& inside)
{
    wxString xml;
    for (int i = 0; i < depth; ++i)
        xml << '<' << name << '>';
    xml << inside;
    for (int i = 0; i < depth; ++i)
        xml << "</" << name << '>';
    return xml;
}

wxString BodyXml(const wxString& text)
{
    return ToWx(NoteBodyXml(FromWx(text)));
}

// The times are fixed, so two notes made with the same title and text come out alike; an empty
// text leaves the builder's body untouched.
NoteFile MakeNoteFile(const wxString& title, const wxString& bodyText)
{
    NoteBuilder note(FromWx(title));
    note.Times(1700000000, 1700000100);
    if (!bodyText.empty())
        note.Text(FromWx(bodyText));
    return note;
}

// The error_code overload keeps a missing directory on the first test from throwing.
// SetActiveTarget hands back the previous target, deleted here, and the log now owns m_log.
void VellumoTest::SetUp()
{
    std::error_code ignored;
    fs::remove_all(ToPath(UserDir()), ignored);
    fs::create_directories(ToPath(NotesDir()));
    m_log = new CapturedLog;
    delete wxLog::SetActiveTarget(m_log);
}

// The frame goes first, so messages logged while it is discarded still reach the captured log;
// resetting the target hands the log back for deletion, and m_log is cleared so it does not
// dangle.
void VellumoTest::TearDown()
{
    DiscardFrame();
    delete wxLog::SetActiveTarget(nullptr);
    m_log = nullptr;
}

wxString VellumoTest::UserDir() const
{
    return wxStandardPaths::Get().GetUserDataDir();
}

wxString VellumoTest::NotesDir() const
{
    return UserDir() + "/notes";
}

std::string VellumoTest::NotePath(const wxString& name) const
{
    return ToPath(NotesDir() + "/" + name);
}

// Bit 1 sets buttonsVisible and bit 2 keepTransparency: flags 3 sets both. A failed ASSERT here
// returns from this helper only, and the calling test goes on.
void VellumoTest::WriteDefaultConfig(unsigned flags)
{
    ConfigData config;
    config.buttonsVisible = flags & 1;
    config.keepTransparency = flags & 2;
    fs::create_directories(ToPath(UserDir()));
    ASSERT_EQ(WriteConfigFile(ToPath(UserDir() + "/configs.dat"), config), WriteResult::Ok);
}

void VellumoTest::WriteNote(const wxString& name, NoteFile file)
{
    ASSERT_EQ(WriteNoteFile(NotePath(name), file), WriteResult::Ok);
}

void VellumoTest::WriteRaw(const wxString& name, const std::string& bytes)
{
    std::ofstream out(NotePath(name), std::ios::binary);
    out << bytes;
}

bool VellumoTest::ReadNote(const wxString& name, NoteFile& out) const
{
    return ReadNoteFile(NotePath(name), out) == NoteReadResult::Ok;
}

// wxDIR_FILES without wxDIR_HIDDEN leaves out dot-files such as save temporaries; sorting keeps
// results independent of directory order.
std::vector<wxString> VellumoTest::NoteFileNames() const
{
    std::vector<wxString> names;
    wxDir dir(NotesDir());
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

NoteFrame* VellumoTest::StartFrame()
{
    auto* frame = new NoteFrame(nullptr, 10000, "Corvel Vellumo", wxPoint(0, 0), wxSize(200, 200),
                                wxBORDER_NONE | wxFRAME_NO_TASKBAR);
    // Lets the events queued while the frame was built be handled before the test inspects it.
    Pump(100);
    return frame;
}

void VellumoTest::DiscardFrame()
{
    // Returns at once when no frame is up, so a test's own call and the one in TearDown may both
    // run.
    if (!g_noteFrame)
        return;
    NoteFrame* frame = g_noteFrame;
    // Iterating a copy stays valid whatever Destroy does to the frame's own list.
    const std::vector<NoteWidget*> notes = frame->m_notes;
    for (NoteWidget* note : notes) {
        note->DiscardEdits();
        note->Destroy();
    }
    // Lets idle processing destroy the notes before their frame.
    Pump(20);
    frame->Destroy();
    // EXPECT rather than ASSERT, so TearDown still restores the log when the frame lingers.
    EXPECT_TRUE(PumpUntil([] { return g_noteFrame == nullptr; })) << "the note frame is still there";
}
