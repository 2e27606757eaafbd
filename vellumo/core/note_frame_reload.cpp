// NoteFrame following the notes directory: the Manager's reload request, and changes seen by the directory's watch.
#include <algorithm>
#include <chrono>

#include <wx/filename.h>

#include "common/note_file.h"
#include "common/sync_engine_files.h"
#include "platform/directory_watch.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/user_paths.h"
#include "wxcommon/wx_text.h"

namespace {

/// How soon a pass that found a note held by the user looks again.
constexpr int HELD_RECHECK_MS = 250;

std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void NoteFrame::ReloadFromDisk()
{
    wxArrayString kept;
    // Notes that destroy or close themselves below stay registered until idle
    // time; the copy keeps the walk independent of that.
    const std::vector<NoteWidget*> notes = m_notes;
    for (NoteWidget* note : notes) {
        // Already gone at an earlier request whose deletion has not yet run:
        // its file, if any, is treated like one no note has open.
        if (note->IsBeingDeleted())
            continue;
        const wxString name = note->GetFileName();
        if (FileWasRead(note->ReloadFromFile()))
            kept.push_back(name);
    }
    LoadNotes(m_notesDir, false, kept);
}

void NoteFrame::WatchNotesDir()
{
    m_followTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &NoteFrame::OnFollowTimer, this, m_followTimer.GetId());
    // The program's own saves (a hidden temporary renamed into place) come
    // through here too: their notes recorded what they wrote, so the pass
    // finds nothing to do for them.
    m_notesWatch = std::make_unique<DirectoryWatch>(ToPath(m_notesDir), [this] {
        const std::int64_t wait = m_followSchedule.Change(SteadyMs());
        m_followTimer.StartOnce(static_cast<int>(std::max<std::int64_t>(1, wait)));
    });
}

void NoteFrame::OnFollowTimer(wxTimerEvent&)
{
    m_followSchedule.Reset();
    FollowNotesDir();
}

void NoteFrame::FollowNotesDir()
{
    ++m_followPasses;
    bool held = false;
    const std::vector<NoteWidget*> notes = m_notes;
    for (NoteWidget* note : notes) {
        if (note->IsGoing())
            continue;
        if (note->FollowFile() == FollowResult::Deferred)
            held = true;
    }
    OpenArrivedNotes();
    // The user lets go of a note without the directory changing again: the
    // change they held up is taken a moment after.
    if (held && !m_followTimer.IsRunning())
        m_followTimer.StartOnce(HELD_RECHECK_MS);
}

void NoteFrame::OpenArrivedNotes()
{
    std::map<wxString, FileIdentity> passedOver;
    // All the notes of a burst are made in this one walk, without a return
    // to the event loop between them, so the desktop is drawn once for all.
    for (const wxString& name : ListNoteFiles(m_notesDir)) {
        if (FindNoteByFileName(name))
            continue;
        const std::string path = ToPath(m_notesDir + wxFileName::GetPathSeparator() + name);
        const auto seen = m_passedOver.find(name);
        if (seen != m_passedOver.end() && StillAsRecorded(path, seen->second)) {
            passedOver.insert(*seen);
            continue;
        }
        NoteFile file;
        FileIdentity identity;
        switch (ReadNoteFile(path, file, &identity)) {
        case NoteReadResult::Ok:
            if (file.header.HasFlag(NOTE_FLAG_HIDDEN)) {
                passedOver[name] = identity;
            } else if (NoteWidget* note = CreateNote(m_notesDir, name, false)) {
                // Never exactly on a shown note (the note it was written
                // beside on another computer may sit elsewhere here): shown
                // clear of them, its file keeping its place, so that the
                // computers never write the place back and forth.
                PlaceClearOfOpenNotes(note, true);
                if (IsEngineConflictCopy(ToPath(name)))
                    TellOfArrivedEngineCopy(note);
            }
            break;
        case NoteReadResult::CannotRead:
            // Not a note, or not yet a whole one: looked at again once it changes, and never reported.
            if (ReadFileIdentity(path, identity))
                passedOver[name] = identity;
            break;
        case NoteReadResult::CannotOpen:
            break;  // tried again at the next pass
        }
    }
    m_passedOver.swap(passedOver);
}
