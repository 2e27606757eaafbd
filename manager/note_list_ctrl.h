// NoteListCtrl: the Manager's list of notes, a native list that screen readers can read, used the way a report list is.
#pragma once

#include <memory>
#include <vector>

#include <wx/dataview.h>
#include <wx/icon.h>
#include <wx/listbase.h>

#include "manager/core/note_list.h"
#include "manager/core/shown_rows.h"

class wxImageList;

/// The list of notes, one row per entry of the frame, in the frame's order.
/// Rows are drawn from the entries on demand, so a refresh costs the reading
/// of the files and not the building of rows. It is the toolkit's own list
/// (GTK's tree view), whose rows assistive technology can read; it answers in
/// row numbers and list states and sends the list events
/// (wxEVT_LIST_ITEM_FOCUSED, wxEVT_LIST_COL_CLICK), as a report list does.
/// A right click sends wxEVT_CONTEXT_MENU at the pointer, Shift+F10 and the
/// Menu key at wxDefaultPosition (see KeyboardMenuPlace); a right click on a row not selected
/// first makes it the one row selected and focused, as a click would. Each
/// row's picture is named for screen readers by the note's state in words.
class NoteListCtrl : public wxDataViewCtrl {
public:
    NoteListCtrl(wxWindow* parent, wxWindowID id, const NoteRows& entries);
    ~NoteListCtrl() override;

    long GetItemCount() const;
    /// The entries changed as a whole (a new listing, a new order): the list
    /// shows count rows afresh, none of them selected or focused. A press
    /// made on the rows shown before, and taken only now, still goes to the
    /// note that was under the pointer.
    void SetItemCount(long count);
    /// False from a change of the rows until the list has drawn them.
    bool ShowsItsRows() const { return !m_shownRows.AwaitingDraw(); }
    /// Redraws one row from its entry.
    void RefreshItem(long row);
    wxString GetItemText(long row, int column = COLUMN_TITLE) const;
    /// The row's index in the picture list, or -1.
    int GetItemImage(long row) const;

    /// The next row after `row` (-1: from the start) in the given state:
    /// wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED or wxLIST_STATE_DONTCARE; -1 when none.
    long GetNextItem(long row, int geometry = wxLIST_NEXT_ALL, int state = wxLIST_STATE_DONTCARE) const;
    /// Sets the focused and selected states of mask for a row, or the
    /// selection of every row when row is -1. Focusing a row sends
    /// wxEVT_LIST_ITEM_FOCUSED and leaves the selection as it is.
    bool SetItemState(long row, long state, long stateMask);
    int GetSelectedItemCount() const;
    /// The first row in view, or 0.
    long GetTopRow() const;
    /// Scrolls so that row is the first row in view, as far as it can.
    void ScrollToRow(long row);
    void EnsureRowVisible(long row);

    /// Takes the row pictures (owned from now on).
    void AssignImageList(wxImageList* pictures, int which);
    wxImageList* GetImageList(int which) const;

    /// A column as a report list takes it: wxLIST_FORMAT_* alignment, width
    /// in pixels or wxLIST_AUTOSIZE. Columns are added in order.
    void InsertColumn(long column, const wxString& heading, int format, int width);
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    /// Where a context menu asked for from the keyboard opens, on the screen:
    /// under the focused row's title, or at the top of the rows.
    wxPoint KeyboardMenuPlace();
    /// The row's state in words, as the picture of its title says it: "hidden",
    /// "alarm at" its time; empty when the picture says nothing.
    wxString GetItemState(long row) const;

private:
    class Model;

    void OnHeaderClick(wxDataViewEvent& event);
    void OnItemContextMenu(wxDataViewEvent& event);
    void SendContextMenu(const wxPoint& place);

    const NoteRows& m_entries;
    wxObjectDataPtr<Model> m_model;
    std::unique_ptr<wxImageList> m_pictures;
    /// The pictures as the title column draws them.
    std::vector<wxIcon> m_icons;
    /// The widths given to the columns (0: sized to their content).
    std::vector<int> m_widths;
    ShownRows m_shownRows;
    bool m_resetting = false;
    bool m_uniformRows = false;
};
