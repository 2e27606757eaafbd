// The text of a rich-text control as assistive technology reads and edits it (AT-SPI through ATK): the control paints itself, so GTK knows nothing of its text.
#pragma once

#include <wx/string.h>

class wxRichTextCtrl;

/// Gives control an accessible object of role text (editable, multi-line)
/// named name in place of the unnamed panel GTK would show: it tells its
/// text, caret and selection, takes edits, and reports the user's typing,
/// caret moves and selection changes. Call once, right after the control is
/// made, and only when AccessibilityWanted(). The text is built only once
/// assistive technology asks for it; until then a change costs a flag.
void MakeTextAccessible(wxRichTextCtrl* control, const wxString& name);

/// Renames the control's accessible text object (its note's title changed).
void SetAccessibleTextName(wxRichTextCtrl* control, const wxString& name);

/// The control's text was replaced behind its editing commands (a document
/// loaded into its buffer): what changed is worked out and reported at the
/// next idle time.
void AccessibleTextReplaced(wxRichTextCtrl* control);
