// A note's save never writes over a version another writer left in its file: both texts are kept, the user is told once.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <wx/msgdlg.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/testing.h>

#include "tests/gui/dialog_expectations.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/title_drag.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/rich_text_body.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

const wxString NAME = "20260101120000";

/// The plain text of a stored body.
wxString BodyText(const NoteFile& file)
{
    wxRichTextBuffer buffer;
    return LoadRichTextBody(buffer, ToWx(file.body)) ? buffer.GetText() : wxString("(unreadable)");
}

class NoteOutsideChangeTest : public VellumoTest {
protected:
    /// One note "Shopping" with the text "milk" at (200, 150).
    NoteWidget* StartWithOneNote()
    {
        std::error_code ignored;
        fs::remove_all(ToPath(NotesDir()), ignored);
        fs::create_directories(ToPath(NotesDir()));
        WriteDefaultConfig();
        WriteNote(NAME, Shopping("milk"));
        m_frame = StartFrame();
        return m_frame->m_notes.size() == 1 ? m_frame->m_notes.front() : nullptr;
    }

    static NoteFile Shopping(const wxString& text)
    {
        NoteFile file = MakeNoteFile("Shopping", text);
        file.header.x = 200;
        file.header.y = 150;
        return file;
    }

    /// Puts file at name as sync engines do: a temporary renamed over the old
    /// file, with the modification time the old one had.
    void ReplaceFromOutside(const wxString& name, NoteFile file)
    {
        const std::string path = NotePath(name);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        const std::string temp = ToPath(NotesDir()) + "/.incoming.tmp";
        const std::vector<std::uint8_t> bytes = SerializeNoteFile(file);
        {
            std::ofstream out(temp, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good());
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
        ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
    }

    std::string ReadBytes(const wxString& name) const
    {
        std::ifstream in(NotePath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<wxString> OtherNoteFiles() const
    {
        std::vector<wxString> names = NoteFileNames();
        names.erase(std::remove(names.begin(), names.end(), NAME), names.end());
        return names;
    }

    static void Type(NoteWidget* note, const wxString& text)
    {
        note->GetBody()->MoveEnd();
        note->GetBody()->WriteText(text);
    }

    NoteFrame* m_frame = nullptr;
};

} // namespace

TEST_F(NoteOutsideChangeTest, EditsAndANewerVersionFromOutsideAreBothKept)
{
    // The copy's title gives the other version's time in local time, here an hour ahead of UTC.
    const ScopedTimeZone zone("UTC-1");
    enum class Way { Autosave, Exit, Signal, DisplayLost };
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"autosave", Way::Autosave},
        {"exit", Way::Exit},
        {"termination signal", Way::Signal},
        {"display lost", Way::DisplayLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoteWidget* note = StartWithOneNote();
        ASSERT_NE(note, nullptr);
        Type(note, ", eggs");
        NoteFile theirs = Shopping("milk, bread");
        theirs.header.modified = static_cast<std::int32_t>(UtcTime(2026, 12, 16, 9, 4));
        ASSERT_NO_FATAL_FAILURE(ReplaceFromOutside(NAME, theirs));

        wxString told;
        switch (c.way) {
        case Way::Autosave:
            wxTEST_DIALOG(EXPECT_TRUE(PumpUntil([&] { return !told.empty(); }, 20000)),
                          KeptVersionsMessage(told).Describe("versions kept"));
            break;
        case Way::Exit:
            // The exit question alone: nothing else holds the exit up.
            wxTEST_DIALOG(m_frame->Close(false), wxExpectModal<wxMessageDialog>(wxYES).Describe("exit question"));
            ASSERT_TRUE(PumpUntil([] { return g_noteFrame == nullptr; }));
            break;
        case Way::Signal:
            m_frame->m_endingSession = true;
            m_frame->ShutdownNow();
            ASSERT_TRUE(PumpUntil([] { return g_noteFrame == nullptr; }));
            break;
        case Way::DisplayLost:
            m_frame->SaveAllQuietly();
            // It gave the log to stderr, as the program does before it leaves.
            m_log = new CapturedLog;
            delete wxLog::SetActiveTarget(m_log);
            break;
        }

        NoteFile ours;
        ASSERT_TRUE(ReadNote(NAME, ours));
        EXPECT_EQ(ToWx(ours.title), "Shopping");
        EXPECT_EQ(BodyText(ours), "milk, eggs");
        const std::vector<wxString> others = OtherNoteFiles();
        ASSERT_EQ(others.size(), 1u);
        NoteFile copy;
        ASSERT_TRUE(ReadNote(others[0], copy));
        EXPECT_EQ(ToWx(copy.title), "Shopping (conflict copy, 16 Dec 2026, 10:04)");
        EXPECT_EQ(BodyText(copy), "milk, bread");
        // Beside the note, not on it.
        const wxPoint offset = wxPoint(copy.header.x, copy.header.y) - wxPoint(200, 150);
        EXPECT_NE(offset, wxPoint(0, 0));
        EXPECT_LE(std::abs(offset.x) + std::abs(offset.y), 100);

        if (c.way == Way::Autosave) {
            EXPECT_TRUE(told.Contains("\"Shopping\"")) << told;
            EXPECT_TRUE(told.Contains("\"Shopping (conflict copy, 16 Dec 2026, 10:04)\"")) << told;
            NoteWidget* opened = nullptr;
            ASSERT_TRUE(PumpUntil([&] {
                opened = m_frame->FindNoteByFileName(others[0]);
                return opened && opened->IsShown();
            }));
            EXPECT_EQ(opened->GetBodyText(), "milk, bread");
            EXPECT_TRUE(m_frame->IsRegistered(note));
            EXPECT_EQ(note->GetBodyText(), "milk, eggs");
            EXPECT_FALSE(note->IsModified());
            // The note's own file is its own again: the next save writes it and nothing else.
            Type(note, ", tea");
            ASSERT_TRUE(note->Save());
            EXPECT_EQ(OtherNoteFiles().size(), 1u);
            ASSERT_TRUE(ReadNote(NAME, ours));
            EXPECT_EQ(BodyText(ours), "milk, eggs, tea");
        }
        EXPECT_TRUE(m_log->errors.empty());
        DiscardFrame();
    }
}

TEST_F(NoteOutsideChangeTest, FileRemovedOutside)
{
    const struct {
        const char* what;
        bool typed;
    } cases[] = {
        // The edits go to a new note file, which becomes the note's.
        {"with edits", true},
        // Moved only: nothing of its own to keep, the removal stands.
        {"moved only", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoteWidget* note = StartWithOneNote();
        ASSERT_NE(note, nullptr);
        if (c.typed)
            Type(note, ", eggs");
        else
            DragByTitle(note, note->GetPlace() + wxPoint(40, 30));
        ASSERT_TRUE(note->IsModified());
        fs::remove(NotePath(NAME));

        wxString told;
        if (c.typed) {
            wxTEST_DIALOG(ASSERT_TRUE(note->Save()); EXPECT_TRUE(PumpUntil([&] { return !told.empty(); }, 10000)),
                          KeptVersionsMessage(told).Describe("edits kept"));
            EXPECT_FALSE(fs::exists(NotePath(NAME)));
            const std::vector<wxString> others = OtherNoteFiles();
            ASSERT_EQ(others.size(), 1u);
            NoteFile kept;
            ASSERT_TRUE(ReadNote(others[0], kept));
            EXPECT_EQ(BodyText(kept), "milk, eggs");
            EXPECT_EQ(note->GetFileName(), others[0]);
            EXPECT_FALSE(note->IsModified());
            EXPECT_TRUE(told.Contains("\"Shopping\"")) << told;
        } else {
            ASSERT_TRUE(note->Save());
            EXPECT_TRUE(PumpUntil([&] { return !m_frame->IsRegistered(note); }));
            EXPECT_TRUE(NoteFileNames().empty());
        }
        EXPECT_TRUE(m_log->errors.empty());
        DiscardFrame();
    }
}

TEST_F(NoteOutsideChangeTest, ChangesOnOneSideOnlyAreJoinedWithoutACopy)
{
    enum Ours { TYPED = 1, DRAGGED = 2 };
    const struct {
        const char* what;
        int ours;
        bool sameBytes;  ///< the outside writer put the very same bytes back
        wxPoint theirPlace;
        const char* theirText;
        const char* storedText;
        bool draggedPlaceStored;  ///< else their place
    } cases[] = {
        {"same bytes renamed over, edits", TYPED, true, {200, 150}, "milk", "milk, eggs", false},
        {"place reset outside, edits", TYPED, false, {0, 0}, "milk", "milk, eggs", false},
        {"place reset outside, dragged too", TYPED | DRAGGED, false, {0, 0}, "milk", "milk, eggs", true},
        {"newer text outside, dragged only", DRAGGED, false, {200, 150}, "milk, bread", "milk, bread", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoteWidget* note = StartWithOneNote();
        ASSERT_NE(note, nullptr);
        const wxPoint dragged = note->GetPlace() + wxPoint(40, 30);
        if (c.ours & TYPED)
            Type(note, ", eggs");
        if (c.ours & DRAGGED)
            DragByTitle(note, note->GetPlace() + wxPoint(40, 30));
        NoteFile theirs;
        ASSERT_TRUE(ReadNote(NAME, theirs));
        if (!c.sameBytes) {
            theirs = Shopping(c.theirText);
            theirs.header.x = c.theirPlace.x;
            theirs.header.y = c.theirPlace.y;
            theirs.header.modified += 60;
        }
        ASSERT_NO_FATAL_FAILURE(ReplaceFromOutside(NAME, theirs));

        ASSERT_TRUE(note->Save());
        EXPECT_TRUE(OtherNoteFiles().empty());
        NoteFile stored;
        ASSERT_TRUE(ReadNote(NAME, stored));
        EXPECT_EQ(BodyText(stored), c.storedText);
        EXPECT_EQ(wxPoint(stored.header.x, stored.header.y), c.draggedPlaceStored ? dragged : c.theirPlace);
        // The window shows what was written.
        EXPECT_EQ(note->GetBodyText(), c.storedText);
        EXPECT_EQ(note->GetStoredPlace(), wxPoint(stored.header.x, stored.header.y));
        EXPECT_FALSE(note->IsModified());
        if (c.ours & TYPED) {
            // The file holds exactly what the note would write now. (A body
            // taken from outside keeps the other writer's bytes instead.)
            const std::vector<std::uint8_t> expected = SerializeNoteFile(note->NoteRecordFromWidget());
            EXPECT_EQ(ReadBytes(NAME), std::string(expected.begin(), expected.end()));
        }
        EXPECT_TRUE(m_log->errors.empty());
        DiscardFrame();
    }
}

TEST_F(NoteOutsideChangeTest, UnchangedFileIsWrittenAsBefore)
{
    NoteWidget* note = StartWithOneNote();
    ASSERT_NE(note, nullptr);
    Type(note, ", eggs");
    ASSERT_TRUE(note->Save());
    const std::vector<std::uint8_t> expected = SerializeNoteFile(note->NoteRecordFromWidget());
    EXPECT_EQ(ReadBytes(NAME), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(NoteFileNames(), std::vector<wxString>{NAME});
    // A second save straight after finds its own write, not a change from outside.
    Type(note, ", tea");
    ASSERT_TRUE(note->Save());
    EXPECT_EQ(NoteFileNames(), std::vector<wxString>{NAME});
    NoteFile stored;
    ASSERT_TRUE(ReadNote(NAME, stored));
    EXPECT_EQ(BodyText(stored), "milk, eggs, tea");
}

TEST_F(NoteOutsideChangeTest, AFileThatIsNoNoteIsLeftAloneAndTheEditsWait)
{
    NoteWidget* note = StartWithOneNote();
    ASSERT_NE(note, nullptr);
    Type(note, ", eggs");
    const std::string partial = "half a file";
    WriteRaw(NAME, partial);

    EXPECT_FALSE(note->Save());
    EXPECT_EQ(ReadBytes(NAME), partial);
    EXPECT_TRUE(note->IsModified());
    EXPECT_TRUE(OtherNoteFiles().empty());
    // Said by nobody: the writer is likely still at work.
    EXPECT_TRUE(m_log->errors.empty());

    // Once the writer is done, the next save keeps both.
    ASSERT_NO_FATAL_FAILURE(ReplaceFromOutside(NAME, Shopping("milk, bread")));
    wxString told;
    wxTEST_DIALOG(ASSERT_TRUE(note->Save()); EXPECT_TRUE(PumpUntil([&] { return !told.empty(); }, 10000)),
                  KeptVersionsMessage(told).Describe("versions kept"));
    NoteFile stored;
    ASSERT_TRUE(ReadNote(NAME, stored));
    EXPECT_EQ(BodyText(stored), "milk, eggs");
    EXPECT_EQ(OtherNoteFiles().size(), 1u);
}

TEST_F(NoteOutsideChangeTest, TrashLeavesAVersionChangedOutside)
{
    NoteWidget* note = StartWithOneNote();
    ASSERT_NE(note, nullptr);
    ASSERT_NO_FATAL_FAILURE(ReplaceFromOutside(NAME, Shopping("milk, bread")));

    // The user throws away the version they see; the newer one stays, as a note.
    wxString told;
    wxTEST_DIALOG(note->Trash(); EXPECT_TRUE(PumpUntil([&] { return !told.empty(); }, 10000)),
                  wxExpectModal<wxMessageDialog>(wxYES).Describe("trash question"),
                  KeptVersionsMessage(told).Describe("version kept"));
    // Told as a trash, not as edits of this note's own.
    EXPECT_TRUE(told.Contains("\"Shopping\" was trashed here")) << told;
    NoteFile stored;
    ASSERT_TRUE(ReadNote(NAME, stored));
    EXPECT_EQ(BodyText(stored), "milk, bread");
    EXPECT_TRUE(PumpUntil([&] {
        NoteWidget* shown = m_frame->FindNoteByFileName(NAME);
        return m_frame->m_notes.size() == 1 && shown && shown->IsShown() && shown->GetBodyText() == "milk, bread";
    }));
    EXPECT_TRUE(m_log->errors.empty());
}

// The copy of another version goes beside its note and clear of the notes
// already there, such as a copy kept at an earlier conflict.
TEST_F(NoteOutsideChangeTest, CopyOfAnotherVersionIsPlacedClearOfShownNotes)
{
    std::error_code ignored;
    fs::remove_all(ToPath(NotesDir()), ignored);
    fs::create_directories(ToPath(NotesDir()));
    WriteDefaultConfig();
    WriteNote(NAME, Shopping("milk"));
    // Where the first cascade step from the note leads.
    NoteFile earlier = MakeNoteFile("Shopping (conflict copy, 15 Dec 2026, 18:00)", "milk, flour");
    earlier.header.x = 200 + NOTE_MINIMIZED_HEIGHT + 3;
    earlier.header.y = 150 + NOTE_MINIMIZED_HEIGHT + 3;
    WriteNote("20261215180000", earlier);
    m_frame = StartFrame();
    NoteWidget* note = m_frame->FindNoteByFileName(NAME);
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(m_frame->m_notes.size(), 2u);

    Type(note, ", eggs");
    ASSERT_NO_FATAL_FAILURE(ReplaceFromOutside(NAME, Shopping("milk, bread")));
    wxString told;
    wxTEST_DIALOG(ASSERT_TRUE(note->Save()); EXPECT_TRUE(PumpUntil([&] { return !told.empty(); }, 20000)),
                  KeptVersionsMessage(told).Describe("versions kept"));

    std::vector<wxString> others = OtherNoteFiles();
    others.erase(std::remove(others.begin(), others.end(), "20261215180000"), others.end());
    ASSERT_EQ(others.size(), 1u);
    NoteFile copy;
    ASSERT_TRUE(ReadNote(others[0], copy));
    EXPECT_EQ(BodyText(copy), "milk, bread");
    const wxPoint place(copy.header.x, copy.header.y);
    EXPECT_NE(place, wxPoint(200, 150));
    EXPECT_NE(place, wxPoint(earlier.header.x, earlier.header.y));
    EXPECT_TRUE(m_log->errors.empty());
}
