// Texts the Manager shows for a note: list dates, the alarm description and the information page.
#include "manager/note_info.h"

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

wxString InformationPage(const NoteEntry& entry)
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
                            EscapeHtml(PathToWx(entry.fileName)));
    // A sync engine's conflict copy names the note it is a copy of, so the two can be compared.
    std::string original;
    if (IsEngineConflictCopy(entry.fileName, &original))
        page.Replace("</font>", wxString::Format(_("<p><b>Conflict copy of:</b> %s"), EscapeHtml(PathToWx(original))) +
                                    "</font>");
    return page;
}
