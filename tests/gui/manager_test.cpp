// The Manager window: listing, order, pictures, preview and information page, sorting, refresh and the note operations.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include <wx/richtext/richtextctrl.h>
#include <wx/imaglist.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "manager/note_info.h"
#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

/// A note whose reserved header bytes are not zero, as some other writer may leave them.
NoteFile NoteWithReservedBytes(const wxString& title)
{
    // Builds on a plain fixture note and then fills every reserved field and the high bits of the
    // repeat unit, so that a byte-for-byte comparison after a change shows whether the Manager
    // writes back exactly what it read.
    NoteFile file = MakeNoteFile(title, "body of " + title);
    file.header.reserved18[0] = 0xA1;
    file.header.reserved18[1] = 0xA2;
    file.header.reserved26 = 0xB3B4;
    file.header.reserved37[0] = 0xC5;
    file.header.reserved37[2] = 0xC7;
    // REPEAT_DAYS keeps its low bits while 0xF8 sets the high ones; the tests that use this note
    // expect those high bits back unchanged in the rewritten file.
    file.header.repeatUnit = 0xF8 | REPEAT_DAYS;  // high bits set: kept as read
    return file;
}

/// Makes a listed note file impossible to remove, also for root: the immutable
/// attribute where the file system allows it, otherwise a non-empty directory in
/// its place (then the file is no longer listed after the refresh).
class Undeletable {
public:
    // The shell's exit status decides the path taken: zero means chattr set the immutable
    // attribute, and any failure, such as a file system that lacks the attribute or no permission,
    // falls back to the directory trick below.
    explicit Undeletable(const std::string& path) : m_path(path)
    {
        m_immutable = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
        // Without the attribute, the file is replaced by a directory holding a child, so removing
        // the path as a plain file fails; the list then drops it on refresh, which StillAFile
        // reports to the caller.
        if (!m_immutable) {
            fs::remove(path);
            fs::create_directories(path + "/keep");
        }
    }
    // Clears the attribute again so the fixture can remove the notes folder afterwards; the
    // fallback directory needs nothing, since an ordinary recursive removal takes it.
    ~Undeletable()
    {
        if (m_immutable)
            std::system(("chattr -i '" + m_path + "'").c_str());
    }
    // Tells the test which outcome it got: true means the note is still a readable file and stays
    // listed after a failed delete.
    bool StillAFile() const { return m_immutable; }

private:
    std::string m_path;
    bool m_immutable = false;
};

// Status bar field 1 holds the note count, read back as text such as "8 Notes".
wxString StatusCount(NotesManager* manager)
{
    return manager->GetStatusBar()->GetStatusText(1);
}

} // namespace

TEST_F(ManagerTest, StartRemovesTemporariesOfKilledSaves)
{
    WriteNote("20260101120000", MakeNoteFile("Kept"));
    // The name is the note's name with a leading dot and a suffix after it, which is the shape the
    // start treats as a killed save's temporary and removes.
    WriteRaw(".20260101120000.Ab3dE9", "half a note");
    StartManager();
    EXPECT_EQ(Titles(), std::vector<wxString>{"Kept"});
    EXPECT_FALSE(fs::exists(NotePath(".20260101120000.Ab3dE9")));
}

// Notes 07 and 08 are written in the reverse of the expected order, so the test only passes if the
// titles are sorted rather than kept in file order.
TEST_F(ManagerTest, ListsNotesInCodeUnitOrderWithTheirPictures)
{
    const std::int32_t now = NowSeconds();
    // Titles mix upper and lower case so that code unit order shows: "B", "Empty", "Repeat" and
    // "Zed hidden" all come before "a" and "b".
    WriteNote("01", MakeNoteFile("b", "plain"));
    NoteFile future = MakeNoteFile("a", "future");
    future.header.alarmTime = now + 60;
    WriteNote("02", future);
    NoteFile passed = MakeNoteFile("B", "passed");
    passed.header.alarmTime = now - 60;
    WriteNote("03", passed);
    NoteFile repeating = MakeNoteFile("Repeat", "repeating");
    repeating.header.alarmTime = now + 3600;
    repeating.header.repeatCount = 2;
    WriteNote("04", repeating);
    NoteFile hidden = MakeNoteFile("Zed hidden", "hidden");
    hidden.header.flags = NOTE_FLAG_HIDDEN;
    hidden.header.alarmTime = now + 60;
    WriteNote("05", hidden);
    WriteNote("06", MakeNoteFile("Empty"));
    // U+1F600 is stored as D83D DE00 and so sorts before U+FF5E, unlike by code point.
    WriteNote("07", MakeNoteFile(wxString::FromUTF8("\xEF\xBD\x9E"), "wave"));
    WriteNote("08", MakeNoteFile(wxString::FromUTF8("\xF0\x9F\x98\x80"), "smile"));
    // Ten bytes too short to be a note: the file is not listed and gives the read error checked
    // below, while the dot file and the subdirectory are skipped without any error.
    WriteRaw("broken", "0123456789");
    WriteRaw(".hidden-file", "not a note");
    fs::create_directory(NotePath("subdir"));

    NotesManager* manager = StartManager();

    // Eight rows from the ten entries written: "broken", ".hidden-file" and "subdir" are left out,
    // which is why the status bar reads "8 Notes".
    const std::vector<wxString> expected = {"B", "Empty", "Repeat", "Zed hidden", "a", "b",
                                            wxString::FromUTF8("\xF0\x9F\x98\x80"),
                                            wxString::FromUTF8("\xEF\xBD\x9E")};
    EXPECT_EQ(Titles(), expected);
    // Traced from the notes above: B (alarm passed) and Repeat (repeating) get 1, a (alarm still
    // to come) gets 2, the hidden note gets 3 although its alarm lies ahead, and notes without
    // alarms get 0.
    const int pictures[] = {1, 0, 1, 3, 2, 0, 0, 0};
    for (long row = 0; row < 8; ++row)
        EXPECT_EQ(RowPicture(row), pictures[row]) << "row " << row;
    EXPECT_EQ(StatusCount(manager), "8 Notes");
    // These are the created and modified times the fixture's notes carry unless a test sets them,
    // the same values the information page test expects.
    EXPECT_EQ(manager->GetList()->GetItemText(0, 1), FormatNoteTime(1700000000));
    EXPECT_EQ(manager->GetList()->GetItemText(0, 2), FormatNoteTime(1700000100));

    // The loop checks that every logged error is the one about "broken", without fixing how many
    // times it is logged.
    ASSERT_FALSE(m_log->errors.empty());
    for (const wxString& error : m_log->errors)
        EXPECT_EQ(error, "Error reading data file at:\n" + NotesDir() + "/broken");

    // At start row 0 is focused, selected and shown. F5 on an unchanged
    // directory gives the same rows, the focus and the selection where they were.
    EXPECT_EQ(manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 0);
    EXPECT_EQ(manager->GetPreview()->GetValue(), "passed");
    // Only the focus moves to row 3; the selection stays on row 0, which shows that refresh keeps
    // the two apart and that the current note and preview follow the focus, not the selection.
    m_manager->GetList()->SetItemState(3, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH);
    manager->ProcessWindowEvent(refresh);
    EXPECT_EQ(Titles(), expected);
    EXPECT_EQ(manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 3);
    EXPECT_EQ(manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    EXPECT_EQ(manager->GetList()->GetSelectedItemCount(), 1);
    EXPECT_EQ(manager->GetCurrentNoteIndex(), 3);
    EXPECT_EQ(manager->GetPreview()->GetValue(), "hidden");

    // The title column takes what the date columns leave, but never less than 100 pixels.
    NoteListCtrl* list = manager->GetList();
    // The two date columns keep their widths while the title column absorbs the rest of the client
    // width, minus 4 pixels.
    const int dates = list->GetColumnWidth(1) + list->GetColumnWidth(2);
    // With a width of dates+304 the title column gets 300; with dates+50 the result would be 46,
    // so the 100 pixel floor applies instead.
    for (int width : {dates + 304, dates + 50}) {
        manager->SetClientSize(width, 400);
        // SetClientSize may only take effect after events are processed, so the test waits for the
        // new size before it reads the column width.
        ASSERT_TRUE(PumpUntil([&] { return manager->GetClientSize().x == width; })) << width;
        EXPECT_EQ(list->GetColumnWidth(0), std::max(100, width - dates - 4)) << width;
    }
}

TEST_F(ManagerTest, PreviewAndInformationPageFollowTheFocus)
{
    NoteFile repeating = MakeNoteFile("Repeat", "every other unit");
    repeating.header.alarmTime = 1800000000;
    repeating.header.repeatCount = 2;
    // Unit 6 is not one of the named units; the page then prints the count followed by an empty
    // word ("2 "), as the expected text shows.
    repeating.header.repeatUnit = 6;
    repeating.header.paperColour = {200, 230, 255};
    repeating.header.textColour = {10, 20, 30};
    WriteNote("20260102030405", repeating);
    NoteFile weekly = MakeNoteFile("Weekly", "once a week");
    weekly.header.alarmTime = 1800000000;
    weekly.header.repeatCount = 1;
    // High bits above REPEAT_WEEKS are set here, and the page still says "Weeks", so only the
    // unit's low bits decide the word shown.
    weekly.header.repeatUnit = 0xF8 | REPEAT_WEEKS;
    WriteNote("weekly", weekly);
    NoteFile empty = MakeNoteFile("Empty body");
    empty.header.created = 1600000000;
    WriteNote("empty", empty);
    WriteNote("plain", MakeNoteFile("Plain", "no alarm"));

    NotesManager* manager = StartManager();
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Empty body", "Plain", "Repeat", "Weekly"}));

    FocusRow(2);
    EXPECT_EQ(manager->GetCurrentNoteIndex(), 2);
    EXPECT_EQ(manager->GetPreview()->GetValue(), "every other unit");
    EXPECT_EQ(manager->GetPreview()->GetBackgroundColour(), wxColour(200, 230, 255));
    EXPECT_EQ(manager->GetPreview()->GetForegroundColour(), wxColour(10, 20, 30));
    // Filling the preview from the file must not count as an edit, or leaving the note could write
    // it back.
    EXPECT_FALSE(manager->GetPreview()->IsModified());
    // Each line of the page begins with these twenty spaces, as the expected HTML below shows.
    const wxString blanks(' ', 20);
    // Spaces in a date become &nbsp; so the page keeps each date on one line.
    const auto pageTime = [](std::int32_t t) {
        wxString text = FormatNoteTime(t);
        text.Replace(" ", "&nbsp;");
        return text;
    };
    // The page gives the size as the title's characters plus the body's characters.
    const long size = static_cast<long>(repeating.title.size() + repeating.body.size());
    EXPECT_EQ(manager->GetInfoPage(),
              "<html><body style=\"border:0\"><font size=\"-1\">" + blanks + "<b>Created:</b> " +
                  pageTime(1700000000) + "<br>" + blanks + "<b>Modified:</b> " + pageTime(1700000100) +
                  "<br>" + blanks + wxString::Format("<b>Size:</b> %ld characters<p>", size) + blanks +
                  "<b>Alarm:</b> Set at " + pageTime(1800000000) + "<br><b>Repeats Every:</b> 2 <p>" + blanks +
                  "<b>File Name:</b> 20260102030405" + blanks + "</font></body></html>");

    const struct {
        long row;
        wxString alarm;
    } alarms[] = {
        {3, "<b>Alarm:</b> Set at " + pageTime(1800000000) + "<br><b>Repeats Every:</b> 1 Weeks<p>"},
        {1, "<b>Alarm:</b> Not set<p>"},
    };
    for (const auto& c : alarms) {
        FocusRow(c.row);
        EXPECT_NE(manager->GetInfoPage().Find(c.alarm), wxNOT_FOUND) << manager->GetInfoPage();
    }

    // An empty body shows nothing in either pane, whatever the dates.
    FocusRow(0);
    EXPECT_EQ(manager->GetPreview()->GetValue(), "");
    // Although this note has a creation date of its own, an empty body leaves both the preview and
    // the page blank.
    EXPECT_EQ(manager->GetInfoPage(), "");
}

TEST_F(ManagerTest, DateColumnsSortByTheirDatesAndKeepTheFocusedNote)
{
    const struct {
        const char* title;
        std::int32_t created, modified;
    } notes[] = {{"Alpha", 300, 100}, {"Beta", 100, 200}, {"Gamma", 200, 300}};
    for (const auto& n : notes) {
        NoteFile file = MakeNoteFile(n.title, n.title);
        file.header.created = n.created;
        file.header.modified = n.modified;
        WriteNote(n.title, file);
    }
    NotesManager* manager = StartManager();
    FocusRow(2);  // Gamma

    // Sends a synthetic header click through the list's own event handler, the same path a real
    // click on the column header takes.
    const auto clickColumn = [&](int column) {
        wxListEvent click(wxEVT_LIST_COL_CLICK, ID_NOTES_LIST);
        click.SetEventObject(manager->GetList());
        click.m_col = column;
        manager->GetList()->GetEventHandler()->ProcessEvent(click);
    };
    const struct {
        int column;
        std::vector<wxString> order;
        long gammaRow;
    } sorts[] = {
        {1, {"Beta", "Gamma", "Alpha"}, 1},
        {2, {"Alpha", "Beta", "Gamma"}, 2},
        {0, {"Alpha", "Beta", "Gamma"}, 2},
        {1, {"Beta", "Gamma", "Alpha"}, 1},
    };
    for (const auto& s : sorts) {
        clickColumn(s.column);
        EXPECT_EQ(Titles(), s.order) << "column " << s.column;
        EXPECT_EQ(manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), s.gammaRow);
        EXPECT_EQ(manager->GetCurrentNoteIndex(), s.gammaRow);
        EXPECT_EQ(manager->GetPreview()->GetValue(), "Gamma");
    }
    // A refresh keeps the sort column.
    manager->RefreshList(wxString());
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(manager->GetSortColumn(), 1);
}

// -1 stands for a time that cannot be represented: the list and the page say
// "Unknown" rather than print a date, and sorting by a date puts it first.
TEST_F(ManagerTest, TimesThatCannotBeRepresentedShowAsUnknown)
{
    NoteFile lost = MakeNoteFile("Lost", "lost dates");
    lost.header.created = -1;
    lost.header.modified = -1;
    WriteNote("lost", lost);
    NoteFile early = MakeNoteFile("Early", "before 1970");
    // -2 is an ordinary second before 1970, so only -1 gets the special meaning; the list shows -2
    // as a real date.
    early.header.created = -2;
    WriteNote("early", early);
    NotesManager* manager = StartManager();
    NoteListCtrl* list = manager->GetList();
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Early", "Lost"}));

    EXPECT_EQ(FormatNoteTime(-1), "Unknown");
    EXPECT_EQ(list->GetItemText(1, 1), "Unknown");
    EXPECT_EQ(list->GetItemText(1, 2), "Unknown");
    EXPECT_EQ(list->GetItemText(0, 1), FormatNoteTime(-2));
    EXPECT_NE(FormatNoteTime(-2), "Unknown");
    FocusRow(1);
    const wxString page = manager->GetInfoPage();
    EXPECT_NE(page.Find("<b>Created:</b> Unknown<br>"), wxNOT_FOUND) << page;
    EXPECT_NE(page.Find("<b>Modified:</b> Unknown<br>"), wxNOT_FOUND) << page;

    wxListEvent click(wxEVT_LIST_COL_CLICK, ID_NOTES_LIST);
    click.SetEventObject(list);
    click.m_col = 1;
    list->GetEventHandler()->ProcessEvent(click);
    // By the numbers Early (-2) would come before Lost (-1); Lost comes first because an unknown
    // time sorts ahead of every real date.
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Lost", "Early"}));
}

// Keys pressed in the list as a user presses them: the arrows move the focus
// and the selection, Delete asks about the selected notes, and typing goes to
// the first title that starts with what was typed, in any case.
TEST_F(ManagerTest, KeysInTheListMoveTheFocusDeleteTheSelectionAndFindTitles)
{
    for (const char* title : {"Apples", "Beans", "Carrots", "bread"})
        WriteNote(title, MakeNoteFile(title, wxString(title) + " body"));
    NotesManager* manager = StartManager();
    NoteListCtrl* list = manager->GetList();
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Apples", "Beans", "Carrots", "bread"}));
    // The simulator sends real key presses to whichever window has keyboard focus, so the Manager
    // is raised and the test waits until the list really holds the focus.
    manager->Raise();
    list->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == list; }));
    const auto focused = [&] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); };
    const auto selected = [&] {
        std::vector<long> rows;
        for (long row = -1; (row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            rows.push_back(row);
        return rows;
    };

    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return focused() == 1; }));
    EXPECT_EQ(selected(), std::vector<long>{1});
    EXPECT_EQ(manager->GetPreview()->GetValue(), "Beans body");
    // Shift with Down extends the selection to rows 1 and 2 and moves the focus, and so the
    // current note, to row 2.
    sim.Char(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return focused() == 2; }));
    EXPECT_EQ(selected(), (std::vector<long>{1, 2}));
    EXPECT_EQ(manager->GetCurrentNoteIndex(), 2);
    {
        QuestionHook no(wxID_NO);
        // Answering No keeps all four notes; the question lists the titles of the selected notes
        // in row order.
        sim.Char(WXK_DELETE);
        ASSERT_TRUE(PumpUntil([&] { return !no.questions.empty(); }));
        EXPECT_EQ(no.questions[0].message,
                  "Are you sure you want to delete 2 note(s) selected?\n\"Beans\", \"Carrots\"");
    }
    EXPECT_EQ(Titles().size(), 4u);

    // "Beans" is the first title to match the typed "b" in any case, but "br" matches only
    // "bread", so the focus and the selection end on row 3.
    sim.Text("br");
    EXPECT_TRUE(PumpUntil([&] { return focused() == 3; })) << focused();
    EXPECT_EQ(selected(), std::vector<long>{3});
    EXPECT_EQ(manager->GetPreview()->GetValue(), "bread body");
    sim.Char(WXK_ESCAPE);
}

TEST_F(ManagerTest, ShowHideTwiceGivesBackTheFlagsAndNotifiesEachTime)
{
    NoteFile file = NoteWithReservedBytes("Toggle");
    // Besides the two named flags, 0x40 is set so that the test also checks that a bit the Manager
    // has no name for survives both toggles.
    file.header.flags = NOTE_FLAG_MINIMIZED | NOTE_FLAG_ON_TOP | 0x40;
    file.header.alarmTime = NowSeconds() + 3600;
    WriteNote("20260101000000", file);
    const std::string before = ReadBytes(NotePath("20260101000000"));
    NotesManager* manager = StartManager();

    // Taken before the toggles so the rewritten modified time can be checked to be at least this
    // value.
    const std::int32_t start = NowSeconds();
    const struct {
        std::uint8_t flags;
        int picture;
    } steps[] = {{0x4B, 3}, {0x43, 2}};
    for (size_t i = 0; i < 2; ++i) {
        wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
        manager->ProcessWindowEvent(toggle);
        const std::string after = ReadBytes(NotePath("20260101000000"));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(static_cast<std::uint8_t>(after[16]), steps[i].flags);
        NoteFile read;
        ASSERT_TRUE(ReadNote("20260101000000", read));
        EXPECT_GE(read.header.modified, start);
        for (size_t b = 0; b < before.size(); ++b) {
            // Only byte 16, which holds the flags, and bytes 44 to 47, the modified time, may
            // change; every other byte, the reserved ones included, must be identical.
            if (b != 16 && (b < 44 || b >= 48)) {
                EXPECT_EQ(after[b], before[b]) << "byte " << b;
            }
        }
        EXPECT_EQ(RowPicture(0), steps[i].picture);
        // The reload count is cumulative, so after the second toggle two notifications must have
        // been served, one for each change.
        EXPECT_EQ(WaitForReloads(static_cast<int>(i + 1)), static_cast<int>(i + 1));
        EXPECT_FALSE(manager->GetPreview()->IsModified());
    }
}

TEST_F(ManagerTest, ResetPositionAsksAndChangesOnlyThePosition)
{
    NoteFile file = NoteWithReservedBytes("Far away");
    file.header.x = -5;
    file.header.y = 300;
    file.header.width = 250;
    file.header.height = 180;
    WriteNote("far", file);
    const std::string before = ReadBytes(NotePath("far"));
    NotesManager* manager = StartManager();

    {
        QuestionHook no(wxID_NO);
        wxCommandEvent reset(wxEVT_MENU, ID_RESET_POSITION);
        manager->ProcessWindowEvent(reset);
        ASSERT_EQ(no.questions.size(), 1u);
        EXPECT_EQ(no.questions[0].message,
                  "Do you want to reset note's position to left-top corner of the screen?\n\"Far away\"");
        EXPECT_EQ(no.questions[0].caption, "Reset Position");
        // The mask leaves out wxNO_DEFAULT here, so this question has Yes as its default button,
        // unlike the delete question below.
        EXPECT_EQ(no.questions[0].style & (wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT), wxYES_NO | wxICON_QUESTION);
    }
    // Answering No leaves the file byte for byte as it was and sends no reload notification.
    EXPECT_EQ(ReadBytes(NotePath("far")), before);
    EXPECT_EQ(m_receiver->CountServed(), 0);

    {
        QuestionHook yes(wxID_YES);
        wxCommandEvent reset(wxEVT_MENU, ID_RESET_POSITION);
        manager->ProcessWindowEvent(reset);
    }
    const std::string after = ReadBytes(NotePath("far"));
    ASSERT_EQ(after.size(), before.size());
    // The reset writes zeros over the first eight bytes; everything from 8 to 43 and from 48 on
    // stays the same, so the only other bytes that change are the modified time at 44.
    EXPECT_EQ(after.substr(0, 8), std::string(8, '\0'));
    EXPECT_EQ(after.substr(8, 36), before.substr(8, 36));
    EXPECT_NE(after.substr(44, 4), before.substr(44, 4));  // modified
    EXPECT_EQ(after.substr(48), before.substr(48));
    EXPECT_EQ(WaitForReloads(1), 1);
}

TEST_F(ManagerTest, DeleteAsksThenRemovesWhatItCanAndReportsTheRest)
{
    for (const char* title : {"First", "Second", "Third"})
        WriteNote(title, MakeNoteFile(title, title));
    WriteNote("Unselected", MakeNoteFile("Unselected"));
    NotesManager* manager = StartManager();
    NoteListCtrl* list = manager->GetList();
    for (long row = 0; row < 3; ++row)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent del(wxEVT_MENU, ID_DELETE);

    {
        QuestionHook no(wxID_NO);
        manager->ProcessWindowEvent(del);
        // Rows 0 to 2 hold First, Second and Third in title order, so exactly these three are
        // selected and "Unselected" is left out.
        ASSERT_EQ(no.questions.size(), 1u);
        EXPECT_EQ(no.questions[0].message,
                  "Are you sure you want to delete 3 note(s) selected?\n\"First\", \"Second\", \"Third\"");
        EXPECT_EQ(no.questions[0].caption, "Delete Notes");
        EXPECT_EQ(no.questions[0].style & (wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT),
                  wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT);
    }
    EXPECT_EQ(NoteFileNames().size(), 4u);
    EXPECT_EQ(m_receiver->CountServed(), 0);

    m_log->errors.clear();
    {
        // Second cannot be removed in this block; the delete still goes on with the other selected
        // notes, reports only Second, and sends a single reload.
        Undeletable stuck(NotePath("Second"));
        QuestionHook yes(wxID_YES);
        manager->ProcessWindowEvent(del);
        EXPECT_EQ(m_log->errors, std::vector<wxString>{"Delete note 'Second' failed"});
        EXPECT_FALSE(fs::exists(NotePath("First")));
        EXPECT_FALSE(fs::exists(NotePath("Third")));
        EXPECT_TRUE(fs::exists(NotePath("Unselected")));
        EXPECT_EQ(WaitForReloads(1), 1);
        // Whether Second is still listed depends on how Undeletable blocked it: as an immutable
        // file it stays listed, while as a directory it disappears after the refresh.
        const std::vector<wxString> listed = stuck.StillAFile() ? std::vector<wxString>{"Second", "Unselected"}
                                                                : std::vector<wxString>{"Unselected"};
        EXPECT_EQ(Titles(), listed);
    }

    // Nothing selected: no question, nothing done.
    list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    // With nothing selected the command returns before asking, and the reload count stays at the
    // one from the block above.
    QuestionHook yes(wxID_YES);
    manager->ProcessWindowEvent(del);
    EXPECT_TRUE(yes.questions.empty());
    EXPECT_EQ(WaitForReloads(1), 1);
}

TEST_F(ManagerTest, ActivationRefreshesButNotWhenAnOperationsDialogCloses)
{
    WriteNote("one", MakeNoteFile("One", "one"));
    NotesManager* manager = StartManager();
    // Builds an activation event aimed at the Manager itself and processes it as the window would.
    const auto activate = [&](bool active) {
        wxActivateEvent event(wxEVT_ACTIVATE, active, manager->GetId());
        event.SetEventObject(manager);
        manager->ProcessWindowEvent(event);
    };

    WriteNote("two", MakeNoteFile("Two", "two"));
    // Going inactive and then active again makes the Manager reread the folder, so the note
    // written just before shows up.
    activate(false);
    activate(true);
    EXPECT_EQ(Titles().size(), 2u);

    {
        QuestionHook no(wxID_NO);
        // Runs while the reset question is open: the Manager is busy, and an activation in that
        // time must not reread the folder, so "three" stays out of the list.
        no.whileAsked = [&] {
            EXPECT_TRUE(manager->IsBusy());
            WriteNote("three", MakeNoteFile("Three", "three"));
            activate(true);   // an activation while the operation runs
            EXPECT_EQ(Titles().size(), 2u);
            activate(false);  // the question takes the activation
        };
        wxCommandEvent reset(wxEVT_MENU, ID_RESET_POSITION);
        manager->ProcessWindowEvent(reset);
    }
    EXPECT_FALSE(manager->IsBusy());
    // The first activation after the question is the one handed back when the dialog closes, so it
    // must not refresh either; only the next full inactive and active cycle lists "three".
    activate(true);  // given back when the question has gone, after the operation
    EXPECT_EQ(Titles().size(), 2u);
    activate(false);
    activate(true);
    EXPECT_EQ(Titles().size(), 3u);
}

TEST_F(ManagerTest, FirstStartPreparesTheDirectoriesAndListsNothing)
{
    // Removing the whole user directory makes the start create notes and templates itself.
    fs::remove_all(ToPath(UserDir()));
    NotesManager* manager = StartManager();
    EXPECT_TRUE(fs::is_directory(ToPath(NotesDir())));
    EXPECT_TRUE(fs::is_directory(ToPath(UserDir() + "/templates")));
    EXPECT_EQ(manager->GetNotesDir(), UserDir() + "/notes");
    EXPECT_EQ(manager->GetList()->GetItemCount(), 0);
    EXPECT_EQ(manager->GetCurrentNoteIndex(), -1);
    EXPECT_EQ(StatusCount(manager), "0 Notes");

    // Show/Hide and Reset Position without a focused row do nothing.
    QuestionHook yes(wxID_YES);
    // Delete is tried too, with a Yes answer ready; with no rows there is nothing to act on, so no
    // question is asked, nothing is served and nothing is logged.
    for (int id : {ID_SHOW_HIDE, ID_RESET_POSITION, ID_DELETE}) {
        wxCommandEvent command(wxEVT_MENU, id);
        manager->ProcessWindowEvent(command);
    }
    EXPECT_TRUE(yes.questions.empty());
    EXPECT_EQ(m_receiver->CountServed(), 0);
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(ManagerTest, OpensWithBlankPicturesWhenTheImagesAreMissing)
{
    WriteNote("one", MakeNoteFile("One", "one"));
    // The data directory variable points at an empty folder only while the Manager starts, then
    // gets its earlier value back before the folder is deleted.
    const std::string emptyData = ToPath(UserDir()) + "-no-images";
    fs::create_directories(emptyData);
    const std::string delivered = getenv("WX_VELLUMO_DATA_DIR");
    setenv("WX_VELLUMO_DATA_DIR", emptyData.c_str(), 1);
    NotesManager* manager = StartManager();
    setenv("WX_VELLUMO_DATA_DIR", delivered.c_str(), 1);
    fs::remove_all(emptyData);

    EXPECT_EQ(Titles(), std::vector<wxString>{"One"});
    wxImageList* pictures = manager->GetList()->GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(pictures, nullptr);
    // Even with no images found, the list gets five 16 by 16 entries and the toolbar button has a
    // valid bitmap, so the rows and the toolbar still draw.
    EXPECT_EQ(pictures->GetImageCount(), 5);  // one for each EntryPicture
    EXPECT_EQ(pictures->GetSize(), wxSize(16, 16));
    ASSERT_NE(manager->GetToolBar()->FindById(ID_DELETE), nullptr);
    EXPECT_TRUE(manager->GetToolBar()->FindById(ID_DELETE)->GetNormalBitmap().IsOk());
    EXPECT_FALSE(m_log->errors.empty());  // the toolkit names each picture it could not read
}

TEST_F(ManagerTest, ShowHideKeepsABodyThePreviewCannotRead)
{
    NoteFile unreadable = MakeNoteFile("Old words");
    // A body in plain words where the preview expects rich text; the toggle must write this text
    // back unchanged.
    unreadable.body = u"Plain words where rich text belongs";
    WriteNote("01", unreadable);
    WriteNote("02", MakeNoteFile("Other", "fine"));
    NotesManager* manager = StartManager();
    FocusRow(0);
    ASSERT_EQ(manager->GetCurrentNoteIndex(), 0);

    wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
    manager->ProcessWindowEvent(toggle);
    // Focus moves away after the toggle, so any write that happens when the Manager leaves the
    // note is done before the file is read back.
    FocusRow(1);

    NoteFile stored;
    ASSERT_TRUE(ReadNote("01", stored));
    EXPECT_TRUE(stored.header.HasFlag(NOTE_FLAG_HIDDEN));
    EXPECT_EQ(stored.body, unreadable.body);
}

TEST_F(ManagerTest, WritesThatFailAreReportedAndShowNoChange)
{
    NoteFile file = MakeNoteFile("Stuck", "stuck body");
    file.header.x = 40;
    file.header.y = 50;
    WriteNote("20260101000000", file);
    WriteNote("other", MakeNoteFile("Other", "other body"));
    const std::string before = ReadBytes(NotePath("20260101000000"));
    NotesManager* manager = StartManager();
    FocusRow(1);
    ASSERT_EQ(Titles()[1], "Stuck");
    const wxString modifiedColumn = manager->GetList()->GetItemText(1, 2);
    const wxString page = manager->GetInfoPage();

    {
        // The folder becomes read-only for this block, so every save of the note fails.
        ReadOnlyFolder frozen(ToPath(NotesDir()));
        QuestionHook yes(wxID_YES);
        for (int id : {ID_SHOW_HIDE, ID_RESET_POSITION}) {
            m_log->errors.clear();
            wxCommandEvent command(wxEVT_MENU, id);
            manager->ProcessWindowEvent(command);
            // Each command must log the same single save error and leave everything as it was: the
            // file's bytes, the picture, the modified column, the page and the header the Manager
            // keeps in memory.
            EXPECT_EQ(m_log->errors,
                      std::vector<wxString>{"Data save failed: \"Stuck\"\n" + NotesDir() + "/20260101000000"})
                << id;
            EXPECT_EQ(ReadBytes(NotePath("20260101000000")), before) << id;
            EXPECT_EQ(RowPicture(1), 0) << id;
            EXPECT_EQ(manager->GetList()->GetItemText(1, 2), modifiedColumn) << id;
            EXPECT_EQ(manager->GetInfoPage(), page) << id;
            const NoteFileHeader& shown = manager->EntryAt(1)->note.header;
            EXPECT_FALSE(shown.HasFlag(NOTE_FLAG_HIDDEN)) << id;
            EXPECT_EQ(shown.x, 40) << id;
            EXPECT_EQ(shown.modified, file.header.modified) << id;
        }
    }
    // Nothing is left waiting to be written when the focus moves on.
    FocusRow(0);
    // Leaving the note after the failures writes nothing later and sends no reload.
    EXPECT_EQ(ReadBytes(NotePath("20260101000000")), before);
    EXPECT_EQ(m_receiver->CountServed(), 0);
}

TEST_F(ManagerTest, NoteFileThatCannotBeReadAtTheChangeIsReportedNotOverwritten)
{
    const struct {
        const char* what;
        bool remove;  ///< else the file is damaged
    } cases[] = {{"damaged", false}, {"deleted", true}};
    for (const auto& c : cases) {
        WriteNote("01", MakeNoteFile("Target", "target"));
        WriteNote("02", MakeNoteFile("Zed", "zed"));
        NotesManager* manager = StartManager();
        m_log->errors.clear();
        // The file is damaged or removed only after the list has read it, so the toggle meets a
        // file that no longer matches what it listed.
        if (c.remove)
            fs::remove(NotePath("01"));
        else
            WriteRaw("01", "0123456789");
        const std::string damaged = ReadBytes(NotePath("01"));

        wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
        manager->ProcessWindowEvent(toggle);
        // A deleted note is not written again and its row is dropped without an error; a damaged
        // note keeps its bytes and gives the read error.
        if (c.remove) {
            EXPECT_FALSE(fs::exists(NotePath("01"))) << "a deleted note is not brought back";
            EXPECT_TRUE(m_log->errors.empty());
            EXPECT_EQ(Titles(), std::vector<wxString>{"Zed"});
        } else {
            EXPECT_EQ(ReadBytes(NotePath("01")), damaged);
            EXPECT_EQ(m_log->errors, std::vector<wxString>{"Error reading data file at:\n" + NotesDir() + "/01"});
        }
        EXPECT_EQ(m_receiver->CountServed(), 0) << c.what;
        // Each case starts again with a new Manager and a fresh, empty notes folder; Pump lets the
        // destroyed window go before the folder is removed.
        m_manager->Destroy();
        m_manager = nullptr;
        Pump(50);
        fs::remove_all(ToPath(NotesDir()));
        fs::create_directories(ToPath(NotesDir()));
    }
}

// The note program saves the user's typing, or a sync engine brings the other
// computer's version (same length, same modification time), after the list
// was read: the Manager's change or delete leaves that file alone, says so,
// and shows the file as it is; done again, it acts on what the list now shows.
TEST_F(ManagerTest, ChangesAndDeletesLeaveAFileChangedSinceTheListAlone)
{
    const struct {
        int id;
        const char* caption;
    } commands[] = {{ID_SHOW_HIDE, "Show/Hide"}, {ID_RESET_POSITION, "Reset Position"}, {ID_DELETE, "Delete Notes"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.caption);
        NoteFile listed = MakeNoteFile("Target", "original text");
        listed.header.x = 321;
        WriteNote("01", listed);
        WriteNote("02", MakeNoteFile("Zed", "zed"));
        NotesManager* manager = StartManager();
        FocusRow(0);
        ASSERT_EQ(manager->GetPreview()->GetValue(), "original text");
        // The receiver counts across the rounds of this loop, so each round compares with the
        // count it started with.
        const int served = m_receiver->CountServed();  // the earlier rounds'

        // The upper-case body has the same length as the original, so with the same time the new
        // version cannot be told apart from the listed one by size or date alone.
        NoteFile arrived = MakeNoteFile("Target", "ORIGINAL TEXT");
        arrived.header.x = 321;
        ReplaceAsSyncEngine(NotePath("01"), arrived);
        const std::string arrivedBytes = ReadBytes(NotePath("01"));
        // The preview still shows the old text, which proves the Manager has not yet followed the
        // change on its own before the command runs.
        ASSERT_EQ(manager->GetPreview()->GetValue(), "original text") << "the list must not have followed yet";

        wxCommandEvent command(wxEVT_MENU, c.id);
        {
            QuestionHook yes(wxID_YES);
            manager->ProcessWindowEvent(command);
            ASSERT_FALSE(yes.questions.empty());
            EXPECT_EQ(yes.questions.back().caption, c.caption);
            EXPECT_EQ(yes.questions.back().message,
                      "This note was changed outside Vellumo Manager after the list showed it, and was left as it "
                      "is:\n\"Target\"\n\nThe list shows it as it is now; try again if you still want to.");
        }
        // After the first try the file keeps the bytes that arrived, the list and preview now show
        // that version, nothing is logged and no reload is sent.
        EXPECT_EQ(ReadBytes(NotePath("01")), arrivedBytes);
        EXPECT_EQ(manager->GetPreview()->GetValue(), "ORIGINAL TEXT");
        EXPECT_EQ(Titles(), (std::vector<wxString>{"Target", "Zed"}));
        EXPECT_TRUE(m_log->errors.empty());
        EXPECT_EQ(m_receiver->CountServed(), served);

        // Again, now that the list shows the version that arrived: it is the one changed.
        {
            QuestionHook yes(wxID_YES);
            manager->ProcessWindowEvent(command);
            // The second try acts on the version now listed; Show/Hide asks nothing, while Reset
            // Position and Delete ask their usual question once.
            EXPECT_EQ(yes.questions.size(), c.id == ID_SHOW_HIDE ? 0u : 1u);
        }
        NoteFile stored;
        if (c.id == ID_DELETE) {
            EXPECT_FALSE(fs::exists(NotePath("01")));
        } else {
            ASSERT_TRUE(ReadNote("01", stored));
            EXPECT_EQ(stored.body, arrived.body);
            EXPECT_EQ(stored.header.HasFlag(NOTE_FLAG_HIDDEN), c.id == ID_SHOW_HIDE);
            EXPECT_EQ(stored.header.x, c.id == ID_RESET_POSITION ? 0 : 321);
        }
        // Only the second, successful change sends a reload, so the count goes up by exactly one
        // from this round's start.
        EXPECT_EQ(WaitForReloads(served + 1), served + 1);

        m_manager->Destroy();
        m_manager = nullptr;
        Pump(50);
        fs::remove_all(ToPath(NotesDir()));
        fs::create_directories(ToPath(NotesDir()));
    }
}
