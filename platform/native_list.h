// What the toolkit's own list (GTK's tree view under wxDataViewCtrl) does that wx does not reach: the focus row apart from the selection, and scrolling a row to the top.
#pragma once

#include <functional>

#include <wx/string.h>

class wxDataViewCtrl;

/// The row that has the keyboard focus (the list's cursor), or -1.
long ListFocusRow(wxDataViewCtrl& list);

/// Gives row the keyboard focus without changing which rows are selected.
void MoveListFocus(wxDataViewCtrl& list, long row);

/// Calls onMoved with the new focus row each time it moves to a row, whether
/// by keys, by clicks or by MoveListFocus; for as long as the list lives.
void FollowListFocus(wxDataViewCtrl& list, std::function<void(long row)> onMoved);

/// Typing in the list goes to the first row whose text (by rowText) starts
/// with what was typed, in any case, as the toolkit's type-ahead does.
void FindListRowsByText(wxDataViewCtrl& list, std::function<wxString(long row)> rowText);

/// Makes every row as high as the first, with the columns at their present
/// widths: the list then stops measuring each row, which costs a moment per
/// row on every refresh. Widths set later are kept as set.
void UseUniformListRows(wxDataViewCtrl& list);

/// Has the list measure and place its rows now, as it would only when idle:
/// a click already waiting then lands on the row it was aimed at.
void PlaceListRows(wxDataViewCtrl& list);

/// The first row at least half in view, or -1 when the list shows no rows (yet).
long ListTopRow(wxDataViewCtrl& list);

/// Scrolls the list so that row is its first row in view, as far as it can.
void ScrollListRowToTop(wxDataViewCtrl& list, long row);
