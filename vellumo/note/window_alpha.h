// Per-window opacity of a top-level window.
#pragma once

class wxWindow;

/// Makes a top-level window see-through: alpha 0 (invisible) to 255 (opaque).
/// False, with the window unchanged, where the window system cannot do it.
bool SetWindowAlpha(wxWindow* window, int alpha);
