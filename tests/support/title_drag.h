// A user's drag of a window by its title row, for the GUI tests.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

/// Drags window with the left button held on its title row, at (30, 8) in
/// its client area, until that point is at target + (30, 8) on the screen:
/// the window's top-left corner goes to target. The events go to the window
/// itself, so no pointer or window manager is needed.
void DragByTitle(wxWindow* window, const wxPoint& target);
