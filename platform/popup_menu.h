// Closing a popup menu from code, as Escape would.
#pragma once

class wxMenu;

/// Closes the menu if it is shown as a popup menu; the PopupMenu() call that
/// shows it returns, and no item is chosen.
void ClosePopupMenu(wxMenu& menu);
