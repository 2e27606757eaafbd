// Where a top-level window really is, and moving it, through GDK and GTK.
#include "platform/window_place.h"

#include <gtk/gtk.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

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

void MoveAtWindowSystem(wxWindow* window, const wxPoint& position)
{
    if (GtkWidget* widget = window->GetHandle(); widget && GTK_IS_WINDOW(widget))
        gtk_window_move(GTK_WINDOW(widget), position.x, position.y);
}
