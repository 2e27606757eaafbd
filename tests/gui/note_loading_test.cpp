// Start-up: the notes directory becomes note windows, hidden and broken files handled.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <wx/richtext/richtextctrl.h>

#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

// Walks the frame's notes in order and returns the first whose title label matches, so with
// duplicate titles the earlier note wins; returns nullptr when none matches.
NoteWidget* FindByTitle(NoteFrame* frame, const wxString& title)
{
    for (NoteWidget* note : frame->m_notes) {
        if (note->GetTitleLabel() == title)
            return note;
    }
    return nullptr;
}

} // namespace

// Of the seven entries written here only "Shopping" and "Folded" should become windows: the hidden
// note, the broken file, the dot file and the file inside a subdirectory are all passed over.
TEST_F(VellumoTest, DirectoryLoadsAsWindowsWithStoredState)
{
    WriteDefaultConfig();
    NoteFile plain = MakeNoteFile("Shopping", "milk\neggs");
    plain.header.x = 300;
    plain.header.y = 220;
    plain.header.width = 260;
    plain.header.height = 180;
    plain.header.opacity = 7;
    plain.header.paperColour = {200, 230, 255};
    plain.header.textColour = {10, 20, 30};
    plain.header.titleColour = {40, 50, 60};
    WriteNote("20260101120000", plain);

    NoteFile small = MakeNoteFile("Folded");
    small.header.x = 50;
    small.header.y = 60;
    small.header.width = 150;
    small.header.height = 120;
    small.header.flags = NOTE_FLAG_MINIMIZED | NOTE_FLAG_ON_TOP;
    // Stored opacity 200 comes back from the widget as 10, while 7 on the other note comes back
    // unchanged.
    small.header.opacity = 200;
    WriteNote("folded note", small);

    NoteFile hidden = MakeNoteFile("Secret");
    hidden.header.flags = NOTE_FLAG_HIDDEN;
    WriteNote("20260101120001", hidden);

    // Ten bytes that do not read as a note: the only entry here that yields a logged error.
    WriteRaw("broken", std::string(10, 'x'));
    // A dot-file is skipped without a message, unlike the broken file above.
    WriteRaw(".hidden-file", "not a note");
    // Only files directly in the notes directory are loaded; "Inner" must stay out although it is
    // a valid note.
    std::filesystem::create_directory(NotePath("subdir"));
    WriteNote("subdir/inner", MakeNoteFile("Inner"));

    NoteFrame* frame = StartFrame();
    // Exactly two: any skipped entry that loaded would raise this count.
    ASSERT_EQ(frame->m_notes.size(), 2u);

    NoteWidget* shopping = FindByTitle(frame, "Shopping");
    ASSERT_NE(shopping, nullptr);
    EXPECT_TRUE(shopping->IsShown());
    // The window manager's own configure events can arrive late on a loaded machine.
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(shopping, wxPoint(300, 220)); }));
    EXPECT_EQ(shopping->GetSize(), wxSize(260, 180));
    EXPECT_EQ(shopping->GetOpacity(), 7);
    EXPECT_EQ(shopping->GetPaperColour(), wxColour(200, 230, 255));
    EXPECT_EQ(shopping->GetTextColour(), wxColour(10, 20, 30));
    EXPECT_EQ(shopping->GetTitleColour(), wxColour(40, 50, 60));
    // The expected border is three quarters of each paper component, truncated: 200→150, 230→172,
    // 255→191; the new-note test below expects the same rule on yellow, 255→191 and 0→0.
    EXPECT_EQ(shopping->m_borderColour, wxColour(150, 172, 191));
    EXPECT_EQ(shopping->GetBody()->GetValue(), "milk\neggs");
    EXPECT_EQ(shopping->GetFileName(), "20260101120000");
    EXPECT_EQ(shopping->m_created, 1700000000);

    NoteWidget* folded = FindByTitle(frame, "Folded");
    ASSERT_NE(folded, nullptr);
    EXPECT_TRUE(folded->IsMinimized());
    EXPECT_TRUE(folded->IsOnTop());
    // A minimized note shows at the fixed minimized height but keeps the stored height as its
    // expanded size.
    EXPECT_EQ(folded->GetSize(), wxSize(150, NOTE_MINIMIZED_HEIGHT));
    EXPECT_EQ(folded->GetExpandedSize(), wxSize(150, 120));
    EXPECT_EQ(folded->GetOpacity(), 10);

    // Reading a file is not an edit (checked before the window manager can move anything).
    auto* reread = new NoteWidget(frame, 10001, "Note", wxDefaultPosition, wxSize(200, 150),
                                  wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR);
    // A separate widget reads the same file directly, so IsModified is checked before the window
    // manager can move the loaded window and mark it changed; Destroy removes it again so it
    // cannot affect later checks.
    ASSERT_EQ(reread->LoadFromFile(NotesDir(), "folded note", false), LoadResult::Ok);
    EXPECT_FALSE(reread->IsModified());
    reread->Destroy();

    EXPECT_EQ(FindByTitle(frame, "Secret"), nullptr);
    EXPECT_EQ(FindByTitle(frame, "Inner"), nullptr);

    // One error, for "broken" alone, with its full path in the message.
    ASSERT_EQ(m_log->errors.size(), 1u);
    EXPECT_EQ(m_log->errors[0], "Error reading data file at:\n" + NotesDir() + "/broken");
    // A file that cannot be read stays on disk as it was.
    std::string bytes;
    // The failed read must not rewrite or delete the file.
    ASSERT_TRUE(ReadWholeFile(NotePath("broken"), bytes));
    EXPECT_EQ(bytes, std::string(10, 'x'));
}

TEST_F(VellumoTest, ALoadedNoteGivesBackTheRecordItWasReadFrom)
{
    WriteDefaultConfig();
    NoteFrame* frame = StartFrame();
    // A week ahead, so the alarm is still in the future when the note is read.
    const auto later = static_cast<std::int32_t>(std::time(nullptr) + 7 * 24 * 3600);
    const struct {
        const char* name;
        std::uint8_t flags;
        std::int32_t alarm;
        std::uint8_t repeatCount;
        std::uint8_t repeatUnit;
    } cases[] = {
        {"plain", 0, 0, 0, REPEAT_QUARTER_HOURS},
        {"folded", NOTE_FLAG_MINIMIZED | NOTE_FLAG_ON_TOP | NOTE_FLAG_CUSTOM_TITLE, later, 3, REPEAT_WEEKS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteFile file = MakeNoteFile(c.name, "first line\nsecond");
        NoteFileHeader& h = file.header;
        h.x = 310;
        h.y = 230;
        h.width = 270;
        h.height = 190;
        h.flags = c.flags;
        h.opacity = 4;
        h.alarmTime = c.alarm;
        h.repeatCount = c.repeatCount;
        h.repeatUnit = c.repeatUnit;
        h.paperColour = {200, 230, 255};
        h.textColour = {10, 20, 30};
        h.titleColour = {40, 50, 60};
        h.created = 1700000000;
        h.modified = 1700000500;
        WriteNote(c.name, file);

        // CreateNote with false loads the file as the note itself, keeping its name and stored
        // state, unlike the template load below.
        NoteWidget* note = frame->CreateNote(NotesDir(), c.name, false);
        ASSERT_NE(note, nullptr);
        NoteFile record = note->NoteRecordFromWidget();
        // The lengths are the writer's to set.
        record.header.titleLength = h.titleLength = 0;
        record.header.bodyLength = h.bodyLength = 0;
        // Serialising both headers and comparing the bytes checks every header field at once,
        // including those with no getter.
        std::vector<std::uint8_t> read(NOTE_HEADER_SIZE), given(NOTE_HEADER_SIZE);
        h.Serialize(read.data());
        record.header.Serialize(given.data());
        EXPECT_EQ(given, read);
        EXPECT_EQ(record.title, file.title);
        EXPECT_EQ(note->GetBodyText(), "first line\nsecond");
    }
}

TEST_F(VellumoTest, EmptyDirectoryRunsWithNoNotes)
{
    WriteDefaultConfig();
    NoteFrame* frame = StartFrame();
    EXPECT_TRUE(frame->m_notes.empty());
    EXPECT_TRUE(m_log->errors.empty());
}

TEST_F(VellumoTest, NewNoteHasItsDefaultLook)
{
    WriteDefaultConfig();
    NoteFrame* frame = StartFrame();
    // An empty directory and name make a fresh note that has no file behind it.
    NoteWidget* note = frame->CreateNote(wxString(), wxString(), false);
    ASSERT_NE(note, nullptr);
    Pump();
    EXPECT_EQ(note->GetSize(), wxSize(200, 150));
    EXPECT_EQ(note->GetTitleLabel(), "Note");
    EXPECT_EQ(note->GetPaperColour(), wxColour(255, 255, 0));
    EXPECT_EQ(note->m_borderColour, wxColour(191, 191, 0));
    EXPECT_EQ(note->GetTextColour(), wxColour(0, 0, 0));
    EXPECT_EQ(note->GetTitleColour(), wxColour(128, 128, 0));
    EXPECT_EQ(note->GetOpacity(), 9);
    EXPECT_FALSE(note->IsModified());
    EXPECT_TRUE(note->GetFileName().empty());
    // Centred on the screen.
    const wxRect screen = wxGetClientDisplayRect();
    // Position plus half of the 200×150 default size gives the window's centre.
    const wxPoint centre = note->GetPosition() + wxPoint(100, 75);
    // Two pixels of slack absorb the rounding of halving odd screen sizes.
    EXPECT_NEAR(centre.x, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(centre.y, screen.y + screen.height / 2, 2);
    EXPECT_TRUE(PumpUntil([&] { return ShownAt(note, note->GetPosition()); }));
}

TEST_F(VellumoTest, TemplateLoadKeepsNewIdentity)
{
    WriteDefaultConfig();
    NoteFile tmpl = MakeNoteFile("Weekly", "plan");
    tmpl.header.alarmTime = 1900000000;
    tmpl.header.repeatCount = 1;
    tmpl.header.repeatUnit = REPEAT_WEEKS;
    WriteNote("Weekly", tmpl);
    NoteFrame* frame = StartFrame();
    ASSERT_EQ(frame->m_notes.size(), 1u);  // loaded as an ordinary note at start

    // Loading as a template (true) makes a new note: no file name and a new creation time, while
    // alarm, repeat and body come from the file.
    NoteWidget* note = frame->CreateNote(NotesDir(), "Weekly", true);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->GetFileName().empty());
    EXPECT_NE(note->m_created, 1700000000);
    EXPECT_EQ(note->m_alarmTime, 1900000000);
    EXPECT_EQ(note->m_repeatCount, 1);
    EXPECT_EQ(note->m_repeatUnit, REPEAT_WEEKS);
    EXPECT_EQ(note->GetBody()->GetValue(), "plan");
}

TEST_F(VellumoTest, MissingTemplateMakesNoNoteAndNoMessage)
{
    WriteDefaultConfig();
    NoteFrame* frame = StartFrame();
    // A missing template gives nullptr, adds no note and logs nothing.
    EXPECT_EQ(frame->CreateNote(NotesDir(), "no such template", true), nullptr);
    Pump();
    EXPECT_TRUE(frame->m_notes.empty());
    EXPECT_TRUE(m_log->errors.empty());
}

// What sync engines keep beside the notes is passed over without a message
// and left as it is; an engine's conflict copy is a note of its own.
TEST_F(VellumoTest, SyncEnginesOwnFilesAreNoNotesAndStayAsTheyAre)
{
    // Engine temporaries, partial downloads, lock files and journals must neither become notes nor
    // raise errors, and their bytes must survive start-up and shutdown.
    WriteDefaultConfig();
    const std::vector<std::pair<wxString, std::string>> engineFiles = {
        {"~syncthing~20260101120000.tmp", "half a transfer"},
        {"20260101120000.part", "half a download"},
        {".~lock.Ab3dE9", "lock"},  // shaped like the temporary of a killed save
        {".sync_0123abcd.db-wal", "journal"},
    };
    for (const auto& [name, bytes] : engineFiles)
        WriteRaw(name, bytes);
    WriteNote("20260101120000", MakeNoteFile("Shopping", "milk"));
    // The conflict copy counts as a note of its own, making two with the original.
    WriteNote("20260101120000.sync-conflict-20261216-100400-ABCDEF7", MakeNoteFile("Shopping", "milk, eggs"));

    NoteFrame* frame = StartFrame();
    EXPECT_EQ(frame->m_notes.size(), 2u);
    EXPECT_TRUE(m_log->errors.empty());
    // The frame is discarded before reading back, so anything closing the notes writes would show
    // up in the byte checks.
    DiscardFrame();
    for (const auto& [name, bytes] : engineFiles) {
        std::ifstream in(NotePath(name), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes) << name;
    }
}
