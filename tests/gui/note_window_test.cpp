// The note window's chrome: minimise, grips, dragging, and saving on focus loss and close.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "vellumo/note/size_grip.h"
#include "wxcommon/wx_text.h"

namespace {

/// The mouse button and motion events the program handles, in order.
class MouseSpy : public wxEventFilter {
public:
    MouseSpy() { wxEvtHandler::AddFilter(this); }
    ~MouseSpy() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MOTION || type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP)
            seen.push_back(type);
        return Event_Skip;
    }
    std::vector<wxEventType> seen;
};

class NoteWindowTest : public VellumoTest {
protected:
    void SetUp() override
    {
        VellumoTest::SetUp();
        WriteDefaultConfig();
        NoteFile file = MakeNoteFile("Chrome", "body text");
        file.header.x = 400;
        file.header.y = 300;
        file.header.width = 200;
        file.header.height = 150;
        WriteNote("20260101120000", file);
        m_frame = StartFrame();
        ASSERT_EQ(m_frame->m_notes.size(), 1u);
        m_note = m_frame->m_notes[0];
        m_note->Raise();
        ASSERT_TRUE(PumpUntil([&] { return ShownAt(m_note, wxPoint(400, 300)) && m_note->IsActive(); }));
    }

    void ClickButton(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    /// Presses at start in the window, drags by (dx, dy) in steps and releases,
    /// with real input; each step goes once the program has handled the one
    /// before, and the window manager has handled what the drag asked of it.
    void DragFrom(wxWindow* window, wxPoint start, int dx, int dy)
    {
        wxUIActionSimulator sim;
        MouseSpy spy;
        // The grip and the note work out sizes and places from where the
        // window is when they handle an event: the next input goes once the
        // window is where the last one left it, as with a user's hand.
        const auto handled = [&](const std::function<void()>& input, wxEventType type) {
            const size_t before = spy.seen.size();
            input();
            return PumpUntil([&] { return std::find(spy.seen.begin() + before, spy.seen.end(), type) != spy.seen.end(); }) &&
                   SettleWithWindowManager() && FrameDrawn(m_note) && SettleWithWindowManager();
        };
        const wxPoint from = window->ClientToScreen(start);
        sim.MouseMove(from);
        ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == from; }));
        ASSERT_TRUE(handled([&] { sim.MouseDown(); }, wxEVT_LEFT_DOWN));
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE(handled([&] { sim.MouseMove(from + wxPoint(dx * step / 4, dy * step / 4)); }, wxEVT_MOTION))
                << "step " << step;
        ASSERT_TRUE(handled([&] { sim.MouseUp(); }, wxEVT_LEFT_UP));
    }

    /// The note comes to the size: the window manager's notice of a size can come late.
    ::testing::AssertionResult SizeBecomes(const wxSize& size)
    {
        if (PumpUntil([&] { return m_note->GetSize() == size; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the note is " << m_note->GetSize().x << "x" << m_note->GetSize().y;
    }

    NoteFrame* m_frame = nullptr;
    NoteWidget* m_note = nullptr;
};

TEST_F(NoteWindowTest, MinimiseShowsTitleStripAndExpandRestores)
{
    ClickButton(m_note->m_minimizeButton);
    EXPECT_TRUE(m_note->IsMinimized());
    EXPECT_TRUE(SizeBecomes(wxSize(200, NOTE_MINIMIZED_HEIGHT)));
    EXPECT_FALSE(m_note->GetBody()->IsShown());
    EXPECT_TRUE(m_note->m_titleGrip->IsEnabled());
    EXPECT_TRUE(m_note->IsModified());

    ClickButton(m_note->m_minimizeButton);
    EXPECT_FALSE(m_note->IsMinimized());
    // The window manager's notice of the strip's size can still be on its way.
    EXPECT_TRUE(SizeBecomes(wxSize(200, 150)));
    EXPECT_TRUE(m_note->GetBody()->IsShown());
    EXPECT_FALSE(m_note->m_titleGrip->IsEnabled());

    // A minimised note saves its expanded height, not the strip's.
    ClickButton(m_note->m_minimizeButton);
    ASSERT_TRUE(m_note->Save());
    NoteFile saved;
    ASSERT_TRUE(ReadNote(m_note->GetFileName(), saved));
    EXPECT_EQ(saved.header.height, 150);
    EXPECT_TRUE(saved.header.HasFlag(NOTE_FLAG_MINIMIZED));
}

TEST_F(NoteWindowTest, CornerGripResizesDownToItsMinimums)
{
    wxSizeGrip* grip = m_note->m_cornerGrip;
    // 40 left and 200 up from 200 x 150: the width follows, the height stops at 63.
    ASSERT_NO_FATAL_FAILURE(DragFrom(grip, wxPoint(8, 8), -40, -200));
    EXPECT_TRUE(SizeBecomes(wxSize(160, 63)));
    EXPECT_EQ(m_note->GetExpandedSize(), wxSize(160, 63));
    EXPECT_TRUE(m_note->IsModified());

    ASSERT_NO_FATAL_FAILURE(DragFrom(grip, wxPoint(8, 8), -400, 90));
    EXPECT_TRUE(SizeBecomes(wxSize(100, 153)));
    EXPECT_EQ(m_note->GetExpandedSize(), wxSize(100, 153));
}

// A title too long for the narrowest note ends in an ellipsis before the buttons.
TEST_F(NoteWindowTest, LongTitleStopsShortOfTheButtonsAtTheMinimumWidth)
{
    ASSERT_TRUE(PumpUntil([&] { return m_note->AreButtonsShown(); }));
    m_note->SetTitleLabel("A title far longer than any note this narrow could show in full");
    ASSERT_NO_FATAL_FAILURE(DragFrom(m_note->m_cornerGrip, wxPoint(8, 8), -400, 0));
    ASSERT_TRUE(SizeBecomes(wxSize(100, 150)));
    // GTK lays the title row out for the new width in a later pass.
    EXPECT_TRUE(PumpUntil([&] { return m_note->m_titleText->GetRect().GetRight() < m_note->m_minimizeButton->GetPosition().x; }))
        << "title ends at " << m_note->m_titleText->GetRect().GetRight() << ", the minimise button starts at "
        << m_note->m_minimizeButton->GetPosition().x;
    GtkWidget* label = m_note->m_titleText->GetHandle();
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_TRUE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label))));
}

TEST_F(NoteWindowTest, TitleGripChangesOnlyTheWidthOfAMinimisedNote)
{
    ClickButton(m_note->m_minimizeButton);
    ASSERT_TRUE(SizeBecomes(wxSize(200, NOTE_MINIMIZED_HEIGHT)));
    ASSERT_NO_FATAL_FAILURE(DragFrom(m_note->m_titleGrip, wxPoint(8, 8), 60, 80));
    EXPECT_TRUE(SizeBecomes(wxSize(260, NOTE_MINIMIZED_HEIGHT)));
    ASSERT_NO_FATAL_FAILURE(DragFrom(m_note->m_titleGrip, wxPoint(8, 8), -300, 0));
    EXPECT_TRUE(SizeBecomes(wxSize(100, NOTE_MINIMIZED_HEIGHT)));

    ClickButton(m_note->m_minimizeButton);
    EXPECT_TRUE(SizeBecomes(wxSize(100, 150)));
}

TEST_F(NoteWindowTest, DraggingTheTitleMovesTheNote)
{
    const wxPoint before = m_note->GetPosition();
    ASSERT_NO_FATAL_FAILURE(DragFrom(m_note->m_titleText, wxPoint(5, 5), 70, 40));
    EXPECT_EQ(m_note->GetPosition(), before + wxPoint(70, 40));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(m_note, before + wxPoint(70, 40)); }));
    EXPECT_TRUE(m_note->IsModified());
}

TEST_F(NoteWindowTest, ModifiedNoteSavesOnDeactivation)
{
    m_note->GetBody()->SetInsertionPointEnd();
    m_note->GetBody()->WriteText(" and more");
    ASSERT_TRUE(m_note->IsModified());

    wxActivateEvent deactivate(wxEVT_ACTIVATE, false, m_note->GetId());
    deactivate.SetEventObject(m_note);
    m_note->GetEventHandler()->ProcessEvent(deactivate);

    EXPECT_FALSE(m_note->IsModified());
    NoteFile saved;
    ASSERT_TRUE(ReadNote("20260101120000", saved));
    EXPECT_NE(ToWx(saved.body).Find("body text and more"), wxNOT_FOUND);
    EXPECT_EQ(saved.header.x, 400);
    EXPECT_EQ(saved.header.created, 1700000000);
    EXPECT_FALSE(m_note->AreButtonsShown());
}

TEST_F(NoteWindowTest, UnmodifiedNoteDoesNotRewriteItsFile)
{
    // Start from a settled note: the window manager's placement moves are not under test.
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(m_note, wxPoint(400, 300)); }));
    m_note->GetBody()->DiscardEdits();
    std::string before;
    ASSERT_TRUE(ReadWholeFile(NotePath("20260101120000"), before));
    wxActivateEvent deactivate(wxEVT_ACTIVATE, false, m_note->GetId());
    m_note->GetEventHandler()->ProcessEvent(deactivate);
    m_note->Close(false);
    Pump();
    std::string after;
    ASSERT_TRUE(ReadWholeFile(NotePath("20260101120000"), after));
    EXPECT_EQ(before, after);
}

TEST_F(NoteWindowTest, NewNotesSaveOnCloseUnderDistinctTimestampNames)
{
    NoteWidget* first = m_frame->CreateNote(wxString(), wxString(), false);
    NoteWidget* second = m_frame->CreateNote(wxString(), wxString(), false);
    ASSERT_TRUE(first && second);
    first->GetBody()->WriteText("first");
    second->GetBody()->WriteText("second");
    // Both within one second: the names must differ and the first stays plain.
    first->Close(false);
    second->Close(false);
    Pump();
    EXPECT_EQ(m_frame->m_notes.size(), 1u);

    const std::vector<wxString> names = NoteFileNames();
    ASSERT_EQ(names.size(), 3u);
    std::vector<wxString> created;
    for (const wxString& n : names) {
        if (n != "20260101120000")
            created.push_back(n);
    }
    ASSERT_EQ(created.size(), 2u);
    EXPECT_TRUE(std::regex_match(ToPath(created[0]), std::regex("[0-9]{14}")));
    EXPECT_TRUE(std::regex_match(ToPath(created[1]), std::regex("[0-9]{14}(-[0-9]+)?")));
    NoteFile a, b;
    ASSERT_TRUE(ReadNote(created[0], a));
    ASSERT_TRUE(ReadNote(created[1], b));
    EXPECT_NE(ToWx(a.body).Find("first"), wxNOT_FOUND);
    EXPECT_NE(ToWx(b.body).Find("second"), wxNOT_FOUND);
}

TEST_F(NoteWindowTest, OpacityLevelsAreClamped)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {5, 5}, {10, 10}, {11, 10}, {200, 10}};
    for (const auto& [given, stored] : cases) {
        m_note->SetOpacity(given, true);
        EXPECT_EQ(m_note->GetOpacity(), stored) << "level " << given;
    }
    m_note->SetOpacity(3, false);
    EXPECT_EQ(m_note->GetOpacity(), 10);
}

TEST_F(NoteWindowTest, EveryIdlePassReachesTheNoteItsEditorAndAddedWindowsOnce)
{
    // The editing control lays its text out and places its caret on idle
    // events; a window added to the note later (a control, a dialog) may rely
    // on them too. Top-level windows take theirs from the application, not
    // also from their parent.
    wxRichTextCtrl* body = m_note->GetBody();
    auto* added = new wxWindow(m_note, wxID_ANY, wxPoint(0, 0), wxSize(4, 4));
    auto* dialog = new wxDialog(m_note, wxID_ANY, "Dialog");
    // Shared with the handlers, which outlive this test on the note and its editor.
    auto idle = std::make_shared<std::map<wxWindow*, int>>();
    auto bodyUpdates = std::make_shared<int>(0);
    for (wxWindow* window : {static_cast<wxWindow*>(m_note), static_cast<wxWindow*>(body), added,
                             static_cast<wxWindow*>(dialog)})
        window->Bind(wxEVT_IDLE, [idle, window](wxIdleEvent& event) {
            ++(*idle)[window];
            event.Skip();
        });
    body->Bind(wxEVT_UPDATE_UI, [bodyUpdates](wxUpdateUIEvent& event) {
        ++*bodyUpdates;
        event.Skip();
    });

    wxTheApp->ProcessIdle();

    EXPECT_EQ((*idle)[m_note], 1) << "the note";
    EXPECT_EQ((*idle)[body], 1) << "the editor";
    EXPECT_EQ((*idle)[added], 1) << "a window added to the note";
    EXPECT_EQ((*idle)[dialog], 1) << "a dialog of the note";
    EXPECT_GE(*bodyUpdates, 1) << "the editor's update-UI handlers";

    // Back to its own controls and the editor, the note and the editor still take part.
    added->Destroy();
    dialog->Destroy();
    Pump(20);
    idle->clear();
    wxTheApp->ProcessIdle();
    EXPECT_EQ((*idle)[m_note], 1) << "the note";
    EXPECT_EQ((*idle)[body], 1) << "the editor";
}

} // namespace
