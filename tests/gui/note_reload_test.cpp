// The note program's reload on the Manager's request: notes follow their files, also inside a modal loop.
#include <filesystem>
#include <future>
#include <thread>

#include <wx/dialog.h>
#include <wx/richtext/richtextctrl.h>

#include "reload/reload_channel.h"
#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

// Collects every note in the frame whose title label matches, skipping notes already being
// deleted, so a note closed by a reload but not yet destroyed is not counted, and a note opened
// twice shows up as a size above one.
std::vector<NoteWidget*> FindAll(NoteFrame* frame, const wxString& title)
{
    std::vector<NoteWidget*> found;
    for (NoteWidget* note : frame->m_notes) {
        if (note->GetTitleLabel() == title && !note->IsBeingDeleted())
            found.push_back(note);
    }
    return found;
}

// The title doubles as the body text, and flags default to 0, so the note starts shown unless
// NOTE_FLAG_HIDDEN is passed.
NoteFile Positioned(const wxString& title, int x, int y, std::uint8_t flags = 0)
{
    NoteFile file = MakeNoteFile(title, title);
    file.header.x = x;
    file.header.y = y;
    file.header.flags = flags;
    return file;
}

} // namespace

TEST_F(VellumoTest, ReloadMakesTheDesktopFollowTheNotesDirectory)
{
    WriteDefaultConfig();
    WriteNote("deleted", Positioned("Deleted", 100, 100));
    WriteNote("hidden", Positioned("To hide", 150, 100));
    // This note starts hidden, so the frame opens only the other four, as the next assertion
    // checks.
    WriteNote("shown", Positioned("To show", 200, 100, NOTE_FLAG_HIDDEN));
    WriteNote("moved", Positioned("Moved", 250, 300));
    WriteNote("same", Positioned("Same", 300, 100));
    NoteFrame* frame = StartFrame();
    ASSERT_EQ(frame->m_notes.size(), 4u);

    // What the Manager does: remove, mark hidden, unmark, reset a position.
    fs::remove(NotePath("deleted"));
    WriteNote("hidden", Positioned("To hide", 150, 100, NOTE_FLAG_HIDDEN));
    WriteNote("shown", Positioned("To show", 200, 100));
    // The "same" note is left as it was on disk, as a control that must keep its place at (300,
    // 100).
    WriteNote("moved", Positioned("Moved", 0, 0));

    // Two requests before the first one's closed notes are gone give the state of one.
    frame->ReloadFromDisk();
    // The second call comes before the notes closed by the first are destroyed; FindAll's deletion
    // filter and the exact counts below would reveal any note opened twice.
    frame->ReloadFromDisk();
    Pump(100);

    EXPECT_TRUE(FindAll(frame, "Deleted").empty());
    EXPECT_TRUE(FindAll(frame, "To hide").empty());
    ASSERT_EQ(FindAll(frame, "To show").size(), 1u);
    EXPECT_TRUE(FindAll(frame, "To show")[0]->IsShown());
    ASSERT_EQ(FindAll(frame, "Moved").size(), 1u);
    // The position is polled with PumpUntil rather than read at once, since the move may need
    // further events before it shows.
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(FindAll(frame, "Moved")[0], wxPoint(0, 0)); }));
    ASSERT_EQ(FindAll(frame, "Same").size(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(FindAll(frame, "Same")[0], wxPoint(300, 100)); }));
    // The three left are "To show", "Moved" and "Same".
    EXPECT_EQ(frame->m_notes.size(), 3u);
    // The hidden note closed without losing its mark.
    NoteFile hidden;
    ASSERT_TRUE(ReadNote("hidden", hidden));
    EXPECT_TRUE(hidden.header.HasFlag(NOTE_FLAG_HIDDEN));
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(VellumoTest, ReloadRequestIsServedWhileAModalDialogRuns)
{
    WriteDefaultConfig();
    WriteNote("first", Positioned("First", 100, 100));
    NoteFrame* frame = StartFrame();
    ASSERT_EQ(frame->m_notes.size(), 1u);

    const std::string path = std::string(getenv("XDG_RUNTIME_DIR")) + "/reload-test-channel";
    const std::thread::id guiThread = std::this_thread::get_id();
    std::thread::id reloadThread;
    // The callback records the thread it runs on, so the test can require that the reload happened
    // on the GUI thread and not on the receiver's own.
    ReloadReceiver receiver([&] {
        reloadThread = std::this_thread::get_id();
        frame->ReloadFromDisk();
    });
    ASSERT_TRUE(receiver.Listen(path));

    WriteNote("second", Positioned("Second", 400, 100));
    wxDialog dialog(nullptr, wxID_ANY, "Busy elsewhere");
    std::future<ReloadSendResult> sent;
    // Queued before ShowModal, so it runs inside the dialog's modal loop; the send goes to another
    // thread so that the GUI thread stays free to pump the loop that must serve the request.
    dialog.CallAfter([&] {
        sent = std::async(std::launch::async, [&] {
            const ReloadSendResult result = SendReloadRequest(path);
            // EndModal is posted back to the GUI thread once the send returns, so ShowModal ends
            // only after the request has been answered.
            dialog.CallAfter([&] { dialog.EndModal(wxID_OK); });
            return result;
        });
    });
    dialog.ShowModal();

    // The future was assigned inside the modal loop, before ShowModal returned, so get() here
    // waits on a valid future.
    EXPECT_EQ(sent.get(), ReloadSendResult::Done);
    EXPECT_EQ(reloadThread, guiThread);
    ASSERT_EQ(FindAll(frame, "Second").size(), 1u);
    EXPECT_EQ(FindAll(frame, "First").size(), 1u);
}
