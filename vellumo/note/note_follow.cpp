// NoteWidget following its file when an outside writer (a sync engine) changed it, and when the user holds the note.
#include <filesystem>
#include <system_error>

#include <wx/log.h>
#include <wx/window.h>

#include "common/file_identity.h"
#include "common/note_file.h"
#include "common/outside_change.h"
#include "vellumo/note/note_host.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

bool NoteWidget::IsHeldByUser() const
{
    // A dialog, a question or the menu of the note.
    if (m_modalDepth > 0)
        return true;
    // Dragged by its title row or edges (the note holds the mouse), or sized
    // by one of its grips (the grip does).
    const wxWindow* captured = wxWindow::GetCapture();
    if (captured && wxGetTopLevelParent(const_cast<wxWindow*>(captured)) == this)
        return true;
    return m_lastTyped && std::chrono::steady_clock::now() - *m_lastTyped < m_typingHold;
}

FollowResult NoteWidget::FollowFile()
{
    // A note never written (new, or a help note) has no file anyone could change.
    if (!m_hasFile || IsGoing())
        return FollowResult::Unchanged;
    const std::string path = ToPath(GetFilePath());
    FileIdentity now;
    OutsideChangeFacts facts;
    facts.fileChanged = !StillAsRecorded(path, m_fileIdentity, &now);
    // A file that is there but cannot be read now is no removal.
    std::error_code ignored;
    facts.fileExists = now.exists || std::filesystem::exists(path, ignored);
    facts.hasEdits = IsModified();
    facts.busy = IsHeldByUser();

    switch (DecideOutsideChange(facts)) {
    case OutsideAction::Keep:
        // The same bytes, perhaps renamed into place anew: the metadata seen
        // now spares reading them at the next look.
        if (now.exists)
            m_fileIdentity = now;
        return FollowResult::Unchanged;
    case OutsideAction::Later:
        return FollowResult::Deferred;
    case OutsideAction::Close:
        Destroy();
        return FollowResult::Closed;
    case OutsideAction::KeepBoth:
    case OutsideAction::WriteAsNew:
        // The save itself makes sure no version is lost.
        Save();
        return FollowResult::Saved;
    case OutsideAction::Reload:
        break;
    }

    NoteFile file;
    FileIdentity read;
    // Half written by an engine, or not a note at all: nothing to say, the
    // next change of the file brings it back here.
    if (ReadNoteFile(path, file, &read) != NoteReadResult::Ok)
        return FollowResult::Unreadable;
    m_fileIdentity = read;
    if (file.header.HasFlag(NOTE_FLAG_HIDDEN)) {
        Destroy();
        return FollowResult::Closed;
    }
    // The whole file, alarm included: one acknowledged or re-armed elsewhere
    // is so here. A place no display here shows is shown within reach and
    // kept as the file's; nothing of this is written back.
    if (!ApplyNoteRecord(file, false)) {
        const wxString shownPath = GetFilePath();
        if (GetNoteHost() && GetNoteHost()->FirstReportOf(shownPath))
            wxLogError(_("The text of the note \"%s\" cannot be read. The note is read-only, and its file keeps "
                         "the text exactly as it is:\n%s"),
                       GetTitleLabel(), shownPath);
    }
    DiscardEdits();
    return FollowResult::Followed;
}
