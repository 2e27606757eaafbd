// DialogFocus: gives the keyboard back to the window a modal dialog came from.
#include "vellumo/note/dialog_focus.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "platform/window_raise.h"
#include "vellumo/note/note_widget.h"

void DialogFocus::Exit(wxDialog* dialog)
{
    wxWindow* parent = dialog->GetParent() ? wxGetTopLevelParent(dialog->GetParent()) : nullptr;
    if (!parent || parent->IsBeingDeleted() || !parent->IsShown())
        return;
    // After the dialog has gone: the window manager acts on its unmapping first.
    if (auto* note = dynamic_cast<NoteWidget*>(parent))
        note->CallAfter(&NoteWidget::TakeFocusBack);
    else
        parent->CallAfter([parent] { ActivateAfterDialog(parent); });
}
