// Closing a popup menu from code (the GTK menu is popped down, which ends wx's popup loop), and selecting its first item.
#include "platform/popup_menu.h"

#include <gtk/gtk.h>
#include <wx/menu.h>

void ClosePopupMenu(wxMenu& menu)
{
    if (menu.m_popupShown && menu.m_menu)
        gtk_menu_popdown(GTK_MENU(menu.m_menu));
}

void SelectFirstMenuItem(wxMenu& menu)
{
    if (menu.m_popupShown && menu.m_menu)
        gtk_menu_shell_select_first(GTK_MENU_SHELL(menu.m_menu), TRUE);
}
