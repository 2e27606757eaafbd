// Showing a shortcut on a menu item that the toolkit will not take as the item's accelerator.
#pragma once

class wxMenuItem;

/// Shows Ctrl+Tab as the item's shortcut. GTK refuses Ctrl+Tab as a menu
/// accelerator, so wx drops the hint from the label; the key itself has to be
/// bound elsewhere (an accelerator table).
void ShowCtrlTabOnMenuItem(wxMenuItem* item);
