// A user's drag of a window by its title row, for the GUI tests.
#include "tests/support/title_drag.h"

#include <wx/event.h>
#include <wx/window.h>

void DragByTitle(wxWindow* window, const wxPoint& target)
{
    const wxPoint grab(30, 8);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(grab);
    down.SetLeftDown(true);
    down.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(down);
    // The drag follows the pointer from wherever the window is now.
    wxMouseEvent drag(wxEVT_MOTION);
    drag.SetLeftDown(true);
    drag.SetEventObject(window);
    drag.SetPosition(window->ScreenToClient(target + grab));
    window->GetEventHandler()->ProcessEvent(drag);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(up);
}
