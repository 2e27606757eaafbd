// A compact labelled toolbar, through GTK's tool items and a style sheet.
#include "platform/toolbar_style.h"

#include <gtk/gtk.h>
#include <wx/toolbar.h>

void MakeToolBarCompact(wxToolBar* toolBar)
{
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "button { padding-left: 3px; padding-right: 3px; }"
                                    "separator { margin-left: 2px; margin-right: 2px; }"
                                    "toolbar { padding-left: 0; padding-right: 0;"
                                    "          border-left-width: 0; border-right-width: 0; }",
                                    -1, nullptr);
    GtkToolbar* bar = toolBar->GTKGetToolbar();
    for (int i = 0, n = gtk_toolbar_get_n_items(bar); i < n; ++i) {
        GtkToolItem* item = gtk_toolbar_get_nth_item(bar, i);
        gtk_tool_item_set_homogeneous(item, FALSE);
        GtkWidget* styled = GTK_IS_SEPARATOR_TOOL_ITEM(item) ? GTK_WIDGET(item) : gtk_bin_get_child(GTK_BIN(item));
        if (styled)
            gtk_style_context_add_provider(gtk_widget_get_style_context(styled), GTK_STYLE_PROVIDER(css),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // While the window is mapped GTK lays it out once at a few pixels wide,
    // narrower than the toolbar's own side padding, and warns; the toolbar
    // keeps no side padding (the margins set on it stay).
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(bar)), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}
