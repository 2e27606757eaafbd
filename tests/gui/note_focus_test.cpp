// Where the keyboard focus goes, with a window manager and real input: new
// notes, Bring to Front, the title-row buttons, the menu keys, a minimised
// note's keys and the above state.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <wx/eventfilter.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "tests/gui/dialog_expectations.h"
#include "tests/gui/gui_fixture.h"
#include "platform/window_raise.h"
#include "tests/gui/window_stacking.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"

namespace {

/// Presses Escape while a popup menu of the note is open, so that a test that
/// opens the note menu does not wait on it for ever.
class MenuCloser {
public:
    explicit MenuCloser(NoteWidget* note) : m_note(note)
    {
        m_note->Bind(wxEVT_MENU_OPEN, &MenuCloser::OnOpen, this);
        m_note->Bind(wxEVT_MENU_CLOSE, &MenuCloser::OnClose, this);
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_open)
                wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        m_timer.Start(150);
    }
    ~MenuCloser()
    {
        m_timer.Stop();
        m_note->Unbind(wxEVT_MENU_OPEN, &MenuCloser::OnOpen, this);
        m_note->Unbind(wxEVT_MENU_CLOSE, &MenuCloser::OnClose, this);
    }
    int Opened() const { return m_opened; }
    bool IsOpen() const { return m_open; }

private:
    void OnOpen(wxMenuEvent& event)
    {
        event.Skip();
        m_open = true;
        ++m_opened;
    }
    void OnClose(wxMenuEvent& event)
    {
        event.Skip();
        m_open = false;
    }

    NoteWidget* m_note;
    wxTimer m_timer;
    bool m_open = false;
    int m_opened = 0;
};

class NoteFocusTest : public VellumoTest {
protected:
    void SetUp() override
    {
        VellumoTest::SetUp();
        WriteDefaultConfig();
        NoteFile first = MakeNoteFile("First", "one");
        first.header.x = 300;
        first.header.y = 200;
        WriteNote("20260101120000", first);
        NoteFile second = MakeNoteFile("Second", "two");
        second.header.x = 700;
        second.header.y = 200;
        WriteNote("20260101120001", second);
        m_frame = StartFrame();
        ASSERT_EQ(m_frame->m_notes.size(), 2u);
        m_first = m_frame->m_notes[0];
        m_second = m_frame->m_notes[1];
        ASSERT_TRUE(PumpUntil([&] { return ShownAt(m_first, {300, 200}) && ShownAt(m_second, {700, 200}); }));
    }

    /// True when the note is the active window and its body has the keyboard focus.
    static bool Typing(NoteWidget* note)
    {
        return note->IsActive() && note->HasBodyControl() && wxWindow::FindFocus() == note->m_body;
    }

    /// Clicks into the note's text, as a user starting to type.
    void ClickIntoBody(NoteWidget* note)
    {
        const wxRect area = note->GetBodyArea();
        Click(note->ClientToScreen(area.GetPosition() + wxPoint(area.width / 2, area.height / 2)));
        ASSERT_TRUE(PumpUntil([&] { return Typing(note); })) << note->GetTitleLabel();
    }

    static void Click(const wxPoint& screen)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        Pump(50);
        sim.MouseClick();
    }

    static void ClickOn(wxWindow* window) { Click(window->GetScreenRect().GetPosition() + wxPoint(5, 5)); }

    /// Types text with real key presses and waits until it shows in the note's body.
    static bool TypeInto(NoteWidget* note, const char* text)
    {
        wxUIActionSimulator().Text(text);
        return PumpUntil([&] { return note->HasBodyControl() && note->m_body->GetValue().Contains(text); });
    }

    NoteFrame* m_frame = nullptr;
    NoteWidget* m_first = nullptr;
    NoteWidget* m_second = nullptr;
};

TEST_F(NoteFocusTest, NewNoteTakesTheTypingFromTheNoteBeingTyped)
{
    ClickIntoBody(m_first);
    ASSERT_TRUE(TypeInto(m_first, "a"));

    for (const char* text : {"new", "newer"}) {
        NoteWidget* note = m_frame->CreateDefaultNote();
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Typing(note); })) << text;
        EXPECT_TRUE(TypeInto(note, text));
        EXPECT_TRUE(StackedAbove(note, m_first));
        EXPECT_TRUE(StackedAbove(note, m_second));
    }
    EXPECT_FALSE(m_first->m_body->GetValue().Contains("new"));
    EXPECT_FALSE(m_second->HasBodyControl() && m_second->m_body->GetValue().Contains("new"));
}

// On a busy desktop a click may be handled after the user went on: a click on
// the painted text of one note, handled after a click into another, leaves
// the typing in the other.
TEST_F(NoteFocusTest, AClickHandledLateLeavesTheFocusWhereTheUserWentSince)
{
    ClickIntoBody(m_second);
    const wxRect area = m_first->GetBodyArea();
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    press.SetLeftDown(true);
    press.SetEventObject(m_first);
    press.SetId(m_first->GetId());
    press.SetTimestamp(1);  // long before the click into the second note
    m_first->GetEventHandler()->ProcessEvent(press);
    // The note's handling of the press is queued before this: once the window
    // manager has done the raise asked here, it has done whatever the note asked.
    bool queued = false;
    m_first->CallAfter([&] {
        queued = true;
        RaiseWithoutActivating(m_first);
    });
    ASSERT_TRUE(PumpUntil([&] { return queued && StackedAbove(m_first, m_second); }));
    EXPECT_TRUE(TypeInto(m_second, "still here"));
    EXPECT_TRUE(Typing(m_second));
    EXPECT_FALSE(m_first->HasBodyControl() && m_first->m_body->GetValue().Contains("still"));
}

TEST_F(NoteFocusTest, BringToFrontLeavesTheFocusWhereItIs)
{
    ClickIntoBody(m_first);
    ASSERT_TRUE(PumpUntil([&] { return StackedAbove(m_first, m_second); }));
    m_frame->BringToFront();
    // The notes are raised in registry order: once the second is above the
    // first, the window manager has handled every raise.
    ASSERT_TRUE(PumpUntil([&] { return StackedAbove(m_second, m_first); }));
    // A raise that activated a note would have moved the focus by now.
    ASSERT_TRUE(SettleWithWindowManager());
    EXPECT_TRUE(Typing(m_first));
    EXPECT_TRUE(TypeInto(m_first, "still here"));
}

TEST_F(NoteFocusTest, TitleRowButtonsGiveTheFocusBackToTheBody)
{
    ClickIntoBody(m_first);
    ASSERT_TRUE(PumpUntil([&] { return m_first->AreButtonsShown(); }));

    MenuCloser closer(m_first);
    const struct {
        const char* name;
        std::function<void()> press;
    } buttons[] = {
        {"menu",
         [&] {
             const int before = closer.Opened();
             ClickOn(m_first->m_menuButton);
             ASSERT_TRUE(PumpUntil([&] { return closer.Opened() > before && !closer.IsOpen(); }));
         }},
        {"minimise twice",
         [&] {
             ClickOn(m_first->m_minimizeButton);
             ASSERT_TRUE(PumpUntil([&] { return m_first->IsMinimized(); }));
             ClickOn(m_first->m_minimizeButton);
             ASSERT_TRUE(PumpUntil([&] { return !m_first->IsMinimized(); }));
         }},
        {"format",
         [&] {
             wxTEST_DIALOG(
                 {
                     DialogSeen dialog;
                     ClickOn(m_first->m_formatButton);
                     ASSERT_TRUE(PumpUntil([&] { return dialog.seen; }));
                 },
                 wxExpectDismissableModal<wxFontDialog>(wxID_CANCEL));
         }},
        {"close, then No",
         [&] {
             wxTEST_DIALOG(
                 {
                     DialogSeen dialog;
                     ClickOn(m_first->m_closeButton);
                     ASSERT_TRUE(PumpUntil([&] { return dialog.seen; }));
                 },
                 wxExpectModal<wxMessageDialog>(wxNO));
         }},
    };
    char letter = 'p';
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.name);
        button.press();
        ASSERT_TRUE(PumpUntil([&] { return Typing(m_first); }));
        const char text[] = {letter++, '\0'};
        EXPECT_TRUE(TypeInto(m_first, text));
    }
    EXPECT_TRUE(m_frame->IsRegistered(m_first));
}

TEST_F(NoteFocusTest, ShiftF10AndTheMenuKeyOpenTheNoteMenu)
{
    ClickIntoBody(m_first);
    MenuCloser closer(m_first);
    wxUIActionSimulator sim;
    const struct {
        const char* name;
        int key;
        int modifiers;
    } keys[] = {{"Shift+F10", WXK_F10, wxMOD_SHIFT}, {"Menu", WXK_MENU, wxMOD_NONE}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const int before = closer.Opened();
        sim.Char(key.key, key.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return closer.Opened() > before && !closer.IsOpen(); }));
        EXPECT_TRUE(PumpUntil([&] { return Typing(m_first); }));
    }
}

TEST_F(NoteFocusTest, AlwaysOnTopHoldsAfterHideAllAndShowAll)
{
    // The second note lies partly under the first; clicking its uncovered
    // corner raises it above every note that is not kept on top.
    m_second->MoveTo({400, 280});
    m_first->SetAlwaysOnTop(true);
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(m_second, {400, 280}); }));
    const wxPoint uncovered = m_second->ClientToScreen(m_second->GetBodyArea().GetBottomRight() - wxPoint(8, 8));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ManagedByWindowManager(m_first) && ManagedByWindowManager(m_second));
        m_frame->HideAllNotes(true);
        Pump(100 * round);
        m_frame->HideAllNotes(false);
        ASSERT_TRUE(PumpUntil([&] { return ShownAt(m_first, {300, 200}) && ShownAt(m_second, {400, 280}); }));
        EXPECT_TRUE(PumpUntil([&] { return HasWindowState(m_first, "_NET_WM_STATE_ABOVE"); }));
        Click(uncovered);
        ASSERT_TRUE(PumpUntil([&] { return Typing(m_second); }));
        // The window manager raises the clicked note after focusing it.
        ASSERT_TRUE(SettleWithWindowManager());
        EXPECT_TRUE(StackedAbove(m_first, m_second));
        EXPECT_FALSE(HasWindowState(m_second, "_NET_WM_STATE_ABOVE"));
    }
    EXPECT_TRUE(m_first->IsOnTop());
}

TEST_F(NoteFocusTest, HideAllRightAfterShowAllLeavesNoNoteBehind)
{
    // On a busy desktop the notes can be on screen, and hidden again, before
    // the program has handled the news that they were mapped. The next Show
    // All must still bring every note back.
    const auto bothShown = [&] { return ShownOnCurrentWorkspace(m_first) && ShownOnCurrentWorkspace(m_second); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_frame->HideAllNotes(true);
        ASSERT_TRUE(PumpUntil([&] { return !ShownOnCurrentWorkspace(m_first) && !ShownOnCurrentWorkspace(m_second); }));
        m_frame->HideAllNotes(false);
        // Waits for the X server without letting the program handle any event.
        const wxLongLong deadline = wxGetLocalTimeMillis() + 5000;
        while (!bothShown() && wxGetLocalTimeMillis() < deadline)
            wxMilliSleep(5);
        ASSERT_TRUE(bothShown());
        m_frame->HideAllNotes(true);
        ASSERT_TRUE(PumpUntil([&] { return !ShownOnCurrentWorkspace(m_first) && !ShownOnCurrentWorkspace(m_second); }));
        m_frame->HideAllNotes(false);
        EXPECT_TRUE(PumpUntil(bothShown));
    }
}

TEST_F(NoteFocusTest, NotesStayOnEveryWorkspace)
{
    NoteWidget* made = m_frame->CreateDefaultNote();
    ASSERT_NE(made, nullptr);
    const auto shownOnCurrent = [&] {
        for (NoteWidget* note : {m_first, m_second, made})
            if (!ShownOnCurrentWorkspace(note))
                return false;
        return true;
    };
    ASSERT_EQ(std::system("xdotool set_num_desktops 2"), 0);
    // Shown again after Hide All, the notes stay on every workspace: also
    // when Show All comes before the window manager has let go of the hidden
    // windows (a busy desktop), which erases the state given for the new mapping.
    for (const bool waitForHidden : {true, false}) {
        SCOPED_TRACE(waitForHidden ? "after the notes went" : "right after Hide All");
        // The user is on the second workspace.
        ASSERT_EQ(std::system("xdotool set_desktop 1"), 0);
        ASSERT_TRUE(PumpUntil(shownOnCurrent));
        m_frame->HideAllNotes(true);
        if (waitForHidden) {
            for (NoteWidget* note : {m_first, m_second, made})
                ASSERT_TRUE(PumpUntil([&] { return !ShownOnCurrentWorkspace(note); }));
        }
        m_frame->HideAllNotes(false);
        ASSERT_TRUE(PumpUntil(shownOnCurrent));
        ASSERT_TRUE(SettleWithWindowManager());
        ASSERT_EQ(std::system("xdotool set_desktop 0"), 0);
        EXPECT_TRUE(PumpUntil(shownOnCurrent));
    }
    std::system("xdotool set_num_desktops 1");
}

TEST_F(NoteFocusTest, ShowAllAsksTheWindowManagerNotToFocusTheNotes)
{
    // Under a window manager that focuses new windows, the first note Show
    // All maps would take the focus and every next one take it from the one
    // before, each activation building the note's editor.
    ClickIntoBody(m_first);
    ASSERT_TRUE(TypeInto(m_first, "x"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_frame->HideAllNotes(true);
        // Every note gone from the desktop, the focus with none of them.
        ASSERT_TRUE(PumpUntil([&] { return !ManagedByWindowManager(m_first) && !ManagedByWindowManager(m_second); }));
        ASSERT_TRUE(SettleWithWindowManager());
        m_frame->HideAllNotes(false);
        ASSERT_TRUE(PumpUntil([&] { return ShownAt(m_first, {300, 200}) && ShownAt(m_second, {700, 200}); }));
        // The window manager gives a window the focus as it maps it, if at all.
        ASSERT_TRUE(SettleWithWindowManager());
        for (NoteWidget* note : {m_first, m_second}) {
            // A user time of 0 asks the window manager not to focus the
            // window, wherever the window manager reads it.
            EXPECT_EQ(UserTime(note, UserTimeOn::TimeWindow), 0) << note->GetTitleLabel();
            EXPECT_EQ(UserTime(note, UserTimeOn::Window), 0) << note->GetTitleLabel();
            EXPECT_FALSE(note->IsActive()) << note->GetTitleLabel();
        }
        EXPECT_FALSE(m_second->HasBodyControl());
    }
    // The user's next click makes a note the active one as before.
    ClickIntoBody(m_second);
    EXPECT_TRUE(TypeInto(m_second, "y"));
}

TEST_F(NoteFocusTest, NotesOpenedOneAfterAnotherCascade)
{
    NoteWidget* first = m_frame->CreateDefaultNote();
    NoteWidget* second = m_frame->CreateDefaultNote();
    NoteWidget* third = m_frame->CreateDefaultNote();
    ASSERT_TRUE(first && second && third);
    const wxPoint step(NOTE_MINIMIZED_HEIGHT + 3, NOTE_MINIMIZED_HEIGHT + 3);
    EXPECT_EQ(second->GetPlace(), first->GetPlace() + step);
    EXPECT_EQ(third->GetPlace(), first->GetPlace() + step + step);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(third, third->GetPlace()); }));

    // A place freed by a closed note is taken again.
    second->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsRegistered(second); }));
    NoteWidget* fourth = m_frame->CreateDefaultNote();
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->GetPlace(), first->GetPlace() + step);
}

TEST_F(NoteFocusTest, AMinimisedNoteKeepsItsKeysAndUnfoldingGivesTheBodyTheFocus)
{
    ClickIntoBody(m_first);
    ASSERT_TRUE(PumpUntil([&] { return m_first->AreButtonsShown(); }));
    ClickOn(m_first->m_minimizeButton);
    ASSERT_TRUE(PumpUntil([&] { return m_first->IsMinimized(); }));
    const auto keysReachFirst = [&] {
        const wxWindow* focus = wxWindow::FindFocus();
        return m_first->IsActive() && focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == m_first;
    };
    ASSERT_TRUE(PumpUntil(keysReachFirst));

    MenuCloser closer(m_first);
    wxUIActionSimulator sim;
    const struct {
        const char* name;
        int key;
        int modifiers;
        int command;
        std::function<void(const std::function<void()>&)> answer;
    } keys[] = {
        {"Ctrl+T", 't', wxMOD_CONTROL, ID_NOTE_TRASH,
         [](const std::function<void()>& press) { wxTEST_DIALOG(press(), wxExpectModal<wxMessageDialog>(wxNO)); }},
        {"Alt+Q", 'q', wxMOD_ALT, ID_NOTE_MARK_HIDDEN,
         [](const std::function<void()>& press) { wxTEST_DIALOG(press(), wxExpectModal<wxMessageDialog>(wxNO)); }},
        {"Alt+P", 'p', wxMOD_ALT, ID_NOTE_PROPERTIES,
         [](const std::function<void()>& press) { wxTEST_DIALOG(press(), wxExpectAny(wxID_CANCEL)); }},
        {"Shift+F10", WXK_F10, wxMOD_SHIFT, ID_NOTE_SHOW_MENU,
         [&](const std::function<void()>& press) {
             const int before = closer.Opened();
             press();
             EXPECT_TRUE(PumpUntil([&] { return closer.Opened() > before && !closer.IsOpen(); }));
         }},
        {"Menu", WXK_MENU, wxMOD_NONE, ID_NOTE_SHOW_MENU,
         [&](const std::function<void()>& press) {
             const int before = closer.Opened();
             press();
             EXPECT_TRUE(PumpUntil([&] { return closer.Opened() > before && !closer.IsOpen(); }));
         }},
        {"Ctrl+Tab", WXK_TAB, wxMOD_CONTROL, ID_NOTE_NEXT,
         [&](const std::function<void()>& press) {
             press();
             EXPECT_TRUE(PumpUntil([&] { return Typing(m_second); }));
             // Back with a click on the minimised note's title.
             ClickOn(m_first->m_titleText);
         }},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        CommandSpy spy;
        key.answer([&] {
            sim.Char(key.key, key.modifiers);
            EXPECT_TRUE(PumpUntil([&] { return spy.Saw(key.command); }));
        });
        EXPECT_TRUE(PumpUntil(keysReachFirst));
        EXPECT_TRUE(m_first->IsMinimized());
    }

    // Unfolded, the body has the keys again.
    ClickOn(m_first->m_minimizeButton);
    ASSERT_TRUE(PumpUntil([&] { return !m_first->IsMinimized(); }));
    EXPECT_TRUE(PumpUntil([&] { return Typing(m_first); }));
    EXPECT_TRUE(TypeInto(m_first, "unfolded"));
    EXPECT_TRUE(m_frame->IsRegistered(m_first));
}

} // namespace
