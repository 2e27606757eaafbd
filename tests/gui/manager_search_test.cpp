// Searching the Manager's notes with real keys: the field, the filtered rows, the marks in the preview, F3 and refreshes.
#include <wx/print.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextprint.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class ManagerSearchTest : public ManagerTest {
protected:
    /// Starts the Manager with the keyboard in its list.
    NotesManager* StartWithKeyboard()
    {
        NotesManager* manager = StartManager();
        manager->Raise();
        manager->GetList()->SetFocus();
        EXPECT_TRUE(PumpUntil([&] { return Within(wxWindow::FindFocus(), manager->GetList()); }));
        return manager;
    }

    /// Opens the search with Ctrl+F and types text into it.
    void TypeSearch(const char* text)
    {
        wxUIActionSimulator sim;
        sim.Char('f', wxMOD_CONTROL);
        ASSERT_TRUE(PumpUntil([&] { return Within(wxWindow::FindFocus(), m_manager->GetSearchField()); }));
        sim.Text(text);
        ASSERT_TRUE(PumpUntil([&] { return m_manager->GetSearchField()->GetValue() == text; }))
            << m_manager->GetSearchField()->GetValue();
    }

    static bool Within(const wxWindow* window, const wxWindow* parent)
    {
        for (; window; window = window->GetParent()) {
            if (window == parent)
                return true;
        }
        return false;
    }

    /// The status bar's count of notes.
    wxString Count() const { return m_manager->GetStatusBar()->GetStatusText(1); }

    long FocusedRow() const { return m_manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }

    std::vector<long> SelectedRows() const
    {
        std::vector<long> rows;
        for (long row = -1; (row = m_manager->GetList()->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) !=
                            -1;)
            rows.push_back(row);
        return rows;
    }

    std::vector<TextSpan> HighlightedInPreview() const { return Highlighted(m_manager->GetPreview()->GetBuffer()); }

    /// The buffer's positions shown in the highlight colour, as [start, end) stretches.
    static std::vector<TextSpan> Highlighted(wxRichTextBuffer& buffer)
    {
        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        std::vector<TextSpan> spans;
        const long end = buffer.GetOwnRange().GetEnd();
        for (long at = 0; at < end; ++at) {
            wxRichTextAttr attr;
            if (!buffer.GetStyle(at, attr) || !attr.HasBackgroundColour() ||
                attr.GetBackgroundColour() != highlight)
                continue;
            const auto position = static_cast<std::size_t>(at);
            if (!spans.empty() && spans.back().end == position)
                spans.back().end = position + 1;
            else
                spans.push_back({position, position + 1});
        }
        return spans;
    }
};

}  // namespace

// Typing narrows the list to the notes holding every word, in title or text,
// whatever their case and accents, hidden ones too; the preview marks the
// words without changing the note; Escape gives every note and the keyboard
// back to the list.
TEST_F(ManagerSearchTest, TypingFiltersByEveryWordAndEscapeGivesTheListBack)
{
    NoteFile hidden = MakeNoteFile(wxString::FromUTF8("Grüße aus Wien"), "Postkarte");
    hidden.header.flags |= NOTE_FLAG_HIDDEN;
    WriteNote("20260101000000", hidden);
    WriteNote("20260101000001", MakeNoteFile("Greetings", wxString::FromUTF8("viele GRÜSSE")));
    WriteNote("20260101000002", MakeNoteFile("Shopping", "Milch, Brot"));
    WriteNote("20260101000003", MakeNoteFile("Other", "nothing here"));
    const std::string greetingsBytes = ReadBytes(NotePath("20260101000001"));
    QuestionHook noQuestions(wxID_NO);
    NotesManager* manager = StartWithKeyboard();
    const wxString grusse = wxString::FromUTF8("Grüße aus Wien");
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Greetings", grusse, "Other", "Shopping"}));
    ASSERT_FALSE(manager->GetSearchField()->IsShown());
    FocusRow(2);  // Other: not among the matches, so the first match takes the focus

    TypeSearch("grusse");
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 2; })) << Titles().size();
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Greetings", grusse}));
    EXPECT_EQ(RowPicture(1), static_cast<int>(EntryPicture::Hidden));
    EXPECT_EQ(Count(), "2 of 4 notes match");
    EXPECT_EQ(FocusedRow(), 0);
    EXPECT_EQ(SelectedRows(), std::vector<long>{0});
    // "viele GRÜSSE": the word is marked where it stands, on the preview's copy alone.
    EXPECT_EQ(manager->GetPreview()->GetValue(), wxString::FromUTF8("viele GRÜSSE"));
    EXPECT_EQ(HighlightedInPreview(), (std::vector<TextSpan>{{6, 12}}));
    EXPECT_EQ(manager->GetPreviewMarks(), (std::vector<TextSpan>{{6, 12}}));
    EXPECT_FALSE(manager->GetPreview()->IsModified());

    // A second word: both must be there. Taking it back widens the list again.
    wxUIActionSimulator sim;
    sim.Text(" wien");
    ASSERT_TRUE(PumpUntil([&] { return Titles() == std::vector<wxString>{grusse}; }));
    EXPECT_EQ(Count(), "1 of 4 notes match");
    for (int i = 0; i < 5; ++i)
        sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 2; })) << Titles().size();
    // Delete in the field edits the text; it deletes no note.
    sim.Char(WXK_HOME);
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return manager->GetSearchField()->GetValue() == "russe"; }))
        << manager->GetSearchField()->GetValue();
    EXPECT_TRUE(noQuestions.questions.empty());
    EXPECT_EQ(Titles().size(), 2u);
    sim.Char(WXK_END);
    sim.Text(" brot");
    ASSERT_TRUE(PumpUntil([&] { return Titles().empty(); })) << Titles().size();
    EXPECT_EQ(Count(), "0 of 4 notes match");
    EXPECT_EQ(manager->GetPreview()->GetValue(), "");

    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !manager->GetSearchField()->IsShown(); }));
    EXPECT_TRUE(Within(wxWindow::FindFocus(), manager->GetList()));
    EXPECT_EQ(manager->GetSearchField()->GetValue(), "");
    EXPECT_EQ(Titles().size(), 4u);
    EXPECT_EQ(Count(), "4 Notes");
    EXPECT_TRUE(manager->GetPreviewMarks().empty());
    EXPECT_EQ(ReadBytes(NotePath("20260101000001")), greetingsBytes);
    EXPECT_TRUE(noQuestions.questions.empty());

    // The Search tool opens the field as Ctrl+F does, with what was typed gone.
    wxToolBar* tools = manager->GetMainToolBar();
    EXPECT_TRUE(tools->GetToolEnabled(ID_SEARCH));
    EXPECT_EQ(tools->GetToolShortHelp(ID_SEARCH), "Search notes (Ctrl+F)");
    EXPECT_EQ(tools->GetToolLongHelp(ID_SEARCH), "Search notes");
    wxCommandEvent click(wxEVT_TOOL, ID_SEARCH);
    tools->ProcessWindowEvent(click);
    EXPECT_TRUE(PumpUntil([&] { return Within(wxWindow::FindFocus(), manager->GetSearchField()); }));
    EXPECT_TRUE(manager->GetSearchField()->IsShown());
    EXPECT_EQ(manager->GetSearchField()->GetValue(), "");
}

// F3 and Shift+F3 go from match to match, round the ends, each selected alone;
// the preview marks the words in the note it shows.
TEST_F(ManagerSearchTest, F3AndShiftF3GoFromMatchToMatch)
{
    WriteNote("20260101000000", MakeNoteFile("Alpha", "the plan"));
    WriteNote("20260101000001", MakeNoteFile("Beta", "no match"));
    WriteNote("20260101000002", MakeNoteFile("Gamma plan", "Plan B, then plan C"));
    WriteNote("20260101000003", MakeNoteFile("Delta", "planet"));
    NotesManager* manager = StartWithKeyboard();
    TypeSearch("plan");
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 3; })) << Titles().size();
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Alpha", "Delta", "Gamma plan"}));

    wxUIActionSimulator sim;
    const struct {
        int modifiers;
        long row;
    } steps[] = {
        {wxMOD_NONE, 1}, {wxMOD_NONE, 2}, {wxMOD_NONE, 0}, {wxMOD_SHIFT, 2}, {wxMOD_SHIFT, 1},
    };
    for (const auto& step : steps) {
        sim.Char(WXK_F3, step.modifiers);
        ASSERT_TRUE(PumpUntil([&] { return FocusedRow() == step.row; })) << step.row << " " << FocusedRow();
        EXPECT_EQ(SelectedRows(), std::vector<long>{step.row});
        EXPECT_EQ(manager->GetCurrentNoteIndex(), step.row);
    }
    sim.Char(WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return FocusedRow() == 2; }));
    EXPECT_EQ(manager->GetPreview()->GetValue(), "Plan B, then plan C");
    EXPECT_EQ(HighlightedInPreview(), (std::vector<TextSpan>{{0, 4}, {13, 17}}));
    // The keyboard stayed in the field all along.
    EXPECT_TRUE(Within(wxWindow::FindFocus(), manager->GetSearchField()));

    // The marks are the preview's: the note prints without them.
    wxCommandEvent print(wxEVT_MENU, ID_PRINT);
    manager->ProcessWindowEvent(print);
    ASSERT_NE(manager->GetPrinting(), nullptr);
    wxRichTextBuffer* printed = manager->GetPrinting()->GetRichTextBufferPreview();
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->GetText(), "Plan B, then plan C");
    EXPECT_EQ(Highlighted(*printed), std::vector<TextSpan>{});
    EXPECT_EQ(HighlightedInPreview(), (std::vector<TextSpan>{{0, 4}, {13, 17}}));
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
            preview->Close(true);
    }
    EXPECT_TRUE(PumpUntil([&] { return manager->IsEnabled(); }));
}

// A refresh (F5, the folder watch) lists the notes as they are now and
// applies the search to them again.
TEST_F(ManagerSearchTest, RefreshAppliesTheSearchToTheNotesAsTheyAreNow)
{
    WriteNote("20260101000000", MakeNoteFile("Trip", "pack the tent"));
    WriteNote("20260101000001", MakeNoteFile("Work", "tent pegs order"));
    WriteNote("20260101000002", MakeNoteFile("Home", "clean up"));
    StartWithKeyboard();
    TypeSearch("tent");
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 2; })) << Titles().size();

    WriteNote("20260101000003", MakeNoteFile("Camping", "a new TENT"));
    WriteNote("20260101000004", MakeNoteFile("Unrelated", "words"));
    wxUIActionSimulator().Char(WXK_F5);
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 3; })) << Titles().size();
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Camping", "Trip", "Work"}));
    EXPECT_EQ(Count(), "3 of 5 notes match");

    // Another program changes a note so that it no longer matches: the watch's refresh drops its row.
    NoteFile work = MakeNoteFile("Work", "pegs order");
    ReplaceAsSyncEngine(NotePath("20260101000001"), work);
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 2; }, 10000)) << Titles().size();
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Camping", "Trip"}));
    EXPECT_EQ(Count(), "2 of 5 notes match");
}

// While a search is open the tools act on the rows shown: Delete removes the
// selected matches only. Export with nothing selected asks about all notes,
// and takes all of them, also those the search leaves out.
TEST_F(ManagerSearchTest, ToolsActOnTheRowsShownAndAllNotesMeansEveryNote)
{
    WriteNote("20260101000000", MakeNoteFile("Alpha plan"));
    WriteNote("20260101000001", MakeNoteFile("Beta"));
    WriteNote("20260101000002", MakeNoteFile("Gamma plan"));
    WriteNote("20260101000003", MakeNoteFile("Delta"));
    NotesManager* manager = StartWithKeyboard();
    TypeSearch("plan");
    ASSERT_TRUE(PumpUntil([&] { return Titles().size() == 2; })) << Titles().size();
    NoteListCtrl* list = manager->GetList();

    const TempDir target;
    list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(target.Path()));
        wxCommandEvent exportAll(wxEVT_MENU, ID_EXPORT);
        manager->ProcessWindowEvent(exportAll);
        ASSERT_EQ(yes.questions.size(), 2u);
        EXPECT_EQ(yes.questions[0].message, "Export all notes?");
        EXPECT_EQ(yes.questions[1].message, "4 Notes exported successfully");
    }
    EXPECT_EQ(target.Entries().size(), 4u);

    list->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    {
        QuestionHook yes(wxID_YES);
        wxCommandEvent remove(wxEVT_MENU, ID_DELETE);
        manager->ProcessWindowEvent(remove);
        ASSERT_EQ(yes.questions.size(), 1u);
        EXPECT_EQ(yes.questions[0].message,
                  "Are you sure you want to delete 2 note(s) selected?\n\"Alpha plan\", \"Gamma plan\"");
    }
    EXPECT_EQ(NoteFileNames(), (std::vector<wxString>{"20260101000001", "20260101000003"}));
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(Count(), "0 of 2 notes match");
}
