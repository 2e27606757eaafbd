// Where a top-level window really is, through GDK.
#include "vellumo/note/window_place.h"

#include <gtk/gtk.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

// Fills position with the top-left corner of the window manager's frame in root-window
// coordinates; returns false, leaving position untouched, while the widget has no GDK window.
bool QueryScreenPosition(wxWindow* window, wxPoint& position)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    if (!gdkWindow)
        return false;
    int x = 0, y = 0;
    gdk_window_get_root_origin(gdkWindow, &x, &y);
    position = wxPoint(x, y);
    return true;
}
