// What assistive technology (screen readers, through AT-SPI) is told about a window.
#pragma once

#include <wx/string.h>

class wxWindow;

/// True when the toolkit hands its windows to assistive technology: then the
/// names and descriptions below are worth their cost per window.
bool AccessibilityWanted();

/// Names a window that shows no text of its own (a picture button), as a label would.
void SetAccessibleName(wxWindow* window, const wxString& name);

/// Tells what a window shows that it paints itself, such as a note's text.
void SetAccessibleDescription(wxWindow* window, const wxString& text);

/// Names the part of a window that takes the keyboard focus, and tells what
/// it shows, so that a screen reader says both as the focus lands there. A
/// window that scrolls what it paints (a rich-text or HTML view) takes the
/// focus in an area inside its scroll pane, not on the pane that
/// SetAccessibleName and SetAccessibleDescription reach.
void DescribeFocusTarget(wxWindow* window, const wxString& name, const wxString& text);
