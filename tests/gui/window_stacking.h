// Stacking order and hints of top-level windows as the window manager sees them (kept apart: X11's macros clash with GoogleTest).
#pragma once

class wxWindow;

/// True when both windows are managed and `upper` is stacked above `lower`.
bool StackedAbove(wxWindow* upper, wxWindow* lower);

/// True when the window manager manages the window (lists it in
/// _NET_CLIENT_LIST); false once it has let go of a hidden window.
bool ManagedByWindowManager(wxWindow* window);

/// True when the window manager lists `state` (e.g. "_NET_WM_STATE_ABOVE") in the window's _NET_WM_STATE.
bool HasWindowState(wxWindow* window, const char* state);

/// Waits, without handling any of the program's events, until the window
/// manager has handled everything that reached it before this call: a request
/// sent now is answered only after those. The program's next Pump() then sees
/// every event the window manager sent it meanwhile. False when no answer
/// comes within timeoutMs.
bool WindowManagerCaughtUp(int timeoutMs = 10000);

/// True when the X server shows the window (mapped, on the current workspace).
bool ShownOnCurrentWorkspace(wxWindow* window);

enum class UserTimeOn { TimeWindow, Window };

/// The window's _NET_WM_USER_TIME, the time of the user's input it claims the
/// focus for (0 for none; -1 when it has no such time), read where
/// _NET_WM_USER_TIME_WINDOW points or on the window itself.
long UserTime(wxWindow* window, UserTimeOn where);
