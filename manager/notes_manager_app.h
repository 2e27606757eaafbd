// NotesManagerApp: start-up of the Manager.
#pragma once

#include <wx/app.h>

class NotesManagerApp : public wxApp {
public:
    /// Chooses the display system before the toolkit starts.
    NotesManagerApp();
    bool OnInit() override;

protected:
    wxAppTraits* CreateTraits() override;
};

wxDECLARE_APP(NotesManagerApp);
