// Stacking order of top-level windows as the window manager reports it (kept apart: X11's macros clash with GoogleTest).
#pragma once

class wxWindow;

/// True when both windows are managed and `upper` is stacked above `lower`.
bool StackedAbove(wxWindow* upper, wxWindow* lower);
