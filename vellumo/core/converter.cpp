// Starting the outside data converter that lives beside the executable.
#include "vellumo/core/converter.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

const char* const CONVERTER_FILE_NAME = "Convert.exe";

wxString FindConverter(const wxString& programDir)
{
    if (!wxIsAbsolutePath(programDir))
        return wxString();
    const wxString full = wxFileName(programDir, CONVERTER_FILE_NAME).GetFullPath();
    return wxFileName::FileExists(full) && wxFileName::IsFileExecutable(full) ? full : wxString();
}

wxString ConverterBesideProgram()
{
    // The executable's real location (/proc/self/exe), not argv[0]: a program
    // started by bare name would otherwise look in the working directory.
    return FindConverter(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
}

bool StartConverter()
{
    const wxString full = ConverterBesideProgram();
    // No converter ships on this platform; a missing one is not worth an error box.
    if (full.empty())
        return false;
    // The argument vector form runs the file itself: no shell sees the path.
    const wxScopedCharBuffer program = full.fn_str();
    const char* const args[] = {program.data(), nullptr};
    return wxExecute(args, wxEXEC_ASYNC) != 0;
}
