// NoteHost: what a note window needs from the program that holds its notes.
#pragma once

#include <cstdint>

#include <wx/string.h>

class NoteWidget;

/// The note program's side as a note window sees it. The program's owner
/// frame implements it; the note library includes nothing of the program's core.
class NoteHost {
public:
    virtual ~NoteHost() = default;

    /// The directory the note files live in.
    virtual wxString NotesDir() const = 0;
    /// The global setting: transparency stays while the note is active.
    virtual bool KeepsTransparency() const = 0;
    /// The global setting: the title-row buttons show on inactive notes too.
    virtual bool ShowsButtonsAlways() const = 0;
    /// True while the program ends at a signal: keys still pending are typing
    /// only, never a shortcut that would open a dialog.
    virtual bool IsEndingSession() const = 0;

    /// Sets, replaces or (time 0) clears the note's alarm; false when time is
    /// before the next quarter-hour boundary and so was not scheduled.
    virtual bool SetAlarm(NoteWidget* note, std::int32_t time) = 0;
    /// The note's alarm rings: the user is told through the desktop's
    /// notifications, with the note's title and text, and a click on that
    /// brings the note forward. Quietly nothing without a notification service.
    virtual void AnnounceAlarm(NoteWidget* note) = 0;
    /// The user came to the ringing note: its announcement is taken back.
    virtual void AlarmAttended(NoteWidget* note) = 0;
    /// The note is going: it leaves the registry.
    virtual void UnregisterNote(NoteWidget* note) = 0;
    /// True when an open note already owns this file name.
    virtual bool IsFileNameInUse(const wxString& name) const = 0;
    /// Gives the keyboard to the next (step 1) or previous (step -1) open note.
    virtual void FocusNextNote(NoteWidget* note, int step) = 0;

    /// True the first time this run that a problem with the file at path is
    /// to be reported; every reload reads every note again, and says nothing twice.
    virtual bool FirstReportOf(const wxString& path) = 0;
    /// The file reads again: a later problem with it is news.
    virtual void ForgetReportOf(const wxString& path) = 0;

    /// Another writer replaced note's file while the note had edits of its
    /// own, and that version was written as the new note file name, titled
    /// title: the program opens it as a note and tells the user, once for all
    /// the versions kept close together. Neither while the session ends.
    /// trashedHere: the user trashed the note here, and its file held that
    /// version already.
    virtual void OtherVersionKept(NoteWidget* note, const wxString& name, const wxString& title,
                                  bool trashedHere = false) = 0;
    /// Another writer removed note's file while the note had edits, which are
    /// now written as the note's new file: the user is told as above.
    virtual void EditsKeptAsNewNote(NoteWidget* note) = 0;
};

/// The host of every note window; null before the program has one and after it has gone.
NoteHost* GetNoteHost();
/// Sets (or, with null, clears) the host of every note window.
void SetNoteHost(NoteHost* host);
