// What the toolkit's own list (GTK's tree view under wxDataViewCtrl) does that wx does not reach.
#include "platform/native_list.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/dataview.h>

namespace {

GtkTreeView* TreeOf(wxDataViewCtrl& list)
{
    return GTK_TREE_VIEW(list.GtkGetTreeView());
}

/// The row a path names, or -1; frees the path.
long TakeRow(GtkTreePath* path)
{
    if (!path)
        return -1;
    const long row = gtk_tree_path_get_depth(path) > 0 ? gtk_tree_path_get_indices(path)[0] : -1;
    gtk_tree_path_free(path);
    return row;
}

using FocusHandler = std::function<void(long)>;

void OnCursorChanged(GtkTreeView* tree, gpointer data)
{
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(tree, &path, nullptr);
    // No row: the rows went away with the cursor, and a new one is set after.
    if (const long row = TakeRow(path); row >= 0)
        (*static_cast<FocusHandler*>(data))(row);
}

void DeleteHandler(gpointer data, GClosure*)
{
    delete static_cast<FocusHandler*>(data);
}

using RowText = std::function<wxString(long)>;

/// The toolkit's search asks whether a row does NOT match.
gboolean RowDiffers(GtkTreeModel* model, gint, const gchar* key, GtkTreeIter* iter, gpointer data)
{
    const long row = TakeRow(gtk_tree_model_get_path(model, iter));
    if (row < 0)
        return TRUE;
    const wxString typed = wxString::FromUTF8(key).Lower();
    return !(*static_cast<RowText*>(data))(row).Lower().StartsWith(typed);
}

void DeleteRowText(gpointer data)
{
    delete static_cast<RowText*>(data);
}

} // namespace

long ListFocusRow(wxDataViewCtrl& list)
{
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(TreeOf(list), &path, nullptr);
    return TakeRow(path);
}

void MoveListFocus(wxDataViewCtrl& list, long row)
{
    GtkTreeView* tree = TreeOf(list);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
    // Setting the cursor selects its row alone: the selection is put back
    // as it was, row by row, once the cursor is there.
    GList* selected = gtk_tree_selection_get_selected_rows(selection, nullptr);
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
    gtk_tree_selection_unselect_all(selection);
    for (GList* it = selected; it; it = it->next)
        gtk_tree_selection_select_path(selection, static_cast<GtkTreePath*>(it->data));
    g_list_free_full(selected, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    gtk_tree_path_free(path);
}

void FollowListFocus(wxDataViewCtrl& list, std::function<void(long row)> onMoved)
{
    g_signal_connect_data(TreeOf(list), "cursor-changed", G_CALLBACK(OnCursorChanged),
                          new FocusHandler(std::move(onMoved)), DeleteHandler, GConnectFlags(0));
}

void FindListRowsByText(wxDataViewCtrl& list, std::function<wxString(long row)> rowText)
{
    GtkTreeView* tree = TreeOf(list);
    // The rows' values are no strings the toolkit could compare itself.
    gtk_tree_view_set_enable_search(tree, TRUE);
    gtk_tree_view_set_search_column(tree, 0);
    gtk_tree_view_set_search_equal_func(tree, RowDiffers, new RowText(std::move(rowText)), DeleteRowText);
}

void UseUniformListRows(wxDataViewCtrl& list)
{
    GtkTreeView* tree = TreeOf(list);
    // The toolkit takes uniform rows only from columns of fixed width.
    for (int i = 0, n = static_cast<int>(gtk_tree_view_get_n_columns(tree)); i < n; ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(tree, i);
        const int width = std::max(1, gtk_tree_view_column_get_width(column));
        if (gtk_tree_view_column_get_sizing(column) != GTK_TREE_VIEW_COLUMN_FIXED) {
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_column_set_fixed_width(column, width);
        }
    }
    gtk_tree_view_set_fixed_height_mode(tree, TRUE);
}

void PlaceListRows(wxDataViewCtrl& list)
{
    // Measuring the tree view validates its rows, which gives them their
    // heights and places.
    GtkWidget* tree = GTK_WIDGET(TreeOf(list));
    gint minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(tree, &minimum, &natural);
    gtk_widget_get_preferred_height(tree, &minimum, &natural);
}

long ListTopRow(wxDataViewCtrl& list)
{
    GtkTreeView* tree = TreeOf(list);
    GtkTreePath* first = nullptr;
    GtkTreePath* last = nullptr;
    if (!gtk_tree_view_get_visible_range(tree, &first, &last))
        return -1;
    long row = gtk_tree_path_get_indices(first)[0];
    // Scrolled to a row, the list still shows the last pixels of the row
    // above it: that one does not count.
    GdkRectangle area{};
    gtk_tree_view_get_background_area(tree, first, nullptr, &area);
    if (area.y + area.height / 2 < 0 && gtk_tree_path_compare(first, last) < 0)
        ++row;
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
    return row;
}

void ScrollListRowToTop(wxDataViewCtrl& list, long row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    gtk_tree_view_scroll_to_cell(TreeOf(list), path, nullptr, TRUE, 0.0F, 0.0F);
    gtk_tree_path_free(path);
}
