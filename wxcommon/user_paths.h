// One wxStandardPaths for both programs: user data under $XDG_DATA_HOME/Vellumo.
#pragma once

#include <wx/apptrait.h>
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
