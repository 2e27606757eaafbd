// What the toolkit's own list (GTK's tree view under wxDataViewCtrl) does that wx does not reach.
#include "platform/native_list.h"

#include <algorithm>

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <gtk/gtk.h>
#include <gtk/gtk-a11y.h>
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

/// Moves the cursor to row and puts the selection back as it was: setting the
/// cursor selects its row alone.
void MoveCursorKeepingSelection(GtkTreeView* tree, long row)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
    GList* selected = gtk_tree_selection_get_selected_rows(selection, nullptr);
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
    gtk_tree_selection_unselect_all(selection);
    for (GList* it = selected; it; it = it->next)
        gtk_tree_selection_select_path(selection, static_cast<GtkTreePath*>(it->data));
    g_list_free_full(selected, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    gtk_tree_path_free(path);
}

struct PressAim {
    std::function<long(std::uint32_t, double, long)> aim;
    /// The button whose press was sent elsewhere or dropped: its release goes too.
    guint takenButton = 0;
};

/// A click on row, as the list itself takes one.
void ClickRow(GtkTreeView* tree, long row, guint state)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    gtk_widget_grab_focus(GTK_WIDGET(tree));
    if (state & GDK_CONTROL_MASK) {
        const bool wasSelected = gtk_tree_selection_path_is_selected(selection, path);
        MoveCursorKeepingSelection(tree, row);
        if (wasSelected)
            gtk_tree_selection_unselect_path(selection, path);
        else
            gtk_tree_selection_select_path(selection, path);
    } else if (state & GDK_SHIFT_MASK) {
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(tree, &cursor, nullptr);
        gtk_tree_selection_unselect_all(selection);
        gtk_tree_selection_select_range(selection, cursor ? cursor : path, path);
        if (cursor)
            gtk_tree_path_free(cursor);
        MoveCursorKeepingSelection(tree, row);
    } else {
        gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
    }
    gtk_tree_view_scroll_to_cell(tree, path, nullptr, FALSE, 0.0F, 0.0F);
    gtk_tree_path_free(path);
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    auto* self = static_cast<PressAim*>(data);
    GtkTreeView* tree = GTK_TREE_VIEW(widget);
    if (event->window != gtk_tree_view_get_bin_window(tree))
        return FALSE;
    if (event->type != GDK_BUTTON_PRESS)
        return self->takenButton == event->button;  // the double click of a press taken
    self->takenButton = 0;
    GtkTreePath* path = nullptr;
    const long rowNow = gtk_tree_view_get_path_at_pos(tree, static_cast<gint>(event->x), static_cast<gint>(event->y),
                                                      &path, nullptr, nullptr, nullptr)
                            ? TakeRow(path)
                            : -1;
    const long row = self->aim(event->time, event->y, rowNow);
    if (row == LIST_PRESS_AS_IS)
        return FALSE;
    self->takenButton = event->button;
    if (row >= 0)
        ClickRow(tree, row, event->state);
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    auto* self = static_cast<PressAim*>(data);
    if (event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget)) || self->takenButton != event->button)
        return FALSE;
    self->takenButton = 0;
    return TRUE;
}

void DeletePressAim(gpointer data, GClosure*)
{
    delete static_cast<PressAim*>(data);
}

struct DrawWatch {
    std::function<bool()> waiting;
    std::function<void(std::optional<std::uint32_t>)> onDrawn;
};

std::optional<std::uint32_t> ServerTime(GtkWidget* widget)
{
#ifdef GDK_WINDOWING_X11
    // The top-level window listens for property changes, which this asks for.
    GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    if (top && GDK_IS_X11_WINDOW(top))
        return gdk_x11_get_server_time(top);
#endif
    return std::nullopt;
}

gboolean OnDrawn(GtkWidget* widget, cairo_t*, gpointer data)
{
    auto* self = static_cast<DrawWatch*>(data);
    if (self->waiting())
        self->onDrawn(ServerTime(widget));
    return FALSE;
}

void DeleteDrawWatch(gpointer data, GClosure*)
{
    delete static_cast<DrawWatch*>(data);
}

/// Where a renderer keeps the name of its pictures (a RowText).
constexpr const char* PICTURE_TEXT_KEY = "vellumo-picture-text";
/// Where a picture cell keeps the name it last gave.
constexpr const char* PICTURE_NAME_KEY = "vellumo-picture-name";

const gchar* (*g_imageCellName)(AtkObject*) = nullptr;

/// The name of a picture cell of the toolkit's lists. A cell of a list whose
/// picture renderer carries a RowText is named by it, for the row the cell
/// stands in now; every other keeps the toolkit's answer.
const gchar* PictureCellName(AtkObject* cell)
{
    GtkCellRenderer* renderer = nullptr;
    g_object_get(cell, "renderer", &renderer, nullptr);
    auto* text = renderer ? static_cast<RowText*>(g_object_get_data(G_OBJECT(renderer), PICTURE_TEXT_KEY)) : nullptr;
    if (renderer)
        g_object_unref(renderer);
    if (!text)
        return g_imageCellName ? g_imageCellName(cell) : nullptr;
    // A column of several renderers makes one cell holding one per renderer;
    // the list knows the position of the outer one.
    AtkObject* placed = cell;
    AtkObject* parent = atk_object_get_parent(cell);
    if (parent && GTK_IS_CONTAINER_CELL_ACCESSIBLE(parent)) {
        placed = parent;
        parent = atk_object_get_parent(parent);
    }
    if (!parent || !GTK_IS_CELL_ACCESSIBLE_PARENT(parent) || !GTK_IS_CELL_ACCESSIBLE(placed))
        return nullptr;
    gint row = -1, column = -1;
    gtk_cell_accessible_parent_get_cell_position(GTK_CELL_ACCESSIBLE_PARENT(parent), GTK_CELL_ACCESSIBLE(placed),
                                                 &row, &column);
    if (row < 0)
        return nullptr;
    const wxString name = (*text)(row);
    if (name.empty())
        return nullptr;
    // Kept with the cell until it is asked again or goes.
    g_object_set_data_full(G_OBJECT(cell), PICTURE_NAME_KEY, g_strdup(name.utf8_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(cell), PICTURE_NAME_KEY));
}

gboolean OnPopupMenu(GtkWidget*, gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    return TRUE;
}

void DeleteMenuKeyHandler(gpointer data, GClosure*)
{
    delete static_cast<std::function<void()>*>(data);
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
    MoveCursorKeepingSelection(TreeOf(list), row);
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

double ListScrollOffset(wxDataViewCtrl& list)
{
    GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(TreeOf(list)));
    return vertical ? gtk_adjustment_get_value(vertical) : 0.0;
}

int ListRowHeight(wxDataViewCtrl& list)
{
    GtkTreeView* tree = TreeOf(list);
    GtkTreeModel* model = gtk_tree_view_get_model(tree);
    if (!model || gtk_tree_model_iter_n_children(model, nullptr) < 1)
        return 0;
    GtkTreePath* first = gtk_tree_path_new_first();
    GdkRectangle area{};
    gtk_tree_view_get_background_area(tree, first, nullptr, &area);
    gtk_tree_path_free(first);
    return area.height;
}

void AimListPresses(wxDataViewCtrl& list, std::function<long(std::uint32_t time, double y, long rowNow)> aim)
{
    // Ahead of the list's own handling, which takes presses after these handlers.
    auto* self = new PressAim{std::move(aim)};
    GtkTreeView* tree = TreeOf(list);
    g_signal_connect_data(tree, "button-press-event", G_CALLBACK(OnButtonPress), self, DeletePressAim,
                          GConnectFlags(0));
    g_signal_connect(tree, "button-release-event", G_CALLBACK(OnButtonRelease), self);
}

void FollowListDrawing(wxDataViewCtrl& list, std::function<bool()> waiting,
                       std::function<void(std::optional<std::uint32_t> serverTime)> onDrawn)
{
    g_signal_connect_data(TreeOf(list), "draw", G_CALLBACK(OnDrawn),
                          new DrawWatch{std::move(waiting), std::move(onDrawn)}, DeleteDrawWatch,
                          G_CONNECT_AFTER);
}

void NameListPictures(wxDataViewCtrl& list, std::function<wxString(long row)> pictureText)
{
    GtkTreeViewColumn* column = gtk_tree_view_get_column(TreeOf(list), 0);
    if (!column)
        return;
    GtkCellRenderer* pictures = nullptr;
    GList* renderers = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    for (GList* it = renderers; it && !pictures; it = it->next) {
        if (GTK_IS_CELL_RENDERER_PIXBUF(it->data))
            pictures = GTK_CELL_RENDERER(it->data);
    }
    g_list_free(renderers);
    if (!pictures)
        return;
    g_object_set_data_full(G_OBJECT(pictures), PICTURE_TEXT_KEY, new RowText(std::move(pictureText)), DeleteRowText);
    // The toolkit makes a picture cell's object when a screen reader first
    // asks for it, and drops it with its row: the name is given when asked,
    // through the cell class, whose answer is otherwise kept.
    static const bool patched = [] {
        auto* cells = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_IMAGE_CELL_ACCESSIBLE));
        g_imageCellName = cells->get_name;
        cells->get_name = PictureCellName;
        return true;
    }();
    (void)patched;
}

void FollowListMenuKey(wxDataViewCtrl& list, std::function<void()> onMenuKey)
{
    g_signal_connect_data(TreeOf(list), "popup-menu", G_CALLBACK(OnPopupMenu),
                          new std::function<void()>(std::move(onMenuKey)), DeleteMenuKeyHandler, GConnectFlags(0));
}

wxRect ListRowOnScreen(wxDataViewCtrl& list, long row)
{
    GtkTreeView* tree = TreeOf(list);
    GtkTreeModel* model = gtk_tree_view_get_model(tree);
    GdkWindow* rows = gtk_tree_view_get_bin_window(tree);
    if (!model || !rows || row < 0 || row >= gtk_tree_model_iter_n_children(model, nullptr))
        return wxRect();
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    GdkRectangle area{};
    gtk_tree_view_get_background_area(tree, path, nullptr, &area);
    gtk_tree_path_free(path);
    int x = 0, y = 0;
    gdk_window_get_origin(rows, &x, &y);
    return wxRect(x + area.x, y + area.y, area.width, area.height);
}
