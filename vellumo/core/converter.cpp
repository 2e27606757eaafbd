// Starting the outside data converter that lives beside the executable.
#include "vellumo/core/converter.h"

#include <wx/filename.h>
#include <wx/utils.h>

const char* const CONVERTER_FILE_NAME = "Convert.exe";

bool StartConverter(const wxString& argv0)
{
    wxFileName path(argv0);
    path.MakeAbsolute();
    path.SetFullName(CONVERTER_FILE_NAME);
    const wxString full = path.GetFullPath();
    // No converter ships on this platform; a missing one is not worth an error box.
    if (!wxFileName::IsFileExecutable(full))
        return false;
    // The argument vector form runs the file itself: no shell sees the path.
    const wxScopedCharBuffer program = full.fn_str();
    const char* const args[] = {program.data(), nullptr};
    return wxExecute(args, wxEXEC_ASYNC) != 0;
}
