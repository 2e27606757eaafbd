// What the user typed reaches the disk: soon after typing, across a reload, and never silently not at all.
#include <filesystem>
#include <sys/stat.h>

#include <wx/msgdlg.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

// Fixture for a single stored note; m_frame holds the frame it starts, and the tests reach the
// notes through it.
class NoteSavingTest : public VellumoTest {
protected:
    // Stores one note titled "Draft" with body "first line" at (200, 150) under the given file
    // name, then starts the frame; it returns nullptr when no note was opened, which each caller
    // asserts against.
    NoteWidget* StartWithOneNote(const wxString& name = "20260101120000")
    {
        WriteDefaultConfig();
        NoteFile file = MakeNoteFile("Draft", "first line");
        file.header.x = 200;
        file.header.y = 150;
        WriteNote(name, file);
        m_frame = StartFrame();
        return m_frame->m_notes.empty() ? nullptr : m_frame->m_notes.front();
    }

    // Reads the note back from disk; if the read fails it returns an empty string, so the Contains
    // checks fail instead of reading a half-filled NoteFile.
    wxString StoredBody(const wxString& name = "20260101120000") const
    {
        NoteFile file;
        return ReadNote(name, file) ? ToWx(file.body) : wxString();
    }

    NoteFrame* m_frame = nullptr;
};

// Inode plus modification time to the nanosecond: if the file is written again, whether in place
// or replaced by a new file, the stamp no longer compares equal.
struct FileStamp {
    ino_t inode = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const
    {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp Stamp(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return FileStamp{st.st_ino, st.st_mtim};
}

} // namespace

TEST_F(NoteSavingTest, TypingIsWrittenSoonWhileTheNoteKeepsTheFocus)
{
    NoteWidget* note = StartWithOneNote();
    ASSERT_NE(note, nullptr);
    note->Raise();
    note->GetBody()->SetFocus();
    // Focus comes through window events, so it is waited for, with the longer timeout given as the
    // second argument.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == note->GetBody(); }, 10000));
    // The caret goes to the end so that the simulated keys append and the body ends with " typed".
    note->GetBody()->MoveEnd();

    wxUIActionSimulator sim;
    sim.Text(" typed");
    ASSERT_TRUE(PumpUntil([&] { return note->GetBody()->GetValue().EndsWith(" typed"); }, 10000));
    // Written without the note losing the focus, a few seconds after the last key.
    EXPECT_TRUE(PumpUntil([&] { return StoredBody().Contains(" typed"); }, 15000));
    EXPECT_EQ(wxWindow::FindFocus(), note->GetBody());
    EXPECT_FALSE(note->IsModified());
    // The footer gives the time of that save, not the one the note was loaded with.
    NoteFile stored;
    ASSERT_TRUE(ReadNote("20260101120000", stored));
    EXPECT_NE(stored.header.modified, 1700000100);
    EXPECT_EQ(note->m_dateText->GetLabel(), " " + FormatNoteTime(stored.header.modified));

    // Nothing changed since: an idle note is not written again.
    const FileStamp saved = Stamp(NotePath("20260101120000"));
    Pump(3000);
    EXPECT_TRUE(Stamp(NotePath("20260101120000")) == saved);
}

TEST_F(NoteSavingTest, FailedSaveIsReportedOnceAndRetried)
{
    NoteWidget* note = StartWithOneNote();
    ASSERT_NE(note, nullptr);
    // WriteText marks the note modified, so Save has something it must write.
    note->GetBody()->WriteText("kept ");
    // A notes folder that is gone refuses the new file, also to root.
    const std::string notes = ToPath(NotesDir());
    fs::rename(notes, notes + ".away");

    // Two failing saves but only one logged error: the failure is reported the first time and not
    // repeated, while the note stays modified so that a later save retries.
    EXPECT_FALSE(note->Save());
    EXPECT_FALSE(note->Save());
    EXPECT_TRUE(note->IsModified());
    ASSERT_EQ(m_log->errors.size(), 1u);
    // The error names the note's title in quotes and its full path in the notes folder.
    EXPECT_TRUE(m_log->errors[0].Contains("\"Draft\"")) << m_log->errors[0];
    EXPECT_TRUE(m_log->errors[0].Contains(NotesDir() + "/20260101120000")) << m_log->errors[0];

    fs::rename(notes + ".away", notes);
    // With the folder back the retry succeeds and logs nothing new, so the count stays at one.
    EXPECT_TRUE(note->Save());
    EXPECT_TRUE(StoredBody().Contains("kept "));
    EXPECT_EQ(m_log->errors.size(), 1u);
}

TEST_F(NoteSavingTest, ExitNamesTheNotesItCannotSaveAndAsks)
{
    NoteWidget* note = StartWithOneNote();
    ASSERT_NE(note, nullptr);
    note->GetBody()->WriteText("precious ");
    const std::string notes = ToPath(NotesDir());
    fs::rename(notes, notes + ".away");

    wxString question;
    // Answers the unsaved-notes dialog with the given button and copies its message into the
    // test's string through the reference, for the checks that follow.
    class Capture : public wxExpectModalBase<wxMessageDialog, Capture> {
    public:
        Capture(int answer, wxString& text) : m_answer(answer), m_text(text) {}

    protected:
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            m_text = dlg->GetMessage();
            return m_answer;
        }
        int m_answer;
        wxString& m_text;
    };

    // Declining keeps the program and the note with its typing.
    bool closed = true;
    // The dialogs are expected in this order: first the exit question, answered Yes, then the list
    // of notes that cannot be saved, answered No; Close(false) is not forced, so that No can veto
    // it.
    wxTEST_DIALOG(closed = m_frame->Close(false), wxExpectModal<wxMessageDialog>(wxYES).Describe("exit question"),
                  Capture(wxID_NO, question).Describe("unsaved notes"));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(question.Contains("\"Draft\"")) << question;
    EXPECT_TRUE(question.Contains(NotesDir() + "/20260101120000")) << question;
    // Pending events run before the check, so a close that went ahead anyway would have removed
    // the note by now.
    Pump(100);
    ASSERT_EQ(m_frame->m_notes.size(), 1u);
    EXPECT_TRUE(m_frame->m_notes[0]->IsModified());

    // Once the folder is back, Exit saves and ends without asking again.
    fs::rename(notes + ".away", notes);
    // Only the exit question is expected here; a second dialog would make wxTEST_DIALOG fail.
    wxTEST_DIALOG(closed = m_frame->Close(false), wxExpectModal<wxMessageDialog>(wxYES).Describe("exit question"));
    EXPECT_TRUE(closed);
    // The frame is gone once g_noteFrame is cleared, which happens through the pumped events.
    EXPECT_TRUE(PumpUntil([] { return g_noteFrame == nullptr; }));
    EXPECT_TRUE(StoredBody().Contains("precious "));
}

TEST_F(NoteSavingTest, ReloadKeepsUnsavedTypingAndTakesTheManagersChange)
{
    // Each case names what the Manager did: flags, x and y are the header written back to the
    // file, while removed means the file is deleted instead.
    struct Case {
        const char* what;
        std::uint8_t flags;
        int x, y;
        bool removed;
    };
    // "untouched" writes back the note's own place (200, 150) and no flags, so the reload finds
    // the header unchanged.
    const Case cases[] = {
        {"moved", 0, 0, 0, false},
        {"hidden", NOTE_FLAG_HIDDEN, 200, 150, false},
        {"untouched", 0, 200, 150, false},
        {"deleted", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh frame, and DiscardFrame at the end of the loop drops it before
        // the next one.
        NoteWidget* note = StartWithOneNote();
        ASSERT_NE(note, nullptr);
        note->GetBody()->MoveEnd();
        note->GetBody()->WriteText(" unsaved");
        ASSERT_TRUE(note->IsModified());

        // The Manager rewrites the header of the stored (older) note, or removes it.
        if (c.removed) {
            fs::remove(NotePath("20260101120000"));
        } else {
            // Only the header is rewritten; the stored body stays "first line", older than the
            // widget's text.
            NoteFile stored;
            ASSERT_TRUE(ReadNote("20260101120000", stored));
            stored.header.flags = c.flags;
            stored.header.x = c.x;
            stored.header.y = c.y;
            WriteNote("20260101120000", stored);
        }
        m_frame->ReloadFromDisk();
        Pump(100);

        // A removed note is closed, and its unsaved typing does not bring the file back.
        if (c.removed) {
            EXPECT_TRUE(m_frame->m_notes.empty());
            EXPECT_FALSE(fs::exists(NotePath("20260101120000")));
        } else if (c.flags & NOTE_FLAG_HIDDEN) {
            EXPECT_TRUE(m_frame->m_notes.empty());
            NoteFile stored;
            ASSERT_TRUE(ReadNote("20260101120000", stored));
            EXPECT_TRUE(stored.header.HasFlag(NOTE_FLAG_HIDDEN));
            EXPECT_TRUE(ToWx(stored.body).Contains("first line unsaved"));
        } else {
            // Otherwise the widget survives with its typing and takes the Manager's place, and a
            // save then writes both.
            ASSERT_EQ(m_frame->m_notes.size(), 1u);
            NoteWidget* kept = m_frame->m_notes[0];
            EXPECT_EQ(kept->GetBody()->GetValue(), "first line unsaved");
            EXPECT_EQ(kept->GetPlace(), wxPoint(c.x, c.y));
            ASSERT_TRUE(kept->Save());
            NoteFile stored;
            ASSERT_TRUE(ReadNote("20260101120000", stored));
            EXPECT_TRUE(ToWx(stored.body).Contains("first line unsaved"));
            EXPECT_EQ(wxPoint(stored.header.x, stored.header.y), wxPoint(c.x, c.y));
        }
        EXPECT_TRUE(m_log->errors.empty());
        DiscardFrame();
    }
}

TEST_F(NoteSavingTest, ReloadLeavesNotesThatHaveNoFileYetAndClosesOnesWhoseFileWasDeleted)
{
    WriteDefaultConfig();
    WriteNote("20260101120000", MakeNoteFile("Moved", "moved"));
    WriteNote("20260101120001", MakeNoteFile("Deleted", "deleted"));
    m_frame = StartFrame();
    ASSERT_EQ(m_frame->m_notes.size(), 2u);

    // Help notes carry their own file names but have no file until saved.
    m_frame->OpenHelpNotes();
    // The help notes are appended after the two notes loaded from disk, hence the offset of two.
    std::vector<NoteWidget*> helps(m_frame->m_notes.begin() + 2, m_frame->m_notes.end());
    ASSERT_GE(helps.size(), 2u);
    ASSERT_FALSE(helps[0]->GetFileName().empty());
    // A note made from a template, untouched, and a blank new note.
    NoteWidget* fromTemplate =
        m_frame->CreateNote(m_frame->m_appTemplatesDir + "/helps", helps[1]->GetFileName(), true);
    ASSERT_NE(fromTemplate, nullptr);
    ASSERT_FALSE(fromTemplate->IsModified());
    // An empty directory and file name give a blank note.
    NoteWidget* blank = m_frame->CreateNote(wxString(), wxString(), true);
    // A new note written once and deleted in the Manager goes like any other.
    NoteWidget* written = m_frame->CreateNote(wxString(), wxString(), true);
    // Saving gives this note a file, which the Manager then deletes, so the reload must close it
    // like a stored note.
    ASSERT_TRUE(written->Save());
    // Typing not yet saved, in a help note and in the blank one.
    helps[0]->GetBody()->MoveEnd();
    helps[0]->GetBody()->WriteText(" help typed");
    const wxString helpText = helps[0]->GetBody()->GetValue();
    blank->GetBody()->WriteText("blank typed");
    // The notes that had no file when the reload ran: the help notes, the untouched template note
    // and the blank note.
    const std::vector<NoteWidget*> kept = [&] {
        std::vector<NoteWidget*> notes = helps;
        notes.push_back(fromTemplate);
        notes.push_back(blank);
        return notes;
    }();

    // The Manager resets one note's position and deletes two others.
    NoteFile moved;
    ASSERT_TRUE(ReadNote("20260101120000", moved));
    moved.header.x = 0;
    moved.header.y = 0;
    WriteNote("20260101120000", moved);
    fs::remove(NotePath("20260101120001"));
    fs::remove(NotePath(written->GetFileName()));
    m_frame->ReloadFromDisk();
    Pump(100);

    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_frame->IsRegistered(kept[i]));
    }
    // The one extra note is the moved one; "Deleted" and the written note are closed.
    ASSERT_EQ(m_frame->m_notes.size(), kept.size() + 1);
    for (NoteWidget* note : kept)
        EXPECT_TRUE(note->IsShown()) << note->GetTitleLabel();
    // Unsaved typing in notes without a file is left as it was by the reload.
    EXPECT_EQ(helps[0]->GetBody()->GetValue(), helpText);
    EXPECT_EQ(blank->GetBody()->GetValue(), "blank typed");
    ASSERT_NE(m_frame->FindNoteByFileName("20260101120000"), nullptr);
    EXPECT_EQ(m_frame->FindNoteByFileName("20260101120000")->GetPlace(), wxPoint(0, 0));
    EXPECT_EQ(m_frame->FindNoteByFileName("20260101120001"), nullptr);
    EXPECT_FALSE(fs::exists(NotePath("20260101120001")));

    // The help note's typing is written under its own name.
    ASSERT_TRUE(helps[0]->Save());
    NoteFile help;
    ASSERT_TRUE(ReadNote(helps[0]->GetFileName(), help));
    EXPECT_TRUE(ToWx(help.body).Contains(" help typed"));
    EXPECT_TRUE(m_log->errors.empty());
}
