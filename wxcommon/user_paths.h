// One wxStandardPaths for both programs: user data under $XDG_DATA_HOME/Vellumo, and the listing of its note folders.
#pragma once

#include <wx/apptrait.h>
#include <wx/arrstr.h>
#include <wx/stdpaths.h>

/// The application name both programs set, so they share one data directory.
extern const char* const VELLUMO_APP_NAME;

/// GetUserDataDir() follows the XDG base directory rules: $XDG_DATA_HOME/Vellumo
/// when the variable holds an absolute path, ~/.local/share/Vellumo otherwise.
class UserPaths : public wxStandardPaths {
public:
    UserPaths() = default;
    wxString GetUserDataDir() const override;
};

/// Traits that hand every caller of wxStandardPaths::Get() our UserPaths.
class VellumoAppTraits : public wxGUIAppTraits {
public:
    wxStandardPaths& GetStandardPaths() override;
};

/// The notes (or templates) of dir by the one rule of both programs
/// (ListNoteFiles in common/data_layout.h), in its order; empty when dir is
/// missing or cannot be opened.
wxArrayString ListNoteFiles(const wxString& dir);
