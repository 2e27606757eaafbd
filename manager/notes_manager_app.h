// NotesManagerApp: start-up of the Manager.
#pragma once

#include <wx/app.h>

class NotesManagerApp : public wxApp {
public:
    bool OnInit() override;

protected:
    wxAppTraits* CreateTraits() override;
};

wxDECLARE_APP(NotesManagerApp);
