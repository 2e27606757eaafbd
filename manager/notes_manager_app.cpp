// NotesManagerApp: start-up of the Manager.
#include "manager/notes_manager_app.h"

#include <wx/image.h>
#include <wx/stdpaths.h>

#include "reload/reload_channel.h"
#include "manager/notes_manager.h"
#include "platform/display_backend.h"
#include "wxcommon/user_paths.h"
#include "wxcommon/wx_text.h"

// The display system has to be chosen here, in the constructor, because the toolkit starts before
// OnInit runs.
NotesManagerApp::NotesManagerApp()
{
    PreferX11Display();
}

wxAppTraits* NotesManagerApp::CreateTraits()
{
    return new VellumoAppTraits;
}

bool NotesManagerApp::OnInit()
{
    // The base class's OnInit is not called: the Manager takes no command line.
    SetAppName(VELLUMO_APP_NAME);
    // The path is worked out after SetAppName because the user data directory is named after the
    // application. It is handed to the frame before Show, so the frame has it before it can be
    // used.
    const std::string reloadChannel = ReloadChannelPath(ToPath(wxStandardPaths::Get().GetUserDataDir()));

    // The image handlers are registered before the frame is made, so that anything it loads in
    // these formats can be decoded.
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    auto* frame = new NotesManager(nullptr, ID_MANAGER_FRAME, _("Vellumo Manager"), wxDefaultPosition,
                                   wxSize(600, 450), wxDEFAULT_FRAME_STYLE);
    frame->SetReloadChannel(reloadChannel);
    frame->Show(true);
    return true;
}
