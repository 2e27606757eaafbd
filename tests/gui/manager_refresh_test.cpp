// The Manager's refresh: unreadable files reported once per run, the user's choice kept with its notes, saves followed.
#include <algorithm>
#include <filesystem>

#include <gtk/gtk.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/uiaction.h>

#include "manager/note_info.h"
#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"

namespace fs = std::filesystem;

namespace {

/// The reports a message holds (they are separated by blank lines), sorted.
std::vector<wxString> SortedParts(wxString message)
{
    std::vector<wxString> parts;
    for (int end; (end = message.Find("\n\n")) != wxNOT_FOUND; message = message.Mid(end + 2))
        parts.push_back(message.Left(end));
    parts.push_back(message);
    std::sort(parts.begin(), parts.end());
    return parts;
}

}  // namespace

TEST_F(ManagerTest, UnreadableFilesAreReportedOncePerRunWithTheirWholePaths)
{
    WriteNote("20260101000000", MakeNoteFile("Good", "good"));
    const wxString longName = "notes-from-the-old-machine-" + wxString('x', 150);
    const wxString bad[] = {"ten-bytes", "readme.txt", longName};
    WriteRaw(bad[0], "0123456789");
    WriteRaw(bad[1], "These are no notes, only a few words of text.");
    WriteRaw(bad[2], std::string(300, '\xff'));
    std::vector<wxString> expected;
    for (const wxString& name : bad)
        expected.push_back("Error reading data file at:\n" + NotesDir() + "/" + name);
    std::sort(expected.begin(), expected.end());

    // Built, shown and activated: one report naming every file in full.
    StartManager();
    EXPECT_EQ(Titles(), std::vector<wxString>{"Good"});
    ASSERT_EQ(m_log->errors.size(), 1u);
    EXPECT_EQ(SortedParts(m_log->errors[0]), expected);

    // The report box closes and gives the activation back; F5: nothing new to say.
    m_log->errors.clear();
    for (int round = 0; round < 3; ++round) {
        Activate(false);
        Activate(true);
    }
    wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH);
    m_manager->ProcessWindowEvent(refresh);
    EXPECT_TRUE(m_log->errors.empty());

    // A file that turns up later is reported, alone.
    WriteRaw("later", "garbage");
    Activate(false);
    Activate(true);
    EXPECT_EQ(m_log->errors, std::vector<wxString>{"Error reading data file at:\n" + NotesDir() + "/later"});
    EXPECT_EQ(Titles(), std::vector<wxString>{"Good"});
}

TEST_F(ManagerTest, RefreshKeepsSelectionFocusAndScrollWithTheirNotes)
{
    for (int i = 10; i < 50; ++i)
        WriteNote(wxString::Format("n%d", i),
                  MakeNoteFile(wxString::Format("Note %d", i), wxString::Format("body %d", i)));
    NotesManager* manager = StartManager();
    NoteListCtrl* list = manager->GetList();
    const auto selectedTitles = [&] {
        std::vector<wxString> titles;
        for (long row = -1; (row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            titles.push_back(list->GetItemText(row, 0));
        return titles;
    };
    const auto focusedTitle = [&] {
        const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        return row < 0 ? wxString() : list->GetItemText(row, 0);
    };

    list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (long row : {10, 12})
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(20, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    // The list scrolls once it has laid its rows out; a refresh before that
    // (the window manager's activations) finds it still at the top: the
    // scroll is asked for again until it holds.
    ASSERT_TRUE(PumpUntil([&] {
        if (list->GetTopRow() == 20)
            return true;
        list->ScrollToRow(20);
        return false;
    })) << "the list must be scrolled for this test";
    const wxString top = list->GetItemText(list->GetTopRow(), 0);
    ASSERT_EQ(focusedTitle(), "Note 30");
    ASSERT_EQ(manager->GetPreview()->GetValue(), "body 30");

    // Meanwhile a note sorting first appears and an unselected one goes: every row moves.
    WriteNote("n05", MakeNoteFile("Note 05", "body 05"));
    WriteNote("n06", MakeNoteFile("Note 06", "body 06"));
    fs::remove(NotePath("n11"));
    Activate(false);
    Activate(true);

    EXPECT_EQ(selectedTitles(), (std::vector<wxString>{"Note 20", "Note 22"}));
    EXPECT_EQ(focusedTitle(), "Note 30");
    EXPECT_EQ(list->GetItemText(manager->GetCurrentNoteIndex(), 0), "Note 30");
    EXPECT_EQ(manager->GetPreview()->GetValue(), "body 30");
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemText(list->GetTopRow(), 0) == top; }))
        << list->GetItemText(list->GetTopRow(), 0) << " instead of " << top;

    // The focused note is deleted elsewhere: the first row takes the focus;
    // the selection stays with its notes.
    fs::remove(NotePath("n30"));
    wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH);
    manager->ProcessWindowEvent(refresh);
    EXPECT_EQ(focusedTitle(), "Note 05");
    EXPECT_EQ(manager->GetCurrentNoteIndex(), 0);
    EXPECT_EQ(manager->GetPreview()->GetValue(), "body 05");
    EXPECT_EQ(selectedTitles(), (std::vector<wxString>{"Note 20", "Note 22"}));
}

TEST_F(ManagerTest, ListFollowsTheNoteProgramsSavesWithoutAnActivation)
{
    WriteNote("01", MakeNoteFile("First", "first"));
    WriteNote("02", MakeNoteFile("Second", "second"));
    NotesManager* manager = StartManager();
    FocusRow(1);
    ASSERT_EQ(manager->GetPreview()->GetValue(), "second");

    // The note program saves the typing in Second and a new note.
    NoteFile typed = MakeNoteFile("Second", "second, typed on");
    typed.header.modified = 1800000000;
    WriteNote("02", typed);
    WriteNote("03", MakeNoteFile("Third", "third"));

    EXPECT_TRUE(PumpUntil([&] { return Titles().size() == 3; }));
    EXPECT_TRUE(PumpUntil([&] { return manager->GetPreview()->GetValue() == "second, typed on"; }));
    const long focused = manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    EXPECT_EQ(manager->GetList()->GetItemText(focused, 0), "Second");
    EXPECT_EQ(manager->GetList()->GetItemText(focused, 2), FormatNoteTime(1800000000));
}

// The user clicks Beta just as the note program renames Delta to sort first:
// the rows move before the click is taken, and the click still goes to Beta;
// Show/Hide and Delete then act on Beta, and the question names it. Once the
// new order is on screen, a click goes to what is shown under the pointer.
TEST_F(ManagerTest, APressGoesToTheNoteThatWasUnderThePointerWhenTheRowsMove)
{
    for (const char* title : {"Alpha", "Beta", "Delta", "Gamma"})
        WriteNote(title, MakeNoteFile(title, wxString(title) + " body"));
    NotesManager* manager = StartManager();
    NoteListCtrl* list = manager->GetList();
    manager->Raise();
    FocusRow(3);
    ASSERT_TRUE(PumpUntil([&] { return list->ShowsItsRows(); }));
    const auto focusedTitle = [&] {
        const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        return row < 0 ? wxString() : list->GetItemText(row, 0);
    };
    const auto selectedTitles = [&] {
        std::vector<wxString> titles;
        for (long row = -1; (row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            titles.push_back(list->GetItemText(row, 0));
        return titles;
    };
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Alpha", "Beta", "Delta", "Gamma"}));
    wxUIActionSimulator().MouseMove(RowOnScreen(list, 1));

    {
        // Pressed and released at the display (the simulator waits for the
        // press to be made before it sends the release), not yet taken here.
        wxUIActionSimulator sim;
        sim.MouseDown();
        sim.MouseUp();
    }
    WriteNote("Delta", MakeNoteFile("AAA renamed", "Delta body"));
    manager->RefreshList(wxString());
    ASSERT_EQ(Titles(), (std::vector<wxString>{"AAA renamed", "Alpha", "Beta", "Gamma"}));
    ASSERT_EQ(focusedTitle(), "Gamma");

    ASSERT_TRUE(PumpUntil([&] { return focusedTitle() != "Gamma"; }));
    EXPECT_EQ(focusedTitle(), "Beta");
    EXPECT_EQ(selectedTitles(), std::vector<wxString>{"Beta"});
    EXPECT_EQ(manager->GetPreview()->GetValue(), "Beta body");

    wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
    manager->ProcessWindowEvent(toggle);
    NoteFile beta, alpha;
    ASSERT_TRUE(ReadNote("Beta", beta));
    ASSERT_TRUE(ReadNote("Alpha", alpha));
    EXPECT_TRUE(beta.header.HasFlag(NOTE_FLAG_HIDDEN));
    EXPECT_FALSE(alpha.header.HasFlag(NOTE_FLAG_HIDDEN));
    {
        QuestionHook yes(wxID_YES);
        wxCommandEvent del(wxEVT_MENU, ID_DELETE);
        manager->ProcessWindowEvent(del);
        ASSERT_EQ(yes.questions.size(), 1u);
        EXPECT_EQ(yes.questions[0].message, "Are you sure you want to delete 1 note(s) selected?\n\"Beta\"");
    }
    EXPECT_FALSE(fs::exists(NotePath("Beta")));
    EXPECT_TRUE(fs::exists(NotePath("Alpha")));
    ASSERT_EQ(Titles(), (std::vector<wxString>{"AAA renamed", "Alpha", "Gamma"}));

    // Drawn: row 0 shows the renamed note, and a click there takes it.
    ASSERT_TRUE(PumpUntil([&] { return list->ShowsItsRows(); }));
    wxUIActionSimulator sim;
    sim.MouseMove(RowOnScreen(list, 0));
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return focusedTitle() == "AAA renamed"; })) << focusedTitle();
    EXPECT_EQ(selectedTitles(), std::vector<wxString>{"AAA renamed"});
}
