// Raising, activating, showing without the focus, keeping above others and on every workspace: top-level windows through GDK.
#pragma once

class wxWindow;

/// Lifts the window above the other windows of the desktop without making it
/// the active window: the keyboard focus stays where it is. (wxGTK's Raise()
/// presents the window, which activates it.)
void RaiseWithoutActivating(wxWindow* window);

/// Makes the window the active one with the keyboard focus, as the user's last
/// click or key asked for. A window that the window manager has not mapped yet
/// is asked for again once it is: a request before that can be lost.
void ActivateWhenMapped(wxWindow* window);

/// False when the window is not the active one and the program has had the
/// user's input (a click, a key) later than `time`, an X event time as
/// wxMouseEvent::GetTimestamp gives it: a focus request made now for the input
/// of that time would take the keyboard from where the user went since.
bool IsInputStillCurrent(wxWindow* window, long time);

/// Makes a shown window active again after one of its dialogs closed, with
/// the time of the user's last click or key in this program.
void ActivateAfterDialog(wxWindow* window);

/// Sets or clears the window's urgency hint: the window manager and the
/// panel's task list mark the window as wanting the user's attention.
void SetUrgencyHint(wxWindow* window, bool urgent);

/// Asks the window manager to show the window on every workspace (sticky),
/// from the window's next mapping on.
void ShowOnAllWorkspaces(wxWindow* window);

/// Asks the window manager to keep the window above ordinary windows (or not).
/// Said again on every show: a window manager drops the state of a window it
/// unmaps, and GTK then forgets it too.
void SetKeepAbove(wxWindow* window, bool above);

/// Shows the window as Show() does, asking the window manager not to give it
/// the focus as it maps it. Without the request a window manager that focuses
/// new windows may activate each of many windows shown together in turn; the
/// user's next click or key in the window lifts it again.
void ShowWithoutFocus(wxWindow* window);
