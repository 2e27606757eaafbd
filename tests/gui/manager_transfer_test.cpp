// The Manager's backup, restore, export to HTML, print preview and page setup, with the choosers and questions answered.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/defs.h>  // before wx/dcsvg.h, which does not include it
#include <wx/dcsvg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/print.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextxml.h>
#include <wx/toolbar.h>

#include "manager/core/note_transfer.h"
#include "manager/notes_manager.h"
#include "tests/gui/dialog_expectations.h"
#include "tests/gui/manager_fixture.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

/// A rich-text body as the note program writes it, made with the control's own commands.
wxString WrittenBody(const std::function<void(wxRichTextCtrl&)>& write)
{
    // A wxRichTextCtrl needs a parent window, so a throwaway frame hosts it. The callback fills
    // the control with its own editing commands. The XML handler then serialises the buffer into
    // memory, and the bytes are decoded as UTF-8 into the body a note file stores. Tests use this
    // instead of hand-written markup.
    auto* scratch = new wxFrame(nullptr, wxID_ANY, "scratch");
    auto* ctrl = new wxRichTextCtrl(scratch, wxID_ANY);
    write(*ctrl);
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    handler.SaveFile(&ctrl->GetBuffer(), out);
    // The string is sized from the stream first, so CopyTo fills it exactly and leaves no trailing
    // zero bytes.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    // The bytes are already copied out of the stream by now, so the frame and its control can go
    // before the result is built.
    scratch->Destroy();
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

// Only the bare names are kept, and they are sorted. Comparisons with expected vectors then do not
// depend on the order in which the directory is iterated. A missing directory makes the iterator
// throw.
std::vector<std::string> FileNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // when WriteFile returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Frames already being destroyed are skipped. After a preview is closed, a wait on this returning
// null ends as soon as the close has begun, not only once the frame is freed.
wxPreviewFrame* FindPreviewFrame()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window); frame && !frame->IsBeingDeleted())
            return frame;
    }
    return nullptr;
}

wxRichTextPrintout* PreviewPrintout(wxPreviewFrame* preview)
{
    // Goes from the preview's control bar to its wxPrintPreview and then to the printout. The cast
    // gives null if the printout is not a rich-text one, which callers assert against.
    return dynamic_cast<wxRichTextPrintout*>(preview->GetControlBar()->GetPrintPreview()->GetPrintout());
}

/// The text a page of the preview's printout draws, as an SVG document.
std::string DrawnPage(wxRichTextPrintout* printout, int page, const std::string& svgPath)
{
    // The printout is pointed at an SVG DC of the page's pixel size, draws one page into it, and
    // is pointed back at the DC the preview uses. The inner block ends the SVG DC before its file
    // is read back.
    wxDC* shown = printout->GetDC();
    {
        int width = 0, height = 0;
        printout->GetPageSizePixels(&width, &height);
        wxSVGFileDC svg(wxString::FromUTF8(svgPath), width, height);
        printout->SetDC(&svg);
        printout->OnPrintPage(page);
        // Restored because the preview keeps drawing through this printout after the test is done
        // with it.
        printout->SetDC(shown);
    }
    return ReadBytes(svgPath);
}

/// The printout's page count once the preview has laid out its first page.
int PageCount(wxRichTextPrintout* printout)
{
    // GetPageInfo reports wxRICHTEXT_PRINT_MAX_PAGES as the upper page until the printout has
    // paginated, so events are pumped until that value changes. The first and last page to print
    // are read but not used.
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    PumpUntil([&] {
        printout->GetPageInfo(&minPage, &maxPage, &from, &to);
        return maxPage != wxRICHTEXT_PRINT_MAX_PAGES;
    });
    return maxPage;
}

}  // namespace

class ManagerTransferTest : public ManagerTest {
protected:
    void TearDown() override
    {
        // A preview still open goes with the Manager's window, as when the program ends.
        std::error_code ignored;
        // Removes every folder made by Folder, and does so before the base teardown. The
        // error_code overload keeps a test that made no folders from throwing here.
        fs::remove_all(Home() + "/folders", ignored);
        ManagerTest::TearDown();
    }

    static std::string Home() { return std::getenv("HOME"); }

    /// A new empty folder outside the data directory.
    std::string Folder(const std::string& name) const
    {
        // create_directories also succeeds when the path exists, so each test uses a distinct name
        // for each folder it needs.
        const std::string path = Home() + "/folders/" + name;
        fs::create_directories(path);
        return path;
    }

    /// Exports the first row into a new folder and gives the page it wrote there.
    std::string ExportFirstNote(const std::string& page)
    {
        // One row is selected, so no "all notes" question comes. The only box left is the result,
        // answered Yes, and the chooser is answered with the new folder.
        const std::string target = Folder("export");
        Select({0});
        QuestionHook yes(wxID_YES, wxString::FromUTF8(target));
        Command(ID_EXPORT);
        EXPECT_EQ(yes.questions.size(), 1u);
        if (!yes.questions.empty()) {
            EXPECT_EQ(yes.questions[0].message, "1 Notes exported successfully");
        }
        return ReadBytes(target + "/" + page);
    }

    void Command(int id)
    {
        // The event goes straight into the Manager's handlers, as a menu or tool click would.
        // Every box it raises has therefore been answered by the time this returns.
        wxCommandEvent event(wxEVT_MENU, id);
        m_manager->ProcessWindowEvent(event);
    }

    void Select(std::initializer_list<long> rows)
    {
        NoteListCtrl* list = m_manager->GetList();
        // Index -1 applies the state to every row, so earlier selections are dropped first. This
        // makes Select({}) leave nothing selected.
        list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
};

TEST_F(ManagerTransferTest, BackupCopiesSelectedOrAllListedNotesIntoANewStampedFolder)
{
    // Five notes that are listed in this order, so rows 1 and 3 below are names[1] and names[3].
    const char* names[] = {"20260101000001", "20260101000002", "20260101000003", "20260101000004", "20260101000005"};
    for (int i = 0; i < 5; ++i)
        WriteNote(names[i], MakeNoteFile(wxString::Format("Note %d", i + 1), wxString::Format("body %d", i + 1)));
    // Ten bytes that are not a note. The listing reports it as an error, which is cleared below,
    // and the all-notes backup must not copy it.
    WriteRaw("broken", "0123456789");
    StartManager();
    ASSERT_EQ(Titles().size(), 5u);
    EXPECT_TRUE(m_manager->GetMainToolBar()->GetToolEnabled(ID_BACKUP));
    m_log->errors.clear();  // the unreadable file, reported by the listing

    // Two of five selected: exactly those, no question.
    const std::string first = Folder("first");
    Select({1, 3});
    // The stamp is taken while the command runs, so it must lie between the stamps of these two
    // times. Both are fixed-width strings of 14 digits, which makes string order match time order:
    // a stamp ending in ...05 sorts between ...04 and ...06.
    const std::time_t before = std::time(nullptr);
    {
        QuestionHook hook(wxID_YES, wxString::FromUTF8(first));
        // Its own boxes give the activation back to the frame: no refresh then.
        bool busyWhileAsked = false;
        // Runs while a box is shown. This records that the Manager counts as busy for as long as
        // its own boxes are up.
        hook.whileAsked = [&] { busyWhileAsked = m_manager->IsBusy(); };
        Command(ID_BACKUP);
        EXPECT_TRUE(busyWhileAsked);
        EXPECT_FALSE(m_manager->IsBusy());
        EXPECT_EQ(hook.folderChoosers, std::vector<wxString>{"Choose target folder:"});
        ASSERT_EQ(hook.questions.size(), 1u);
        EXPECT_EQ(hook.questions[0].message, "2 Notes backuped successfully");
        EXPECT_EQ(hook.questions[0].caption, "Backup Notes");
        EXPECT_TRUE(hook.questions[0].style & wxICON_INFORMATION);
    }
    const std::time_t after = std::time(nullptr);
    const std::vector<std::string> made = FileNames(first);
    ASSERT_EQ(made.size(), 1u);
    // A seven-letter prefix followed by exactly 14 digits, so substr(7) below leaves only the
    // digits.
    ASSERT_TRUE(std::regex_match(made[0], std::regex("Vellumo[0-9]{14}")));
    const std::string stamp = made[0].substr(7);
    EXPECT_TRUE(BackupStamp(before) <= stamp && stamp <= BackupStamp(after)) << stamp;
    const std::string folder = first + "/" + made[0];
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the permission bits are compared, so the created folder must be owner-only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{names[1], names[3]}));
    for (const std::string& name : FileNames(folder))
        EXPECT_EQ(ReadBytes(folder + "/" + name), ReadBytes(NotePath(name)));
    // Backup only reads the notes, so the note program is never asked to reload.
    EXPECT_EQ(m_receiver->CountServed(), 0);

    // None selected: asked, then every listed note, the unreadable file not.
    const std::string all = Folder("all");
    Select({});
    {
        QuestionHook no(wxID_NO, wxString::FromUTF8(all));
        Command(ID_BACKUP);
        ASSERT_EQ(no.questions.size(), 1u);
        EXPECT_EQ(no.questions[0].message, "Backup all notes?");
        EXPECT_EQ(no.questions[0].caption, "Backup Notes");
        // The mask includes wxNO_DEFAULT but the expected value leaves it out, so this question's
        // default button is Yes. The restore question below expects the opposite.
        EXPECT_EQ(no.questions[0].style & (wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT), wxYES_NO | wxICON_QUESTION);
        // Answering No ends the command before any folder is asked for, so nothing is written.
        EXPECT_TRUE(no.folderChoosers.empty());
    }
    EXPECT_TRUE(FileNames(all).empty());
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(all));
        Command(ID_BACKUP);
        // The first question is "Backup all notes?" and the second is the result box.
        ASSERT_EQ(yes.questions.size(), 2u);
        EXPECT_EQ(yes.questions[1].message, "5 Notes backuped successfully");
    }
    ASSERT_EQ(FileNames(all).size(), 1u);
    const std::string allFolder = all + "/" + FileNames(all)[0];
    // Exactly the five note names: the unreadable file that sits beside them in the notes
    // directory is not copied.
    EXPECT_EQ(FileNames(allFolder), std::vector<std::string>(std::begin(names), std::end(names)));
    for (const char* name : names)
        EXPECT_EQ(ReadBytes(allFolder + "/" + name), ReadBytes(NotePath(name)));

    // A cancelled chooser ends it without a word.
    {
        QuestionHook cancel(wxID_YES);
        // One row is selected, so the only box would be the chooser. The hook is given no folder
        // for it.
        Select({0});
        Command(ID_BACKUP);
        EXPECT_EQ(cancel.folderChoosers.size(), 1u);
        EXPECT_TRUE(cancel.questions.empty());
    }
    // Covers everything since the listing's error was cleared: no step of this test logs anything.
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(ManagerTransferTest, BackupReportsWhatItCannotDoAndCountsOnlyWhatItWrote)
{
    for (const char* title : {"Alpha", "Beta", "Gamma"})
        WriteNote(title, MakeNoteFile(title, title));
    StartManager();
    Select({0, 1, 2});
    m_log->errors.clear();

    // Backups within the same second: the folder is there already; nothing is copied into it.
    const std::string busy = Folder("busy");
    const std::time_t now = std::time(nullptr);
    // A folder is made for each of the next 30 seconds. Whichever second the backup stamps, its
    // folder name is already taken: started at t, the folders t through t+29 exist, which leaves
    // room for a slow run.
    for (std::time_t t = now; t < now + 30; ++t)
        fs::create_directory(busy + "/Vellumo" + BackupStamp(t));
    {
        QuestionHook hook(wxID_YES, wxString::FromUTF8(busy));
        Command(ID_BACKUP);
        // A failure shows no result box; the error goes only to the log.
        EXPECT_TRUE(hook.questions.empty());
    }
    ASSERT_FALSE(m_log->errors.empty());
    EXPECT_TRUE(m_log->errors.back().StartsWith("Unable to create backup folder 'Vellumo"));
    EXPECT_TRUE(m_log->errors.back().EndsWith("' at:\n" + wxString::FromUTF8(busy))) << m_log->errors.back();
    // Each pre-made folder is still empty, so nothing was copied into a folder that already
    // existed.
    for (const std::string& name : FileNames(busy))
        EXPECT_TRUE(FileNames(busy + "/" + name).empty()) << name;

    // A file where a folder was chosen.
    m_log->errors.clear();
    const std::string file = Folder("plain") + "/file";
    // The chosen path is an existing plain file, not a folder.
    WriteFile(file, "x");
    {
        QuestionHook hook(wxID_YES, wxString::FromUTF8(file));
        Command(ID_BACKUP);
        EXPECT_TRUE(hook.questions.empty());
    }
    EXPECT_EQ(m_log->errors, std::vector<wxString>{"Unable to locate target folder at\n:" + wxString::FromUTF8(file)});

    // A folder that takes nothing new.
    const std::string frozen = Folder("frozen");
    {
        // The read-only state holds only within this block, so the folder can still be removed in
        // teardown.
        ReadOnlyFolder readOnly(frozen);
        m_log->errors.clear();
        QuestionHook hook(wxID_YES, wxString::FromUTF8(frozen));
        Command(ID_BACKUP);
        EXPECT_TRUE(hook.questions.empty());
        ASSERT_FALSE(m_log->errors.empty());
        EXPECT_TRUE(m_log->errors.back().StartsWith("Unable to create backup folder"));
    }

    // A note gone since it was listed: reported with its path, not counted, the others copied.
    m_log->errors.clear();
    const std::string partial = Folder("partial");
    // The note is removed after it was listed, so its row is still there and still selected from
    // the start of the test.
    fs::remove(NotePath("Beta"));
    {
        QuestionHook hook(wxID_YES, wxString::FromUTF8(partial));
        Command(ID_BACKUP);
        ASSERT_EQ(hook.questions.size(), 1u);
        EXPECT_EQ(hook.questions[0].message, "2 Notes backuped successfully");
    }
    // The failed note is named by its title and its full path, and it is left out of the count of
    // two.
    EXPECT_EQ(m_log->errors, std::vector<wxString>{"Backup note 'Beta' failed\n" + wxString::FromUTF8(NotePath("Beta"))});
    ASSERT_EQ(FileNames(partial).size(), 1u);
    EXPECT_EQ(FileNames(partial + "/" + FileNames(partial)[0]), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(ManagerTransferTest, RestoreCopiesRegularFilesWithoutReplacingThenReloads)
{
    WriteNote("N", MakeNoteFile("Existing", "existing"));
    WriteNote("N_1", MakeNoteFile("Existing one", "existing one"));
    // N and N_1 are both taken, so a restored N must go past both and land as N_2.
    const std::string notesBefore = ReadBytes(NotePath("N")), oneBefore = ReadBytes(NotePath("N_1"));

    const std::string outside = Folder("outside");
    const std::string backup = Folder("backup");
    // The restore folder: a note named like one there, another note, a file
    // that is no note, and what is never taken: hidden files, folders, links.
    const auto put = [&](const std::string& path, const NoteFile& note) {
        // Each file is written as a real note in the notes directory and then moved out.
        // Everything placed in the folders therefore holds valid note bytes.
        WriteNote("staging", note);
        fs::rename(NotePath("staging"), path);
    };
    put(backup + "/N", MakeNoteFile("Restored N", "restored"));
    put(backup + "/20260202020202", MakeNoteFile("Other", "other"));
    WriteFile(backup + "/junk.txt", "not a note");
    put(backup + "/.hidden", MakeNoteFile("Hidden file"));
    fs::create_directory(backup + "/sub");
    put(backup + "/sub/inner", MakeNoteFile("Inner"));
    put(outside + "/secret", MakeNoteFile("Outside"));
    // The link points at a note outside the restore folder. It must not be followed.
    fs::create_symlink(outside + "/secret", backup + "/link");
    const std::string restoredN = ReadBytes(backup + "/N");

    StartManager();
    // Before the restore, only the two notes in the notes directory are listed.
    ASSERT_EQ(Titles(), (std::vector<wxString>{"Existing", "Existing one"}));
    EXPECT_TRUE(m_manager->GetMainToolBar()->GetToolEnabled(ID_RESTORE));

    // The default button is No, and No leaves everything.
    const wxString question = "Are you sure you want to restore notes from:\n" + wxString::FromUTF8(backup) +
                              "\n\nMake sure this folder only composed of backuped data file before proceed!\n"
                              "Restore of wrong folder may result in crash.";
    {
        QuestionHook no(wxID_NO, wxString::FromUTF8(backup));
        Command(ID_RESTORE);
        EXPECT_EQ(no.folderChoosers, std::vector<wxString>{"Choose folder with backup data:"});
        ASSERT_EQ(no.questions.size(), 1u);
        EXPECT_EQ(no.questions[0].message, question);
        EXPECT_EQ(no.questions[0].caption, "Import Notes");
        // Here the masked style must include wxNO_DEFAULT, so No is the default button, unlike in
        // backup.
        EXPECT_EQ(no.questions[0].style & (wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT),
                  wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT);
    }
    // No leaves the notes directory at its two files.
    EXPECT_EQ(NoteFileNames().size(), 2u);

    m_log->errors.clear();
    int reloadsAtResult = -1;
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(backup));
        // Records the reload count while the result box is up, to show that the reload comes only
        // after the box.
        yes.whileAsked = [&] { reloadsAtResult = m_receiver->CountServed(); };
        Command(ID_RESTORE);
        ASSERT_EQ(yes.questions.size(), 2u);
        EXPECT_EQ(yes.questions[1].message, "2 Notes restored successfully");
        EXPECT_EQ(yes.questions[1].caption, "Restore Notes");
        EXPECT_TRUE(yes.questions[1].style & wxICON_INFORMATION);
    }
    std::vector<wxString> files = NoteFileNames();
    std::sort(files.begin(), files.end());
    // The other note keeps its own name, and N becomes N_2. The junk file, hidden file, subfolder
    // and link are not copied.
    EXPECT_EQ(files, (std::vector<wxString>{"20260202020202", "N", "N_1", "N_2"}));
    EXPECT_EQ(ReadBytes(NotePath("N")), notesBefore);
    EXPECT_EQ(ReadBytes(NotePath("N_1")), oneBefore);
    EXPECT_EQ(ReadBytes(NotePath("N_2")), restoredN);
    // The list shows the restored notes; the file that is no note stays where it was, named in one message.
    EXPECT_EQ(Titles(), (std::vector<wxString>{"Existing", "Existing one", "Other", "Restored N"}));
    EXPECT_EQ(m_log->errors, std::vector<wxString>{"These files are not notes and were not restored:\n" +
                                                   wxString::FromUTF8(backup) + "/junk.txt"});
    // The note program hears of it once, after the result box.
    EXPECT_EQ(reloadsAtResult, 0);
    // Exactly one reload for this restore.
    EXPECT_EQ(WaitForReloads(1), 1);
    EXPECT_FALSE(m_manager->IsBusy());

    // An empty folder: a count of 0, still a reload.
    const std::string empty = Folder("empty");
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(empty));
        Command(ID_RESTORE);
        ASSERT_EQ(yes.questions.size(), 2u);
        EXPECT_EQ(yes.questions[1].message, "0 Notes restored successfully");
    }
    // The count is cumulative, so the empty restore adds a second reload even though nothing was
    // copied.
    EXPECT_EQ(WaitForReloads(2), 2);
}

TEST_F(ManagerTransferTest, RestoreReportsFoldersItCannotReadOrWriteTo)
{
    WriteNote("kept", MakeNoteFile("Kept", "kept"));
    const std::string backup = Folder("backup");
    WriteNote("staging", MakeNoteFile("From backup", "b"));
    fs::rename(NotePath("staging"), backup + "/20260303030303");
    StartManager();

    // The folder vanishes between the choice and the listing.
    m_log->errors.clear();
    const std::string gone = Folder("gone");
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(gone));
        // The folder is deleted while the confirm question is up. The listing that follows fails,
        // the only box shown is the question, and there is no result box and no reload.
        yes.whileAsked = [&] { fs::remove_all(gone); };
        Command(ID_RESTORE);
        EXPECT_EQ(yes.questions.size(), 1u);
    }
    EXPECT_EQ(m_log->errors, std::vector<wxString>{"Unable to open restore folder:\n" + wxString::FromUTF8(gone)});
    EXPECT_EQ(m_receiver->CountServed(), 0);

    // A notes directory that takes nothing new: each file reported with its path, none counted.
    ReadOnlyFolder readOnly(ToPath(NotesDir()));
    m_log->errors.clear();
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(backup));
        Command(ID_RESTORE);
        ASSERT_EQ(yes.questions.size(), 2u);
        // The result box is still shown, with a count of 0, because the copy failed for every
        // file.
        EXPECT_EQ(yes.questions[1].message, "0 Notes restored successfully");
    }
    EXPECT_EQ(m_log->errors,
              std::vector<wxString>{"Restore of file '20260303030303' failed\n" + NotesDir() + "/20260303030303"});
    // Nothing new landed beside the existing note.
    EXPECT_EQ(NoteFileNames(), std::vector<wxString>{"kept"});
}

TEST_F(ManagerTransferTest, ExportWritesEachNoteAsHtmlUnderItsSafeTitleNeverReplacing)
{
    // Bold text, red text and a two-item bullet list, to check that the export keeps the
    // formatting.
    const wxString formatted = WrittenBody([](wxRichTextCtrl& ctrl) {
        ctrl.BeginBold();
        ctrl.WriteText("Bold words");
        ctrl.EndBold();
        ctrl.BeginTextColour(wxColour(255, 0, 0));
        ctrl.WriteText(" red words");
        ctrl.EndTextColour();
        ctrl.Newline();
        ctrl.BeginStandardBullet("standard/circle", 100, 60);
        ctrl.WriteText("first item");
        ctrl.Newline();
        ctrl.WriteText("second item");
        ctrl.EndStandardBullet();
    });
    // A slash in the title cannot be used in a file name. The expected names show that it and the
    // colon both become a space.
    NoteFile slash = MakeNoteFile("a/b");
    slash.body = FromWx(formatted);
    WriteNote("01", slash);
    WriteNote("02", MakeNoteFile("a:b", wxString::FromUTF8("colon text \xC3\xA9t\xC3\xA9 \xE2\x82\xAC")));
    // Two notes with empty titles give ".html" and then "_1.html". A clash adds the next free _N
    // suffix.
    WriteNote("03", MakeNoteFile("", "untitled one"));
    WriteNote("04", MakeNoteFile("", "untitled two"));
    StartManager();
    EXPECT_TRUE(m_manager->GetMainToolBar()->GetToolEnabled(ID_EXPORT));

    const std::string target = Folder("export");
    Select({});
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(target));
        Command(ID_EXPORT);
        EXPECT_EQ(yes.folderChoosers, std::vector<wxString>{"Choose target folder:"});
        ASSERT_EQ(yes.questions.size(), 2u);
        EXPECT_EQ(yes.questions[0].message, "Export all notes?");
        EXPECT_EQ(yes.questions[0].caption, "Export Notes");
        EXPECT_EQ(yes.questions[1].message, "4 Notes exported successfully");
        EXPECT_EQ(yes.questions[1].caption, "Export Notes");
    }
    // Sorted by byte value: '.' comes before '_', which comes before 'a'. "a b.html" is the slash
    // note, so it was written before the colon note.
    EXPECT_EQ(FileNames(target), (std::vector<std::string>{".html", "_1.html", "a b.html", "a b_1.html"}));
    const std::string html = ReadBytes(target + "/a b.html");
    EXPECT_NE(html.find("<b>Bold words</b>"), std::string::npos) << html;
    // Lowercased, so the colour matches whether it was written as upper or lower case hex.
    EXPECT_NE(wxString::FromUTF8(html).Lower().Find("#ff0000"), wxNOT_FOUND) << html;
    EXPECT_NE(html.find("red words"), std::string::npos);
    EXPECT_NE(html.find("<li>"), std::string::npos) << html;
    EXPECT_NE(html.find("second item"), std::string::npos);
    // Text beyond ASCII in UTF-8, and the page says so.
    const std::string colon = ReadBytes(target + "/a b_1.html");
    EXPECT_NE(colon.find("colon text \xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), std::string::npos) << colon;
    EXPECT_NE(colon.find("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
              std::string::npos)
        << colon;
    std::string untitled = ReadBytes(target + "/.html") + ReadBytes(target + "/_1.html");
    EXPECT_NE(untitled.find("untitled one"), std::string::npos);
    EXPECT_NE(untitled.find("untitled two"), std::string::npos);
    EXPECT_EQ(m_receiver->CountServed(), 0);

    // Again for the selected note: the earlier file stays, the new one takes the next number.
    const std::string earlier = ReadBytes(target + "/a b.html");
    // FindRow's row is cast to long to fit the initializer list.
    Select({static_cast<long>(FindRow("a/b"))});
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(target));
        Command(ID_EXPORT);
        ASSERT_EQ(yes.questions.size(), 1u);
        EXPECT_EQ(yes.questions[0].message, "1 Notes exported successfully");
    }
    EXPECT_EQ(ReadBytes(target + "/a b.html"), earlier);
    // "a b.html" and "a b_1.html" already exist, so the same note is written to "a b_2.html" with
    // the same bytes.
    EXPECT_EQ(ReadBytes(target + "/a b_2.html"), earlier);
}

TEST_F(ManagerTransferTest, ExportWritesBulletedAndNumberedParagraphsAsLists)
{
    const char* lines[] = {"intro", "apple", "pear", "seed", "between", "one", "two", "last"};
    const wxString body = WrittenBody([&](wxRichTextCtrl& ctrl) {
        // Each Newline starts a new paragraph, so the eight words become buffer children 0 to 7.
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            if (i > 0)
                ctrl.Newline();
            ctrl.WriteText(lines[i]);
        }
        // Paragraph attributes as the note's bullet and normal styles set them:
        // bullets at indent 0, plain paragraphs saying "no bullet".
        const auto bullet = [](int indent) {
            wxRichTextAttr attr;
            attr.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_SYMBOL);
            attr.SetBulletText(wxString::FromUTF8("\xE2\x80\xA2"));
            attr.SetLeftIndent(indent, 60);
            return attr;
        };
        const auto numbered = [](int number) {
            wxRichTextAttr attr;
            attr.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES);
            attr.SetBulletNumber(number);
            attr.SetLeftIndent(0, 60);
            return attr;
        };
        wxRichTextAttr plain;
        plain.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_NONE);
        plain.SetLeftIndent(0, 0);
        // Matched to lines by index: intro and last keep default attributes. Apple and pear are
        // bullets at indent 0, and seed is a bullet at indent 60, so it is nested. Between is
        // plain, and one and two are numbered.
        const wxRichTextAttr styles[] = {wxRichTextAttr(), bullet(0), bullet(0),    bullet(60),
                                         plain,            numbered(1), numbered(2), wxRichTextAttr()};
        for (std::size_t i = 0; i < std::size(styles); ++i)
            wxDynamicCast(ctrl.GetBuffer().GetChild(i), wxRichTextParagraph)->SetAttributes(styles[i]);
    });
    NoteFile note = MakeNoteFile("Lists");
    note.body = FromWx(body);
    WriteNote("lists", note);
    StartManager();
    // The preview text shows eight lines, so the body has the eight paragraphs expected.
    ASSERT_EQ(m_manager->GetPreview()->GetValue(), "intro\napple\npear\nseed\nbetween\none\ntwo\nlast");

    const std::string html = ExportFirstNote("Lists.html");
    // The lists and their items, in the order the page has them.
    const std::regex shape(R"(<ul>|</ul>|<ol[^>]*>|</ol>|<li>|</li>|\b(?:intro|apple|pear|seed|between|one|two|last)\b)");
    std::string outline;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), shape); it != std::sregex_iterator(); ++it)
        outline += (outline.empty() ? "" : " ") + it->str();
    EXPECT_EQ(outline, "intro <ul> <li> apple <li> pear <ul> <li> seed </ul> </ul> between "
                       "<ol type=\"1\"> <li> one <li> two </ol> last")
        << html;
}

// The writer puts text into the page as it stands: a "<" in a note began
// markup, and a note quoting a script tag ran it in the browser.
TEST_F(ManagerTransferTest, ExportWritesTheTextOfANoteAsText)
{
    // The text holds <, > and & signs, a script tag and an entity that is already written as text.
    WriteNote("code", MakeNoteFile("Code", "if a < b && c > d: <script>alert(1)</script> &amp;"));
    StartManager();
    const std::string html = ExportFirstNote("Code.html");
    // The entity that was already there is escaped again, as &amp;amp;, so it shows as typed
    // rather than being decoded.
    EXPECT_NE(html.find("if a &lt; b &amp;&amp; c &gt; d: &lt;script&gt;alert(1)&lt;/script&gt; &amp;amp;"),
              std::string::npos)
        << html;
    // No raw script tag survives anywhere in the page.
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
}

TEST_F(ManagerTransferTest, ExportReportsUnreadableBodiesAndUnwritableFolders)
{
    WriteNote("good", MakeNoteFile("Good", "good text"));
    NoteFile broken = MakeNoteFile("Broken body");
    // The body's markup is never closed, so reading it fails. The note is reported by its path and
    // not counted.
    broken.body = u"<richtext><paragraph>never closed";
    WriteNote("broken", broken);
    StartManager();
    m_log->errors.clear();

    const std::string target = Folder("export");
    Select({0, 1});
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(target));
        Command(ID_EXPORT);
        ASSERT_EQ(yes.questions.size(), 1u);
        EXPECT_EQ(yes.questions[0].message, "1 Notes exported successfully");
    }
    EXPECT_EQ(m_log->errors, std::vector<wxString>{"Error reading data file at:\n" + NotesDir() + "/broken"});
    EXPECT_EQ(FileNames(target), std::vector<std::string>{"Good.html"});

    const std::string frozen = Folder("frozen");
    // The folder stays read-only until the end of the test.
    ReadOnlyFolder readOnly(frozen);
    m_log->errors.clear();
    Select({static_cast<long>(FindRow("Good"))});
    {
        QuestionHook yes(wxID_YES, wxString::FromUTF8(frozen));
        Command(ID_EXPORT);
        ASSERT_EQ(yes.questions.size(), 1u);
        EXPECT_EQ(yes.questions[0].message, "0 Notes exported successfully");
    }
    EXPECT_EQ(m_log->errors,
              std::vector<wxString>{"Backup note 'Good' failed\n" + wxString::FromUTF8(frozen) + "/Good.html"});
}

TEST_F(ManagerTransferTest, PrintPreviewsTheFocusedNoteWithTitleHeaderAndPageCounter)
{
    // Three paragraphs, each after the first on a page of its own.
    const wxString threePages = WrittenBody([](wxRichTextCtrl& ctrl) {
        ctrl.WriteText("page one");
        ctrl.Newline();
        ctrl.WriteText("page two");
        ctrl.Newline();
        ctrl.WriteText("page three");
        wxRichTextBuffer& buffer = ctrl.GetBuffer();
        // Page breaks on paragraphs 1 and 2 start a new page before each of them, giving three
        // pages in all.
        for (int i = 1; i < 3; ++i) {
            auto* paragraph = wxDynamicCast(buffer.GetChild(i), wxRichTextParagraph);
            wxRichTextAttr attr = paragraph->GetAttributes();
            attr.SetPageBreak();
            paragraph->SetAttributes(attr);
        }
    });
    NoteFile note = MakeNoteFile("Three pages");
    note.body = FromWx(threePages);
    WriteNote("three", note);
    WriteNote("short", MakeNoteFile("Short", "one line"));
    StartManager();
    // Printing uses the focused row, not the selection.
    FocusRow(FindRow("Three pages"));
    ASSERT_EQ(m_manager->GetPreview()->GetValue(), "page one\npage two\npage three");

    Command(ID_PRINT);
    wxPreviewFrame* preview = FindPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTitle(), "Vellumo Manager - Print");
    EXPECT_FALSE(m_manager->IsEnabled());  // the preview holds the other windows until it closes
    wxRichTextPrintout* printout = PreviewPrintout(preview);
    ASSERT_NE(printout, nullptr);
    // Waits for pagination; the two page breaks give 3.
    EXPECT_EQ(PageCount(printout), 3);
    const wxRichTextHeaderFooterData& pages = printout->GetHeaderFooterData();
    for (wxRichTextOddEvenPage side : {wxRICHTEXT_PAGE_ODD, wxRICHTEXT_PAGE_EVEN}) {
        EXPECT_EQ(pages.GetHeaderText(side, wxRICHTEXT_PAGE_CENTRE), "Three pages");
        // The placeholders are stored as given and filled in only when a page is drawn, as checked
        // below.
        EXPECT_EQ(pages.GetFooterText(side, wxRICHTEXT_PAGE_CENTRE), "@PAGENUM@ / @PAGESCNT@");
        EXPECT_EQ(pages.GetHeaderText(side, wxRICHTEXT_PAGE_LEFT), "");
        EXPECT_EQ(pages.GetFooterText(side, wxRICHTEXT_PAGE_RIGHT), "");
    }
    // The counter is filled in on every page, under the title.
    for (int page = 1; page <= 3; ++page) {
        // The same SVG path is reused for every page. For page 2, the drawn text must contain ">2
        // / 3<".
        const std::string svg = DrawnPage(printout, page, Home() + "/page.svg");
        EXPECT_NE(svg.find(wxString::Format(">%d / 3<", page).ToStdString()), std::string::npos) << svg;
        EXPECT_NE(svg.find(">Three pages<"), std::string::npos);
    }
    preview->Close(true);
    // Close(true) forces the frame shut. The Manager is enabled again only once the preview is
    // gone.
    EXPECT_TRUE(PumpUntil([&] { return FindPreviewFrame() == nullptr; }));
    EXPECT_TRUE(m_manager->IsEnabled());
    EXPECT_FALSE(m_manager->IsBusy());

    // The header follows the note printed next.
    FocusRow(FindRow("Short"));
    Command(ID_PRINT);
    preview = FindPreviewFrame();
    ASSERT_NE(preview, nullptr);
    printout = PreviewPrintout(preview);
    ASSERT_NE(printout, nullptr);
    // A new printout whose header takes the newly focused note's title, so the first note's title
    // is not carried over.
    EXPECT_EQ(printout->GetHeaderFooterData().GetHeaderText(wxRICHTEXT_PAGE_ODD, wxRICHTEXT_PAGE_CENTRE), "Short");
    EXPECT_EQ(PageCount(printout), 1);
}

TEST_F(ManagerTransferTest, PageSetupBeforeTheFirstPrintHoldsForItAndAnEmptyListPrintsNothing)
{
    StartManager();
    ASSERT_TRUE(Titles().empty());
    EXPECT_TRUE(m_manager->GetMainToolBar()->GetToolEnabled(ID_PRINT_TOOL));
    const wxMenu* menu = m_manager->GetPrintMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), ID_PRINT);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "Print...\tCtrl+P");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), ID_PAGE_SETUP);
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(), "Page Setup...");

    // With an empty list there is nothing to print, so no preview opens.
    Command(ID_PRINT);
    EXPECT_EQ(FindPreviewFrame(), nullptr);

    // The page setup dialog is answered with landscape through the dialog expectation. Afterwards
    // the Manager holds its printing object.
    wxTEST_DIALOG(Command(ID_PAGE_SETUP), ExpectPageSetup(wxLANDSCAPE));
    ASSERT_NE(m_manager->GetPrinting(), nullptr);
    EXPECT_FALSE(m_manager->IsBusy());

    WriteNote("later", MakeNoteFile("Later", "written after the page setup"));
    // An empty string refreshes the list so the note written after setup is shown.
    m_manager->RefreshList(wxString());
    ASSERT_EQ(Titles(), std::vector<wxString>{"Later"});
    Command(ID_PRINT);
    wxPreviewFrame* preview = FindPreviewFrame();
    ASSERT_NE(preview, nullptr);
    // The orientation chosen before any print carries into the first preview.
    EXPECT_EQ(preview->GetControlBar()->GetPrintPreview()->GetPrintDialogData().GetPrintData().GetOrientation(),
              wxLANDSCAPE);
}

TEST_F(ManagerTransferTest, PrintToolOpensThePrintMenu)
{
    StartManager();
    bool looked = false, shown = false;
    // The menu runs its own loop; this runs inside it, looks and closes the menu.
    m_manager->CallAfter([&] {
        GtkWidget* menu = m_manager->GetPrintMenu()->m_menu;
        looked = true;
        shown = gtk_widget_get_visible(menu);
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    Command(ID_PRINT_TOOL);
    // Pumped in case the queued call had not run by the time the popup returned.
    ASSERT_TRUE(PumpUntil([&] { return looked; }));
    EXPECT_TRUE(shown);
}
