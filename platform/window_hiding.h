// What the toolkit keeps of a hidden top-level window: its accessibility layer's handlers, and whether it is hidden at all.
#pragma once

class wxWindow;

/// GTK's accessibility layer connects a "destroy" handler to a top-level
/// window each time it is shown, and leaves it there when the window is
/// hidden: about 150 bytes per Hide All / Show All and note. Call this after
/// hiding the window to drop the handlers it no longer needs; showing it again
/// connects one anew.
void ReleaseHiddenWindowHandlers(wxWindow* window);


/// True when the toolkit holds the window hidden, whatever wxWidgets believes:
/// wxGTK marks a window shown when the map event of an earlier showing
/// arrives, even if the window has been hidden again since.
bool IsHeldHidden(wxWindow* window);
