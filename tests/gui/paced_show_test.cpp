// Showing many windows a few at a time: order, the limit of windows waiting, dropping and cancelling.
#include <algorithm>
#include <vector>

#include <wx/frame.h>

#include "platform/paced_show.h"
#include "platform/window_hiding.h"
#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"

namespace {

class PacedShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 7; ++i)
            m_frames.push_back(new wxFrame(nullptr, wxID_ANY, wxString::Format("Paced %d", i), wxPoint(40 * i, 40),
                                           wxSize(120, 80)));
    }
    void TearDown() override
    {
        for (wxWindow* frame : m_frames)
            frame->Destroy();
        Pump(20);
    }

    PacedShow::ShowFunction Recorder()
    {
        return [this](wxWindow* window) {
            m_shownOrder.push_back(window);
            window->Show();
        };
    }
    long ShownCount() const
    {
        return std::count_if(m_frames.begin(), m_frames.end(), [](wxWindow* w) { return w->IsShown(); });
    }

    std::vector<wxWindow*> m_frames;
    std::vector<wxWindow*> m_shownOrder;
};

TEST_F(PacedShowTest, ShowsAFewAtATimeInOrderUntilAllAreUp)
{
    PacedShow paced(Recorder(), 2);
    paced.ShowWindows(m_frames);
    // The first two wait for the window manager; the rest come as they are mapped.
    EXPECT_EQ(ShownCount(), 2);
    EXPECT_TRUE(paced.IsBusy());
    ASSERT_TRUE(PumpUntil([&] { return !paced.IsBusy(); }, 10000));
    EXPECT_EQ(ShownCount(), 7);
    EXPECT_EQ(m_shownOrder, m_frames);
    // Showing them again finds them up and waits for nothing.
    paced.ShowWindows(m_frames);
    EXPECT_FALSE(paced.IsBusy());
}

TEST_F(PacedShowTest, ForgottenAndCancelledWindowsStayHidden)
{
    {
        PacedShow paced(Recorder(), 2);
        paced.ShowWindows(m_frames);
        // A queued window that goes away is never shown; one waiting for its
        // mapping is no longer waited for, and the next takes its place.
        paced.Forget(m_frames[5]);
        m_frames[5]->Destroy();
        m_frames.erase(m_frames.begin() + 5);
        paced.Forget(m_frames[0]);
        EXPECT_EQ(ShownCount(), 3);
        ASSERT_TRUE(PumpUntil([&] { return !paced.IsBusy(); }, 10000));
        EXPECT_EQ(m_shownOrder, m_frames);
    }
    for (wxWindow* frame : m_frames)
        frame->Hide();
    m_shownOrder.clear();
    PacedShow paced(Recorder(), 2);
    paced.ShowWindows(m_frames);
    paced.Cancel();
    EXPECT_FALSE(paced.IsBusy());
    Pump(300);
    EXPECT_EQ(ShownCount(), 2);
    EXPECT_EQ(m_shownOrder, std::vector<wxWindow*>(m_frames.begin(), m_frames.begin() + 2));
}

// With more notes than are shown at once, start-up and Show All finish from
// the event loop, and Hide All stops the notes still to come.
TEST_F(VellumoTest, ManyNotesComeUpFromTheLoopAndHideAllStopsTheRest)
{
    constexpr int NOTES = 130;
    WriteDefaultConfig();
    for (int i = 0; i < NOTES; ++i)
        WriteNote(wxString::Format("20260101%06d", i), MakeNoteFile(wxString::Format("Note %d", i)));
    NoteFrame* frame = StartFrame();
    // wxGTK takes a note hidden just after it was shown for shown once the
    // news of its mapping arrives; GTK knows better.
    const auto shown = [frame] {
        return std::count_if(frame->m_notes.begin(), frame->m_notes.end(),
                             [](NoteWidget* note) { return note->IsShown() && !IsHeldHidden(note); });
    };
    ASSERT_EQ(frame->m_notes.size(), static_cast<size_t>(NOTES));
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsShowingNotes(); }, 60000));
    EXPECT_EQ(shown(), NOTES);

    frame->HideAllNotes(true);
    frame->HideAllNotes(false);
    EXPECT_TRUE(frame->IsShowingNotes());
    EXPECT_LT(shown(), NOTES);
    frame->HideAllNotes(true);
    EXPECT_FALSE(frame->IsShowingNotes());
    Pump(500);
    EXPECT_EQ(shown(), 0);

    // A note closed while it waits its turn is simply left out.
    frame->HideAllNotes(false);
    NoteWidget* last = frame->m_notes.back();
    ASSERT_FALSE(last->IsShown());
    last->DiscardEdits();
    last->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsShowingNotes(); }, 60000));
    EXPECT_EQ(shown(), NOTES - 1);
    EXPECT_TRUE(m_log->errors.empty());
}

} // namespace
