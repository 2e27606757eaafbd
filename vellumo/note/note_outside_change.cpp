// NoteWidget saving over a file another writer changed or removed: both versions kept, never one written over the other.
#include <ctime>

#include <vector>

#include <wx/display.h>
#include <wx/filename.h>

#include "common/note_names.h"
#include "common/note_placement.h"
#include "common/note_versions.h"
#include "common/outside_change.h"
#include "vellumo/note/note_host.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

namespace {

bool EndingSession()
{
    const NoteHost* host = GetNoteHost();
    return host && host->IsEndingSession();
}

} // namespace

bool NoteWidget::SaveBesideOutsideChange(const wxString& path, const NoteFile& ours)
{
    // While the session ends nothing may touch the window system (the display
    // may be gone): the files are settled, the windows left as they are.
    const bool ending = EndingSession();
    const bool contentEdited = m_content->IsModified();
    const bool shownEdited = m_shownModified || m_hidden;

    NoteFile theirs;
    FileIdentity theirsIdentity;
    const NoteReadResult read = ReadNoteFile(ToPath(path), theirs, &theirsIdentity);
    if (read != NoteReadResult::Ok && !wxFileName::Exists(path)) {
        if (DecideOutsideChange({true, false, contentEdited, false}) == OutsideAction::WriteAsNew)
            return WriteEditsAsNewNote(ours);
        // Removed elsewhere, and the note holds nothing of its own: the removal stands.
        DiscardEdits();
        if (!ending)
            CallAfter([this] {
                if (!IsGoing())
                    Destroy();
            });
        return true;
    }
    if (read != NoteReadResult::Ok) {
        // Not a note, or not readable: perhaps another writer's file still on
        // its way. It is left alone, and the next save tries again; only the
        // last save of the session puts the edits in a file of their own.
        if (!ending)
            return false;
        return !contentEdited || WriteEditsAsNewNote(ours);
    }

    // The file's last version known here is the base: what only one side
    // changed since is no conflict.
    const bool theirContentChanged = !m_fileIdentity.exists || NoteContentHash(theirs) != m_fileContent;
    if (DecideOutsideChange({true, true, contentEdited && theirContentChanged, false}) == OutsideAction::KeepBoth)
        return KeepBothVersions(path, ours, theirs, theirsIdentity);

    NoteFile joined = JoinNoteVersions(contentEdited ? ours : theirs, shownEdited ? ours : theirs);
    const bool hiddenThere = joined.header.HasFlag(NOTE_FLAG_HIDDEN) && !m_hidden;
    if (!ending) {
        if (!contentEdited)
            ApplyNoteRecord(joined, false);
        else if (!shownEdited)
            ApplyShownState(joined.header);
    }
    m_hidden = joined.header.HasFlag(NOTE_FLAG_HIDDEN);

    if (!contentEdited && !shownEdited) {
        // Nothing of the note's own to write: the file's version is the note now.
        RecordFileVersion(theirsIdentity, theirs);
        DiscardEdits();
    } else {
        joined.header.modified = ours.header.modified;
        FileIdentity written;
        if (WriteNoteFile(ToPath(path), joined, &written) != WriteResult::Ok) {
            ReportSaveFailure(path);
            return false;
        }
        FinishSave(joined, &written);
    }
    // Marked hidden elsewhere (the Manager, another computer): the note goes, as at a load.
    if (hiddenThere && !ending)
        CallAfter([this] {
            if (!IsGoing())
                Close(false);
        });
    return true;
}

bool NoteWidget::KeepBothVersions(const wxString& path, const NoteFile& ours, const NoteFile& theirs,
                                  const FileIdentity& theirsIdentity)
{
    const bool ending = EndingSession();
    NoteFile copy = theirs;
    copy.title = ConflictCopyTitle(theirs.title, theirs.header.modified);
    // Both versions need the user's eye: the copy shows even if its version was hidden.
    copy.header.flags = static_cast<std::uint8_t>(copy.header.flags & ~NOTE_FLAG_HIDDEN);
    const wxPoint place = PlaceBeside(ending);
    copy.header.x = place.x;
    copy.header.y = place.y;
    const wxString copyName = WriteUnderNewNoteName(copy);
    if (copyName.empty())
        return false;
    // The other version is safe now: a failed write below leaves no need for a second copy.
    RecordFileVersion(theirsIdentity, theirs);

    NoteFile file = ours;
    FileIdentity written;
    if (WriteNoteFile(ToPath(path), file, &written) != WriteResult::Ok) {
        ReportSaveFailure(path);
        return false;
    }
    FinishSave(file, &written);
    if (NoteHost* host = GetNoteHost())
        host->OtherVersionKept(this, copyName, ToWx(copy.title));
    return true;
}

bool NoteWidget::WriteEditsAsNewNote(const NoteFile& ours)
{
    const wxString name = WriteUnderNewNoteName(ours);
    if (name.empty())
        return false;
    m_fileName = name;
    // A note of its own now, whatever file the edits were made in.
    ShowTitle();
    const std::vector<std::uint8_t> bytes = SerializeNoteFile(ours);
    const FileIdentity written = IdentityAfterWrite(ToPath(GetFilePath()), bytes.data(), bytes.size());
    FinishSave(ours, &written);
    if (NoteHost* host = GetNoteHost())
        host->EditsKeptAsNewNote(this);
    return true;
}

wxString NoteWidget::WriteUnderNewNoteName(const NoteFile& file)
{
    NoteHost* host = GetNoteHost();
    const wxString dir = host ? host->NotesDir() : wxString();
    const std::vector<std::uint8_t> bytes = SerializeNoteFile(file);
    const std::time_t now = std::time(nullptr);
    // Names on disk are passed over by the write itself; those of open notes
    // not yet written (help notes) are spoken for too.
    const auto reserved = [host](const std::string& name) {
        return host && host->IsFileNameInUse(wxString::FromUTF8(name));
    };
    std::string name;
    if (WriteUnderFreeName(
            ToPath(dir), [&](int k) { return NoteNameCandidate(now, k, reserved); }, bytes.data(), bytes.size(),
            name) != WriteResult::Ok) {
        // Named after the note's own file, which the user knows it by.
        ReportSaveFailure(GetFilePath());
        return wxString();
    }
    return wxString::FromUTF8(name);
}

void NoteWidget::ApplyShownState(const NoteFileHeader& header)
{
    m_expandedWidth = header.width;
    m_expandedHeight = header.height;
    MoveTo(wxPoint(header.x, header.y));
    SetSize(wxDefaultCoord, wxDefaultCoord, header.width, m_minimized ? NOTE_MINIMIZED_HEIGHT : header.height,
            wxSIZE_USE_EXISTING);
    SetMinimized(header.HasFlag(NOTE_FLAG_MINIMIZED));
    KeepWithinReach();
}

wxPoint NoteWidget::PlaceBeside(bool endingSession) const
{
    // As far as new notes cascade: the title row of the note beneath shows.
    constexpr int STEP = NOTE_MINIMIZED_HEIGHT + 3;
    const ScreenPoint here{m_place.x, m_place.y};
    if (endingSession)
        return wxPoint(here.x + STEP, here.y + STEP);
    const int display = wxDisplay::GetFromPoint(m_place);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxSize size = GetSize();
    // Clear of every shown note, not only this one: an earlier copy may sit
    // where the first step leads.
    std::vector<ScreenPoint> taken{here};
    if (const wxWindow* parent = GetParent()) {
        for (const wxWindow* child : parent->GetChildren()) {
            const auto* other = dynamic_cast<const NoteWidget*>(child);
            if (other && other != this && other->IsShown())
                taken.push_back(ScreenPoint{other->m_place.x, other->m_place.y});
        }
    }
    const ScreenPoint place = CascadePlace(here, size.x, size.y, taken,
                                           ScreenRect{area.x, area.y, area.width, area.height}, STEP);
    return wxPoint(place.x, place.y);
}

bool NoteWidget::KeepsOtherVersion(const wxString& path)
{
    NoteFile theirs;
    if (StillAsRecorded(ToPath(path), m_fileIdentity) || ReadNoteFile(ToPath(path), theirs) != NoteReadResult::Ok)
        return false;
    // What the user threw away is this note's version; the one another writer
    // left in the file since was never seen here, and stays as a note. This
    // note lets go of the file, so that it is not taken for that note's window.
    const wxString name = m_fileName;
    m_fileName.clear();
    m_hasFile = false;
    if (NoteHost* host = GetNoteHost())
        host->OtherVersionKept(this, name, ToWx(theirs.title), true);
    return true;
}
