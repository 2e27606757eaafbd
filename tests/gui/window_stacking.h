// Stacking order of top-level windows as the window manager reports it (kept apart: X11's macros clash with GoogleTest).
#pragma once

class wxWindow;

/// True when both windows are managed and `upper` is stacked above `lower`.
bool StackedAbove(wxWindow* upper, wxWindow* lower);

/// True when the window manager lists `state` (e.g. "_NET_WM_STATE_ABOVE") in the window's _NET_WM_STATE.
bool HasWindowState(wxWindow* window, const char* state);

/// True when the X server shows the window (mapped, on the current workspace).
bool ShownOnCurrentWorkspace(wxWindow* window);
