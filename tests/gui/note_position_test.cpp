// A note's stored place: only the user's and the program's moves change it, never the window manager's.
#include <vector>

#include <atk/atk.h>
#include <gtk/gtk.h>

#include "tests/gui/gui_fixture.h"
#include "tests/gui/window_stacking.h"
#include "tests/support/title_drag.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"

namespace {

class NotePositionTest : public VellumoTest {
protected:
    /// Writes `count` notes on a grid and starts the program with them (m_frame).
    void StartWithGrid(int count)
    {
        WriteDefaultConfig();
        for (int i = 0; i < count; ++i) {
            NoteFile file = MakeNoteFile(wxString::Format("Note %d", i), "text");
            file.header.x = 40 + (i % 5) * 260;
            file.header.y = 60 + (i / 5) * 200;
            m_places.emplace_back(file.header.x, file.header.y);
            WriteNote(wxString::Format("2026010112%04d", i), file);
        }
        m_frame = StartFrame();
        // Let the window manager place every window before anything else happens.
        ASSERT_TRUE(PumpUntil([&] { return AllShownWhereStored(m_frame); }, 10000));
    }

    /// Waits until every note is back where it is stored and the program has
    /// handled all the window manager sent it meanwhile (configure events).
    void SettleWhereStored()
    {
        ASSERT_TRUE(PumpUntil([&] { return AllShownWhereStored(m_frame); }, 10000));
        ASSERT_TRUE(SettleWithWindowManager());
    }

    bool AllShownWhereStored(NoteFrame* frame) const
    {
        for (NoteWidget* note : frame->m_notes) {
            if (!ShownAt(note, StoredPlace(note)))
                return false;
        }
        return frame->m_notes.size() == m_places.size();
    }

    wxPoint StoredPlace(const NoteWidget* note) const
    {
        const long index = wxAtol(note->GetTitleLabel().AfterLast(' '));
        return m_places[static_cast<size_t>(index)];
    }

    std::vector<wxPoint> m_places;
    NoteFrame* m_frame = nullptr;
};

} // namespace

TEST_F(NotePositionTest, HideAllAndShowAllKeepEveryStoredPlace)
{
    ASSERT_NO_FATAL_FAILURE(StartWithGrid(10));
    NoteFrame* frame = m_frame;
    ASSERT_EQ(frame->m_notes.size(), 10u);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        frame->HideAllNotes(true);
        ASSERT_TRUE(PumpUntil([&] { return !ShownOnCurrentWorkspace(frame->m_notes.front()); }));
        frame->HideAllNotes(false);
        // The window manager re-maps and reparents each window; its configure
        // events trickle in, slower on a busy machine. Every window is back
        // where it was on the screen, too.
        ASSERT_NO_FATAL_FAILURE(SettleWhereStored());
    }
    for (NoteWidget* note : frame->m_notes) {
        EXPECT_FALSE(note->IsModified()) << note->GetTitleLabel() << " counts as changed";
        ASSERT_TRUE(note->Save());
        NoteFile stored;
        ASSERT_TRUE(ReadNote(note->GetFileName(), stored));
        EXPECT_EQ(wxPoint(stored.header.x, stored.header.y), StoredPlace(note)) << note->GetTitleLabel();
    }
}

TEST_F(NotePositionTest, HideAllAndShowAllLeaveNothingBehindPerCycle)
{
    ASSERT_NO_FATAL_FAILURE(StartWithGrid(2));
    NoteFrame* frame = m_frame;
    ASSERT_EQ(frame->m_notes.size(), 2u);
    // GTK's accessibility layer connects a "destroy" handler, with its root as
    // the data, each time a window is shown; each one left on a hidden window
    // is memory that grows with every Hide All / Show All.
    gpointer root = atk_get_root();
    ASSERT_NE(root, nullptr);
    const auto handlers = [&](NoteWidget* note) {
        const auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);
        const guint destroy = g_signal_lookup("destroy", GTK_TYPE_WIDGET);
        const guint count = g_signal_handlers_block_matched(note->GetHandle(), match, destroy, 0, nullptr, nullptr, root);
        g_signal_handlers_unblock_matched(note->GetHandle(), match, destroy, 0, nullptr, nullptr, root);
        return count;
    };
    for (int cycle = 0; cycle < 5; ++cycle) {
        frame->HideAllNotes(true);
        Pump(20);
        frame->HideAllNotes(false);
        Pump(20);
    }
    // Whatever the last show leaves to do is done.
    ASSERT_NO_FATAL_FAILURE(SettleWhereStored());
    for (NoteWidget* note : frame->m_notes)
        EXPECT_LE(handlers(note), 1u) << note->GetTitleLabel();
}

TEST_F(NotePositionTest, DraggingTheTitleMovesAndStoresThePlace)
{
    ASSERT_NO_FATAL_FAILURE(StartWithGrid(1));
    NoteWidget* note = m_frame->m_notes.front();
    const wxPoint start = note->GetPlace();
    const wxPoint target = start + wxPoint(120, 90);
    DragByTitle(note, target);

    EXPECT_TRUE(note->IsModified());
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(note, target); }));
    ASSERT_TRUE(note->Save());
    NoteFile stored;
    ASSERT_TRUE(ReadNote(note->GetFileName(), stored));
    EXPECT_EQ(wxPoint(stored.header.x, stored.header.y), target);
}
