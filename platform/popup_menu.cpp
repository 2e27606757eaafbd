// Closing a popup menu from code: the GTK menu is popped down, which ends wx's popup loop.
#include "platform/popup_menu.h"

#include <gtk/gtk.h>
#include <wx/menu.h>

void ClosePopupMenu(wxMenu& menu)
{
    if (menu.m_popupShown && menu.m_menu)
        gtk_menu_popdown(GTK_MENU(menu.m_menu));
}
