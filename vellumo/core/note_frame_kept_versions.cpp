// NoteFrame: the notes made from another writer's version of a note's file are opened, and the user is told once per burst.
#include <algorithm>
#include <chrono>
#include <string>

#include <wx/msgdlg.h>

#include "common/sync_engine_files.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

/// How soon a message held back for a note the user holds looks again.
constexpr int HELD_RECHECK_MS = 250;

}  // namespace

void NoteFrame::OtherVersionKept(NoteWidget* note, const wxString& name, const wxString& title, bool trashedHere)
{
    if (m_endingSession)
        return;
    // Saves run inside walks over the open notes (exit, the session's end):
    // the new note joins them once the walk is over, and not at all when the
    // program is closing meanwhile.
    CallAfter([this, name] {
        if (!m_endingSession && !IsBeingDeleted())
            CreateNote(m_notesDir, name, false);
    });
    if (trashedHere)
        TellOfKeptVersionSoon(wxString::Format(
            _("\"%s\" was trashed here, but its file held a newer version from elsewhere: that version stays as a note"),
            title));
    else
        TellOfKeptVersionSoon(
            wxString::Format(_("\"%s\": the other version is now the note \"%s\""), note->GetTitleLabel(), title));
}

void NoteFrame::EditsKeptAsNewNote(NoteWidget* note)
{
    if (m_endingSession)
        return;
    TellOfKeptVersionSoon(
        wxString::Format(_("\"%s\" was removed elsewhere; the changes made here are kept as a note of their own"),
                         note->GetTitleLabel()));
}

void NoteFrame::TellOfArrivedEngineCopy(const NoteWidget* copy)
{
    std::string original;
    IsEngineConflictCopy(ToPath(copy->GetFileName()), &original);
    const NoteWidget* of = FindNoteByFileName(wxString::FromUTF8(original));
    if (of && !of->IsGoing())
        TellOfKeptVersionSoon(wxString::Format(_("\"%s\": the other version is now the note \"%s\""),
                                               of->GetShownTitle(), copy->GetShownTitle()));
    else
        TellOfKeptVersionSoon(
            wxString::Format(_("\"%s\" is another version of a note, kept by the sync engine"), copy->GetShownTitle()));
}

void NoteFrame::TellOfKeptVersionSoon(const wxString& line)
{
    m_keptVersions.push_back(line);
    // A timer is its own owner until it is given one.
    if (m_keptVersionsTimer.GetOwner() != this) {
        m_keptVersionsTimer.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TellOfKeptVersions(); }, m_keptVersionsTimer.GetId());
    }
    // The message waits while one is open; the lines gathered meanwhile follow it.
    if (m_tellingKeptVersions)
        return;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    m_keptVersionsTimer.StartOnce(static_cast<int>(std::max<std::int64_t>(1, m_keptVersionsGathering.Change(now.count()))));
}

void NoteFrame::TellOfKeptVersions()
{
    m_keptVersionsGathering.Reset();
    if (m_keptVersions.empty() || m_endingSession || IsBeingDeleted())
        return;
    // Never under the user's hands: a box that opens while they type takes
    // the keys meant for the note, and a space or Enter closes it unread.
    // It waits until they let go of the note.
    const bool held = std::any_of(m_notes.begin(), m_notes.end(),
                                  [](const NoteWidget* note) { return !note->IsGoing() && note->IsHeldByUser(); });
    if (held) {
        ++m_keptVersionsWaits;
        m_keptVersionsTimer.StartOnce(HELD_RECHECK_MS);
        return;
    }
    const wxString text =
        _("These notes were changed elsewhere meanwhile. Nothing was written over:") +
        "\n\n" + wxJoin(m_keptVersions, '\n', '\0');
    m_keptVersions.clear();
    // Shown from the timer, never from a save: an autosave or the exit is not held up by it.
    m_tellingKeptVersions = true;
    wxMessageBox(text, _("Corvel Vellumo"), wxOK | wxICON_INFORMATION, this);
    m_tellingKeptVersions = false;
    if (!m_keptVersions.empty() && !m_endingSession && !IsBeingDeleted())
        m_keptVersionsTimer.StartOnce(1);
}
