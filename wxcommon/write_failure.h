// What the user is told when a file could not be written.
#pragma once

#include <wx/string.h>

/// The message for a file at path that could not be written, whatever the
/// cause: "Data save failed", the note's title in quotes when it is a note's
/// file, and the path. The writes are crash-safe, so the old file stands.
wxString WriteFailureMessage(const wxString& path, const wxString& noteTitle = wxString());
