// Note commands and formatting: menu, shortcuts on real keys, title, hide, trash, rich-text round trip,
// and a note removed by a reload while one of its dialogs or its menu is open.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "tests/gui/dialog_expectations.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/window_stacking.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

// Each test starts from the default config and one saved note titled "Saved", loaded by a fresh
// frame. m_note is that note's widget.
class NoteCommandsTest : public VellumoTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first; the writes and the frame below depend on it.
        VellumoTest::SetUp();
        WriteDefaultConfig();
        // The body "alpha beta\nsecond line\nthird line" puts alpha at 0 to 4, beta at 6 to 9,
        // newlines at 10 and 22, "second line" at 11 to 21 and "third line" at 23 to 32. The
        // tests' selections count on these positions.
        WriteNote("20260101120000", MakeNoteFile("Saved", "alpha beta\nsecond line\nthird line"));
        m_frame = StartFrame();
        // A fatal failure in SetUp makes googletest skip the test body, so no test ever runs with
        // m_note unset.
        ASSERT_EQ(m_frame->m_notes.size(), 1u);
        m_note = m_frame->m_notes[0];
    }

    // Delivers a menu command straight to the note's event handler, as a menu item or accelerator
    // would, with no menu or keys involved.
    void Command(NoteWidget* note, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(note);
        note->GetEventHandler()->ProcessEvent(event);
    }

    /// Waits until the note is on screen where it belongs and the program has
    /// handled what the window manager did with it (placing, focusing).
    void SettleOnScreen(NoteWidget* note)
    {
        // On failure the note's title is printed, so the note that failed to settle can be
        // identified.
        ASSERT_TRUE(PumpUntil([&] { return ShownAt(note, note->GetPlace()); })) << note->GetTitleLabel();
        ASSERT_TRUE(SettleWithWindowManager());
    }

    // Returns the note file's raw bytes, so a test can tell whether anything rewrote the file.
    std::string FileBytes(const wxString& name)
    {
        std::string bytes;
        ReadWholeFile(NotePath(name), bytes);
        return bytes;
    }

    NoteFrame* m_frame = nullptr;
    NoteWidget* m_note = nullptr;
};

// Character attributes at pos. If GetStyle fails, the returned attributes are the defaults.
wxRichTextAttr StyleAt(wxRichTextCtrl* body, long pos)
{
    wxRichTextAttr attr;
    body->GetStyle(pos, attr);
    return attr;
}

/// The attributes of the paragraph holding pos.
wxRichTextAttr ParagraphStyleAt(wxRichTextCtrl* body, long pos)
{
    // Outside any paragraph the lookup gives null, and this helper then returns default
    // attributes, whose bullet style is none.
    const wxRichTextParagraph* para = body->GetBuffer().GetParagraphAtPosition(pos);
    return para ? para->GetAttributes() : wxRichTextAttr();
}

TEST_F(NoteCommandsTest, MenuHasEveryCommandInOrder)
{
    // The menu is fetched from the class, not from m_note.
    wxMenu* menu = NoteWidget::GetNoteMenu();
    std::vector<wxString> labels;
    // Separators are recorded as "-", so the grouping is compared along with the order.
    // GetItemLabel keeps the accelerator text after the tab.
    for (const wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
    // GTK cannot take Ctrl+Tab as a menu accelerator; its hint sits on the item's label widget.
    const std::vector<wxString> expected = {"Always on top", "-", "Next Note", "-", "Minimize",
                                            "Mark Hidden\tAlt+Q", "-", "Change Title...\tF2",
                                            "Properties...\tAlt+P", "Format", "-", "Trash\tCtrl+T"};
    EXPECT_EQ(labels, expected);
    // Reads the accelerator GTK holds on the Next Note item's label widget. Ctrl+Tab is expected
    // there, since the wx label shows none.
    guint key = 0;
    GdkModifierType mods{};
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(menu->FindItem(ID_NOTE_NEXT)->GetMenuItem()))),
                              &key, &mods);
    EXPECT_EQ(key, static_cast<guint>(GDK_KEY_Tab));
    EXPECT_EQ(mods, GDK_CONTROL_MASK);
    // The two items found by these raw ids must be check items.
    EXPECT_TRUE(menu->FindItem(20101)->IsCheckable());
    EXPECT_TRUE(menu->FindItem(20102)->IsCheckable());
    wxMenu* format = menu->FindItem(ID_NOTE_FORMAT)->GetSubMenu();
    ASSERT_NE(format, nullptr);
    // The count includes separators, as do the zero-based positions used below.
    EXPECT_EQ(format->GetMenuItemCount(), 13u);
    EXPECT_EQ(format->FindItem(ID_NOTE_BULLETS)->GetItemLabel(), "Bullet Style\tAlt+B");
    // The character styles are check items, in their places.
    const struct {
        size_t position;
        int id;
        const char* label;
    } styles[] = {{3, ID_NOTE_BOLD, "Bold\tCtrl+B"},
                  {4, ID_NOTE_ITALIC, "Italic\tCtrl+I"},
                  {5, ID_NOTE_UNDERLINE, "Underline\tCtrl+U"}};
    for (const auto& style : styles) {
        const wxMenuItem* item = format->FindItemByPosition(style.position);
        EXPECT_EQ(item->GetId(), style.id);
        EXPECT_EQ(item->GetItemLabel(), style.label);
        EXPECT_TRUE(item->IsCheckable()) << style.label;
    }
}

TEST_F(NoteCommandsTest, FormattingSurvivesSaveAndReload)
{
    wxRichTextCtrl* body = m_note->GetBody();
    body->SetSelection(0, 5);  // "alpha"
    Command(m_note, ID_NOTE_BOLD);
    body->SetSelection(6, 10);  // "beta"
    // wxTEST_DIALOG runs the command and answers the colour dialog it opens with red. A dialog
    // that is expected but never opens fails the test.
    wxTEST_DIALOG(Command(m_note, ID_NOTE_TEXT_COLOUR), ExpectColour(wxColour(200, 0, 0)));
    body->SetSelection(11, 17);  // "second"
    wxTEST_DIALOG(Command(m_note, ID_NOTE_FONT),
                  ExpectFont(wxFont(16, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, false,
                                    "DejaVu Serif")));
    // A selection of one character inside "second" is enough to centre its whole paragraph.
    body->SetSelection(11, 12);
    Command(m_note, ID_NOTE_ALIGN_CENTRE);
    // From 12 to 30 the selection touches both the second and the third paragraph.
    body->SetSelection(12, 30);  // second and third paragraphs
    Command(m_note, ID_NOTE_BULLETS);
    ASSERT_TRUE(m_note->IsModified());
    ASSERT_TRUE(m_note->Save());

    // Loads another widget from the saved file, so the checks read what came back from disk rather
    // than the edited control.
    NoteWidget* copy = m_frame->CreateNote(NotesDir(), "20260101120000", true);
    ASSERT_NE(copy, nullptr);
    wxRichTextCtrl* loaded = copy->GetBody();
    EXPECT_EQ(loaded->GetValue(), "alpha beta\nsecond line\nthird line");
    EXPECT_EQ(StyleAt(loaded, 1).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(StyleAt(loaded, 7).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(StyleAt(loaded, 7).GetTextColour(), wxColour(200, 0, 0));
    // The font command changed the font only; the bullet style then set the size to the body's 10 points.
    const wxRichTextAttr second = StyleAt(loaded, 13);
    EXPECT_EQ(second.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(second.GetFontFaceName(), "DejaVu Serif");
    EXPECT_EQ(second.GetFontSize(), 10);
    EXPECT_NE(second.GetTextColour(), wxColour(200, 0, 0));
    EXPECT_EQ(ParagraphStyleAt(loaded, 13).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    // Position 13 lies in "second line" and position 25 lies in "third line".
    for (long pos : {13L, 25L}) {
        const wxRichTextAttr para = ParagraphStyleAt(loaded, pos);
        EXPECT_EQ(para.GetBulletStyle() & wxTEXT_ATTR_BULLET_STYLE_SYMBOL, wxTEXT_ATTR_BULLET_STYLE_SYMBOL);
        EXPECT_EQ(para.GetBulletText(), wxString::FromUTF8("\xE2\x80\xA2"));
        EXPECT_EQ(para.GetLeftSubIndent(), 30);
    }
    // The first paragraph lay outside the bullet selection and must have no bullet.
    EXPECT_EQ(ParagraphStyleAt(loaded, 2).GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_NONE);
}

TEST_F(NoteCommandsTest, FormattingEdgeCasesKeepTheXmlReadable)
{
    // A new note with no file and an empty body. Every command in the list must leave it empty,
    // with either no XML at all or a document that starts with the XML declaration. Normal style
    // is sent twice to cover a body that is already normal.
    NoteWidget* empty = m_frame->CreateNote(wxString(), wxString(), false);
    for (int id : {ID_NOTE_BOLD, ID_NOTE_ITALIC, ID_NOTE_UNDERLINE, ID_NOTE_ALIGN_RIGHT, ID_NOTE_BULLETS,
                   ID_NOTE_NORMAL_STYLE, ID_NOTE_NORMAL_STYLE, ID_NOTE_UNDO, ID_NOTE_REDO, ID_NOTE_SELECT_ALL,
                   ID_NOTE_CUT, ID_NOTE_COPY})
        Command(empty, id);
    EXPECT_TRUE(empty->GetBody()->GetValue().empty());
    EXPECT_TRUE(empty->GetBodyXml().empty() || empty->GetBodyXml().StartsWith("<?xml"));

    // Bullets on the middle paragraph, then a selection across bullet and plain paragraphs.
    wxRichTextCtrl* body = m_note->GetBody();
    // Bullets go on the middle paragraph only. The range 3 to 26 then runs from inside "alpha"
    // into "third", across plain and bulleted paragraphs.
    body->SetSelection(12, 14);
    Command(m_note, ID_NOTE_BULLETS);
    body->SetSelection(3, 26);
    Command(m_note, ID_NOTE_NORMAL_STYLE);
    Command(m_note, ID_NOTE_BULLETS);
    Command(m_note, ID_NOTE_BOLD);
    // Two undos and a redo run the edit history over those mixed paragraphs.
    Command(m_note, ID_NOTE_UNDO);
    Command(m_note, ID_NOTE_UNDO);
    Command(m_note, ID_NOTE_REDO);
    const wxString xml = m_note->GetBodyXml();
    ASSERT_TRUE(xml.StartsWith("<?xml"));

    // Loading the XML into a second new note must give the same text and write back identical XML,
    // so the round trip is stable.
    NoteWidget* other = m_frame->CreateNote(wxString(), wxString(), false);
    other->SetBodyXml(xml);
    EXPECT_EQ(other->GetBody()->GetValue(), "alpha beta\nsecond line\nthird line");
    EXPECT_EQ(other->GetBodyXml(), xml);
}

TEST_F(NoteCommandsTest, BulletsWithoutSelectionApplyToTypingUntilNormalStyle)
{
    NoteWidget* note = m_frame->CreateNote(wxString(), wxString(), false);
    wxRichTextCtrl* body = note->GetBody();
    note->Raise();
    body->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == body; }));
    wxUIActionSimulator sim;
    Command(note, ID_NOTE_BULLETS);
    sim.Text("one");
    sim.Char(WXK_RETURN);
    sim.Text("two");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return body->GetValue() == "one\ntwo\n"; }));
    Command(note, ID_NOTE_NORMAL_STYLE);
    sim.Text("plain");
    ASSERT_TRUE(PumpUntil([&] { return body->GetValue() == "one\ntwo\nplain"; }));
    EXPECT_NE(ParagraphStyleAt(body, 1).GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_NONE);
    EXPECT_NE(ParagraphStyleAt(body, 5).GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_NONE);
    EXPECT_EQ(ParagraphStyleAt(body, 9).GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_NONE);
}

TEST_F(NoteCommandsTest, ChangeTitleKeepsOldTitleWhenAnswerIsEmpty)
{
    // ExpectText answers the text-entry dialog with the given string.
    wxTEST_DIALOG(m_note->ChangeTitle(), ExpectText("Renamed"));
    EXPECT_EQ(m_note->GetTitleLabel(), "Renamed");
    EXPECT_TRUE(m_note->IsModified());
    // An empty answer leaves the title as it was.
    wxTEST_DIALOG(m_note->ChangeTitle(), ExpectText(""));
    EXPECT_EQ(m_note->GetTitleLabel(), "Renamed");
}

TEST_F(NoteCommandsTest, MarkHiddenWritesTheMarkAndCloses)
{
    // The note settles first, so the bytes read next are the ones to compare against.
    ASSERT_NO_FATAL_FAILURE(SettleOnScreen(m_note));
    const std::string before = FileBytes("20260101120000");
    // Answering no keeps the note, and the file must stay byte for byte the same.
    wxTEST_DIALOG(Command(m_note, ID_NOTE_MARK_HIDDEN), wxExpectModal<wxMessageDialog>(wxNO));
    Pump();
    EXPECT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_EQ(FileBytes("20260101120000"), before);

    // Answering yes removes the note from the frame's list. The file is kept, with the hidden flag
    // set in its header.
    wxTEST_DIALOG(Command(m_note, ID_NOTE_MARK_HIDDEN), wxExpectModal<wxMessageDialog>(wxYES));
    ASSERT_TRUE(PumpUntil([&] { return m_frame->m_notes.empty(); }));
    NoteFile saved;
    ASSERT_TRUE(ReadNote("20260101120000", saved));
    EXPECT_TRUE(saved.header.HasFlag(NOTE_FLAG_HIDDEN));

    // It does not come back at the next start.
    DiscardFrame();
    m_frame = StartFrame();
    EXPECT_TRUE(m_frame->m_notes.empty());
}

TEST_F(NoteCommandsTest, TrashAsksForSavedNotesAndDeletesOnYes)
{
    // Describe names the expectation in failure messages.
    wxTEST_DIALOG(Command(m_note, ID_NOTE_TRASH),
                  wxExpectModal<wxMessageDialog>(wxNO).Describe("trash question"));
    Pump();
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(NotePath("20260101120000")));

    // Trash is called directly here, while the first attempt went through the menu command.
    wxTEST_DIALOG(m_note->Trash(), wxExpectModal<wxMessageDialog>(wxYES));
    ASSERT_TRUE(PumpUntil([&] { return m_frame->m_notes.empty(); }));
    EXPECT_FALSE(std::filesystem::exists(NotePath("20260101120000")));
}

TEST_F(NoteCommandsTest, TrashOfANewUnchangedNoteAsksNothing)
{
    NoteWidget* fresh = m_frame->CreateNote(wxString(), wxString(), false);
    {
        // A hook with no expectations fails on any modal dialog that opens while it is in scope.
        wxTestingModalHook noDialogs;  // any dialog would be unexpected
        fresh->Trash();
        noDialogs.CheckUnmetExpectations();
    }
    // Only the fixture's note remains, both in the frame and on disk, so the fresh note left no
    // file behind.
    ASSERT_TRUE(PumpUntil([&] { return m_frame->m_notes.size() == 1; }));
    EXPECT_EQ(NoteFileNames().size(), 1u);
}

TEST_F(NoteCommandsTest, TrashThatCannotDeleteReportsAndKeepsTheNote)
{
    // A non-empty directory where the file was: removing it fails even for root.
    std::filesystem::remove(NotePath("20260101120000"));
    // Puts a non-empty directory at the note's path, so deleting the note's file fails.
    std::filesystem::create_directories(NotePath("20260101120000") + "/inside");
    wxTEST_DIALOG(m_note->Trash(), wxExpectModal<wxMessageDialog>(wxYES));
    Pump();
    EXPECT_EQ(m_frame->m_notes.size(), 1u);
    ASSERT_EQ(m_log->errors.size(), 1u);
    // The error logged by the program names the note's file name.
    EXPECT_EQ(m_log->errors[0], "Unable to delete save file at:\n20260101120000");
    // Removes the directory so nothing is left at the note's path.
    std::filesystem::remove_all(NotePath("20260101120000"));
}

TEST_F(NoteCommandsTest, AlwaysOnTopAloneDoesNotRewriteTheFile)
{
    // Start from a settled note: the window manager's placement moves are not under test.
    ASSERT_NO_FATAL_FAILURE(SettleOnScreen(m_note));
    // Clears the body's modified state first, so a later rewrite could come only from the on-top
    // change or the close.
    m_note->GetBody()->DiscardEdits();
    const std::string before = FileBytes("20260101120000");
    Command(m_note, ID_NOTE_ON_TOP);
    EXPECT_TRUE(m_note->IsOnTop());
    // The on-top state must reach the window style as well as the note's own flag.
    EXPECT_TRUE(m_note->GetWindowStyleFlag() & wxSTAY_ON_TOP);
    // The window manager has kept the note above, and the program has handled its news of that.
    ASSERT_TRUE(PumpUntil([&] { return HasWindowState(m_note, "_NET_WM_STATE_ABOVE"); }));
    ASSERT_TRUE(SettleWithWindowManager());
    // A close that is not forced; the bytes check after it shows that closing saved nothing new.
    m_note->Close(false);
    Pump();
    EXPECT_EQ(FileBytes("20260101120000"), before);
}

TEST_F(NoteCommandsTest, MenuShowsCurrentChecksAndOpensWithAltSpace)
{
    // Both check states are set through commands before the menu opens, so the menu must reflect
    // state it did not set itself.
    Command(m_note, ID_NOTE_ON_TOP);
    Command(m_note, ID_NOTE_MINIMIZE);
    m_note->Raise();
    m_note->GetBody()->SetFocus();
    // The keys reach the note: it is active, and the focus is in it.
    ASSERT_TRUE(PumpUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return m_note->IsActive() && focus && wxGetTopLevelParent(focus) == m_note;
    }));

    bool shown = false, onTop = false, minimized = false;
    wxMenu* menu = NoteWidget::GetNoteMenu();
    // Records the check marks as the menu opens. Escape is posted with CallAfter so that it is
    // sent from the event loop after this handler returns.
    auto onOpen = [&](wxMenuEvent& event) {
        shown = true;
        onTop = menu->IsChecked(ID_NOTE_ON_TOP);
        minimized = menu->IsChecked(ID_NOTE_MINIMIZE);
        // Close the menu once it is up.
        m_note->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
        event.Skip();
    };
    menu->Bind(wxEVT_MENU_OPEN, onOpen);
    wxUIActionSimulator sim;
    // Alt+Space goes through the real keyboard path to the active note.
    sim.Char(WXK_SPACE, wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return shown; }));
    menu->Unbind(wxEVT_MENU_OPEN, onOpen);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(minimized);
}

TEST_F(NoteCommandsTest, RealKeysReachTheNoteThroughItsAccelerators)
{
    NoteWidget* second = m_frame->CreateNote(wxString(), wxString(), false);
    // The window manager may focus the new note as it maps it: done before the keys go to the first.
    ASSERT_NO_FATAL_FAILURE(SettleOnScreen(second));
    m_note->Raise();
    m_note->GetBody()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == m_note->GetBody(); }));

    // Copying leaves nothing in the body to check, so the spy's record of ID_NOTE_COPY shows that
    // the key reached the note.
    CommandSpy spy;
    wxUIActionSimulator sim;
    m_note->GetBody()->SetSelection(0, 5);
    sim.Char('b', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return StyleAt(m_note->GetBody(), 1).GetFontWeight() == wxFONTWEIGHT_BOLD; }));

    m_note->GetBody()->SetSelection(0, 5);
    sim.Char('c', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return spy.Saw(ID_NOTE_COPY); }));

    // Ctrl+Tab moves focus to the second note's body, and a second Ctrl+Tab wraps back to the
    // first.
    sim.Char(WXK_TAB, wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == second->GetBody(); }));
    // After the last note, the first again.
    sim.Char(WXK_TAB, wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == m_note->GetBody(); }));
}

TEST_F(NoteCommandsTest, CtrlShiftTabGoesToThePreviousNote)
{
    NoteWidget* second = m_frame->CreateNote(wxString(), wxString(), false);
    NoteWidget* third = m_frame->CreateNote(wxString(), wxString(), false);
    ASSERT_NO_FATAL_FAILURE(SettleOnScreen(second));
    ASSERT_NO_FATAL_FAILURE(SettleOnScreen(third));
    m_note->Raise();
    m_note->GetBody()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return m_note->IsActive() && wxWindow::FindFocus() == m_note->GetBody(); }));

    // Backwards from the first note is the last; Ctrl+Tab goes forwards again.
    const struct {
        int modifiers;
        NoteWidget* lands;
    } steps[] = {{wxMOD_CONTROL | wxMOD_SHIFT, third},
                 {wxMOD_CONTROL | wxMOD_SHIFT, second},
                 {wxMOD_CONTROL | wxMOD_SHIFT, m_note},
                 {wxMOD_CONTROL, second}};
    wxUIActionSimulator sim;
    for (const auto& step : steps) {
        sim.Char(WXK_TAB, step.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return step.lands->IsActive() && wxWindow::FindFocus() == step.lands->GetBody(); }))
            << step.lands->GetTitleLabel();
    }
}

/// Answers the title prompt, checking by its caption and its offered text
/// (the title before) that it is the one a double-click on the title opens.
class TitlePrompt : public wxExpectModalBase<wxTextEntryDialog, TitlePrompt> {
public:
    TitlePrompt(const wxString& before, const wxString& answer) : m_before(before), m_answer(answer) {}

protected:
    // Called in place of showing the dialog. The value returned becomes the dialog's modal result.
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Change Note Title");
        EXPECT_EQ(dialog->GetValue(), m_before);
        // The answer is put into the dialog, where the program reads it after wxID_OK.
        dialog->SetValue(m_answer);
        return wxID_OK;
    }

private:
    wxString m_before;
    wxString m_answer;
};

TEST_F(NoteCommandsTest, F2AndTheMenuItemOpenTheTitlePromptOfTheDoubleClick)
{
    m_note->Raise();
    m_note->GetBody()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return m_note->IsActive() && wxWindow::FindFocus() == m_note->GetBody(); }));

    wxUIActionSimulator sim;
    // pressF2 runs inside wxTEST_DIALOG, so the prompt the key opens is caught while PumpUntil
    // waits for the new title.
    const auto pressF2 = [&] {
        sim.Char(WXK_F2);
        EXPECT_TRUE(PumpUntil([&] { return m_note->GetTitleLabel() == "Keyed"; }));
    };
    wxTEST_DIALOG(pressF2(), TitlePrompt("Saved", "Keyed"));
    EXPECT_TRUE(m_note->IsModified());
    // The keys are back in the body: typing goes on.
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == m_note->GetBody(); }));

    wxTEST_DIALOG(Command(m_note, ID_NOTE_CHANGE_TITLE), TitlePrompt("Keyed", "From the menu"));
    EXPECT_EQ(m_note->GetTitleLabel(), "From the menu");
}

TEST_F(NoteCommandsTest, FormatItemsAreTickedAfterTheStyleOfTheSelection)
{
    wxRichTextCtrl* body = m_note->GetBody();
    m_note->Raise();
    body->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return m_note->IsActive() && wxWindow::FindFocus() == body; }));

    wxMenu* menu = NoteWidget::GetNoteMenu();
    bool shown = false;
    bool ticks[3] = {};
    // Records the three style check marks as the menu opens, then closes the menu with Escape.
    auto onOpen = [&](wxMenuEvent& event) {
        shown = true;
        ticks[0] = menu->IsChecked(ID_NOTE_BOLD);
        ticks[1] = menu->IsChecked(ID_NOTE_ITALIC);
        ticks[2] = menu->IsChecked(ID_NOTE_UNDERLINE);
        m_note->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
        event.Skip();
    };
    menu->Bind(wxEVT_MENU_OPEN, onOpen);

    // "alpha beta\nsecond line...": each case selects a range (from == to:
    // the caret there), presses its style keys, and opens the menu.
    const struct {
        const char* name;
        long from, to;
        std::vector<char> keys;
        bool bold, italic, underline;
    } cases[] = {
        {"bold made", 0, 5, {'b'}, true, false, false},
        {"plain text", 6, 10, {}, false, false, false},
        {"italic and underlined", 6, 10, {'i', 'u'}, false, true, true},
        {"bold again, undone", 0, 5, {'b'}, false, false, false},
        {"caret inside italic", 8, 8, {}, false, true, true},
        {"mixed selection", 0, 10, {}, false, false, false},
    };
    wxUIActionSimulator sim;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        body->SetSelection(c.from, c.to);
        // For an empty range the caret is placed explicitly at that position.
        if (c.from == c.to)
            body->SetInsertionPoint(c.from);
        for (char key : c.keys) {
            CommandSpy spy;
            sim.Char(key, wxMOD_CONTROL);
            // Waits for each key's command to arrive before the next key, so "italic and
            // underlined" applies the two styles one after the other.
            ASSERT_TRUE(PumpUntil([&] { return !spy.ids.empty(); }));
        }
        shown = false;
        // Shift+F10 opens the note menu from the keyboard.
        sim.Char(WXK_F10, wxMOD_SHIFT);
        ASSERT_TRUE(PumpUntil([&] { return shown; }));
        // Waits for the menu to close before the next case changes the selection.
        ASSERT_TRUE(PumpUntil([&] { return menu->GetInvokingWindow() == nullptr; }));
        EXPECT_EQ(ticks[0], c.bold);
        EXPECT_EQ(ticks[1], c.italic);
        EXPECT_EQ(ticks[2], c.underline);
    }
    menu->Unbind(wxEVT_MENU_OPEN, onOpen);
}

/// Runs `during` as the dialog's own event loop would run what arrives while
/// it is open, then closes the dialog with `answer`.
template <typename Dialog>
class WhileOpen : public wxExpectModalBase<Dialog, WhileOpen<Dialog>> {
public:
    WhileOpen(std::function<void()> during, int answer) : m_during(std::move(during)), m_answer(answer) {}

protected:
    int OnInvoked(Dialog*) const override
    {
        // Runs the callback while the dialog counts as open, then returns the answer as the
        // dialog's result.
        m_during();
        return m_answer;
    }

private:
    std::function<void()> m_during;
    int m_answer;
};

TEST_F(NoteCommandsTest, ANoteRemovedWhileItsDialogOrMenuIsOpenGoesWhenItCloses)
{
    using Remove = std::function<void()>;
    const struct {
        const char* kind;
        std::function<void(NoteWidget*, const Remove&)> openAndRemove;
    } kinds[] = {
        {"title prompt",
         [&](NoteWidget* note, const Remove& remove) {
             // A double-click on the title text opens the title prompt.
             wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
             doubleClick.SetEventObject(note->m_titleText);
             wxTEST_DIALOG(note->m_titleText->GetEventHandler()->ProcessEvent(doubleClick),
                           WhileOpen<wxTextEntryDialog>(remove, wxID_OK));
         }},
        {"hide question",
         [&](NoteWidget* note, const Remove& remove) {
             wxTEST_DIALOG(Command(note, ID_NOTE_MARK_HIDDEN), WhileOpen<wxMessageDialog>(remove, wxID_YES));
         }},
        {"trash question",
         [&](NoteWidget* note, const Remove& remove) {
             wxTEST_DIALOG(Command(note, ID_NOTE_TRASH), WhileOpen<wxMessageDialog>(remove, wxID_YES));
         }},
        {"font chooser",
         [&](NoteWidget* note, const Remove& remove) {
             wxTEST_DIALOG(Command(note, ID_NOTE_FONT), WhileOpen<wxFontDialog>(remove, wxID_OK));
         }},
        {"colour chooser",
         [&](NoteWidget* note, const Remove& remove) {
             wxTEST_DIALOG(Command(note, ID_NOTE_TEXT_COLOUR), WhileOpen<wxColourDialog>(remove, wxID_OK));
         }},
        {"note menu",
         [&](NoteWidget* note, const Remove& remove) {
             // The removal arrives through the menu's own loop. Should the
             // menu stay open, Escape closes it after a while.
             bool escaped = false;
             wxTimer fallback;
             // If the menu is still open after the removal, this timer sends Escape and sets a
             // flag so the test can report it.
             fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                 escaped = true;
                 wxUIActionSimulator().Char(WXK_ESCAPE);
             });
             // The removal is posted to the frame, so it runs in the menu's own loop. The 5 second
             // fallback starts at the same moment.
             auto onOpen = [&](wxMenuEvent& event) {
                 event.Skip();
                 m_frame->CallAfter(remove);
                 fallback.Start(5000);
             };
             note->Bind(wxEVT_MENU_OPEN, onOpen);
             note->Raise();
             ASSERT_TRUE(PumpUntil([&] { return note->IsActive(); }, 10000));
             Command(note, ID_NOTE_SHOW_MENU);
             // Command returns once the menu has closed. Stopping the timer keeps it from firing
             // during the next kind.
             fallback.Stop();
             EXPECT_FALSE(escaped) << "the menu stayed open";
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // Each kind starts from a fresh frame with two notes: one to remove and one carrying
        // unsaved typing.
        DiscardFrame();
        WriteNote("20260101120000", MakeNoteFile("Doomed", "doomed text"));
        WriteNote("20260101120001", MakeNoteFile("Other", "other text"));
        m_frame = StartFrame();
        ASSERT_EQ(m_frame->m_notes.size(), 2u);
        NoteWidget* doomed = m_frame->FindNoteByFileName("20260101120000");
        NoteWidget* other = m_frame->FindNoteByFileName("20260101120001");
        ASSERT_TRUE(doomed && other);
        // Typing at the end leaves an unsaved change in the other note. That change must outlive
        // the removal and reach the disk.
        other->GetBody()->MoveEnd();
        other->GetBody()->WriteText(" typed");
        ASSERT_TRUE(other->IsModified());
        bool destroyed = false;
        // Only a destroy event whose object is the doomed note itself sets the flag.
        doomed->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
            event.Skip();
            destroyed = destroyed || event.GetEventObject() == doomed;
        });

        bool removed = false, presentWhileOpen = false;
        // The removal deletes the file, reloads and runs idle processing inside the open dialog.
        // It then records whether the note is still alive but hidden and no longer registered.
        kind.openAndRemove(doomed, [&] {
            // The Manager deletes the note and asks for a reload; the idle
            // time of the dialog's loop follows.
            std::filesystem::remove(NotePath("20260101120000"));
            m_frame->ReloadFromDisk();
            wxTheApp->ProcessIdle();
            removed = true;
            presentWhileOpen = !destroyed && !doomed->IsShown() && !m_frame->IsRegistered(doomed);
        });
        // The removal must actually have run while the dialog or menu was open.
        ASSERT_TRUE(removed);
        EXPECT_TRUE(presentWhileOpen);
        // The note is destroyed only after the dialog or menu closes.
        EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
        // Nothing was written for it after its file was deleted.
        EXPECT_FALSE(std::filesystem::exists(NotePath("20260101120000")));
        // The other note and its typing are still there, and reach the disk.
        ASSERT_TRUE(m_frame->IsRegistered(other));
        EXPECT_EQ(other->GetBody()->GetValue(), "other text typed");
        // Nothing here saves explicitly. The test waits up to 15 seconds for the typed text to
        // appear in the stored file.
        EXPECT_TRUE(PumpUntil(
            [&] {
                NoteFile stored;
                return ReadNote("20260101120001", stored) && ToWx(stored.body).Contains("other text typed");
            },
            15000));
        // Neither the removal nor the save may log an error.
        EXPECT_TRUE(m_log->errors.empty());
    }
}

} // namespace
