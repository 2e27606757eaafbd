// One wxStandardPaths for both programs: user data under $XDG_DATA_HOME/Vellumo, and the listing of its note folders.
#include "wxcommon/user_paths.h"

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "common/data_layout.h"
#include "wxcommon/wx_text.h"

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

wxArrayString ListNoteFiles(const wxString& dir)
{
    std::vector<std::string> names;
    ListNoteFiles(ToPath(dir), names);
    wxArrayString listed;
    listed.reserve(names.size());
    for (const std::string& name : names)
        listed.push_back(PathToWx(name));
    return listed;
}
