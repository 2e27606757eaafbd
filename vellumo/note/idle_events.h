// Idle passes that visit only the windows with idle work: wxWidgets visits every window of every top-level window on each.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

/// What wxWindowBase::SendIdleEvents does for the window itself, without its
/// children: its internal idle work and, where idle events go to it, the
/// event. Returns true if more idle time is requested.
inline bool SendOwnIdleEvent(wxWindow& window, wxIdleEvent& event)
{
    window.OnInternalIdle();
    if (wxIdleEvent::GetMode() != wxIDLE_PROCESS_ALL && !window.HasExtraStyle(wxWS_EX_PROCESS_IDLE))
        return false;
    event.SetEventObject(&window);
    window.HandleWindowEvent(event);
    return event.MoreRequested();
}

/// What wxWindowBase::SendIdleEvents does, for the window itself and for the
/// children `visit` accepts. A top-level child is never visited from here: the
/// application sends every top-level window its idle event itself, so the
/// base class would do the work twice (each note once as a child of its owner
/// and once on its own). Returns true if more idle time is requested.
template <typename Visit>
bool SendIdleEventsTo(wxWindow& window, wxIdleEvent& event, Visit visit)
{
    bool needMore = SendOwnIdleEvent(window, event);
    for (wxWindow* child : window.GetChildren()) {
        if (visit(child) && !child->IsTopLevel() && child->SendIdleEvents(event))
            needMore = true;
    }
    return needMore;
}
