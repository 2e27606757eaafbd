// The notification-area icon: its menu, left click and the delivered templates and help notes.
#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/menu.h>

#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/core/note_taskbar_icon.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

// Each test starts with the default config written, a started frame and the frame's own tray icon;
// m_icon is borrowed from m_frame->m_taskBarIcon, which keeps owning it.
class TrayTest : public VellumoTest {
protected:
    void SetUp() override
    {
        VellumoTest::SetUp();
        WriteDefaultConfig();
        m_frame = StartFrame();
        m_icon = m_frame->m_taskBarIcon.get();
    }

    // Sends a menu event with the given id straight to the icon, as choosing that item in its
    // popup menu would, then pumps events so that work the handler leaves queued has run before
    // the test checks.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_icon->ProcessEvent(event);
        Pump();
    }

    NoteFrame* m_frame = nullptr;
    NoteTaskBarIcon* m_icon = nullptr;
};

// Flattens a menu to its item labels, with "-" for each separator, so a whole menu compares with
// one vector; labels keep their & mnemonics as GetItemLabel gives them.
std::vector<wxString> Labels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabel());
    return labels;
}

TEST_F(TrayTest, MenuListsEveryCommandAndTheTemplates)
{
    EXPECT_TRUE(m_icon->IsIconInstalled());
    // The popup menu is the caller's to delete, hence the unique_ptr; m_templatesMenu is read only
    // after a popup menu has been built.
    std::unique_ptr<wxMenu> menu(m_icon->CreatePopupMenu());
    const std::vector<wxString> expected = {"About Corvel Vellumo", "Help", "-", "New &Note", "New from &Template",
                                            "-", "&Hide All Notes", "Bring to &Front", "-", "E&xit"};
    EXPECT_EQ(Labels(*menu), expected);
    EXPECT_NE(menu->FindItem(ID_TRAY_EXIT), nullptr);

    // Delivered templates come first, then a separator; no user templates yet.
    const std::vector<wxString> templates = Labels(*m_icon->m_templatesMenu);
    // At least one delivered template plus the separator that ends them, since no user templates
    // exist yet.
    ASSERT_GE(templates.size(), 2u);
    EXPECT_EQ(templates.back(), "-");
    EXPECT_NE(m_icon->m_templatesMenu->FindItem(ID_TRAY_APP_TEMPLATES + 1), nullptr);

    // With all notes hidden, a rebuilt menu offers Show All where Hide All was.
    m_frame->HideAllNotes(true);
    menu.reset(m_icon->CreatePopupMenu());
    EXPECT_EQ(menu->FindItem(ID_TRAY_HIDE_ALL), nullptr);
    EXPECT_NE(menu->FindItem(ID_TRAY_SHOW_ALL), nullptr);
}

TEST_F(TrayTest, UserTemplatesAreCappedAtOneHundred)
{
    // 150 files, t000 to t149, are written, yet the menu stops at ID_TRAY_USER_TEMPLATES + 100:
    // that id has an item and the next has none.
    NoteFile file = MakeNoteFile("T");
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(WriteNoteFile(ToPath(m_frame->m_userTemplatesDir + wxString::Format("/t%03d", i)), file),
                  WriteResult::Ok);
    std::unique_ptr<wxMenu> menu(m_icon->CreatePopupMenu());
    EXPECT_NE(m_icon->m_templatesMenu->FindItem(ID_TRAY_USER_TEMPLATES + 100), nullptr);
    EXPECT_EQ(m_icon->m_templatesMenu->FindItem(ID_TRAY_USER_TEMPLATES + 101), nullptr);
}

TEST_F(TrayTest, UserTemplatesAreTheNoteFilesOfTheirFolderInNameOrder)
{
    const wxString dir = m_frame->m_userTemplatesDir;
    NoteFile file = MakeNoteFile("T");
    // Of these, only the plain files "b", "Zeta" and "a" count: the dot-led name, the folder, the
    // fifo and the dangling link get no item, and the order is by code point, so "Zeta" comes
    // before "a".
    for (const char* name : {"b", "Zeta", "a", ".b.a1B2c3"})
        ASSERT_EQ(WriteNoteFile(ToPath(dir + "/" + name), file), WriteResult::Ok);
    ASSERT_TRUE(wxMkdir(dir + "/folder"));
    ASSERT_EQ(mkfifo(ToPath(dir + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", ToPath(dir + "/gone").c_str()), 0);

    std::unique_ptr<wxMenu> menu(m_icon->CreatePopupMenu());
    std::vector<wxString> labels = Labels(*m_icon->m_templatesMenu);
    const auto separator = std::find(labels.begin(), labels.end(), "-");
    ASSERT_NE(separator, labels.end());
    // Drops the delivered templates and their separator, leaving only the user's.
    labels.erase(labels.begin(), separator + 1);
    EXPECT_EQ(labels, (std::vector<wxString>{"Zeta", "a", "b"}));
}

TEST_F(TrayTest, TemplateCommandOpensThatTemplate)
{
    std::unique_ptr<wxMenu> menu(m_icon->CreatePopupMenu());
    const wxMenuItem* first = m_icon->m_templatesMenu->FindItem(ID_TRAY_APP_TEMPLATES + 1);
    ASSERT_NE(first, nullptr);
    // A delivered template opens as one new note that has its title but no file name yet.
    Command(ID_TRAY_APP_TEMPLATES + 1);
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_TRUE(m_frame->m_notes[0]->GetFileName().empty());
    EXPECT_FALSE(m_frame->m_notes[0]->GetTitleLabel().empty());
}

TEST_F(TrayTest, AboutAndHelpOpenTheHelpNotes)
{
    // About gives one note with text in it and no file name.
    Command(ID_TRAY_ABOUT);
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_TRUE(m_frame->m_notes[0]->GetFileName().empty());
    EXPECT_FALSE(m_frame->m_notes[0]->GetBody()->IsEmpty());

    Command(ID_TRAY_HELP);
    // About's note plus at least two from Help makes more than two in all.
    ASSERT_GT(m_frame->m_notes.size(), 2u);
    // Help notes keep their own names, so an edited one is saved under it.
    EXPECT_EQ(m_frame->m_notes[1]->GetFileName().empty(), false);
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(TrayTest, HelpAgainBringsTheOpenHelpNoteForwardAndNeverOverwritesTheUsersCopy)
{
    Command(ID_TRAY_HELP);
    const size_t helpCount = m_frame->m_notes.size();
    ASSERT_GT(helpCount, 0u);
    NoteWidget* help = m_frame->m_notes[0];
    const wxString name = help->GetFileName();
    const wxString title = help->GetTitleLabel();
    // The user's own words are saved under the help note's file name.
    help->GetBody()->SetValue("my own words");
    ASSERT_TRUE(help->Save());

    // A second Help makes no second window on the same file.
    Command(ID_TRAY_HELP);
    EXPECT_EQ(m_frame->m_notes.size(), helpCount);
    EXPECT_EQ(m_frame->FindNoteByFileName(name), help);

    // With the user's copy closed (marked hidden, say), Help opens a fresh
    // copy under a new name and the user's file stays as it was.
    help->DiscardEdits();
    help->Destroy();
    Pump();
    NoteFile before;
    // The file as the user left it, compared with its state after a later Help and a save.
    ASSERT_TRUE(ReadNote(name, before));
    Command(ID_TRAY_HELP);
    NoteWidget* fresh = nullptr;
    // The fresh copy has no file name yet, so it is found by its title.
    for (NoteWidget* note : m_frame->m_notes) {
        if (note->GetTitleLabel() == title)
            fresh = note;
    }
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetFileName().empty());
    // Marked modified so that Save writes; the user's file must still read the same afterwards.
    fresh->MarkModified();
    ASSERT_TRUE(fresh->Save());
    NoteFile after;
    ASSERT_TRUE(ReadNote(name, after));
    EXPECT_EQ(after.body, before.body);
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(TrayTest, MissingDefaultTemplateGivesABlankNoteAndIsReportedOnce)
{
    // Both New Note and a left click ask for the missing template "Gone"; each gives a blank note
    // titled "Note", and the error naming the template in quotes is logged once, not twice.
    m_frame->m_defaultTemplate = "Gone";
    Command(ID_TRAY_NEW_NOTE);
    wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, m_icon);
    m_icon->ProcessEvent(click);
    Pump();
    ASSERT_EQ(m_frame->m_notes.size(), 2u);
    EXPECT_EQ(m_frame->m_notes[0]->GetTitleLabel(), "Note");
    EXPECT_TRUE(m_frame->m_notes[0]->GetBody()->IsEmpty());
    ASSERT_EQ(m_log->errors.size(), 1u);
    EXPECT_TRUE(m_log->errors[0].Contains("\"Gone\"")) << m_log->errors[0];
}

TEST_F(TrayTest, LeftClickMakesANoteOrShowsHiddenNotes)
{
    // With no notes, a left click makes one and shows it.
    wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, m_icon);
    m_icon->ProcessEvent(click);
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_TRUE(m_frame->m_notes[0]->IsShown());
    Pump(200);

    Command(ID_TRAY_HIDE_ALL);
    EXPECT_TRUE(m_frame->m_allHidden);
    EXPECT_FALSE(m_frame->m_notes[0]->IsShown());
    // A click while all notes are hidden shows them again instead of making a second note.
    m_icon->ProcessEvent(click);
    EXPECT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_TRUE(m_frame->m_notes[0]->IsShown());
    EXPECT_FALSE(m_frame->m_allHidden);
}

// The command line's actions do what the menu's items do; while a dialog of
// the program is open they do nothing, as a click on the icon does then.
TEST_F(TrayTest, CommandLineActionsDoWhatTheMenuDoesButNotWhileADialogIsOpen)
{
    m_frame->RunAction(ProgramAction::NewNote);
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    NoteWidget* note = m_frame->m_notes[0];
    // Each step runs an action and gives the hidden state expected after it: Toggle flips it,
    // HideAll and ShowAll run twice each to show that repeating them changes nothing, and
    // BringToFront leaves the note shown.
    const struct {
        ProgramAction action;
        bool hidden;
    } steps[] = {
        {ProgramAction::Toggle, true},   {ProgramAction::Toggle, false},  {ProgramAction::HideAll, true},
        {ProgramAction::HideAll, true},  {ProgramAction::ShowAll, false}, {ProgramAction::ShowAll, false},
        {ProgramAction::BringToFront, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(ActionOptionName(step.action));
        m_frame->RunAction(step.action);
        EXPECT_EQ(m_frame->m_allHidden, step.hidden);
        EXPECT_EQ(note->IsShown(), !step.hidden);
    }
    EXPECT_EQ(m_frame->m_notes.size(), 1u);

    // CallAfter runs the lambda once the dialog's modal loop is going, so both actions come while
    // the dialog is open; EndModal then lets ShowModal return, and neither action may have changed
    // anything.
    wxDialog dialog(nullptr, wxID_ANY, "Busy elsewhere");
    dialog.CallAfter([&] {
        m_frame->RunAction(ProgramAction::NewNote);
        m_frame->RunAction(ProgramAction::HideAll);
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_FALSE(m_frame->m_allHidden);
    EXPECT_TRUE(note->IsShown());
}

TEST_F(TrayTest, NewNoteUsesTheDefaultTemplate)
{
    // The template's paper colour and its body must both reach the new note.
    NoteFile daily = MakeNoteFile("Daily", "agenda");
    daily.header.paperColour = {10, 200, 10};
    ASSERT_EQ(WriteNoteFile(ToPath(m_frame->m_userTemplatesDir + "/Daily"), daily), WriteResult::Ok);
    m_frame->m_defaultTemplate = "Daily";
    Command(ID_TRAY_NEW_NOTE);
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_EQ(m_frame->m_notes[0]->GetPaperColour(), wxColour(10, 200, 10));
    EXPECT_EQ(m_frame->m_notes[0]->GetBody()->GetValue(), "agenda");
}

} // namespace
