// Texts the Manager shows for a note: list dates, the alarm description and the information page.
#include "manager/note_info.h"

#include <optional>

#include <wx/datetime.h>
#include <wx/intl.h>

#include "common/sync_engine_files.h"
#include "manager/core/note_list.h"

namespace {

wxString EscapeHtml(const wxString& text)
{
    wxString out = text;
    out.Replace("&", "&amp;");
    out.Replace("<", "&lt;");
    out.Replace(">", "&gt;");
    return out;
}

/// A time on the information page: its parts never wrap apart ("AM" alone on a line).
wxString PageTime(std::int32_t seconds)
{
    wxString text = FormatNoteTime(seconds);
    text.Replace(" ", "&nbsp;");
    return text;
}

}  // namespace

wxString AlarmDescription(const NoteFileHeader& header)
{
    if (header.alarmTime <= 0)
        return _("Not set");
    wxString text = wxString::Format(_("Set at %s"), PageTime(header.alarmTime));
    if (header.repeatCount > 0) {
        const char* unit = RepeatUnitLabel(header.RepeatUnitValue());
        text += wxString::Format(_("<br><b>Repeats Every:</b> %d %s"), static_cast<int>(header.repeatCount),
                                 *unit ? wxGetTranslation(unit) : wxString());
    }
    return text;
}

wxString BreakFileName(const wxString& name, std::size_t nameLine)
{
    if (nameLine == 0 || name.length() <= nameLine)
        return EscapeHtml(name);
    wxString out;
    std::size_t from = 0;
    while (name.length() - from > nameLine) {
        std::size_t cut = from + nameLine;
        for (std::size_t i = cut; i > from + nameLine / 2; --i) {
            if (wxString(".-_ ").Find(name[i - 1]) != wxNOT_FOUND) {
                cut = i;
                break;
            }
        }
        out += EscapeHtml(name.Mid(from, cut - from)) + "<br>";
        from = cut;
    }
    return out + EscapeHtml(name.Mid(from));
}

wxString InformationPage(const NoteEntry& entry, std::size_t nameLine)
{
    const NoteFileHeader& h = entry.note.header;
    wxString page = wxString::Format(_("<html><body style=\"border:0\"><font size=\"-1\">"
                              "                    <b>Created:</b> %s<br>"
                              "                    <b>Modified:</b> %s<br>"
                              "                    <b>Size:</b> %d characters<p>"
                              "                    <b>Alarm:</b> %s<p>"
                              "                    <b>File Name:</b> %s"
                              "                    </font></body></html>"),
                            PageTime(h.created), PageTime(h.modified),
                            static_cast<int>(NoteSizeInUnits(entry.note)), AlarmDescription(h),
                            BreakFileName(PathToWx(entry.fileName), nameLine));
    // A sync engine's conflict copy names the note it is a copy of, so the two can be compared.
    std::string original;
    if (IsEngineConflictCopy(entry.fileName, &original)) {
        wxString copy =
            wxString::Format(_("<p><b>Conflict copy of:</b> %s"), BreakFileName(PathToWx(original), nameLine));
        // When the engine says when it made the copy, so that copies of one note read apart.
        if (const std::optional<std::int32_t> made = EngineConflictTime(entry.fileName))
            copy += wxString::Format(_("<br><b>Copied:</b> %s"), PageTime(*made));
        page.Replace("</font>", copy + "</font>");
    }
    return page;
}
