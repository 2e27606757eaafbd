// Where a top-level window really is on the screen, and moving it there past the toolkit.
#pragma once

class wxWindow;
class wxPoint;

/// The top-left corner of the window's outer frame in screen coordinates, asked
/// of the window system now rather than taken from the toolkit's cache (which a
/// window manager's configure events during re-mapping can leave wrong).
/// False before the window exists at the window system.
bool QueryScreenPosition(wxWindow* window, wxPoint& position);

/// Moves the window's outer frame to position at the window system, even
/// where the toolkit believes the window is there already and would skip it.
void MoveAtWindowSystem(wxWindow* window, const wxPoint& position);
