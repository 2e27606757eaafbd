// The owner frame: settings file, first start, the default template, exit question and shutdown without questions.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "common/config_file.h"
#include "tests/gui/gui_fixture.h"
#include "vellumo/core/converter.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

std::string ConfigBytes(const wxString& userDir)
{
    std::string bytes;
    ReadWholeFile(ToPath(userDir + "/configs.dat"), bytes);
    return bytes;
}

// No converter sits beside the test program, as on every Linux install:
// missing or older settings give way to the defaults at once, and the program
// goes on to load the notes. (With a converter the start ends: see the
// end-to-end tests.)
TEST_F(VellumoTest, FirstStartWithoutConverterWritesDefaultsAndLoadsNotes)
{
    WriteNote("20260101120000", MakeNoteFile("Waiting"));
    // An older signature, both flags set, and a name of one code unit.
    const std::string older("\x39\x30\x4C\x56\x03" + std::string(11, '\0') + std::string("\x01\0\0\0X\0", 6));
    const struct {
        const char* what;
        bool present;
    } cases[] = {{"missing", false}, {"older", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ToPath(UserDir() + "/configs.dat"));
        if (c.present)
            std::ofstream(ToPath(UserDir() + "/configs.dat"), std::ios::binary) << older;
        NoteFrame* frame = StartFrame();
        Pump();
        ASSERT_EQ(g_noteFrame, frame);
        EXPECT_EQ(frame->m_notes.size(), 1u);
        EXPECT_FALSE(frame->m_buttonsVisible);
        EXPECT_EQ(frame->m_defaultTemplate, "");
        // Written before the program ends.
        const std::string bytes = ConfigBytes(UserDir());
        ASSERT_EQ(bytes.size(), CONFIG_HEADER_SIZE);
        EXPECT_EQ(bytes.substr(0, 5), std::string("\x3A\x30\x4C\x56\x00", 5));
        EXPECT_TRUE(m_log->errors.empty());
        DiscardFrame();
    }
}

// A default template whose file has gone is reported once, and the default is
// cleared, so that the settings written at the end no longer name it.
TEST_F(VellumoTest, AMissingDefaultTemplateIsReportedOnceAndCleared)
{
    ConfigData config;
    config.defaultTemplate = u"Gone";
    ASSERT_EQ(WriteConfigFile(ToPath(UserDir() + "/configs.dat"), config), WriteResult::Ok);
    NoteFrame* frame = StartFrame();
    ASSERT_EQ(frame->m_defaultTemplate, "Gone");
    EXPECT_NE(frame->CreateDefaultNote(), nullptr);
    EXPECT_NE(frame->CreateDefaultNote(), nullptr);
    EXPECT_EQ(m_log->errors,
              std::vector<wxString>{"The default template \"Gone\" no longer exists; new notes start blank."});
    EXPECT_EQ(frame->m_defaultTemplate, "");
    DiscardFrame();
    ASSERT_EQ(ReadConfigFile(ToPath(UserDir() + "/configs.dat"), config), ConfigReadResult::Ok);
    EXPECT_TRUE(config.defaultTemplate.empty());
}

// Only an absolute program directory is searched: a relative one would be
// resolved against the working directory, which may be anybody's.
TEST(Converter, FoundOnlyAsAnExecutableFileInAnAbsoluteDirectory)
{
    namespace fs = std::filesystem;
    const std::string home = ToPath(wxFileName::GetHomeDir()) + "/converter";
    const auto put = [&](const std::string& dir, fs::perms perms) {
        fs::create_directories(home + "/" + dir);
        const std::string path = home + "/" + dir + "/" + CONVERTER_FILE_NAME;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, perms);
    };
    put("beside", fs::perms::owner_all);
    put("plain", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(home + "/folder/" + CONVERTER_FILE_NAME);
    fs::create_directories(home + "/none");

    const struct {
        std::string dir;
        bool found;
    } cases[] = {
        {home + "/beside", true}, {home + "/beside/", true}, {home + "/plain", false},
        {home + "/folder", false}, {home + "/none", false},
        // Relative, from a working directory holding an executable converter.
        {"", false}, {".", false}, {"../beside", false}, {"beside", false},
    };
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir((home + "/beside").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const wxString found = FindConverter(wxString::FromUTF8(c.dir));
        EXPECT_EQ(ToPath(found), c.found ? home + "/beside/" + CONVERTER_FILE_NAME : std::string());
    }
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
}

// Temporaries of saves killed before their rename are gone once the program
// is up; the notes themselves load as usual.
TEST_F(VellumoTest, StartRemovesTemporariesOfKilledSaves)
{
    WriteDefaultConfig();
    WriteNote("20260101120000", MakeNoteFile("Kept"));
    WriteRaw(".20260101120000.Ab3dE9", "half a note");
    std::ofstream(ToPath(UserDir() + "/.configs.dat.QwErTy")) << "half the settings";
    NoteFrame* frame = StartFrame();
    EXPECT_EQ(frame->m_notes.size(), 1u);
    EXPECT_FALSE(wxFileExists(NotesDir() + "/.20260101120000.Ab3dE9"));
    EXPECT_FALSE(wxFileExists(UserDir() + "/.configs.dat.QwErTy"));
}

TEST_F(VellumoTest, DamagedSettingsAreReportedAndNotesStillLoad)
{
    WriteNote("20260101120000", MakeNoteFile("Still here"));
    std::ofstream(ToPath(UserDir() + "/configs.dat"), std::ios::binary) << std::string("\x3A\x30\x4C", 3);
    NoteFrame* frame = StartFrame();
    EXPECT_EQ(frame->m_notes.size(), 1u);
    ASSERT_EQ(m_log->errors.size(), 1u);
    EXPECT_EQ(m_log->errors[0], "Error reading configuration at:\n" + UserDir() + "/configs.dat");
    EXPECT_FALSE(frame->m_buttonsVisible);
}

TEST_F(VellumoTest, SettingsAreReadAtStart)
{
    ConfigData config;
    config.buttonsVisible = true;
    config.keepTransparency = true;
    config.defaultTemplate = u"Daily";
    ASSERT_EQ(WriteConfigFile(ToPath(UserDir() + "/configs.dat"), config), WriteResult::Ok);
    NoteFrame* frame = StartFrame();
    EXPECT_TRUE(frame->m_buttonsVisible);
    EXPECT_TRUE(frame->m_keepTransparency);
    EXPECT_EQ(frame->m_defaultTemplate, "Daily");
}

// "No", and the question closed without an answer (Escape, the window's close
// button), both keep the program running.
TEST_F(VellumoTest, ExitNotAnsweredYesChangesNothing)
{
    WriteDefaultConfig(1);
    WriteNote("20260101120000", MakeNoteFile("Stay"));
    NoteFrame* frame = StartFrame();
    frame->m_keepTransparency = true;  // would be written by an exit
    NoteWidget* note = frame->m_notes[0];
    note->GetBody()->WriteText("typed");
    const std::string configBefore = ConfigBytes(UserDir());

    for (const int answer : {wxID_NO, wxID_CANCEL}) {
        SCOPED_TRACE(answer);
        bool closed = true;
        wxTEST_DIALOG(closed = frame->Close(false),
                      wxExpectModal<wxMessageDialog>(answer).Describe("exit question"));
        Pump();
        EXPECT_FALSE(closed);
        ASSERT_EQ(g_noteFrame, frame);
        EXPECT_EQ(frame->m_notes.size(), 1u);
        EXPECT_TRUE(note->IsModified());
        EXPECT_EQ(ConfigBytes(UserDir()), configBefore);
    }
}

TEST_F(VellumoTest, ExitAnsweredYesSavesNotesAndSettings)
{
    WriteDefaultConfig();
    WriteNote("20260101120000", MakeNoteFile("Go"));
    NoteFrame* frame = StartFrame();
    frame->m_buttonsVisible = true;
    frame->m_defaultTemplate = "Memo";
    frame->m_notes[0]->GetBody()->WriteText("last words ");
    NoteWidget* fresh = frame->CreateNote(wxString(), wxString(), false);
    fresh->GetBody()->WriteText("brand new");

    wxTEST_DIALOG(frame->Close(false), wxExpectModal<wxMessageDialog>(wxYES).Describe("exit question"));
    ASSERT_TRUE(PumpUntil([] { return g_noteFrame == nullptr; }));

    NoteFile saved;
    ASSERT_TRUE(ReadNote("20260101120000", saved));
    EXPECT_NE(ToWx(saved.body).Find("last words"), wxNOT_FOUND);
    EXPECT_EQ(NoteFileNames().size(), 2u);

    ConfigData config;
    ASSERT_EQ(ReadConfigFile(ToPath(UserDir() + "/configs.dat"), config), ConfigReadResult::Ok);
    EXPECT_TRUE(config.buttonsVisible);
    EXPECT_FALSE(config.keepTransparency);
    EXPECT_EQ(config.defaultTemplate, u"Memo");
}

TEST_F(VellumoTest, ShutdownWithoutQuestionsSavesEverything)
{
    WriteDefaultConfig();
    WriteNote("20260101120000", MakeNoteFile("Typing"));
    NoteFrame* frame = StartFrame();
    frame->m_keepTransparency = true;
    frame->m_notes[0]->GetBody()->WriteText("unsaved ");
    // No modal hook is set: any question would fail the test.
    frame->ShutdownNow();
    ASSERT_TRUE(PumpUntil([] { return g_noteFrame == nullptr; }));
    NoteFile saved;
    ASSERT_TRUE(ReadNote("20260101120000", saved));
    EXPECT_NE(ToWx(saved.body).Find("unsaved"), wxNOT_FOUND);
    ConfigData config;
    ASSERT_EQ(ReadConfigFile(ToPath(UserDir() + "/configs.dat"), config), ConfigReadResult::Ok);
    EXPECT_TRUE(config.keepTransparency);
}

TEST_F(VellumoTest, FocusNextNoteWrapsAround)
{
    WriteDefaultConfig();
    NoteFrame* frame = StartFrame();
    NoteWidget* a = frame->CreateNote(wxString(), wxString(), false);
    NoteWidget* b = frame->CreateNote(wxString(), wxString(), false);
    // Both on screen, and whatever focus the window manager gives as it maps them given.
    ASSERT_TRUE(PumpUntil([&] { return ShownAt(a, a->GetPlace()) && ShownAt(b, b->GetPlace()); }));
    ASSERT_TRUE(SettleWithWindowManager());
    frame->FocusNextNote(b, 1);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == a->GetBody(); }));
    frame->FocusNextNote(a, 1);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == b->GetBody(); }));
}

TEST_F(VellumoTest, HideAllAndShowAgain)
{
    WriteDefaultConfig();
    WriteNote("20260101120000", MakeNoteFile("One"));
    NoteFrame* frame = StartFrame();
    frame->HideAllNotes(true);
    EXPECT_TRUE(frame->m_allHidden);
    EXPECT_FALSE(frame->m_notes[0]->IsShown());
    // A note made while all are hidden is shown; the hidden state stays.
    NoteWidget* fresh = frame->CreateNote(wxString(), wxString(), false);
    EXPECT_TRUE(fresh->IsShown());
    EXPECT_TRUE(frame->m_allHidden);
    frame->HideAllNotes(false);
    EXPECT_FALSE(frame->m_allHidden);
    EXPECT_TRUE(frame->m_notes[0]->IsShown());
}

} // namespace
