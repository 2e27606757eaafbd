// DialogFocus: gives the keyboard back to the window a modal dialog came from.
#pragma once

#include <wx/modalhook.h>

/// When a modal dialog closes, X11 window managers (openbox among them) can
/// leave the focus nowhere instead of returning it to the dialog's parent, so
/// the next key the user types is lost. While this hook exists, the window a
/// closed dialog belongs to is made active again: a note gets the caret back
/// in its body, another dialog (the properties dialog after its colour
/// chooser) simply becomes active.
class DialogFocus : public wxModalDialogHook {
public:
    DialogFocus() { Register(); }
    ~DialogFocus() override { Unregister(); }

protected:
    int Enter(wxDialog*) override { return wxID_NONE; }
    void Exit(wxDialog* dialog) override;
};
