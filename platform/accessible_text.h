// What assistive technology (screen readers, through AT-SPI) is told about a window.
#pragma once

#include <wx/string.h>

class wxStaticBox;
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

/// A group box (for a wxStaticBoxSizer) whose title is read as the group's
/// name only. The toolkit would also take it as the label of the next
/// control of its parent, which is outside the box: a check box below the
/// group would be read by the group's title instead of its own text.
wxStaticBox* NewGroupBox(wxWindow* parent, const wxString& title);

