// The note program following its notes folder live while an outside writer (a sync engine) changes it.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

#include <wx/richtext/richtextctrl.h>
#include <wx/uiaction.h>

#include "common/file_identity.h"
#include "tests/gui/dialog_expectations.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/note_builder.h"
#include "tests/support/scoped_time_zone.h"
#include "vellumo/alarms/alarms.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;

namespace {

/// Bounds every wait: generous, since the machine may be busy.
constexpr int WAIT_MS = 15000;
/// The other computer's modification time, which engines keep.
constexpr std::time_t OTHER_MTIME = 1600000000;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Bytes(const NoteFile& file)
{
    const std::vector<std::uint8_t> bytes = SerializeNoteFile(file);
    return std::string(bytes.begin(), bytes.end());
}

NoteFile Note(const wxString& title, int x = 100, int y = 100, std::uint8_t flags = 0)
{
    NoteFile file = MakeNoteFile(title, title + " text");
    file.header.x = x;
    file.header.y = y;
    file.header.flags = flags;
    return file;
}

class NoteFollowTest : public VellumoTest {
protected:
    NoteFrame* Start()
    {
        WriteDefaultConfig();
        m_frame = StartFrame();
        return m_frame;
    }

    /// Writes name as a sync engine does: the whole file as a hidden
    /// temporary with the other computer's modification time, renamed over
    /// the name.
    void Deliver(const wxString& name, const std::string& bytes)
    {
        const std::string temporary = NotePath(".syncthing." + name + ".tmp");
        {
            std::ofstream out(temporary, std::ios::binary);
            out << bytes;
        }
        const timespec times[2] = {{OTHER_MTIME, 0}, {OTHER_MTIME, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, temporary.c_str(), times, 0), 0);
        fs::rename(temporary, NotePath(name));
    }
    void Deliver(const wxString& name, const NoteFile& file) { Deliver(name, Bytes(file)); }

    /// Pumps until the frame has gone through its notes folder at least once
    /// more than `before` passes.
    bool PassAfter(unsigned long before)
    {
        return PumpUntil([&] { return m_frame->m_followPasses > before; }, WAIT_MS);
    }

    std::vector<NoteWidget*> Titled(const wxString& title) const
    {
        std::vector<NoteWidget*> found;
        for (NoteWidget* note : m_frame->m_notes)
            if (!note->IsGoing() && note->GetTitleLabel() == title)
                found.push_back(note);
        return found;
    }

    /// Types text into the note's body with the keyboard, as a user does.
    static void TypeWithKeys(NoteWidget& note, const char* text)
    {
        note.Raise();
        note.GetBody()->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == note.GetBody(); }, WAIT_MS));
        wxUIActionSimulator().Text(text);
        ASSERT_TRUE(PumpUntil([&] { return note.GetBodyText().Contains(text); }, WAIT_MS));
    }

    bool Scheduled(NoteWidget* note) const
    {
        return m_frame->m_alarms && m_frame->m_alarms->FindById(reinterpret_cast<wxUIntPtr>(note)) != wxNOT_FOUND;
    }

    NoteFrame* m_frame = nullptr;
};

} // namespace

TEST_F(NoteFollowTest, FilesArrivingFromOutsideOpenAsNotesUnlessHiddenOrIncomplete)
{
    Start();
    ASSERT_TRUE(m_frame->m_notes.empty());
    const std::string whole = Bytes(Note("Halfway"));
    const std::string half = whole.substr(0, whole.size() / 2);
    const std::string engineTemporary = "~syncthing~arrived.tmp";

    const unsigned long before = m_frame->m_followPasses;
    Deliver("arrived", Note("Arrived", 300, 200));
    const NoteFile hidden = Note("Arrived hidden", 300, 300, NOTE_FLAG_HIDDEN);
    Deliver("arrived-hidden", hidden);
    Deliver("halfway", half);
    Deliver(engineTemporary, half);
    ASSERT_TRUE(PumpUntil([&] { return Titled("Arrived").size() == 1u; }, WAIT_MS));
    ASSERT_TRUE(PassAfter(before));

    EXPECT_TRUE(Titled("Arrived")[0]->IsShown());
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(Titled("Arrived")[0], wxPoint(300, 200)); }, WAIT_MS));
    EXPECT_EQ(m_frame->m_notes.size(), 1u);
    // Nothing said about the incomplete files, and nothing written to any of them.
    EXPECT_TRUE(m_log->errors.empty()) << m_log->errors.front();
    EXPECT_EQ(ReadBytes(NotePath("halfway")), half);
    EXPECT_EQ(ReadBytes(NotePath(engineTemporary)), half);
    EXPECT_EQ(ReadBytes(NotePath("arrived-hidden")), Bytes(hidden));

    // The rest of the half-written file arrives: now it is a note.
    Deliver("halfway", whole);
    EXPECT_TRUE(PumpUntil([&] { return Titled("Halfway").size() == 1u; }, WAIT_MS));
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(NoteFollowTest, UntouchedNoteTakesItsChangedFileWithoutWritingItBack)
{
    WriteNote("mine", Note("Before", 100, 100));
    Start();
    ASSERT_EQ(Titled("Before").size(), 1u);
    NoteWidget* note = Titled("Before")[0];

    NoteFile changed = Note("After", 100, 100);
    changed.body = NoteBodyXml(u"text from the other computer");
    // A place only the other computer's displays show.
    changed.header.x = 20000;
    changed.header.y = 15000;
    changed.header.width = 260;
    changed.header.height = 180;
    changed.header.paperColour = Rgb{120, 200, 255};
    Deliver("mine", changed);
    ASSERT_TRUE(PumpUntil([&] { return note->GetTitleLabel() == "After"; }, WAIT_MS));

    EXPECT_EQ(note->GetBodyText(), "text from the other computer");
    EXPECT_EQ(note->GetExpandedSize(), wxSize(260, 180));
    EXPECT_EQ(note->GetPaperColour(), wxColour(120, 200, 255));
    // Shown within reach, the file's place kept.
    EXPECT_EQ(note->GetStoredPlace(), wxPoint(20000, 15000));
    EXPECT_NE(note->GetPlace(), wxPoint(20000, 15000));
    EXPECT_FALSE(note->IsModified());

    // Not written back, now or at a later pass (a change elsewhere in the folder).
    const unsigned long before = m_frame->m_followPasses;
    Deliver("unrelated", Note("Unrelated", 500, 100));
    ASSERT_TRUE(PassAfter(before));
    ASSERT_TRUE(PumpUntil([&] { return Titled("Unrelated").size() == 1u; }, WAIT_MS));
    EXPECT_EQ(ReadBytes(NotePath("mine")), Bytes(changed));
    FileIdentity onDisk;
    ASSERT_TRUE(ReadFileIdentity(NotePath("mine"), onDisk));
    EXPECT_EQ(onDisk.modifiedNs, static_cast<std::int64_t>(OTHER_MTIME) * 1000000000);
    EXPECT_EQ(note->GetFileIdentity(), onDisk);

    // Marked hidden on the other computer: the note goes, and the file stays as it came.
    NoteFile hidden = changed;
    hidden.header.flags = NOTE_FLAG_HIDDEN;
    Deliver("mine", hidden);
    EXPECT_TRUE(PumpUntil([&] { return Titled("After").empty(); }, WAIT_MS));
    EXPECT_EQ(ReadBytes(NotePath("mine")), Bytes(hidden));
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(NoteFollowTest, UntouchedNoteClosesWhenItsFileIsRemoved)
{
    WriteNote("gone", Note("Gone"));
    WriteNote("stays", Note("Stays", 400, 100));
    Start();
    ASSERT_EQ(m_frame->m_notes.size(), 2u);

    fs::remove(NotePath("gone"));
    EXPECT_TRUE(PumpUntil([&] { return Titled("Gone").empty(); }, WAIT_MS));
    EXPECT_EQ(Titled("Stays").size(), 1u);
    // Closing wrote nothing: the file is not back.
    Pump(100);
    EXPECT_FALSE(fs::exists(NotePath("gone")));
    EXPECT_EQ(NoteFileNames(), std::vector<wxString>{"stays"});
}

TEST_F(NoteFollowTest, NoteTheUserHoldsFollowsOnlyOnceLetGo)
{
    struct Hold {
        const char* what;
        std::function<void(NoteWidget&)> take;
        std::function<void(NoteWidget&)> letGo;
    };
    std::optional<NoteWidget::ModalGuard> dialog;
    const auto mouse = [](NoteWidget& note, wxEventType type) {
        // On the title row, away from its buttons.
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(note.GetSize().x / 2, 4));
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        event.SetEventObject(&note);
        note.ProcessWindowEvent(event);
    };
    const Hold holds[] = {
        {"dragged by its title", [&](NoteWidget& note) { mouse(note, wxEVT_LEFT_DOWN); },
         [&](NoteWidget& note) { mouse(note, wxEVT_LEFT_UP); }},
        {"a dialog of it open", [&](NoteWidget& note) { dialog.emplace(note); }, [&](NoteWidget&) { dialog.reset(); }},
        {"typed in a moment ago",
         [&](NoteWidget& note) {
             // Typed and written already, so the note holds no edits.
             note.m_typingHold = std::chrono::hours(1);
             ASSERT_NO_FATAL_FAILURE(TypeWithKeys(note, "typed"));
             ASSERT_TRUE(note.Save());
         },
         [&](NoteWidget& note) { note.m_typingHold = std::chrono::milliseconds(0); }},
    };
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.what);
        DiscardFrame();
        fs::remove_all(ToPath(NotesDir()));
        fs::create_directories(ToPath(NotesDir()));
        WriteNote("held", Note("Before"));
        Start();
        ASSERT_EQ(Titled("Before").size(), 1u);
        NoteWidget* note = Titled("Before")[0];
        hold.take(*note);
        ASSERT_TRUE(note->IsHeldByUser());

        const unsigned long before = m_frame->m_followPasses;
        Deliver("held", Note("After"));
        ASSERT_TRUE(PassAfter(before));
        ASSERT_TRUE(PassAfter(before + 1));  // and the look again while it is held
        EXPECT_EQ(note->GetTitleLabel(), "Before");
        EXPECT_FALSE(note->IsModified());

        hold.letGo(*note);
        EXPECT_TRUE(PumpUntil([&] { return note->GetTitleLabel() == "After"; }, WAIT_MS));
        NoteFile stored;
        ASSERT_TRUE(ReadNote("held", stored));
        EXPECT_EQ(stored.title, u"After");
    }
}

TEST_F(NoteFollowTest, BurstOfFilesOpensInOnePass)
{
    constexpr int BURST = 200;
    Start();
    const unsigned long before = m_frame->m_followPasses;
    for (int i = 0; i < BURST; ++i)
        Deliver(wxString::Format("burst%03d", i), Note(wxString::Format("Burst %d", i), 10 + i, 10 + i));
    ASSERT_TRUE(PumpUntil([&] { return m_frame->m_notes.size() == static_cast<size_t>(BURST); }, 60000));
    EXPECT_EQ(m_frame->m_followPasses - before, 1u);
}

TEST_F(NoteFollowTest, AlarmStateComesFromTheFile)
{
    const std::int32_t now = static_cast<std::int32_t>(std::time(nullptr));
    struct Case {
        const char* what;
        std::int32_t alarmHere;
        std::uint8_t repeatCount;
        std::int32_t alarmInFile;  ///< what the other computer wrote
        bool scheduledAfter;
    };
    const Case cases[] = {
        // Rang on both; acknowledged on the other computer.
        {"due alarm acknowledged elsewhere", now - 60, 0, 0, false},
        {"pending alarm cleared elsewhere", now + 3600, 0, 0, false},
        // Rang while this program was not running (re-armed here to the next
        // hour); the other computer moved it on to the hour after: taken as it
        // is, not moved on again.
        {"repeating alarm re-armed elsewhere", now - 60, 1, now - 60 + 2 * 3600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscardFrame();
        fs::remove_all(ToPath(NotesDir()));
        fs::create_directories(ToPath(NotesDir()));
        NoteFile file = Note("Alarm");
        file.header.alarmTime = c.alarmHere;
        file.header.repeatCount = c.repeatCount;
        file.header.repeatUnit = REPEAT_HOURS;
        WriteNote("alarm", file);
        Start();
        ASSERT_EQ(Titled("Alarm").size(), 1u);
        NoteWidget* note = Titled("Alarm")[0];
        if (c.repeatCount == 0 && c.alarmHere < now) {
            ASSERT_TRUE(note->m_alarmDue);
        }

        file.title = u"Alarm from file";
        file.header.alarmTime = c.alarmInFile;
        Deliver("alarm", file);
        ASSERT_TRUE(PumpUntil([&] { return note->GetTitleLabel() == "Alarm from file"; }, WAIT_MS));
        EXPECT_EQ(note->m_alarmTime, c.alarmInFile);
        EXPECT_FALSE(note->m_alarmDue);
        EXPECT_EQ(Scheduled(note), c.scheduledAfter);
        EXPECT_FALSE(note->IsModified());
    }
}

TEST_F(NoteFollowTest, NoteWithEditsKeepsThemWhenItsFileChangesOrGoes)
{
    struct Case {
        const char* what;
        bool removed;
    };
    const Case cases[] = {{"changed outside", false}, {"removed outside", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscardFrame();
        fs::remove_all(ToPath(NotesDir()));
        fs::create_directories(ToPath(NotesDir()));
        WriteNote("edited", Note("Edited"));
        Start();
        ASSERT_EQ(Titled("Edited").size(), 1u);
        NoteWidget* note = Titled("Edited")[0];
        note->GetBody()->MoveEnd();
        note->GetBody()->WriteText(" typed here");
        ASSERT_TRUE(note->IsModified());

        const unsigned long before = m_frame->m_followPasses;
        if (c.removed)
            fs::remove(NotePath("edited"));
        else
            Deliver("edited", Note("Other computer"));
        ASSERT_TRUE(PassAfter(before));

        // The note stays with its edits, and they are on disk.
        ASSERT_EQ(Titled("Edited").size(), 1u);
        EXPECT_TRUE(note->GetBodyText().Contains("typed here"));
        EXPECT_TRUE(PumpUntil(
            [&] {
                for (const wxString& name : NoteFileNames()) {
                    NoteFile stored;
                    if (ReadNote(name, stored) && ToWx(stored.body).Contains("typed here"))
                        return true;
                }
                return false;
            },
            WAIT_MS));
    }
}

TEST_F(NoteFollowTest, ManagersChangeTakenByAnEditedNoteIsNoVersionFromOutside)
{
    WriteNote("edited", Note("Edited", 100, 100));
    Start();
    ASSERT_EQ(Titled("Edited").size(), 1u);
    NoteWidget* note = Titled("Edited")[0];
    note->GetBody()->WriteText("typed ");

    // The Manager resets the note's position and asks for a reload: the note
    // takes the place and keeps its edits, which then go over that file.
    WriteNote("edited", Note("Edited", 0, 0));
    m_frame->ReloadFromDisk();
    EXPECT_EQ(note->GetStoredPlace(), wxPoint(0, 0));
    EXPECT_TRUE(note->IsModified());
    FileIdentity onDisk;
    ASSERT_TRUE(ReadFileIdentity(NotePath("edited"), onDisk));
    EXPECT_EQ(note->GetFileIdentity(), onDisk);
}

// A sync engine's conflict copy carries its original's place: it shows beside
// the original, at start and when it arrives, and its file keeps the place.
TEST_F(NoteFollowTest, EngineConflictCopyShowsBesideItsOriginal)
{
    const NoteFile original = Note("Shared", 200, 200);
    const NoteFile atStart = Note("Shared elsewhere", 200, 200);
    WriteNote("20261216100400", original);
    WriteNote("20261216100400.sync-conflict-20261216-100412-ABCDEFG", atStart);
    Start();
    ASSERT_EQ(Titled("Shared").size(), 1u);
    ASSERT_EQ(Titled("Shared elsewhere").size(), 1u);
    NoteWidget* shared = Titled("Shared")[0];
    NoteWidget* copy = Titled("Shared elsewhere")[0];
    EXPECT_EQ(shared->GetPlace(), wxPoint(200, 200));
    EXPECT_NE(copy->GetPlace(), shared->GetPlace());
    EXPECT_EQ(copy->GetStoredPlace(), wxPoint(200, 200));

    const NoteFile arriving = Note("Shared from the laptop", 200, 200);
    Deliver("20261216100400 (laptop's conflicted copy 2026-12-16)", arriving);
    ASSERT_TRUE(PumpUntil([&] { return Titled("Shared from the laptop").size() == 1u; }, WAIT_MS));
    NoteWidget* arrived = Titled("Shared from the laptop")[0];
    EXPECT_NE(arrived->GetPlace(), shared->GetPlace());
    EXPECT_NE(arrived->GetPlace(), copy->GetPlace());

    // Saved, the copies still tell the file's place.
    ASSERT_TRUE(copy->Save());
    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(NotePath("20261216100400.sync-conflict-20261216-100412-ABCDEFG"), saved), NoteReadResult::Ok);
    EXPECT_EQ(wxPoint(saved.header.x, saved.header.y), wxPoint(200, 200));
    EXPECT_EQ(ReadBytes(NotePath("20261216100400 (laptop's conflicted copy 2026-12-16)")), Bytes(arriving));
    EXPECT_TRUE(m_log->errors.empty());
}

// Syncthing's copies of one note, arriving in one burst, show on the desktop
// that they are copies and from when (the clock time in their names, as
// written, in any zone), without a word written to their files; the user is
// told once, with both named.
TEST_F(NoteFollowTest, EngineConflictCopiesThatArriveSayWhenAndAreToldOnce)
{
    const ScopedTimeZone zone("UTC-1");
    WriteNote("20261216100400", Note("Shopping", 200, 200));
    Start();
    ASSERT_EQ(Titled("Shopping").size(), 1u);
    const wxString first = "20261216100400.sync-conflict-20261216-100412-ABCDEFG";
    const wxString second = "20261216100400.sync-conflict-20261216-113000-7XQ2LMN";
    const NoteFile copy = Note("Shopping", 200, 200);

    wxString told;
    wxTEST_DIALOG(
        {
            Deliver(first, copy);
            Deliver(second, copy);
            ASSERT_TRUE(PumpUntil([&] { return !told.empty(); }, WAIT_MS));
            // A later pass that brings no copy says nothing more.
            const unsigned long before = m_frame->m_followPasses;
            Deliver("20261216120000", Note("Unrelated", 600, 100));
            ASSERT_TRUE(PassAfter(before));
            ASSERT_TRUE(PumpUntil([&] { return Titled("Unrelated").size() == 1u; }, WAIT_MS));
        },
        KeptVersionsMessage(told).Describe("copies arrived"));

    const wxString firstTitle = "Shopping (conflict copy, 16 Dec 2026, 10:04)";
    const wxString secondTitle = "Shopping (conflict copy, 16 Dec 2026, 11:30)";
    EXPECT_TRUE(told.Contains("\"" + firstTitle + "\"")) << told;
    EXPECT_TRUE(told.Contains("\"" + secondTitle + "\"")) << told;
    NoteWidget* original = m_frame->FindNoteByFileName("20261216100400");
    NoteWidget* firstCopy = m_frame->FindNoteByFileName(first);
    ASSERT_TRUE(original && firstCopy && m_frame->FindNoteByFileName(second));
    EXPECT_EQ(original->GetShownTitle(), "Shopping");
    EXPECT_EQ(firstCopy->GetShownTitle(), firstTitle);
    EXPECT_EQ(firstCopy->GetTitle(), firstTitle);
    EXPECT_EQ(m_frame->FindNoteByFileName(second)->GetShownTitle(), secondTitle);
    EXPECT_EQ(ReadBytes(NotePath(first)), Bytes(copy));
    EXPECT_EQ(ReadBytes(NotePath(second)), Bytes(copy));

    // Edited and saved, the copy keeps its own title in its file: its name
    // still says it is a copy, here and on every computer that shares it.
    firstCopy->GetBody()->MoveEnd();
    firstCopy->GetBody()->WriteText(" and eggs");
    ASSERT_TRUE(firstCopy->Save());
    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(NotePath(first), saved), NoteReadResult::Ok);
    EXPECT_EQ(saved.title, u"Shopping");
    EXPECT_EQ(firstCopy->GetShownTitle(), firstTitle);
    EXPECT_TRUE(m_log->errors.empty());
}

// A new note from outside never opens exactly on a shown note: it shows clear
// of it, and its file keeps the place it holds, now and when saved.
TEST_F(NoteFollowTest, NoteArrivingOnAShownNoteShowsClearOfIt)
{
    WriteNote("20261216100000", Note("Here", 300, 200));
    Start();
    ASSERT_EQ(Titled("Here").size(), 1u);
    NoteWidget* here = Titled("Here")[0];
    const NoteFile onTop = Note("On top", 300, 200);
    const NoteFile apart = Note("Apart", 600, 300);
    Deliver("20261216100100", onTop);
    Deliver("20261216100200", apart);
    ASSERT_TRUE(PumpUntil([&] { return Titled("On top").size() == 1u && Titled("Apart").size() == 1u; }, WAIT_MS));

    NoteWidget* top = Titled("On top")[0];
    EXPECT_NE(top->GetPlace(), here->GetPlace());
    EXPECT_EQ(here->GetPlace(), wxPoint(300, 200));
    EXPECT_EQ(top->GetStoredPlace(), wxPoint(300, 200));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(top, top->GetPlace()); }, WAIT_MS));
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(Titled("Apart")[0], wxPoint(600, 300)); }, WAIT_MS));
    // Not written for the place, also when a later pass looks again.
    const unsigned long before = m_frame->m_followPasses;
    Deliver("20261216100300", Note("Unrelated", 900, 100));
    ASSERT_TRUE(PassAfter(before));
    EXPECT_EQ(ReadBytes(NotePath("20261216100100")), Bytes(onTop));

    top->GetBody()->WriteText("typed ");
    ASSERT_TRUE(top->Save());
    NoteFile saved;
    ASSERT_EQ(ReadNoteFile(NotePath("20261216100100"), saved), NoteReadResult::Ok);
    EXPECT_EQ(wxPoint(saved.header.x, saved.header.y), wxPoint(300, 200));
    EXPECT_TRUE(m_log->errors.empty());
}

// The note's file goes elsewhere (trashed on another computer) while the user
// types in it: the edits are written as a note of their own, the window stays
// with them, and the user is told once they stop typing (a box that opened
// under their hands would take their keys, and a space would close it unread).
TEST_F(NoteFollowTest, NoteRemovedElsewhereWhileTypedInKeepsTheEditsAndSaysSo)
{
    WriteNote("20261216100000", Note("Doomed", 300, 200));
    Start();
    ASSERT_EQ(Titled("Doomed").size(), 1u);
    NoteWidget* note = Titled("Doomed")[0];
    // Typing goes on until the test lets go.
    note->m_typingHold = std::chrono::hours(1);
    ASSERT_NO_FATAL_FAILURE(TypeWithKeys(*note, "typed"));
    ASSERT_TRUE(note->IsModified());

    fs::remove(NotePath("20261216100000"));
    wxString told;
    wxTEST_DIALOG(
        {
            ASSERT_TRUE(PumpUntil([&] { return note->GetFileName() != "20261216100000" && !note->IsModified(); },
                                  WAIT_MS));
            ASSERT_TRUE(PumpUntil([&] { return m_frame->m_keptVersionsWaits > 0; }, WAIT_MS));
            EXPECT_TRUE(told.empty()) << told;
            note->m_typingHold = std::chrono::milliseconds(0);
            ASSERT_TRUE(PumpUntil([&] { return !told.empty(); }, WAIT_MS));
        },
        KeptVersionsMessage(told).Describe("edits kept"));
    EXPECT_TRUE(told.Contains("\"Doomed\"")) << told;
    EXPECT_TRUE(told.Contains("removed elsewhere")) << told;
    ASSERT_TRUE(m_frame->IsRegistered(note));
    EXPECT_NE(note->GetFileName(), "20261216100000");
    NoteFile kept;
    ASSERT_EQ(ReadNoteFile(NotePath(note->GetFileName()), kept), NoteReadResult::Ok);
    EXPECT_TRUE(ToWx(kept.body).Contains("typed"));
    EXPECT_FALSE(fs::exists(NotePath("20261216100000")));
    EXPECT_TRUE(m_log->errors.empty());
}
