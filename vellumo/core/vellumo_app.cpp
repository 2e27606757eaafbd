// VellumoApp: start-up of the note program with its single-instance guard.
#include "vellumo/core/vellumo_app.h"

#include <cstdio>

#include <wx/window.h>
#include <wx/caret.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "platform/display_backend.h"
#include "platform/session_guard.h"
#include "vellumo/core/note_frame.h"
#include "wxcommon/user_paths.h"
#include "wxcommon/wx_text.h"

wxIMPLEMENT_CLASS(VellumoApp, wxApp);

wxString MakeInstanceName()
{
    return wxString::Format("%s-%s", _("Corvel Vellumo"), wxGetUserId());
}

VellumoApp::VellumoApp(std::optional<ProgramAction> startAction) : m_startAction(startAction)
{
    PreferX11Display();
}

wxAppTraits* VellumoApp::CreateTraits()
{
    return new VellumoAppTraits;
}

bool VellumoApp::OnInit()
{
    SetAppName(VELLUMO_APP_NAME);

    m_checker = std::make_unique<wxSingleInstanceChecker>();
    // The runtime directory is private to the login and cleared at logout,
    // so a crash never leaves a stale lock in the home directory.
    wxString lockDir;
    wxGetEnv("XDG_RUNTIME_DIR", &lockDir);
    m_checker->Create(MakeInstanceName(), lockDir);
    if (m_checker->IsAnotherRunning()) {
        if (m_startAction) {
            m_exitAtOnce = HandOver(*m_startAction) ? 0 : 1;
            return true;
        }
        wxLogError(_("%s is already running"), _("Corvel Vellumo"));
        return false;
    }

    // The Manager's reload requests and the actions of later starts. They are
    // served from the main loop, which runs only once the frame exists.
    m_reloadReceiver = std::make_unique<ReloadReceiver>([] {
        if (g_noteFrame)
            g_noteFrame->ReloadFromDisk();
    });
    m_reloadReceiver->SetActionHandler([](ProgramAction action) {
        if (g_noteFrame)
            g_noteFrame->RunAction(action);
    });
    if (m_reloadReceiver->Listen(ReloadChannelPath(ToPath(wxStandardPaths::Get().GetUserDataDir()))))
        g_updateMessage = 1;

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    // A blinking caret redraws the focused note twice a second for as long as
    // it has the focus; a steady one lets an idle program stay asleep.
    wxCaret::SetBlinkTime(0);

    // Before any note is read: a signal while notes load (a message box about
    // a damaged file runs the loop) must find the guard in place.
    InstallSessionGuard({
        [] {
            if (!g_noteFrame)
                return false;
            g_noteFrame->m_endingSession = true;
            return true;
        },
        [] {
            if (g_noteFrame)
                g_noteFrame->SaveAllQuietly();
        },
        [] {
            if (g_noteFrame)
                g_noteFrame->ShutdownNow();
        },
    });
    m_noteParts = std::make_unique<NoteSharedParts>();
    SetNoteSharedParts(m_noteParts.get());
    g_noteFrame = new NoteFrame(nullptr, 10000, _("Corvel Vellumo"), wxPoint(0, 0), wxSize(200, 200),
                                wxBORDER_NONE | wxFRAME_NO_TASKBAR);
    if (m_startAction) {
        // Once the loop runs, as the same action handed over from a later start would.
        CallAfter([action = *m_startAction] {
            if (g_noteFrame)
                g_noteFrame->RunAction(action);
        });
    }
    return true;
}

bool VellumoApp::HandOver(ProgramAction action)
{
    const std::string channel = ReloadChannelPath(ToPath(wxStandardPaths::Get().GetUserDataDir()));
    ReloadSendResult result = SendAction(channel, action);
    // A program that is just starting holds the lock a moment before it listens.
    const wxLongLong giveUp = wxGetLocalTimeMillis() + 5000;
    while (result == ReloadSendResult::NoReceiver && wxGetLocalTimeMillis() < giveUp &&
           m_checker->IsAnotherRunning()) {
        wxMilliSleep(100);
        result = SendAction(channel, action);
    }
    if (result == ReloadSendResult::Done)
        return true;
    wxString why = _("it cannot be reached");
    if (result == ReloadSendResult::TimedOut)
        why = _("it did not answer in time");
    else if (result == ReloadSendResult::Refused)
        why = _("it did not take the action");
    const wxString line = wxString::Format(_("vellumo: --%s was not done by the running %s: %s"),
                                           ActionOptionName(action), _("Corvel Vellumo"), why);
    std::fprintf(stderr, "%s\n", line.utf8_str().data());
    return false;
}

int VellumoApp::OnRun()
{
    if (m_exitAtOnce)
        return *m_exitAtOnce;
    return wxApp::OnRun();
}

int VellumoApp::OnExit()
{
    m_reloadReceiver.reset();
    SetNoteSharedParts(nullptr);
    m_noteParts.reset();
    m_checker.reset();
    return wxApp::OnExit();
}
