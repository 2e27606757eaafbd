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
