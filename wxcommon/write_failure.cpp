// What the user is told when a file could not be written.
#include "wxcommon/write_failure.h"

#include <wx/intl.h>

wxString WriteFailureMessage(const wxString& path, const wxString& noteTitle)
{
    if (noteTitle.empty())
        return _("Data save failed") + ":\n" + path;
    return wxString::Format(_("Data save failed") + ": \"%s\"\n%s", noteTitle, path);
}
