// Showing a shortcut on a menu item, through the item's GTK accelerator label.
#include "platform/menu_accel.h"

#include <gtk/gtk.h>
#include <wx/menuitem.h>

void ShowCtrlTabOnMenuItem(wxMenuItem* item)
{
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->GetMenuItem())); label && GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), GDK_KEY_Tab, GDK_CONTROL_MASK);
}
