// Hidden top-level windows in GTK: the handlers its accessibility layer leaves on them, and their visibility.
#include "platform/window_hiding.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/window.h>

void ReleaseHiddenWindowHandlers(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget || gtk_widget_get_visible(widget))
        return;
    // The handlers' data is the accessibility root, which the accessibility
    // bridge asks for first thing when it starts.
    gpointer root = atk_get_root();
    if (root)
        g_signal_handlers_disconnect_matched(
            widget, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
            g_signal_lookup("destroy", GTK_TYPE_WIDGET), 0, nullptr, nullptr, root);
}

bool IsHeldHidden(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    return widget && !gtk_widget_get_visible(widget);
}
