// VellumoApp: start-up of the note program with its single-instance guard.
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/snglinst.h>

#include "reload/reload_channel.h"
#include "vellumo/note/note_shared_parts.h"

class VellumoApp : public wxApp {
public:
    /// Chooses the display system before the toolkit starts.
    VellumoApp();
    bool OnInit() override;
    int OnExit() override;

protected:
    wxAppTraits* CreateTraits() override;

private:
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<ReloadReceiver> m_reloadReceiver;
    /// The note menu and paragraph styles every note window uses.
    std::unique_ptr<NoteSharedParts> m_noteParts;

    wxDECLARE_CLASS(VellumoApp);
};

/// The name of the per-login instance lock.
wxString MakeInstanceName();
