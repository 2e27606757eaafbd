// What the toolkit's accessibility layer keeps of a hidden top-level window.
#pragma once

class wxWindow;

/// GTK's accessibility layer connects a "destroy" handler to a top-level
/// window each time it is shown, and leaves it there when the window is
/// hidden: about 150 bytes per Hide All / Show All and note. Call this after
/// hiding the window to drop the handlers it no longer needs; showing it again
/// connects one anew.
void ReleaseHiddenWindowHandlers(wxWindow* window);

