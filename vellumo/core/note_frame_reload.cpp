// NoteFrame::ReloadFromDisk: the note program's side of a reload request from the Manager.
#include "vellumo/core/note_frame.h"

#include "vellumo/note/note_widget.h"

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
