// The Manager on a notes folder a sync engine keeps: the engine's own files, its conflict copies, links into the synced tree.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <wx/richtext/richtextctrl.h>
#include <wx/utils.h>

#include "common/sync_engine_files.h"
#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

TEST_F(ManagerTest, EngineConflictCopiesAreListedAndMarked)
{
    WriteNote("20260101120000", MakeNoteFile("Shopping", "milk"));
    WriteNote("20260101120000.sync-conflict-20261216-100400-ABCDEF7", MakeNoteFile("Shopping", "milk, eggs"));
    // A second copy of the same note, made later: the two read apart by their times.
    WriteNote("20260101120000.sync-conflict-20261216-113000-7XQ2LMN", MakeNoteFile("Shopping", "milk, tea"));
    NoteFile hidden = MakeNoteFile("Plan", "plan");
    hidden.header.flags = NOTE_FLAG_HIDDEN;
    WriteNote("20260102120000 (conflicted copy 2026-12-16 100400)", hidden);
    NoteFile alarm = MakeNoteFile("Call", "call");
    alarm.header.alarmTime = NowSeconds() + 3600;
    WriteNote("20260103120000 (Laptop's conflicted copy 2026-12-16)", alarm);

    NotesManager* manager = StartManager();
    EXPECT_TRUE(m_log->errors.empty());
    // The mark is in the row's text, which a screen reader reads out; the
    // picture says it too, except where a hidden note's picture has the place.
    // A copy whose name gives the time the engine made it shows that time, in
    // the row and on the page; the other engines' names carry their own words.
    const struct {
        const char* title;
        int picture;
        const char* original;  ///< the note it is a conflict copy of; null for none
        const char* made;      ///< the file whose name says when the copy was made; null for none
    } rows[] = {
        {"Call (conflict copy)", 4, "20260103120000", nullptr},
        {"Plan (conflict copy)", 3, "20260102120000", nullptr},
        {"Shopping", 0, nullptr, nullptr},
        {"Shopping (conflict copy, 16 Dec 2026, 10:04)", 4, "20260101120000",
         "20260101120000.sync-conflict-20261216-100400-ABCDEF7"},
        {"Shopping (conflict copy, 16 Dec 2026, 11:30)", 4, "20260101120000",
         "20260101120000.sync-conflict-20261216-113000-7XQ2LMN"},
    };
    ASSERT_EQ(Titles().size(), std::size(rows));
    for (long row = 0; row < static_cast<long>(std::size(rows)); ++row) {
        const auto& expected = rows[row];
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(Titles()[static_cast<size_t>(row)], expected.title);
        EXPECT_EQ(RowPicture(row), expected.picture);
        FocusRow(row);
        const wxString page = manager->GetInfoPage();
        if (expected.original)
            EXPECT_NE(page.Find(wxString("<b>Conflict copy of:</b> ") + expected.original), wxNOT_FOUND) << page;
        else
            EXPECT_EQ(page.Find("Conflict copy"), wxNOT_FOUND) << page;
        if (expected.made) {
            wxString made = FormatNoteTime(*EngineConflictTime(expected.made));
            made.Replace(" ", "&nbsp;");
            EXPECT_NE(page.Find("<b>Copied:</b> " + made), wxNOT_FOUND) << page;
        } else {
            EXPECT_EQ(page.Find("Copied:"), wxNOT_FOUND) << page;
        }
    }
    FocusRow(3);
    EXPECT_EQ(manager->GetPreview()->GetValue(), "milk, eggs");
}

// What Syncthing, Nextcloud and Dropbox keep beside the notes: no row, no
// error box, and untouched by the start's cleaner and by deleting every note.
TEST_F(ManagerTest, SyncEnginesOwnFilesAreNeitherListedNorTouched)
{
    const std::vector<std::pair<wxString, std::string>> engineFiles = {
        {"~syncthing~20260101120000.tmp", "half a transfer"},
        {".syncthing.20260101120000.tmp", "half a transfer"},
        {".stignore", "(?d).DS_Store\n"},
        {"20260101120000.part", "half a download"},
        {".sync_0123abcd.db", "journal"},
        {".owncloudsync.log", "log"},
        {".~lock.Ab3dE9", "lock"},  // shaped like the temporary of a killed save
        {".dropbox", "marker"},
    };
    for (const auto& [name, bytes] : engineFiles)
        WriteRaw(name, bytes);
    fs::create_directory(NotePath(".stfolder"));
    WriteNote("20260101120000", MakeNoteFile("Kept", "kept"));

    NotesManager* manager = StartManager();
    EXPECT_EQ(Titles(), std::vector<wxString>{"Kept"});
    EXPECT_TRUE(m_log->errors.empty());

    // A transfer begins while the Manager runs, beside a note that arrives.
    WriteRaw("~syncthing~20260101130000.tmp", "another transfer");
    WriteNote("20260101130000", MakeNoteFile("Arrived", "arrived"));
    EXPECT_TRUE(PumpUntil([&] { return Titles().size() == 2; }));
    EXPECT_TRUE(m_log->errors.empty());

    manager->GetList()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    {
        QuestionHook yes(wxID_YES);
        wxCommandEvent del(wxEVT_MENU, ID_DELETE);
        manager->ProcessWindowEvent(del);
    }
    EXPECT_TRUE(Titles().empty());
    EXPECT_TRUE(m_log->errors.empty());
    EXPECT_TRUE(fs::is_directory(NotePath(".stfolder")));
    EXPECT_EQ(ReadBytes(NotePath("~syncthing~20260101130000.tmp")), "another transfer");
    for (const auto& [name, bytes] : engineFiles)
        EXPECT_EQ(ReadBytes(NotePath(name)), bytes) << name;
}

// The notes folder is a link into the user's synced tree, and one note a link
// to a file further away: the list follows the folder the link leads to, and
// a change is written into the linked file, the links kept.
TEST_F(ManagerTest, NotesFolderAndNoteFilesKeptElsewhereBehindLinks)
{
    const std::string synced = ToPath(wxGetHomeDir()) + "/Sync/Vellumo-notes";
    const std::string elsewhere = ToPath(wxGetHomeDir()) + "/Sync/elsewhere";
    fs::remove_all(ToPath(wxGetHomeDir()) + "/Sync");
    fs::create_directories(synced);
    fs::create_directories(elsewhere);
    fs::remove_all(ToPath(NotesDir()));
    fs::create_directory_symlink(synced, ToPath(NotesDir()));
    NoteFile first = MakeNoteFile("In the synced tree", "first");
    ASSERT_EQ(WriteNoteFile(synced + "/01", first), WriteResult::Ok);
    NoteFile linked = MakeNoteFile("Linked", "linked");
    ASSERT_EQ(WriteNoteFile(elsewhere + "/02", linked), WriteResult::Ok);
    fs::create_symlink("../elsewhere/02", synced + "/02");
    WriteRaw(".01.Ab3dE9", "half a save");  // left by a killed save

    NotesManager* manager = StartManager();
    EXPECT_EQ(Titles(), (std::vector<wxString>{"In the synced tree", "Linked"}));
    EXPECT_FALSE(fs::exists(synced + "/.01.Ab3dE9"));

    // The list, preview and page follow the folder the link leads to: a new
    // note, and another version of the focused one that keeps its time and size.
    FocusRow(0);
    ASSERT_EQ(manager->GetPreview()->GetValue(), "first");
    NoteFile arrived = MakeNoteFile("Arrived", "arrived");
    ASSERT_EQ(WriteNoteFile(synced + "/03", arrived), WriteResult::Ok);
    ReplaceAsSyncEngine(synced + "/01", MakeNoteFile("In the synced tree", "FIRST"));
    EXPECT_TRUE(PumpUntil([&] { return Titles().size() == 3; })) << "the list does not follow the linked folder";
    EXPECT_TRUE(PumpUntil([&] { return manager->GetPreview()->GetValue() == "FIRST"; }));

    FocusRow(FindRow("Linked"));
    wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
    manager->ProcessWindowEvent(toggle);
    EXPECT_TRUE(m_log->errors.empty());
    EXPECT_TRUE(fs::is_symlink(synced + "/02"));
    NoteFile stored;
    ASSERT_EQ(ReadNoteFile(elsewhere + "/02", stored), NoteReadResult::Ok);
    EXPECT_TRUE(stored.header.HasFlag(NOTE_FLAG_HIDDEN));
    EXPECT_EQ(stored.body, linked.body);
    EXPECT_TRUE(fs::is_symlink(ToPath(NotesDir())));
    EXPECT_EQ(WaitForReloads(1), 1);
}
