// One wxStandardPaths for both programs: user data under $XDG_DATA_HOME/Vellumo.
#include "wxcommon/user_paths.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

const char* const VELLUMO_APP_NAME = "Vellumo";

wxString UserPaths::GetUserDataDir() const
{
    wxString base;
    // The XDG rules ignore a relative value.
    if (!wxGetEnv("XDG_DATA_HOME", &base) || base.empty() || !wxIsAbsolutePath(base))
        base = wxFileName::GetHomeDir() + "/.local/share";
    while (base.length() > 1 && base.EndsWith("/"))
        base.RemoveLast();
    return base + "/" + (wxTheApp ? wxTheApp->GetAppName() : wxString(VELLUMO_APP_NAME));
}

wxStandardPaths& VellumoAppTraits::GetStandardPaths()
{
    static UserPaths paths;
    return paths;
}
