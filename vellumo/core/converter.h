// Starting the outside data converter that lives beside the executable.
#pragma once

#include <wx/string.h>

/// The converter's file name, looked for beside the running executable.
extern const char* const CONVERTER_FILE_NAME;

/// Starts the converter beside argv0 without arguments and without waiting.
/// Returns false when it is not there or could not be started.
bool StartConverter(const wxString& argv0);
