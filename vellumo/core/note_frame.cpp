// NoteFrame: the hidden owner of every note, with the registry, storage layout and global settings.
#include "vellumo/core/note_frame.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "common/config_file.h"
#include "common/data_layout.h"
#include "common/note_placement.h"
#include "common/sync_engine_files.h"
#include "common/user_data_dir.h"
#include "platform/desktop_notification.h"
#include "platform/directory_watch.h"
#include "platform/screen_areas.h"
#include "platform/wall_clock_watch.h"
#include "platform/window_raise.h"
#include "vellumo/alarms/alarms.h"
#include "vellumo/core/converter.h"
#include "vellumo/core/note_taskbar_icon.h"
#include "vellumo/note/dialog_focus.h"
#include "vellumo/note/idle_events.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/user_paths.h"
#include "wxcommon/write_failure.h"
#include "wxcommon/wx_text.h"

unsigned int g_updateMessage = 0;
NoteFrame* g_noteFrame = nullptr;

namespace {
constexpr wxWindowID ID_NOTE = 10001;
}

wxIMPLEMENT_CLASS(NoteFrame, wxFrame);

wxBEGIN_EVENT_TABLE(NoteFrame, wxFrame)
    EVT_CLOSE(NoteFrame::OnClose)
    EVT_ALARM(NoteFrame::OnAlarm)
    EVT_ALARMS_EMPTY(NoteFrame::OnAlarmsEmpty)
wxEND_EVENT_TABLE()

NoteFrame::NoteFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
{
    m_taskBarIcon = std::make_unique<NoteTaskBarIcon>(this);
    m_dialogFocus = std::make_unique<DialogFocus>();

    wxFrame::Create(parent, id, title, pos, size, style, "frame");

    EnsureAppDir(wxString());
    m_appTemplatesDir = EnsureAppDir(TEMPLATES_FOLDER);
    PrepareUserDataDir(ToPath(wxStandardPaths::Get().GetUserDataDir()));
    EnsureUserDir(wxString());
    m_notesDir = EnsureUserDir(NOTES_FOLDER);
    m_userTemplatesDir = EnsureUserDir(TEMPLATES_FOLDER);

    g_noteFrame = this;
    SetNoteHost(this);
    // A display unplugged or made smaller must not take notes out of reach.
    WhenDisplaysChange([this] {
        for (NoteWidget* note : m_notes)
            if (!note->IsBeingDeleted())
                note->KeepWithinReach();
    });

    if (ReadConfig(wxString())) {
        LoadNotes(wxString(), false, wxArrayString());
        WatchNotesDir();
    }
}

NoteFrame::~NoteFrame()
{
    WhenDisplaysChange(nullptr);
    m_notesWatch.reset();
    m_followTimer.Stop();
    WriteConfig(wxString());
    // The scheduler and the icon go while the frame they report to still exists.
    m_clockWatch.reset();
    m_alarms.reset();
    m_notifier.reset();
    m_taskBarIcon.reset();
    if (g_noteFrame == this)
        g_noteFrame = nullptr;
    if (GetNoteHost() == this)
        SetNoteHost(nullptr);
}

wxString NoteFrame::EnsureAppDir(const wxString& sub)
{
    const wxString path = wxStandardPaths::Get().GetDataDir() + wxFileName::GetPathSeparator() + sub;
    if (!wxDirExists(path)) {
        wxLogNull quiet;  // a read-only install location is fine: it is only read
        wxMkdir(path, 0777);
    }
    return path;
}

wxString NoteFrame::EnsureUserDir(const wxString& sub)
{
    const wxString path = wxStandardPaths::Get().GetUserDataDir() + wxFileName::GetPathSeparator() + sub;
    if (!wxDirExists(path))
        MakePrivateDirectories(ToPath(path));
    return path;
}

NoteWidget* NoteFrame::CreateNote(const wxString& dir, const wxString& name, bool fromTemplate)
{
    // No two windows may write one file: a note of that file comes forward instead.
    if (!fromTemplate && !name.empty()) {
        if (NoteWidget* open = FindNoteByFileName(name)) {
            open->Show();
            ActivateWhenMapped(open);
            return open;
        }
    }
    auto* note = new NoteWidget(this, ID_NOTE, _("Note"), wxDefaultPosition, wxSize(200, 150),
                                wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR);
    if (!name.empty() && note->LoadFromFile(dir, name, fromTemplate) != LoadResult::Ok)
        return nullptr;
    if (fromTemplate)
        PlaceClearOfOpenNotes(note);
    else if (IsEngineConflictCopy(ToPath(name)))
        // A sync engine's copy carries its original's place: shown beside it,
        // so that both are seen. Its file keeps the place, so that the
        // computers sharing it never write it back over each other.
        PlaceClearOfOpenNotes(note, true);
    note->Show();
    m_notes.push_back(note);
    if (fromTemplate) {
        // A note the user asked for: the others come forward with it, and it
        // ends on top of them with the caret in its body, ready for typing.
        BringToFront();
        ActivateWhenMapped(note);
    }
    return note;
}

void NoteFrame::PlaceClearOfOpenNotes(NoteWidget* note, bool showOnly) const
{
    // Far enough for the title row of the note beneath to show.
    constexpr int CASCADE_STEP = NOTE_MINIMIZED_HEIGHT + 3;
    std::vector<ScreenPoint> taken;
    for (const NoteWidget* other : m_notes) {
        if (other != note && other->IsShown())
            taken.push_back(ScreenPoint{other->GetPlace().x, other->GetPlace().y});
    }
    const wxPoint wanted = note->GetPlace();
    const int display = wxDisplay::GetFromPoint(wanted);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxSize size = note->GetSize();
    const ScreenPoint place = CascadePlace(ScreenPoint{wanted.x, wanted.y}, size.x, size.y, taken,
                                           ScreenRect{area.x, area.y, area.width, area.height}, CASCADE_STEP);
    if (place.x == wanted.x && place.y == wanted.y)
        return;
    if (showOnly)
        note->ShowAside(wxPoint(place.x, place.y));
    else
        note->MoveTo(wxPoint(place.x, place.y));
}

NoteWidget* NoteFrame::CreateDefaultNote()
{
    if (!m_defaultTemplate.empty()) {
        const wxString path = m_userTemplatesDir + wxFileName::GetPathSeparator() + m_defaultTemplate;
        if (wxFileName::FileExists(path)) {
            if (NoteWidget* note = CreateNote(m_userTemplatesDir, m_defaultTemplate, true))
                return note;
        } else {
            // Said once, and the default goes: a name that leads nowhere would
            // otherwise stay in the settings for good.
            const wxString gone = m_defaultTemplate;
            m_defaultTemplate.clear();
            wxLogError(_("The default template \"%s\" no longer exists; new notes start blank."), gone);
        }
    }
    return CreateNote(m_userTemplatesDir, wxString(), true);
}

void NoteFrame::OpenHelpNotes()
{
    const wxString helps = m_appTemplatesDir + "/" + HELPS_FOLDER;
    for (const wxString& name : ListNoteFiles(helps)) {
        // A help note is saved under its own name among the user's notes. If
        // the user's copy is there but not open (marked hidden), a fresh copy
        // under a new name leaves it alone.
        const bool userCopyClosed = !FindNoteByFileName(name) &&
                                    wxFileName::Exists(m_notesDir + wxFileName::GetPathSeparator() + name);
        CreateNote(helps, name, userCopyClosed);
    }
}

bool NoteFrame::FirstReportOf(const wxString& path)
{
    return m_reportedFiles.insert(path).second;
}

void NoteFrame::ForgetReportOf(const wxString& path)
{
    m_reportedFiles.erase(path);
}

NoteWidget* NoteFrame::FindNoteByFileName(const wxString& name) const
{
    for (NoteWidget* note : m_notes) {
        if (note->GetFileName() == name && !note->IsBeingDeleted())
            return note;
    }
    return nullptr;
}

void NoteFrame::LoadNotes(const wxString& dir, bool fromTemplate, const wxArrayString& exclude)
{
    // The whole listing is taken first: notes created below must not disturb the walk.
    for (const wxString& file : ListNoteFiles(dir.empty() ? m_notesDir : dir)) {
        if (exclude.Index(file, true) == wxNOT_FOUND)
            CreateNote(dir.empty() ? m_notesDir : dir, file, fromTemplate);
    }
}

void NoteFrame::HideAllNotes(bool hide)
{
    for (NoteWidget* note : m_notes) {
        // The notes come back without the focus: under a window manager that
        // focuses new windows, the first note mapped would take it and every
        // next one, of the same program, take it from the one before, each
        // building its editor and showing and hiding its buttons on the way.
        if (hide)
            note->Show(false);
        else
            ShowWithoutFocus(note);
    }
    m_allHidden = hide;
}

bool NoteFrame::SendIdleEvents(wxIdleEvent& event)
{
    // With only the registered notes for children there is nothing to visit,
    // and walking a thousand of them on every idle pass is not free.
    if (GetChildren().GetCount() == m_notes.size())
        return SendOwnIdleEvent(*this, event);
    return SendIdleEventsTo(*this, event, [](const wxWindow*) { return true; });
}

void NoteFrame::BringToFront()
{
    // X11 window managers do not carry transient windows into the owner's
    // stacking band the way owned windows follow their owner elsewhere, so
    // each note is raised on its own; none of them stays on top afterwards.
    // A raise that activated would hand the keyboard focus from note to note
    // and leave it on the last one; the focus stays where the user had it.
    for (NoteWidget* note : m_notes) {
        if (note->IsShown())
            RaiseWithoutActivating(note);
    }
}

void NoteFrame::RunAction(ProgramAction action)
{
    if (m_taskBarIcon)
        m_taskBarIcon->RunAction(action);
}

void NoteFrame::FocusNextNote(NoteWidget* note, int step)
{
    const auto it = std::find(m_notes.begin(), m_notes.end(), note);
    if (it == m_notes.end())
        return;
    const long count = static_cast<long>(m_notes.size());
    long i = (it - m_notes.begin()) + step;
    if (i >= count)
        i = 0;
    else if (i < 0)
        i = count - 1;
    NoteWidget* next = m_notes[static_cast<size_t>(i)];
    next->GetKeyboardTarget()->SetFocusFromKbd();
    // The focus inside a window that is not active reaches no key: the
    // window comes forward as the active one.
    if (next != note)
        ActivateWhenMapped(next);
}

void NoteFrame::UnregisterNote(NoteWidget* note)
{
    const auto it = std::find(m_notes.begin(), m_notes.end(), note);
    if (it != m_notes.end())
        m_notes.erase(it);
    if (m_notifier)
        m_notifier->Withdraw(note);
}

bool NoteFrame::IsRegistered(const NoteWidget* note) const
{
    return std::find(m_notes.begin(), m_notes.end(), note) != m_notes.end();
}

bool NoteFrame::IsFileNameInUse(const wxString& name) const
{
    return std::any_of(m_notes.begin(), m_notes.end(),
                       [&](const NoteWidget* note) { return note->GetFileName() == name; });
}

wxString NoteFrame::DefaultConfigPath() const
{
    return wxStandardPaths::Get().GetUserDataDir() + wxFileName::GetPathSeparator() + CONFIG_FILE;
}

bool NoteFrame::ReadConfig(const wxString& path)
{
    const wxString file = path.empty() ? DefaultConfigPath() : path;
    ConfigData config;
    switch (ReadConfigFile(ToPath(file), config)) {
    case ConfigReadResult::Missing:
    case ConfigReadResult::OldFormat:
        // A converter beside the program takes the data over, and this start
        // ends. Without one there is nothing to wait for: fresh settings are
        // written now and the program starts as usual.
        if (!ConverterBesideProgram().empty()) {
            LaunchConverter();
            return false;
        }
        WriteConfig(file);
        return true;
    case ConfigReadResult::Unreadable:
        wxLogError(_("Error reading configuration at:\n%s"), file);
        return true;
    case ConfigReadResult::Ok:
        break;
    }
    m_buttonsVisible = config.buttonsVisible;
    m_keepTransparency = config.keepTransparency;
    m_defaultTemplate = ToWx(config.defaultTemplate);
    return true;
}

bool NoteFrame::WriteConfig(const wxString& path)
{
    const wxString file = path.empty() ? DefaultConfigPath() : path;
    ConfigData config;
    config.buttonsVisible = m_buttonsVisible;
    config.keepTransparency = m_keepTransparency;
    config.defaultTemplate = FromWx(m_defaultTemplate);
    if (WriteConfigFile(ToPath(file), config) == WriteResult::Ok)
        return true;
    wxLogError("%s", WriteFailureMessage(file));
    return false;
}

void NoteFrame::LaunchConverter()
{
    StartConverter();
    Destroy();
}

void NoteFrame::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        const int answer = wxMessageBox(_("Are you sure you want to close Corvel Vellumo?"), _("Corvel Vellumo"),
                                        wxYES_NO | wxICON_QUESTION, this);
        // Only a Yes quits: Escape or closing the question is not one.
        if (answer != wxYES) {
            event.Veto();
            return;
        }
    }
    // Everything is written before anything closes, so that the notes that
    // cannot be written are known while the user can still keep them.
    wxArrayString unsaved;
    {
        wxLogNull quiet;  // listed together below instead of one box each
        for (NoteWidget* note : m_notes) {
            if (note->IsModified() && !note->Save())
                unsaved.push_back(wxString::Format("\"%s\"  %s", note->GetTitleLabel(), note->GetFilePath()));
        }
    }
    if (!unsaved.empty()) {
        if (event.CanVeto()) {
            const int answer = wxMessageBox(
                wxString::Format(_("These notes could not be saved:\n\n%s\n\nQuit anyway and lose their changes?"),
                                 wxJoin(unsaved, '\n', '\0')),
                _("Corvel Vellumo"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this);
            if (answer != wxYES) {
                event.Veto();
                return;
            }
        }
        // The user chose to go without them: their closing must not ask again.
        for (NoteWidget* note : m_notes)
            note->DiscardEdits();
    }
    // Closing a note destroys it only later, so the registry does not move under this loop.
    const std::vector<NoteWidget*> notes = m_notes;
    for (NoteWidget* note : notes) {
        if (!note->Close(false)) {
            if (event.CanVeto())
                event.Veto();
            return;
        }
    }
    event.Skip();
}

void NoteFrame::ShutdownNow()
{
    {
        // The program ends now: no message box may hold it up, so what cannot
        // be written is named on stderr.
        wxLogStderr toStderr;
        wxLog* previous = wxLog::SetActiveTarget(&toStderr);
        SaveModifiedNotes();
        wxLog::SetActiveTarget(previous);
    }
    const std::vector<NoteWidget*> notes = m_notes;
    for (NoteWidget* note : notes) {
        note->DiscardEdits();
        note->Destroy();
    }
    // The destructor writes the settings.
    Destroy();
}

void NoteFrame::SaveAllQuietly()
{
    // The display is gone: nothing may be opened or asked from here on.
    m_endingSession = true;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    SaveModifiedNotes();
    WriteConfig(wxString());
}

void NoteFrame::SaveModifiedNotes()
{
    for (NoteWidget* note : m_notes) {
        if (note->IsModified() && !note->Save())
            wxLogError(_("The note \"%s\" could not be saved; its changes are lost.\n%s"), note->GetTitleLabel(),
                       note->GetFilePath());
    }
}
