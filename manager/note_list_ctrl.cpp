// NoteListCtrl: the Manager's list of notes, a native list that screen readers can read, used the way a report list is.
#include "manager/note_list_ctrl.h"

#include <algorithm>

#include <wx/imaglist.h>
#include <wx/intl.h>

#include "manager/core/row_state.h"
#include "platform/accessible_text.h"
#include "platform/native_list.h"
#include "wxcommon/wx_text.h"

/// The rows as the list asks for them: read from the entries when drawn or read out.
class NoteListCtrl::Model : public wxDataViewVirtualListModel {
public:
    explicit Model(const NoteListCtrl& list) : wxDataViewVirtualListModel(0), m_list(list) {}

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override
    {
        if (column == COLUMN_TITLE) {
            const int picture = m_list.GetItemImage(static_cast<long>(row));
            wxDataViewIconText title(m_list.GetItemText(static_cast<long>(row), COLUMN_TITLE));
            if (picture >= 0 && static_cast<size_t>(picture) < m_list.m_icons.size())
                title.SetIcon(m_list.m_icons[static_cast<size_t>(picture)]);
            value << title;
        } else {
            value = m_list.GetItemText(static_cast<long>(row), static_cast<int>(column));
        }
    }

    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    const NoteListCtrl& m_list;
};

NoteListCtrl::NoteListCtrl(wxWindow* parent, wxWindowID id, const NoteRows& entries)
    : wxDataViewCtrl(parent, id, wxDefaultPosition, wxSize(99, 99), wxDV_MULTIPLE | wxDV_VERT_RULES,
                     wxDefaultValidator, "listCtrl"),
      m_entries(entries),
      m_model(new Model(*this))
{
    AssociateModel(m_model.get());
    FollowListFocus(*this, [this](long row) {
        if (m_resetting)
            return;
        wxListEvent event(wxEVT_LIST_ITEM_FOCUSED, GetId());
        event.SetEventObject(this);
        event.m_itemIndex = row;
        GetEventHandler()->ProcessEvent(event);
    });
    FindListRowsByText(*this, [this](long row) { return GetItemText(row, COLUMN_TITLE); });
    // The rows can change between a press and the moment the list takes it
    // (the list follows the notes directory, and refreshes as the window is
    // activated, by that very click): the press goes to the note it was aimed at.
    AimListPresses(*this, [this](std::uint32_t time, double y, long rowNow) {
        const long row = m_shownRows.Aim(time, y, rowNow);
        return row == ShownRows::AS_IS ? LIST_PRESS_AS_IS : row == ShownRows::NOWHERE ? LIST_PRESS_NOWHERE : row;
    });
    FollowListDrawing(
        *this, [this] { return m_shownRows.AwaitingDraw(); },
        [this](std::optional<std::uint32_t> time) { m_shownRows.Drawn(time); });
    Bind(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, &NoteListCtrl::OnHeaderClick, this);
    Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &NoteListCtrl::OnItemContextMenu, this);
    FollowListMenuKey(*this, [this] { SendContextMenu(wxDefaultPosition); });
}

NoteListCtrl::~NoteListCtrl() = default;

void NoteListCtrl::OnHeaderClick(wxDataViewEvent& event)
{
    wxListEvent click(wxEVT_LIST_COL_CLICK, GetId());
    click.SetEventObject(this);
    click.m_col = event.GetColumn();
    GetEventHandler()->ProcessEvent(click);
}

void NoteListCtrl::OnItemContextMenu(wxDataViewEvent& event)
{
    // The menu's operations take the focused row, and the selected ones:
    // the row clicked becomes both, unless it is selected already.
    const wxDataViewItem item = event.GetItem();
    if (item.IsOk()) {
        const long row = static_cast<long>(m_model->GetRow(item));
        if (!IsSelected(item)) {
            UnselectAll();
            Select(item);
        }
        MoveListFocus(*this, row);
    }
    SendContextMenu(wxGetMousePosition());
}

void NoteListCtrl::SendContextMenu(const wxPoint& place)
{
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), place);
    menu.SetEventObject(this);
    GetEventHandler()->ProcessEvent(menu);
}

wxPoint NoteListCtrl::KeyboardMenuPlace()
{
    const wxRect row = ListRowOnScreen(*this, ListFocusRow(*this));
    // A focused row scrolled out of view leaves the menu at the top of the rows.
    if (!row.IsEmpty() && GetScreenRect().Contains(wxPoint(row.x, row.GetBottom()))) {
        // Past the picture, so the row's title stays readable above the menu.
        return wxPoint(row.x + 24, row.GetBottom() + 1);
    }
    return ClientToScreen(wxPoint(0, 0));
}

long NoteListCtrl::GetItemCount() const
{
    return static_cast<long>(m_model->GetCount());
}

void NoteListCtrl::SetItemCount(long count)
{
    // Where the toolkit puts its cursor while the rows are replaced is no
    // focus the user gave: the caller focuses a row afterwards.
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        keys.push_back(entry->fileName);
    m_shownRows.Replace(std::move(keys), ListScrollOffset(*this), ListRowHeight(*this));
    m_resetting = true;
    UnselectAll();
    m_model->Reset(static_cast<unsigned>(std::max(0L, count)));
    // The click that activated the window may be waiting behind this reset.
    PlaceListRows(*this);
    m_resetting = false;
}

void NoteListCtrl::RefreshItem(long row)
{
    if (row >= 0 && row < GetItemCount())
        m_model->RowChanged(static_cast<unsigned>(row));
}

wxString NoteListCtrl::GetItemText(long row, int column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return wxString();
    const NoteEntry& entry = *m_entries[static_cast<size_t>(row)];
    const NoteFile& note = entry.note;
    switch (column) {
    case COLUMN_TITLE:
        // A conflict copy says so in words too: its picture alone reaches no screen reader.
        return ToWx(ListTitle(entry, FromWx(_(" (conflict copy)"))));
    case COLUMN_CREATED:
        return FormatNoteTime(note.header.created);
    case COLUMN_MODIFIED:
        return FormatNoteTime(note.header.modified);
    default:
        return wxString();
    }
}

wxString NoteListCtrl::GetItemState(long row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return wxString();
    const RowStateWords words{FromWx(_("hidden")), FromWx(_("alarm at %s")), FromWx(_(", "))};
    return ToWx(RowStateText(m_entries[static_cast<size_t>(row)]->note.header, words,
                             [](std::int32_t seconds) { return FromWx(FormatNoteTime(seconds)); }));
}

int NoteListCtrl::GetItemImage(long row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return -1;
    // Worked out when the row is drawn, so a future alarm's picture turns when its time passes.
    return static_cast<int>(PictureOf(*m_entries[static_cast<size_t>(row)], NowSeconds()));
}

long NoteListCtrl::GetNextItem(long row, int, int state) const
{
    const long count = GetItemCount();
    const long from = std::max(-1L, row);
    if (state & wxLIST_STATE_FOCUSED) {
        const long focused = ListFocusRow(const_cast<NoteListCtrl&>(*this));
        return focused > from && focused < count ? focused : -1;
    }
    if (state & wxLIST_STATE_SELECTED) {
        wxDataViewItemArray items;
        GetSelections(items);
        long next = -1;
        for (const wxDataViewItem& item : items) {
            const long r = static_cast<long>(m_model->GetRow(item));
            if (r > from && r < count && (next < 0 || r < next))
                next = r;
        }
        return next;
    }
    return from + 1 < count ? from + 1 : -1;
}

bool NoteListCtrl::SetItemState(long row, long state, long stateMask)
{
    if (row == -1) {
        if (stateMask & wxLIST_STATE_SELECTED) {
            if (state & wxLIST_STATE_SELECTED)
                SelectAll();
            else
                UnselectAll();
        }
        return true;
    }
    if (row < 0 || row >= GetItemCount())
        return false;
    if (stateMask & wxLIST_STATE_SELECTED) {
        const wxDataViewItem item = m_model->GetItem(static_cast<unsigned>(row));
        if (state & wxLIST_STATE_SELECTED)
            Select(item);
        else
            Unselect(item);
    }
    if ((stateMask & wxLIST_STATE_FOCUSED) && (state & wxLIST_STATE_FOCUSED))
        MoveListFocus(*this, row);
    return true;
}

int NoteListCtrl::GetSelectedItemCount() const
{
    return GetSelectedItemsCount();
}

long NoteListCtrl::GetTopRow() const
{
    const long top = ListTopRow(const_cast<NoteListCtrl&>(*this));
    return top >= 0 && top < GetItemCount() ? top : 0;
}

void NoteListCtrl::ScrollToRow(long row)
{
    if (row >= 0 && row < GetItemCount())
        ScrollListRowToTop(*this, row);
}

void NoteListCtrl::EnsureRowVisible(long row)
{
    if (row >= 0 && row < GetItemCount())
        EnsureVisible(m_model->GetItem(static_cast<unsigned>(row)));
}

void NoteListCtrl::AssignImageList(wxImageList* pictures, int)
{
    m_pictures.reset(pictures);
    m_icons.clear();
    for (int i = 0; i < pictures->GetImageCount(); ++i)
        m_icons.push_back(pictures->GetIcon(i));
}

wxImageList* NoteListCtrl::GetImageList(int) const
{
    return m_pictures.get();
}

void NoteListCtrl::InsertColumn(long column, const wxString& heading, int format, int width)
{
    const wxAlignment align = format == wxLIST_FORMAT_CENTRE  ? wxALIGN_CENTRE
                              : format == wxLIST_FORMAT_RIGHT ? wxALIGN_RIGHT
                                                              : wxALIGN_LEFT;
    wxDataViewRenderer* renderer = column == COLUMN_TITLE
                                       ? static_cast<wxDataViewRenderer*>(new wxDataViewIconTextRenderer())
                                       : new wxDataViewTextRenderer();
    renderer->SetAlignment(align | wxALIGN_CENTRE_VERTICAL);
    // Sorting is the frame's (the column click): the header only reports the click.
    auto* col = new wxDataViewColumn(heading, renderer, static_cast<unsigned>(column),
                                     width == wxLIST_AUTOSIZE ? wxCOL_WIDTH_AUTOSIZE : width, align,
                                     wxDATAVIEW_COL_RESIZABLE);
    AppendColumn(col);
    m_widths.push_back(width == wxLIST_AUTOSIZE ? 0 : width);
    // The title's picture says a note is hidden or has an alarm: in words too.
    if (column == COLUMN_TITLE && AccessibilityWanted())
        NameListPictures(*this, [this](long row) { return GetItemState(row); });
}

int NoteListCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_widths.size())
        return 0;
    // The width given, not the one drawn: the toolkit hands the last column
    // whatever room the others leave.
    const int given = m_widths[static_cast<size_t>(column)];
    return given > 0 ? given : GetColumn(static_cast<unsigned>(column))->GetWidth();
}

void NoteListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || static_cast<size_t>(column) >= m_widths.size())
        return;
    m_widths[static_cast<size_t>(column)] = width;
    GetColumn(static_cast<unsigned>(column))->SetWidth(width);
    // Once every column has a width of its own, every row has the height of
    // the first: the list no longer measures each row on each refresh.
    if (!m_uniformRows && std::all_of(m_widths.begin(), m_widths.end(), [](int w) { return w > 0; })) {
        UseUniformListRows(*this);
        m_uniformRows = true;
    }
}
