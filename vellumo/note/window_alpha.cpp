// Per-window opacity through the toolkit's top-level window transparency.
#include "vellumo/note/window_alpha.h"

#include <wx/toplevel.h>

bool SetWindowAlpha(wxWindow* window, int alpha)
{
    auto* tlw = wxDynamicCast(window, wxTopLevelWindow);
    if (!tlw || !tlw->CanSetTransparent())
        return false;
    return tlw->SetTransparent(static_cast<wxByte>(alpha & 0xFF));
}
