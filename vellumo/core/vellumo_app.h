// VellumoApp: start-up of the note program with its single-instance guard.
#pragma once

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/snglinst.h>

#include "common/program_action.h"
#include "reload/reload_channel.h"
#include "vellumo/note/note_shared_parts.h"

class VellumoApp : public wxApp {
public:
    /// Chooses the display system before the toolkit starts. startAction is
    /// what the command line asks for: done by the program already running,
    /// or by this one once it has started.
    explicit VellumoApp(std::optional<ProgramAction> startAction = std::nullopt);
    bool OnInit() override;
    /// Runs the main loop, unless the start ended with the hand-over of its action.
    int OnRun() override;
    int OnExit() override;

protected:
    wxAppTraits* CreateTraits() override;

private:
    /// Gives the action to the program already running. False, after one
    /// line on standard error, when that program did not take it.
    bool HandOver(ProgramAction action);

    std::optional<ProgramAction> m_startAction;
    /// Set when OnInit has done all this start is for: OnRun ends at once with it.
    std::optional<int> m_exitAtOnce;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<ReloadReceiver> m_reloadReceiver;
    /// The note menu and paragraph styles every note window uses.
    std::unique_ptr<NoteSharedParts> m_noteParts;

    wxDECLARE_CLASS(VellumoApp);
};

/// The name of the per-login instance lock.
wxString MakeInstanceName();
