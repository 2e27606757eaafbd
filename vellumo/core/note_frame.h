// NoteFrame: the hidden owner of every note, with the registry, storage layout and global settings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "common/autosave_schedule.h"
#include "common/file_identity.h"
#include "common/program_action.h"
#include "vellumo/note/note_host.h"

class NoteWidget;
class NoteTaskBarIcon;
class wxAlarms;
class wxAlarmEvent;
class NoteFrame;
class DialogFocus;
class WallClockWatch;
class DirectoryWatch;
class DesktopNotifier;

/// The message number of the reload request; 0 until the channel is set up.
extern unsigned int g_updateMessage;
/// The one owner frame.
extern NoteFrame* g_noteFrame;

class NoteFrame : public wxFrame, public NoteHost {
public:
    NoteFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);
    ~NoteFrame() override;

    /// Makes one note, read from dir/name unless name is empty. Returns it when it was shown.
    NoteWidget* CreateNote(const wxString& dir, const wxString& name, bool fromTemplate);
    /// A new note from the default template, or a blank one when there is none
    /// or it cannot be read. A default template whose file has gone is
    /// reported, and the default is cleared.
    NoteWidget* CreateDefaultNote();
    /// Opens the delivered help notes; one that is open already comes to the front.
    void OpenHelpNotes();
    bool FirstReportOf(const wxString& path) override;
    void ForgetReportOf(const wxString& path) override;
    /// The open note that owns this file name, if any.
    NoteWidget* FindNoteByFileName(const wxString& name) const;
    /// CreateNote for every listed file of dir (the notes directory when empty) not in exclude.
    void LoadNotes(const wxString& dir, bool fromTemplate, const wxArrayString& exclude);
    /// Brings the open notes in line with the notes directory after the Manager changed it:
    /// every note re-reads its file, and files no open note has become notes.
    void ReloadFromDisk();
    /// One pass over the notes directory after changes from outside (a sync
    /// engine, another program): every open note follows its file
    /// (NoteWidget::FollowFile), and files no open note has that read as
    /// shown notes open. The directory's watch gathers its changes into these
    /// passes; a pass that finds a note the user holds makes another shortly.
    void FollowNotesDir();
    /// How many FollowNotesDir passes were made.
    unsigned long m_followPasses = 0;
    /// How often the message about kept versions waited for the user to let go of a note.
    unsigned long m_keptVersionsWaits = 0;
    void HideAllNotes(bool hide);
    void BringToFront();
    /// Does what the command line asked for, as the tray icon's menu does it
    /// (so nothing while a modal dialog is open).
    void RunAction(ProgramAction action);
    /// The frame's children are the notes, each a top-level window that the
    /// application's idle pass visits on its own: visited from here as well,
    /// every note would do its idle work twice.
    bool SendIdleEvents(wxIdleEvent& event) override;
    void FocusNextNote(NoteWidget* note, int step) override;
    void UnregisterNote(NoteWidget* note) override;
    bool IsRegistered(const NoteWidget* note) const;
    bool IsFileNameInUse(const wxString& name) const override;
    bool SetAlarm(NoteWidget* note, std::int32_t time) override;
    void AnnounceAlarm(NoteWidget* note) override;
    void AlarmAttended(NoteWidget* note) override;
    void OtherVersionKept(NoteWidget* note, const wxString& name, const wxString& title,
                          bool trashedHere = false) override;
    void EditsKeptAsNewNote(NoteWidget* note) override;

    wxString NotesDir() const override { return m_notesDir; }
    bool KeepsTransparency() const override { return m_keepTransparency; }
    bool ShowsButtonsAlways() const override { return m_buttonsVisible; }
    bool IsEndingSession() const override { return m_endingSession; }

    bool ReadConfig(const wxString& path);
    bool WriteConfig(const wxString& path);
    void LaunchConverter();

    /// Saves every modified note and the settings, asking nothing, then ends
    /// the program: the way out when the session ends or a signal arrives.
    void ShutdownNow();
    /// Saves every modified note and the settings without touching the window
    /// system; errors go to stderr. For a lost display connection.
    void SaveAllQuietly();
    /// Writes every modified note; one that cannot be written is logged by name.
    void SaveModifiedNotes();

    std::vector<NoteWidget*> m_notes;
    wxString m_notesDir;
    bool m_allHidden = false;
    wxString m_userTemplatesDir;
    wxString m_appTemplatesDir;
    bool m_alarmUpdating = false;
    wxString m_defaultTemplate;
    bool m_buttonsVisible = false;
    bool m_keepTransparency = false;
    std::unique_ptr<NoteTaskBarIcon> m_taskBarIcon;
    /// Set while the program ends at a signal: keys still pending are typing
    /// only, never a shortcut that would open a dialog.
    bool m_endingSession = false;
    /// Null while no alarm is scheduled.
    std::unique_ptr<wxAlarms> m_alarms;

protected:
    void OnClose(wxCloseEvent& event);
    void OnAlarm(wxAlarmEvent& event);
    void OnAlarmsEmpty(wxNotifyEvent& event);

private:
    wxString EnsureAppDir(const wxString& sub);
    wxString EnsureUserDir(const wxString& sub);
    wxString DefaultConfigPath() const;
    /// Moves a note the user is opening off the corner of a shown note, so
    /// that notes opened one after another cascade instead of stacking up.
    /// With showOnly the note is only shown there: its file keeps its place.
    void PlaceClearOfOpenNotes(NoteWidget* note, bool showOnly = false) const;
    void DropAlarmsWhenEmpty();
    /// Starts following the notes directory (FollowNotesDir).
    void WatchNotesDir();
    void OnFollowTimer(wxTimerEvent& event);
    /// The part of FollowNotesDir for files no open note has.
    void OpenArrivedNotes();
    /// Tells, with the other kept versions, of a note a sync engine made of
    /// another version of a note (a conflict copy) that arrived.
    void TellOfArrivedEngineCopy(const NoteWidget* copy);
    /// Gathers a line of the message about versions kept, shown once the burst is over.
    void TellOfKeptVersionSoon(const wxString& line);
    /// The one message about the versions kept since the last one.
    void TellOfKeptVersions();

    /// Files whose problem was already reported this run.
    std::set<wxString> m_reportedFiles;
    /// Returns the keyboard to a note after one of its dialogs.
    std::unique_ptr<DialogFocus> m_dialogFocus;
    /// Tells the scheduler when the wall clock jumps; there while it is.
    std::unique_ptr<WallClockWatch> m_clockWatch;
    /// Announces ringing alarms on the desktop; made at the first.
    std::unique_ptr<DesktopNotifier> m_notifier;
    /// Tells of changes in the notes directory; m_followTimer gathers them.
    std::unique_ptr<DirectoryWatch> m_notesWatch;
    wxTimer m_followTimer;
    /// A pass follows a short quiet time after the last change, and comes at
    /// the latest a second after the first, however long a burst goes on.
    AutosaveSchedule m_followSchedule{250, 1000};
    /// Files of the notes directory that no note shows, as they were when a
    /// pass last read them (marked hidden, or not readable as a note): read
    /// again only once they change.
    std::map<wxString, FileIdentity> m_passedOver;
    /// The notes that kept another writer's version, not yet told, one line each.
    wxArrayString m_keptVersions;
    /// Ends a second after the last version kept, five at most after the
    /// first: a sync engine bringing many notes at once gives one message.
    wxTimer m_keptVersionsTimer;
    AutosaveSchedule m_keptVersionsGathering{1000, 5000};
    /// True while the message is open.
    bool m_tellingKeptVersions = false;

    wxDECLARE_CLASS(NoteFrame);
    wxDECLARE_EVENT_TABLE();
};
