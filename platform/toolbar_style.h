// A compact labelled toolbar: each tool as wide as its own label.
#pragma once

class wxToolBar;

/// GTK makes every labelled tool as wide as the widest one and pads tools and
/// separators generously, so at a window's normal width the last tools end up
/// in an overflow menu. Gives each tool its own width and less padding. Call
/// after Realize().
void MakeToolBarCompact(wxToolBar* toolBar);
