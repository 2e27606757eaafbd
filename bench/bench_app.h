// The wxApp of the in-process benchmarks: the programs' application name,
// their data paths and the picture handlers their windows load.
#pragma once

#include <wx/app.h>
#include <wx/image.h>

#include "wxcommon/user_paths.h"

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName(VELLUMO_APP_NAME);
        wxImage::AddHandler(new wxPNGHandler);
        wxImage::AddHandler(new wxXPMHandler);
        return true;
    }

protected:
    wxAppTraits* CreateTraits() override { return new VellumoAppTraits; }
};
