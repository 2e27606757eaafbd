// NoteWidget: one note on the desktop, a borderless window with title row, rich-text body and footer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "common/autosave_schedule.h"
#include "common/file_identity.h"
#include "common/note_file.h"
#include "vellumo/note/note_body.h"

class wxMenu;
class wxAlarmEvent;
class wxSizeGrip;

/// Results of NoteWidget::LoadFromFile. On any result but Ok the window is
/// gone or going (closed or destroyed) and must not be shown or registered.
enum class LoadResult {
    Ok = 0,
    Hidden = 1,       ///< the file carries the hidden mark: the note closed
    Missing = 10,     ///< no regular file there
    Unreadable = 11,  ///< the file cannot be opened or is not a note
};

/// What NoteWidget::FollowFile did about the note's file.
enum class FollowResult {
    Unchanged,   ///< the file is what the note last read or wrote (or the note has no file)
    Followed,    ///< the note took the file's version
    Closed,      ///< the file went away or carries the hidden mark: the note closed, writing nothing
    Deferred,    ///< the user holds the note: to be looked at again once they let go
    Saved,       ///< the note had edits of its own and saved (both versions kept by the save)
    Unreadable,  ///< the file does not read as a note (yet): the note is left as it is
};

/// True when the load found its file and could read it, hidden or not.
constexpr bool FileWasRead(LoadResult result)
{
    return result == LoadResult::Ok || result == LoadResult::Hidden;
}

/// Height of a minimised note: the title row alone.
constexpr int NOTE_MINIMIZED_HEIGHT = 21;

/// Command ids of the note menu and the note's shortcuts.
enum {
    ID_NOTE_SHOW_MENU = 20000,
    ID_NOTE_NEXT = 20001,
    ID_NOTE_PREVIOUS = 20002,
    ID_NOTE_TRASH = 20100,
    ID_NOTE_ON_TOP = 20101,
    ID_NOTE_MINIMIZE = 20102,
    ID_NOTE_PROPERTIES = 20103,
    ID_NOTE_MARK_HIDDEN = 20104,
    ID_NOTE_CHANGE_TITLE = 20105,
    ID_NOTE_FORMAT = 20200,
    ID_NOTE_FONT = 20201,
    ID_NOTE_TEXT_COLOUR = 20202,
    ID_NOTE_BOLD = 20211,
    ID_NOTE_ITALIC = 20212,
    ID_NOTE_UNDERLINE = 20213,
    ID_NOTE_ALIGN_LEFT = 20221,
    ID_NOTE_ALIGN_CENTRE = 20222,
    ID_NOTE_ALIGN_RIGHT = 20223,
    ID_NOTE_BULLETS = 20231,
    ID_NOTE_NORMAL_STYLE = 20232,
    ID_NOTE_UNDO = 20901,
    ID_NOTE_REDO = 20902,
    ID_NOTE_SELECT_ALL = 20911,
    ID_NOTE_CUT = 20912,
    ID_NOTE_COPY = 20913,
    ID_NOTE_PASTE = 20914,
};

/// One note on the desktop. The class is split over files by topic:
/// note_widget.cpp holds the window's layout, chrome (colours, buttons,
/// minimising, opacity, place) and the mapping to and from its file;
/// note_dragging.cpp moving the note with the mouse and the size grips;
/// note_commands.cpp the note menu, the keys, the title, hide, trash and text
/// formatting; note_alarm.cpp the alarm going off; note_outside_change.cpp
/// a save that finds its file changed by another writer. The text itself is a
/// NoteBody (note_body.h); the menu and paragraph styles every note shares
/// are NoteSharedParts (note_shared_parts.h).
class NoteWidget : public wxFrame {
public:
    NoteWidget();
    NoteWidget(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
               const wxSize& size, long style);
    ~NoteWidget() override;

    /// The theme's attributes, asked of the toolkit once for all notes: GTK
    /// answers through a CSS lookup each time, and every paint and every
    /// child control asks.
    wxVisualAttributes GetDefaultAttributes() const override;

    bool Show(bool show = true) override;
    /// Idle passes visit every window of the program, many times while notes
    /// come and go on screen: only the note and its editing control take part.
    /// The buttons, labels and grips have no idle work (no update-UI or idle
    /// handlers, never re-parented).
    bool SendIdleEvents(wxIdleEvent& event) override;
    /// Destroys the window. While a modal dialog or the popup menu of the
    /// note is open (the Manager's reload can remove the note meanwhile), the
    /// note leaves the registry and its alarm at once and hides, the dialog is
    /// cancelled or the menu closed, and the window goes when the last
    /// ModalGuard is released.
    bool Destroy() override;

    /// Held while a modal dialog or a popup menu of the note runs its own
    /// event loop, in which anything may happen to the note; a Destroy()
    /// meanwhile is carried out when the last guard goes. After the dialog,
    /// Removed() says the note is gone: nothing more is done or written for it.
    class ModalGuard {
    public:
        explicit ModalGuard(NoteWidget& note) : m_note(note) { ++m_note.m_modalDepth; }
        ~ModalGuard();
        ModalGuard(const ModalGuard&) = delete;
        ModalGuard& operator=(const ModalGuard&) = delete;
        bool Removed() const { return m_note.m_destroyPending; }

    private:
        NoteWidget& m_note;
    };
    /// True once the note is going: destroyed, or removed while a dialog of it is open.
    bool IsGoing() const { return m_destroyPending || IsBeingDeleted(); }
    /// A note is where its place is. The toolkit's own idea can be a passing
    /// place from the window manager's configure events while it re-maps the
    /// window, and GTK does not always correct it afterwards.
    void DoGetPosition(int* x, int* y) const override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    virtual bool SetTitleColour(const wxColour& colour);
    virtual wxColour GetPaperColour() const;
    virtual wxColour GetTextColour() const;
    virtual wxColour GetTitleColour() const;

    /// Moves the note by the program's or the user's will: the new place is the stored one.
    void MoveTo(const wxPoint& place);
    /// Shows the note at place for now; its file keeps the place it has, until
    /// the user moves the note.
    void ShowAside(const wxPoint& place);
    /// Where the note is shown.
    const wxPoint& GetPlace() const { return m_place; }
    /// Where the note's file puts it: its place, or the stored one while no
    /// display shows that (KeepWithinReach).
    wxPoint GetStoredPlace() const { return m_storedPlace.value_or(m_place); }
    /// A note at a stored place no display shows (a monitor unplugged, a
    /// smaller screen) is shown inside the nearest display's work area; its
    /// file keeps the stored place until the user moves it. Back at the
    /// stored place once a display shows it again.
    void KeepWithinReach();
    void SetMinimized(bool minimized);
    void SetOpacity(int level, bool store);
    void ShowModifiedTime(std::int32_t time);
    void SetAlwaysOnTop(bool onTop);
    /// Chooses the menu button images for the alarm state.
    void UpdateMenuButtonImages();
    /// The note's alarm fell due (passed on by the frame): rings and shows the note.
    void OnAlarm(wxAlarmEvent& event);
    /// True from the alarm ringing until the user comes to the note (activates
    /// it, or clicks the alarm's notification): meanwhile it shows fully
    /// opaque and asks for the user's attention.
    bool IsRinging() const { return m_ringing; }
    /// A due repeating alarm moves on to its first occurrence the scheduler accepts.
    void RearmRepeatingAlarm();

    /// Reads dir/name into the note; an empty dir reads the note's own file
    /// (its m_fileName in the notes directory). A template (fromTemplate) gives
    /// the note its look, text and alarm but not its file name or times.
    LoadResult LoadFromFile(const wxString& dir, const wxString& name, bool fromTemplate);
    /// Brings the note in line with its file after another program changed it.
    /// A note with unsaved edits keeps them and takes only what the other
    /// program changes: the file's removal, the hidden mark and the position.
    /// A note that has no file yet is left as it is. Returns what LoadFromFile
    /// would.
    LoadResult ReloadFromFile();
    /// Brings the note in line with its file after an outside writer (a sync
    /// engine) may have changed it, by the rule of DecideOutsideChange: an
    /// untouched note takes the whole file without writing it back, or closes
    /// when the file went away or is marked hidden; a note the user holds is
    /// left for later; a note with edits saves. Never reports a file that does
    /// not read as a note: it is looked at again at its next change.
    FollowResult FollowFile();
    /// True while the user holds the note: dragging or sizing it, a dialog or
    /// the menu of it open, or typing in it within the last m_typingHold.
    bool IsHeldByUser() const;
    /// Writes the note to its own file in the notes directory, named by
    /// MakeFileName() at the first save. A failure is reported (once until a
    /// save succeeds) and the note stays modified, so a later save tries again.
    bool Save();
    /// Writes the note as dir/name (a template, say); the note keeps its own
    /// file and name, and counts as saved on success. Failures as Save().
    bool SaveCopyAs(const wxString& dir, const wxString& name);
    /// The note's file image: every header field from the window's state, the
    /// title and the body; the lengths are set when it is written.
    NoteFile NoteRecordFromWidget() const;
    /// Where the note is written: its file in the notes directory.
    wxString GetFilePath() const;
    /// A new file name in the notes directory: the 14-digit local time, made unique.
    static wxString MakeFileName();

    wxString GetBodyXml() const;
    /// The body's plain text, as the editing control's GetValue() gives it.
    wxString GetBodyText() const;
    /// Replaces the body with a rich-text document and clears the modified
    /// mark; false, with the body empty, when the document cannot be read.
    bool SetBodyXml(const wxString& xml);
    /// True when the stored body could not be read: the note is read-only and
    /// every save writes the stored body back exactly as it was read.
    bool IsBodyUnreadable() const { return m_content && m_content->IsUnreadable(); }

    bool IsModified() const { return (m_content && m_content->IsModified()) || m_shownModified; }
    /// Marks the note changed; it is written shortly after the changes stop.
    void MarkModified();
    /// Marks the note's place, size or minimising changed: written as any
    /// change is, but not an edit of what the note holds (see SaveToFile).
    void MarkShownModified();
    /// Clears the modified mark (after a load or a save).
    void DiscardEdits();
    /// The editing control, created the first time it is needed.
    wxRichTextCtrl* GetBody();
    /// True once the editing control exists; until then the note paints its text itself.
    bool HasBodyControl() const { return m_body != nullptr; }
    /// Where the body control sits (or will sit), in client coordinates.
    wxRect GetBodyArea() const;
    /// The note's own title, as its file holds it.
    const wxString& GetTitleLabel() const { return m_title; }
    void SetTitleLabel(const wxString& title);
    /// The title as the title row shows it: a sync engine's conflict copy
    /// says so and from when (ShownNoteTitle), its file keeping its title.
    wxString GetShownTitle() const { return m_titleText ? m_titleText->GetLabel() : wxString(); }
    const wxString& GetFileName() const { return m_fileName; }
    /// The note's file as this note last read or wrote it (exists false before either).
    const FileIdentity& GetFileIdentity() const { return m_fileIdentity; }
    /// The note's own file was read or written as file, and is identity now.
    void RecordFileVersion(const FileIdentity& identity, const NoteFile& file);
    bool IsMinimized() const { return m_minimized; }
    bool IsOnTop() const { return m_onTop; }
    int GetOpacity() const { return m_opacity; }
    /// The opacity level the note shows now (1 to 10): its own, or full while
    /// it is active (unless transparency is kept) or rings.
    int GetShownOpacity() const { return m_shownOpacity; }
    wxSize GetExpandedSize() const { return wxSize(m_expandedWidth, m_expandedHeight); }
    /// True while the minimise, close and format buttons are shown.
    bool AreButtonsShown() const { return m_closeButton && m_closeButton->IsShown(); }

    wxBitmapButton* m_menuButton = nullptr;
    wxStaticText* m_titleText = nullptr;
    wxBitmapButton* m_minimizeButton = nullptr;
    wxBitmapButton* m_closeButton = nullptr;
    wxSizeGrip* m_titleGrip = nullptr;
    wxBoxSizer* m_bodySizer = nullptr;
    wxRichTextCtrl* m_body = nullptr;
    wxBoxSizer* m_footerSizer = nullptr;
    wxStaticText* m_dateText = nullptr;
    wxBitmapButton* m_formatButton = nullptr;
    wxSizeGrip* m_cornerGrip = nullptr;

    std::int32_t m_created = 0;
    std::int32_t m_modified = 0;
    wxString m_fileName;
    wxString m_title;
    bool m_customTitle = false;
    std::int32_t m_alarmTime = 0;
    bool m_alarmDue = false;
    std::uint8_t m_repeatCount = 0;
    std::uint8_t m_repeatUnit = 0;
    bool m_hidden = false;
    bool m_minimized = false;
    int m_expandedWidth = 200;
    int m_expandedHeight = 150;
    wxPoint m_dragOffset;
    /// The note's place as the user or the program last set it: what is stored.
    /// Configure events from the window manager (re-mapping after Hide All,
    /// reparenting) report passing places and never change it.
    wxPoint m_place;
    /// The stored place while the note is shown elsewhere to stay within reach.
    std::optional<wxPoint> m_storedPlace;
    wxColour m_borderColour;
    bool m_onTop = false;
    int m_opacity = 9;
    wxColour m_paperColour;

    wxColour m_textColour{0, 0, 0};

    /// Writes a modified note shortly after the changes stop, so that a kill or
    /// a crash loses at most the last moments of typing.
    wxTimer m_autosaveTimer;
    /// When the timer is to end: two seconds after the last change, at the
    /// latest ten seconds after the first change not yet written.
    AutosaveSchedule m_autosave{2000, 10000};
    /// True once a failed save was reported; cleared by the next good one.
    bool m_saveFailureReported = false;
    /// True once the note's file is in the notes directory (read from there or
    /// written there). A reload leaves a note without one alone; a note whose
    /// file has gone was deleted in the Manager.
    bool m_hasFile = false;
    /// The note's file as this note last read or wrote it.
    FileIdentity m_fileIdentity;
    /// How long after a key in the body the note counts as held (IsHeldByUser).
    std::chrono::milliseconds m_typingHold{1000};
    /// When the body last changed by typing; empty before.
    std::optional<std::chrono::steady_clock::time_point> m_lastTyped;
    /// NoteContentHash of the note as its file held it then.
    std::uint64_t m_fileContent = 0;
    /// The note was moved, sized or minimised since it was last read or written.
    bool m_shownModified = false;

protected:
    void OnClose(wxCloseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMinimizeButton(wxCommandEvent& event);
    void OnGripEnd(wxNotifyEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnMenuButton(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnFormatButton(wxCommandEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnAutosaveTimer(wxTimerEvent& event);
    void OnBodyChanged(wxEvent& event);

public:
    /// Shows the shared note menu just below the menu button.
    void ShowNoteMenu();
    /// Asks for a new title; an empty answer keeps the old one.
    void ChangeTitle();
    /// Asks, then writes the note with its hidden mark and closes it.
    void MarkHidden();
    /// Deletes the note's file and the window, asking first unless the note is
    /// new and unchanged. A version of the note another writer left in the
    /// file since is not what the user threw away, and stays.
    void Trash();
    /// The properties dialog, then what follows it whatever closed it: the
    /// note is marked modified, a due repeating alarm re-armed, the menu
    /// button images chosen and the window repainted.
    void ShowProperties();
    /// Runs the properties dialog on a note. The dialog is a library above the
    /// note window; the program that links it installs it here.
    using PropertiesDialog = void (*)(NoteWidget& note);
    static void SetPropertiesDialog(PropertiesDialog run) { s_propertiesDialog = run; }
    /// The font dialog, applied to the selection or to the text typed next.
    void ChooseFont();
    /// The colour dialog, applied to the selection or to the text typed next.
    void ChooseTextColour();
    /// Bullets on (true) or off for the selection, or for the text typed next.
    void ApplyBullets(bool on);
    /// Gives the keyboard focus back to the body of this active note (to the
    /// note itself while it is minimised) after a button, the menu or a dialog
    /// of the note had it.
    void FocusBody();
    /// What takes the keys of the note: the body, or while the note is
    /// minimised and the body hidden, the note window itself, so that its
    /// shortcuts still work.
    wxWindow* GetKeyboardTarget();
    /// After a dialog of the note closed: the note becomes active again with
    /// the caret in its body, as before the dialog.
    void TakeFocusBack();

    /// The note menu shared by every note window (NoteSharedParts); null
    /// while the program has installed none.
    static wxMenu* GetNoteMenu();

private:
    /// Puts the title, as the note's file name has it shown, in the title row.
    void ShowTitle();
    /// Shows a stored body that could not be read as read-only plain text, and keeps it.
    void ShowUnreadableBody(const std::u16string& stored);
    /// (Re)starts the autosave delay after a change.
    void ScheduleAutosave();
    void BuildControls();
    /// Puts the window at place, which becomes where the note is shown.
    void ShowAt(const wxPoint& place);
    /// Hands the body's text to assistive technology.
    void DescribeBody();
    void CreateBody();
    void PaintBodyBuffer(wxDC& dc);
    void OnSize(wxSizeEvent& event);
    void InstallAccelerators();
    void ShowButtons(bool show);
    /// Writes the note as dir/name, an empty dir being the notes directory and
    /// an empty name the note's own file (Save, SaveCopyAs). The note's own
    /// file is first checked to be what the note last read or wrote; a version
    /// another writer left there is never written over (SaveBesideOutsideChange).
    bool SaveToFile(const wxString& dir, const wxString& name);
    /// The save of ours, the note's record, to its own file at path, which
    /// another writer changed or removed since the note last read or wrote it.
    /// Neither side's changes are lost: what only one side changed is joined;
    /// when both changed what the note holds, the other version becomes a note
    /// of its own (a conflict copy) and ours is written; a file removed under
    /// edits gets them as a new note. Without edits the note takes the other
    /// version and puts back the place, size and marks it changed itself. A
    /// file there that is not a note is left alone and the note stays
    /// modified, except while the session ends, when the edits go to a new note.
    bool SaveBesideOutsideChange(const wxString& path, const NoteFile& ours);
    /// Writes theirs, the other version of the note's file, as a conflict copy
    /// beside the note, then ours to path.
    bool KeepBothVersions(const wxString& path, const NoteFile& ours, const NoteFile& theirs,
                          const FileIdentity& theirsIdentity);
    /// Writes ours as a new note file, which becomes the note's own.
    bool WriteEditsAsNewNote(const NoteFile& ours);
    /// Writes a new note file in the notes directory under a free name; an empty name when it failed.
    wxString WriteUnderNewNoteName(const NoteFile& file);
    /// After a successful write of the note: its file's record, the footer, the modified mark.
    void FinishSave(const NoteFile& file, const FileIdentity* ownFile);
    /// Reports a failed write of path, once until a save succeeds.
    void ReportSaveFailure(const wxString& path);
    /// Gives the window the place, size and minimising of a file header.
    void ApplyShownState(const NoteFileHeader& header);
    /// At a trash of the note: true when the file at path holds a version of
    /// the note another writer left there since the note last read or wrote
    /// it. That file stays, shown as a note of its own.
    bool KeepsOtherVersion(const wxString& path);
    /// Where a note made beside this one goes: off its corner, as the cascade
    /// of new notes, inside the work area of the display that shows it.
    wxPoint PlaceBeside(bool endingSession) const;
    /// Gives the window what a file image holds, in the order the fields
    /// depend on each other; the created and modified times only when the
    /// file is the note's own (not fromTemplate). The inverse of
    /// NoteRecordFromWidget. False when the body cannot be read: it is then
    /// shown read-only and kept as it was.
    bool ApplyNoteRecord(const NoteFile& record, bool fromTemplate);

    /// The body's text, painted by the note until its control (m_body) is made.
    std::unique_ptr<NoteBody> m_content;
    /// The user came to a ringing note: its attention request and its announcement end.
    void StopRinging();

    bool m_ringing = false;
    int m_shownOpacity = 9;
    /// Modal dialogs and popup menus of this note now open (ModalGuard).
    int m_modalDepth = 0;
    bool m_destroyPending = false;
    static PropertiesDialog s_propertiesDialog;

    wxDECLARE_DYNAMIC_CLASS(NoteWidget);
    wxDECLARE_EVENT_TABLE();
};
