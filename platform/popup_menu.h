// Closing a popup menu from code, as Escape would, and selecting its first item.
#pragma once

class wxMenu;

/// Closes the menu if it is shown as a popup menu; the PopupMenu() call that
/// shows it returns, and no item is chosen.
void ClosePopupMenu(wxMenu& menu);

/// Selects the first item of a shown popup menu, as a menu opened from the
/// keyboard should: the arrows start there and a screen reader says it.
void SelectFirstMenuItem(wxMenu& menu);
