// Starting the outside data converter that lives beside the executable.
#pragma once

#include <wx/string.h>

/// The converter's file name, looked for beside the running executable.
extern const char* const CONVERTER_FILE_NAME;

/// The full path of an executable converter in programDir; empty when there is
/// none, and always for a relative programDir, so that the working directory
/// is never searched.
wxString FindConverter(const wxString& programDir);

/// The full path of the executable converter beside the running executable;
/// empty when there is none (always so for the builds of this platform).
wxString ConverterBesideProgram();

/// Starts the converter beside the running executable without arguments and
/// without waiting. Returns false when it is not there or could not be started.
bool StartConverter();
