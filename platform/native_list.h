// What the toolkit's own list (GTK's tree view under wxDataViewCtrl) does that wx does not reach: the focus row apart from the selection, scrolling a row to the top, presses and draws with the display server's time, the rows' pictures for screen readers and the menu key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/gdicmn.h>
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

/// Pixels the rows are scrolled by.
double ListScrollOffset(wxDataViewCtrl& list);

/// The height of one row (the rows are uniform), 0 while the list has none.
int ListRowHeight(wxDataViewCtrl& list);

/// Answers of the aim callback of AimListPresses, beside a row number.
constexpr long LIST_PRESS_AS_IS = -2;
constexpr long LIST_PRESS_NOWHERE = -1;

/// Before the list takes a mouse button press on its rows, aim(time, y, rowNow)
/// says where it goes: time is the display server's time of the press, y its
/// height below the top of the rows' area, rowNow the row there now (-1: none).
/// LIST_PRESS_AS_IS lets the list take it; a row gets the press as a click
/// (that row alone selected; with Ctrl toggled, with Shift the rows from the
/// focus on); LIST_PRESS_NOWHERE drops it. A press sent elsewhere or dropped
/// takes its release (and a double click it starts) with it.
void AimListPresses(wxDataViewCtrl& list, std::function<long(std::uint32_t time, double y, long rowNow)> aim);

/// Each time the list has drawn its rows and waiting() holds, calls onDrawn
/// with the display server's time (nullopt where the display has no such time).
void FollowListDrawing(wxDataViewCtrl& list, std::function<bool()> waiting,
                       std::function<void(std::optional<std::uint32_t> serverTime)> onDrawn);

/// Gives the picture of each row's first column a name for assistive
/// technology: pictureText(row), asked each time a screen reader reads the
/// picture, so it always tells what the row shows now (empty: no name). A
/// screen reader says it with the row.
void NameListPictures(wxDataViewCtrl& list, std::function<wxString(long row)> pictureText);

/// Calls onMenuKey when the user asks the list for its context menu from the
/// keyboard (Shift+F10 or the Menu key) while it has the focus.
void FollowListMenuKey(wxDataViewCtrl& list, std::function<void()> onMenuKey);

/// The row's area on the screen (empty when the list has no such row).
wxRect ListRowOnScreen(wxDataViewCtrl& list, long row);
