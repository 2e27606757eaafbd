// Shared fixture of the GUI tests: a private data directory, a captured log, a command spy and event pumping.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/log.h>
#include <wx/string.h>

#include "common/note_file.h"
#include "wxcommon/user_paths.h"

class NoteFrame;
class wxWindow;
class NoteWidget;

/// Runs the event loop (and idle processing, which destroys closed windows) for ms milliseconds.
void Pump(int ms = 50);
/// Pumps until pred() holds or timeoutMs passes; returns pred().
template <typename Pred>
bool PumpUntil(Pred pred, int timeoutMs = 3000)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (pred())
            return true;
        Pump(20);
    }
    return pred();
}

/// Lets the window manager and the program settle: waits until the window
/// manager has handled everything sent to it so far (WindowManagerCaughtUp),
/// lets the program handle what came back, and does both again for what the
/// program asked of the window manager on that news (activating a window once
/// it is mapped, say). False when the window manager does not answer.
bool SettleWithWindowManager();

/// Waits until GTK has drawn a frame of the window, layout and paint, begun
/// after this call: the sizes and places asked for before it are handed out.
bool FrameDrawn(wxWindow* window);

/// True when the window system shows the window's top-left corner at place.
bool ShownAt(wxWindow* window, const wxPoint& place);

/// Collects error messages instead of showing them in message boxes.
class CapturedLog : public wxLog {
public:
    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Error)
            errors.push_back(msg);
    }
};

/// Sees which command ids reach the windows, whoever sends them.
class CommandSpy : public wxEventFilter {
public:
    CommandSpy() { wxEvtHandler::AddFilter(this); }
    ~CommandSpy() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU)
            ids.push_back(event.GetId());
        return Event_Skip;
    }
    bool Saw(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    std::vector<int> ids;
};

/// The test programs' standard paths: the programs' own, but with a data
/// directory (GetDataDir(): delivered pictures, sounds and templates) a test
/// may move. The toolkit's own way to move it, WX_VELLUMO_DATA_DIR, is read
/// once per process, by whichever test comes first.
class TestPaths : public UserPaths {
public:
    wxString GetDataDir() const override { return s_dataDir.empty() ? UserPaths::GetDataDir() : s_dataDir; }

    /// Moves the data directory to dir while it lives.
    class Moved {
    public:
        explicit Moved(const wxString& dir) : m_before(s_dataDir) { s_dataDir = dir; }
        ~Moved() { s_dataDir = m_before; }
        Moved(const Moved&) = delete;
        Moved& operator=(const Moved&) = delete;

    private:
        wxString m_before;
    };

    /// Where the delivered files are: the build tree's.
    static wxString s_dataDir;
};

/// A rich-text document around the given content.
wxString RichTextDocument(const wxString& content);
/// `inside` wrapped in `depth` elements named `name`.
wxString NestedElements(const wxString& name, int depth, const wxString& inside);

/// A rich-text body with one plain paragraph per line of text (NoteBodyXml).
wxString BodyXml(const wxString& text);

/// A note file image with the given title and body text, every other field at its default.
NoteFile MakeNoteFile(const wxString& title, const wxString& bodyText = wxString());

class VellumoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    wxString UserDir() const;
    wxString NotesDir() const;
    std::string NotePath(const wxString& name) const;
    /// Writes "configs.dat" with default settings (flags as given).
    void WriteDefaultConfig(unsigned flags = 0);
    void WriteNote(const wxString& name, NoteFile file);
    void WriteRaw(const wxString& name, const std::string& bytes);
    bool ReadNote(const wxString& name, NoteFile& out) const;
    /// Regular, non-hidden files of the notes directory.
    std::vector<wxString> NoteFileNames() const;

    /// Builds the frame as the program does at start-up.
    NoteFrame* StartFrame();
    /// Destroys the frame and every note without saving or asking.
    void DiscardFrame();

    CapturedLog* m_log = nullptr;
};
