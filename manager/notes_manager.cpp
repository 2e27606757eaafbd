// NotesManager: the Manager's main window with the notes list, the preview and the note operations.
#include "manager/notes_manager.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>

#include <wx/accel.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/print.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextxml.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "common/data_layout.h"
#include "reload/reload_channel.h"
#include "common/safe_file.h"
#include "common/user_data_dir.h"
#include "common/utf16.h"
#include "manager/core/note_transfer.h"
#include "manager/icons/manager.xpm"
#include "manager/note_info.h"
#include "platform/accessible_text.h"
#include "platform/directory_watch.h"
#include "platform/popup_menu.h"
#include "platform/toolbar_style.h"
#include "platform/window_place.h"
#include "wxcommon/colours.h"
#include "wxcommon/delivered_images.h"
#include "wxcommon/note_html.h"
#include "wxcommon/rich_text_body.h"
#include "wxcommon/write_failure.h"
#include "wxcommon/wx_text.h"

namespace {

const wxString WINDOW_ICON_NAME = "../icon_notes_manager_16.xpm";
constexpr int INFO_PANE_WIDTH = 200;
/// The list's height that a tall information page leaves it: a few rows.
constexpr int LIST_KEPT_HEIGHT = 90;
/// How long changes to the notes directory are gathered before the list follows them.
constexpr int FOLLOW_DELAY_MS = 300;

/// The least width of the status bar's field that counts the notes.
constexpr int COUNT_FIELD_WIDTH = 75;

/// How many places of the search's words the preview marks at most.
constexpr std::size_t MAX_PREVIEW_MARKS = 1000;

/// How many titles a question names before it only counts the rest.
constexpr std::size_t TITLES_NAMED = 10;

/// The line under a question that names the notes it is about: each title in
/// quotes, and past TITLES_NAMED the number of the others.
wxString TitlesLine(const std::vector<wxString>& titles)
{
    wxString line;
    for (std::size_t i = 0; i < titles.size() && i < TITLES_NAMED; ++i) {
        if (i > 0)
            line += ", ";
        line += "\"" + titles[i] + "\"";
    }
    if (titles.size() > TITLES_NAMED)
        line += " " + wxString::Format(_("and %d more"), static_cast<int>(titles.size() - TITLES_NAMED));
    return line;
}

/// The window icon is built into the program, never read from disk.
wxIcon GetIconResource(const wxString& name)
{
    if (name == WINDOW_ICON_NAME)
        return wxIcon(manager_xpm);
    return wxNullIcon;
}

}  // namespace

// ---------------------------------------------------------------------------
// NotesSplitter

namespace {

/// A splitter that lets degenerate sizes pass it by. GTK hands the frame's client
/// area a size of a pixel or two for a moment while the window is mapped. The
/// plain splitter would take it, and lay its panes out in it the next time it
/// places them (its idle time, a sash move): the lower pane lost its height
/// for good (the sash moves by gravity), and the information pane, sized to a
/// pixel or less with its scroll bar shown, had GTK log criticals about a
/// scroll bar given a negative size. The splitter keeps its last usable size
/// instead.
class NotesSplitter : public wxSplitterWindow {
public:
    NotesSplitter(wxWindow* parent, wxWindowID id)
        : wxSplitterWindow(parent, id, wxDefaultPosition, wxSize(99, 99), wxSP_3D, "splitter")
    {
        Bind(wxEVT_SIZE, &NotesSplitter::OnSize, this);
    }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override
    {
        if ((width >= 0 && width < UNUSABLE) || (height >= 0 && height < UNUSABLE)) {
            width = -1;
            height = -1;
            sizeFlags |= wxSIZE_USE_EXISTING;
        }
        wxSplitterWindow::DoSetSize(x, y, width, height, sizeFlags);
    }

private:
    static constexpr int UNUSABLE = 8;

    void OnSize(wxSizeEvent& event)
    {
        if (event.GetSize().x >= UNUSABLE && event.GetSize().y >= UNUSABLE)
            event.Skip();
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// NotesManager

/// Raises the busy flag for one operation and puts it back however the operation ends.
class NotesManager::BusyScope {
public:
    explicit BusyScope(NotesManager& frame) : m_frame(frame), m_previous(frame.m_busy) { frame.m_busy = true; }
    ~BusyScope() { m_frame.m_busy = m_previous; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    void Lower()
    {
        m_frame.m_busy = false;
        m_previous = false;
    }

private:
    NotesManager& m_frame;
    bool m_previous;
};

wxBEGIN_EVENT_TABLE(NotesManager, wxFrame)
    EVT_SIZE(NotesManager::OnSize)
    EVT_LIST_ITEM_FOCUSED(ID_NOTES_LIST, NotesManager::OnListItemFocused)
    EVT_LIST_COL_CLICK(ID_NOTES_LIST, NotesManager::OnListColClick)
    EVT_CONTEXT_MENU(NotesManager::OnListContextMenu)
    EVT_MENU(ID_PRINT_TOOL, NotesManager::OnPrintTool)
    EVT_MENU_RANGE(20000, 21999, NotesManager::OnCommand)
    EVT_ACTIVATE(NotesManager::OnActivate)
wxEND_EVENT_TABLE()

NotesManager::NotesManager(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
{
    m_reloadPoster = std::make_unique<ReloadPoster>();
    m_initialSize = size;
    wxFrame::Create(parent, id, title, pos, size, style, "frame");
    BuildControls();
    SetIcon(GetIconResource(WINDOW_ICON_NAME));
    Centre(wxBOTH);

    const wxString dataDir = wxStandardPaths::Get().GetDataDir();
    const wxString userDir = wxStandardPaths::Get().GetUserDataDir();
    {
        // The program data directory is normally a read-only install location: only read from.
        wxLogNull quiet;
        EnsureDir(dataDir, wxString());
        m_appTemplatesDir = EnsureDir(dataDir, TEMPLATES_FOLDER);
    }
    PrepareUserDataDir(ToPath(userDir));
    EnsureDir(userDir, wxString());
    m_notesDir = EnsureDir(userDir, NOTES_FOLDER);
    m_userTemplatesDir = EnsureDir(userDir, TEMPLATES_FOLDER);

    RefreshList(wxString());

    // The note program saves as the user types and as its notes lose the
    // focus; the list follows those saves without waiting for an activation.
    m_followTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &NotesManager::OnFollowTimer, this, m_followTimer.GetId());
    m_notesWatch = std::make_unique<DirectoryWatch>(ToPath(m_notesDir), [this] {
        if (!m_followTimer.IsRunning())
            m_followTimer.StartOnce(FOLLOW_DELAY_MS);
    });
}

NotesManager::~NotesManager() = default;

void NotesManager::OnFollowTimer(wxTimerEvent&)
{
    // Changes are gathered for a moment, and never refreshed into a running
    // operation (its own writes are among them): then a little later.
    if (m_busy) {
        m_followTimer.StartOnce(FOLLOW_DELAY_MS);
        return;
    }
    RefreshList(wxString());
}

wxString NotesManager::EnsureDir(const wxString& base, const wxString& name)
{
    const wxString path = base + "/" + name;
    // Full creation: on a fresh account even the parent of the user data directory may be missing.
    if (!wxDirExists(path))
        wxFileName::Mkdir(path, 0777, wxPATH_MKDIR_FULL);
    return path;
}

void NotesManager::BuildControls()
{
    m_statusBar = new wxStatusBar(this, ID_STATUS_BAR, wxST_SIZEGRIP | wxBORDER_NONE, "statusBar");
    const int widths[] = {-1, COUNT_FIELD_WIDTH};
    m_statusBar->SetFieldsCount(2, widths);
    SetStatusBar(m_statusBar);

    m_splitter = new NotesSplitter(this, ID_SPLITTER);
    m_splitter->SetMinimumPaneSize(0);

    // The search field sits above the list, shown while a search is open.
    auto* listPanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxBORDER_NONE, "listPanel");
    auto* listColumn = new wxBoxSizer(wxVERTICAL);
    listPanel->SetSizer(listColumn);
    m_searchField = new wxSearchCtrl(listPanel, ID_SEARCH_FIELD, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "searchField");
    m_searchField->ShowCancelButton(true);
    m_searchField->SetDescriptiveText(_("Search notes"));
    SetAccessibleName(m_searchField, _("Search notes"));
    m_searchField->Hide();
    listColumn->Add(m_searchField, 0, wxEXPAND | wxALL, 2);
    Bind(wxEVT_TEXT, &NotesManager::OnSearchText, this, ID_SEARCH_FIELD);
    Bind(wxEVT_CHAR_HOOK, &NotesManager::OnCharHook, this);

    m_list = new NoteListCtrl(listPanel, ID_NOTES_LIST, m_entries);
    listColumn->Add(m_list, 1, wxEXPAND);

    auto* panel = new wxPanel(m_splitter, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                              "panel");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    panel->SetSizer(row);

    m_infoPane = new wxHtmlWindow(panel, ID_INFO_PANE, wxDefaultPosition, wxSize(INFO_PANE_WIDTH, 150),
                                  wxHW_SCROLLBAR_AUTO | wxBORDER_STATIC, "htmlWindow");
    // The toolkit's margin of 10 pixels round the page took the room of a
    // line: with a smaller one the fullest page fits the pane as it opens.
    m_infoPane->SetBorders(4);
    row->Add(m_infoPane, 0, wxEXPAND | wxALL, 0);

    m_preview = new wxRichTextCtrl(panel, ID_PREVIEW, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxRE_MULTILINE | wxRE_READONLY | wxBORDER_STATIC, wxDefaultValidator, "text");
    m_preview->SetBackgroundColour(wxColour(255, 255, 0));
    m_preview->SetFont(NoteBodyFont());
    row->Add(m_preview, 5, wxEXPAND | wxALL, 0);

    m_noteToolBar = new wxToolBar(panel, ID_NOTE_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                                  wxTB_VERTICAL | wxTB_FLAT | wxTB_NODIVIDER, "toolbar");
    m_noteToolBar->SetToolBitmapSize(wxSize(16, 16));
    AddNoteTools();
    m_noteToolBar->Realize();
    row->Add(m_noteToolBar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);

    m_splitter->SplitHorizontally(listPanel, panel, -150);

    m_mainToolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_NODIVIDER | wxBORDER_THEME,
                                  ID_MAIN_TOOLBAR, "toolbar");
    m_mainToolBar->SetToolPacking(0);
    m_mainToolBar->SetMargins(1, 0);
    m_mainToolBar->SetToolBitmapSize(wxSize(24, 24));
    AddMainTools();
    m_mainToolBar->Realize();
    MakeToolBarCompact(m_mainToolBar);
    SetToolBar(m_mainToolBar);

    m_splitter->SetSashGravity(0.6);

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'E', ID_BACKUP},      {wxACCEL_CTRL, 'I', ID_RESTORE},
        {wxACCEL_NORMAL, WXK_F5, ID_REFRESH}, {wxACCEL_CTRL, 'F', ID_SEARCH},
        {wxACCEL_NORMAL, WXK_DELETE, ID_DELETE}, {wxACCEL_CTRL, 'S', ID_EXPORT},
        {wxACCEL_CTRL, 'P', ID_PRINT},
        {wxACCEL_CTRL, 'H', ID_SHOW_HIDE},   {wxACCEL_CTRL, 'R', ID_RESET_POSITION},
        {wxACCEL_CTRL, '1', ID_SORT_TITLE},  {wxACCEL_CTRL, '2', ID_SORT_CREATED},
        {wxACCEL_CTRL, '3', ID_SORT_MODIFIED},
        {wxACCEL_NORMAL, WXK_F3, ID_SEARCH_NEXT}, {wxACCEL_SHIFT, WXK_F3, ID_SEARCH_PREVIOUS},
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));

    auto* pictures = new wxImageList(16, 16, true);
    // In the order of EntryPicture.
    for (const char* name : {"note_menu", "note_menu_alarm", "note_menu_alarmt", "tools/s_hide", "tools/s_conflict"})
        pictures->Add(LoadSkinBitmap(name, 16));
    m_list->AssignImageList(pictures, wxIMAGE_LIST_SMALL);

    m_list->InsertColumn(COLUMN_TITLE, _("Title"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
    // At least 125 pixels, and as wide as a date needs in the font in use.
    const int dateWidth = std::max(125, m_list->GetTextExtent(FormatNoteTime(1700000000)).x + 16);
    m_list->InsertColumn(COLUMN_CREATED, _("Created Date"), wxLIST_FORMAT_CENTRE, dateWidth);
    m_list->InsertColumn(COLUMN_MODIFIED, _("Modified Date"), wxLIST_FORMAT_CENTRE, dateWidth);

    // The splitter still has its initial size: lay the frame out first, so that
    // the lower pane gets its 150 pixels of the real height.
    SendSizeEvent();
    m_splitter->SetSashPosition(-150, true);
}

void NotesManager::AddMainTools()
{
    struct Tool {
        int id;
        const char* label;
        const char* picture;
        const char* shortHelp;
        const char* longHelp;
    };
    // id 0 is a separator.
    const Tool tools[] = {
        {ID_PRINT_TOOL, "Print", "tools/print", "Print note", "Show print dialog for active note"},
        {0, nullptr, nullptr, nullptr, nullptr},
        {ID_EXPORT, "Export", "tools/export", "Export to HTML (Ctrl+S)", "Export selected notes to HTML file"},
        {0, nullptr, nullptr, nullptr, nullptr},
        {ID_BACKUP, "Backup", "tools/backup", "Backup notes (Ctrl+I)", "Backup selected notes"},
        {ID_RESTORE, "Restore", "tools/restore", "Restore notes (Ctrl+E)", "Restore from previously backuped notes"},
        {0, nullptr, nullptr, nullptr, nullptr},
        {ID_REFRESH, "Refresh", "tools/refresh", "Refresh (F5)", "Refresh notes list"},
        {0, nullptr, nullptr, nullptr, nullptr},
        {ID_SEARCH, "Search", "tools/search", "Search notes (Ctrl+F)", "Search notes"},
        {0, nullptr, nullptr, nullptr, nullptr},
        {ID_DELETE, "Delete", "tools/delete", "Delete notes (Del)", "Delete selected notes"},
        {0, nullptr, nullptr, nullptr, nullptr},
        {ID_EXIT, "Exit", "tools/quit", "Exits Vellumo Manager", "Exits the program"},
    };
    for (const Tool& t : tools) {
        if (t.id == 0)
            m_mainToolBar->AddSeparator();
        else
            m_mainToolBar->AddTool(t.id, wxGetTranslation(t.label), LoadSkinBitmap(t.picture, 24), wxNullBitmap,
                                   wxITEM_NORMAL, wxGetTranslation(t.shortHelp), wxGetTranslation(t.longHelp));
    }

    m_printMenu = std::make_unique<wxMenu>();
    m_printMenu->Append(ID_PRINT, _("Print...\tCtrl+P"));
    m_printMenu->Append(ID_PAGE_SETUP, _("Page Setup..."));
}

void NotesManager::AddNoteTools()
{
    m_noteToolBar->AddTool(ID_SHOW_HIDE, _("Show/Hide"), LoadSkinBitmap("tools/s_showhide", 16), wxNullBitmap,
                           wxITEM_NORMAL, _("Toggle note's visibility (Ctrl+H)"),
                           _("Toggle current note's visibility : Hidden/Visible"));
    m_noteToolBar->AddTool(ID_RESET_POSITION, _("Reset Position"), LoadSkinBitmap("tools/s_reset_pos", 16),
                           wxNullBitmap, wxITEM_NORMAL, _("Reset note's position (Ctrl+R)"),
                           _("Reset current note's position to left-top corner of the screen"));
}

NoteEntry* NotesManager::EntryAt(long row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return nullptr;
    return m_entries[static_cast<size_t>(row)];
}

void NotesManager::RefreshList(const wxString& dir)
{
    BusyScope busy(*this);
    const wxString path = dir.empty() ? m_notesDir : dir;
    NotesListing listing = ReadNotesDirectory(ToPath(path));
    ReportUnreadable(listing.unreadable);
    SortEntries(listing.entries, m_sortColumn);
    ShowMatchingRows(std::move(listing.entries));
}

void NotesManager::ShowMatchingRows(NoteEntries notes)
{
    // The rows are rebuilt, but what the user chose stays with its notes: the
    // selection, the focused note and the first row in view are kept by file name.
    std::unordered_set<std::string> selected;
    for (long row = -1; (row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;) {
        if (const NoteEntry* entry = EntryAt(row))
            selected.insert(entry->fileName);
    }
    const NoteEntry* focusedEntry = EntryAt(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    const std::string focused = focusedEntry ? focusedEntry->fileName : std::string();
    const NoteEntry* topEntry = m_entries.empty() ? nullptr : EntryAt(m_list->GetTopRow());
    const std::string top = topEntry ? topEntry->fileName : std::string();

    m_currentNote = -1;
    // The list asks for rows only by number, and only up to the count it was
    // given: the rows are swapped together with their count. The entries the
    // old rows point to live until the new rows are in place.
    NoteEntries previous = std::exchange(m_notes, std::move(notes));
    m_entries = MatchingEntries(m_notes, m_search);
    m_list->SetItemCount(static_cast<long>(m_entries.size()));
    previous.clear();
    m_preview->DiscardEdits();
    ShowMatchCount();
    if (m_entries.empty()) {
        ShowEntry(nullptr);
        return;
    }

    long focusRow = -1, topRow = -1;
    bool anySelected = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const std::string& name = m_entries[i]->fileName;
        if (name == focused)
            focusRow = static_cast<long>(i);
        if (name == top)
            topRow = static_cast<long>(i);
        if (selected.count(name)) {
            m_list->SetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            anySelected = true;
        }
    }
    if (focusRow < 0) {
        // The focused note is gone (or nothing was focused yet): the first row
        // takes the focus, selected unless the selection lives on elsewhere.
        focusRow = 0;
        if (!anySelected)
            m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The focus event that follows shows the note and makes it the current one.
    m_list->SetItemState(focusRow, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    // After the focus, which would otherwise scroll to its own row.
    if (topRow > 0)
        m_list->ScrollToRow(topRow);
}

void NotesManager::ShowMatchCount()
{
    // In the field of the count of notes, which the tools' help (in the
    // first field) never covers; it widens to the text.
    const int total = static_cast<int>(m_notes.size());
    const wxString count = m_search.IsEmpty() ? wxString::Format(_("%d Notes"), total)
                                              : wxString::Format(_("%d of %d notes match"),
                                                                 static_cast<int>(m_entries.size()), total);
    const int widths[] = {-1, std::max(COUNT_FIELD_WIDTH, m_statusBar->GetTextExtent(count).x + 16)};
    if (m_statusBar->GetStatusWidth(1) != widths[1])
        m_statusBar->SetStatusWidths(2, widths);
    SetStatusText(count, 1);
    if (AccessibilityWanted())
        SetAccessibleDescription(m_searchField, m_search.IsEmpty() ? wxString() : count);
}

void NotesManager::OpenSearch()
{
    if (!m_searchField->IsShown()) {
        m_searchField->Show();
        m_searchField->GetParent()->Layout();
    }
    m_searchField->SetFocus();
    m_searchField->SelectAll();
}

void NotesManager::Search(const wxString& typed)
{
    OpenSearch();
    m_searchField->ChangeValue(typed);
    m_searchField->SetInsertionPointEnd();
    wxCommandEvent changed(wxEVT_TEXT, ID_SEARCH_FIELD);
    OnSearchText(changed);
}

void NotesManager::OnSearchText(wxCommandEvent&)
{
    NoteSearch search(m_searchField->GetValue().utf8_string());
    if (search.Words() == m_search.Words())
        return;
    m_search = std::move(search);
    // The notes as read are filtered again: typing never waits for the disk.
    NoteEntries notes = std::move(m_notes);
    ShowMatchingRows(std::move(notes));
}

void NotesManager::CloseSearch()
{
    m_searchField->ChangeValue(wxString());
    wxCommandEvent changed(wxEVT_TEXT, ID_SEARCH_FIELD);
    OnSearchText(changed);
    m_list->SetFocus();
    m_searchField->Hide();
    m_searchField->GetParent()->Layout();
}

void NotesManager::OnCharHook(wxKeyEvent& event)
{
    const wxWindow* focus = FindFocus();
    const bool inSearch = focus && (focus == m_searchField || focus->GetParent() == m_searchField);
    if (!inSearch || event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        CloseSearch();
        break;
    case WXK_DELETE: {
        // The key deletes notes from the list; in the field it deletes text
        // as it does in any field: the selection, else the next character.
        long from = 0, to = 0;
        m_searchField->GetSelection(&from, &to);
        if (from == to)
            to = std::min(from + 1, m_searchField->GetLastPosition());
        if (from < to)
            m_searchField->Remove(from, to);
        break;
    }
    default:
        event.Skip();
        break;
    }
}

void NotesManager::GoToMatch(bool forward)
{
    if (m_search.IsEmpty() || m_entries.empty())
        return;
    // Every row shown matches: the next one is the next match.
    const long focused = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const long row = NextRow(focused, static_cast<long>(m_entries.size()), forward);
    m_list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    m_list->EnsureRowVisible(row);
}

void NotesManager::ReportUnreadable(const std::vector<std::string>& paths)
{
    // Each file is reported once per run: the box that reports it gives the
    // activation back to the frame, whose refresh would otherwise report it again.
    wxString report;
    for (const std::string& path : paths) {
        if (!m_reportedUnreadable.insert(path).second)
            continue;
        if (!report.empty())
            report += "\n\n";
        report += wxString::Format(_("Error reading data file at:\n%s"), PathToWx(path));
    }
    // One message for all of them: the toolkit's box for several messages cuts
    // long lines short, and the paths are what the user needs to see.
    if (!report.empty())
        wxLogError("%s", report);
}

void NotesManager::UpdateNoteRow(long row)
{
    m_list->RefreshItem(row);
}

void NotesManager::SetInfoPage(const wxString& page)
{
    m_infoPage = page;
    m_infoPane->SetPage(page);
    // The times do not wrap, so the pane grows to the longest line it has
    // shown (and does not shrink back, so the preview does not jump from note
    // to note); then only a tall page needs a scroll bar, and that one can
    // reach the last line.
    const int width = InfoPageWidth();
    if (width > std::max(INFO_PANE_WIDTH, m_infoPane->GetMinSize().x)) {
        m_infoPane->SetMinSize(wxSize(width, -1));
        m_infoPane->GetParent()->Layout();
    }
    // A page taller than the pane (a conflict copy's, with its long name
    // broken over lines) takes the height it needs from the list, which keeps
    // a few rows; like the width, the height is not given back.
    const wxHtmlContainerCell* cell = m_infoPane->GetInternalRepresentation();
    if (!cell || !m_splitter->IsSplit() || !m_infoPane->IsShownOnScreen())
        return;
    const int grow = std::min(cell->GetHeight() - m_infoPane->GetClientSize().y, m_list->GetSize().y - LIST_KEPT_HEIGHT);
    if (grow > 0)
        m_splitter->SetSashPosition(m_splitter->GetSashPosition() - grow);
}

int NotesManager::InfoPageWidth() const
{
    const wxHtmlContainerCell* cell = m_infoPane->GetInternalRepresentation();
    if (!cell)
        return 0;
    const int frame = m_infoPane->GetSize().x - m_infoPane->GetClientSize().x;
    const int scrollBar =
        m_infoPane->HasScrollbar(wxVERTICAL) ? 0 : wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_infoPane);
    return cell->GetMaxTotalWidth() + frame + scrollBar;
}

void NotesManager::ShowInformationPage(const NoteEntry& entry)
{
    // A file name is one word to the page: a long one (a sync engine's
    // conflict copy) would widen the pane, and narrow the preview, as far as
    // it reaches. It goes over lines as wide as the rest of the page instead,
    // tried from long lines to short ones.
    constexpr std::size_t SHORTEST_LINE = 8;
    const auto widthOf = [this](const wxString& page) {
        m_infoPane->SetPage(page);
        return InfoPageWidth();
    };
    const int room = std::max({INFO_PANE_WIDTH, m_infoPane->GetMinSize().x,
                               widthOf(InformationPage(entry, SHORTEST_LINE))});
    wxString page = InformationPage(entry);
    for (std::size_t line = entry.fileName.size(); line > SHORTEST_LINE && widthOf(page) > room;) {
        line = std::max(SHORTEST_LINE, line * 4 / 5);
        page = InformationPage(entry, line);
    }
    SetInfoPage(page);
}

void NotesManager::ShowEntry(const NoteEntry* entry, bool markMatches)
{
    m_previewBodyUnreadable = false;
    m_previewMarks.clear();
    if (!entry) {
        m_preview->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        m_preview->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        m_preview->SetValue(wxString());
        // Only an emptied list clears the page; a row without an entry keeps it.
        if (m_entries.empty())
            SetInfoPage(wxString());
    } else {
        const wxColour text = ToWxColour(entry->note.header.textColour);
        m_preview->SetBackgroundColour(ToWxColour(entry->note.header.paperColour));
        wxRichTextAttr style = m_preview->GetBasicStyle();
        style.SetTextColour(text);
        m_preview->SetBasicStyle(style);
        m_preview->SetForegroundColour(text);
        if (entry->note.body.empty()) {
            m_preview->SetValue(wxString());
            SetInfoPage(wxString());
        } else {
            m_previewBodyUnreadable = !LoadRichTextBody(m_preview->GetBuffer(), ToWx(entry->note.body));
            if (m_previewBodyUnreadable)
                m_preview->SetValue(wxString());
            else if (markMatches)
                MarkMatches();
            m_preview->GetBuffer().Invalidate(wxRICHTEXT_ALL);
            m_preview->LayoutContent();
            ShowInformationPage(*entry);
        }
    }
    m_preview->Refresh();
    m_preview->DiscardEdits();
    DescribePanes(entry);
}

void NotesManager::MarkMatches()
{
    if (m_search.IsEmpty())
        return;
    // The text by its positions in the buffer: each run of a paragraph where
    // it stands, and a line break at each paragraph's end and at anything
    // that is no text (a picture), so that no match runs across them.
    wxRichTextBuffer& buffer = m_preview->GetBuffer();
    buffer.UpdateRanges();
    const long end = buffer.GetOwnRange().GetEnd();
    if (end < 0)
        return;
    std::u32string text(static_cast<std::size_t>(end) + 1, U'\n');
    for (wxRichTextObject* object : buffer.GetChildren()) {
        const auto* paragraph = wxDynamicCast(object, wxRichTextParagraph);
        if (!paragraph)
            continue;
        for (const wxRichTextObject* child : paragraph->GetChildren()) {
            const auto* run = wxDynamicCast(child, wxRichTextPlainText);
            if (!run)
                continue;
            std::size_t at = static_cast<std::size_t>(std::max(0L, run->GetRange().GetStart()));
            for (wxUniChar c : run->GetText()) {
                if (at < text.size())
                    text[at++] = static_cast<char32_t>(c.GetValue());
            }
        }
    }
    // On the preview's copy alone, without undo; the note is never written from it.
    wxRichTextAttr mark;
    mark.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    mark.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    m_previewMarks = m_search.Find(text);
    // A word found all over a long note: the first places are marked, and
    // typing stays quick.
    if (m_previewMarks.size() > MAX_PREVIEW_MARKS)
        m_previewMarks.resize(MAX_PREVIEW_MARKS);
    for (const TextSpan& span : m_previewMarks)
        buffer.SetStyle(wxRichTextRange(static_cast<long>(span.start), static_cast<long>(span.end) - 1), mark,
                        wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
}

void NotesManager::DescribePanes(const NoteEntry* entry)
{
    // The preview and the information pane paint their text themselves: a
    // screen reader finds it only here. The preview is named after its note.
    if (!AccessibilityWanted())
        return;
    // Both are read where the focus lands in them, inside their scroll panes.
    DescribeFocusTarget(m_preview, entry ? ToWx(entry->note.title) : wxString(), m_preview->GetValue());
    // A panel without a name is passed over in silence.
    DescribeFocusTarget(m_infoPane, _("Information"), m_infoPage.empty() ? wxString() : m_infoPane->ToText());
}

void NotesManager::OnListItemFocused(wxListEvent& event)
{
    const long previous = m_currentNote;
    const long next = event.GetIndex();
    if (next == previous)
        return;
    // A change not yet written (a write that failed) is written now, with the
    // body as the preview holds it; if that fails too, the preview stays put.
    if (previous >= 0 && m_preview->IsModified()) {
        if (NoteEntry* entry = EntryAt(previous)) {
            // A body the preview could not read is written back exactly as
            // stored; so is one it shows with the search's marks.
            if (!m_previewBodyUnreadable && m_previewMarks.empty()) {
                wxString xml;
                if (!m_preview->GetBuffer().IsEmpty()) {
                    wxRichTextXMLHandler handler;
                    wxMemoryOutputStream out;
                    if (handler.SaveFile(&m_preview->GetBuffer(), out)) {
                        std::string bytes(out.GetSize(), '\0');
                        out.CopyTo(bytes.data(), bytes.size());
                        xml = wxString::FromUTF8(bytes.data(), bytes.size());
                    }
                }
                entry->note.body = FromWx(xml);
            }
            if (!WriteNoteEntry(*entry))
                return;
            UpdateNoteRow(previous);
        }
    }
    m_currentNote = next;
    ShowEntry(EntryAt(next));
}

void NotesManager::OnListColClick(wxListEvent& event)
{
    SortBy(event.GetColumn());
}

void NotesManager::SortBy(int column)
{
    if (column < COLUMN_TITLE || column > COLUMN_MODIFIED)
        return;
    m_sortColumn = column;

    // The selection and the focus stay with their notes, not with row numbers.
    std::unordered_set<const NoteEntry*> selected;
    for (long row = -1; (row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        selected.insert(EntryAt(row));
    const NoteEntry* focused = EntryAt(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    const NoteEntry* current = EntryAt(m_currentNote);

    SortEntries(m_notes, column);
    m_entries = MatchingEntries(m_notes, m_search);
    m_list->SetItemCount(static_cast<long>(m_entries.size()));

    for (size_t i = 0; i < m_entries.size(); ++i) {
        const NoteEntry* e = m_entries[i];
        if (e == current)
            m_currentNote = static_cast<long>(i);
        if (selected.count(e))
            m_list->SetItemState(static_cast<long>(i), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] == focused) {
            m_list->SetItemState(static_cast<long>(i), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
            m_list->EnsureRowVisible(static_cast<long>(i));
        }
    }
}

void NotesManager::CentreOnceSized()
{
    // Centring before the window is shown does not hold everywhere: GTK maps
    // the window at a few pixels first, and the window manager places that.
    // Once the window has a real size it is centred again, once.
    const wxSize size = GetSize();
    if (!m_centreWhenSized || size.x < m_initialSize.x / 2 || size.y < m_initialSize.y / 2)
        return;
    m_centreWhenSized = false;
    // Past the toolkit: it believes the window is still where the first
    // centring put it and would not move it there again.
    const wxRect area = wxDisplay(this).GetClientArea();
    MoveAtWindowSystem(this, wxPoint(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2));
}

void NotesManager::OnSize(wxSizeEvent& event)
{
    if (m_centreWhenSized && IsShown())
        CallAfter(&NotesManager::CentreOnceSized);
    if (m_list && m_list->GetColumnCount() == 3) {
        int width = GetClientSize().x - m_list->GetColumnWidth(COLUMN_CREATED) -
                    m_list->GetColumnWidth(COLUMN_MODIFIED) - 4;
        m_list->SetColumnWidth(COLUMN_TITLE, width < 100 ? 100 : width);
    }
    event.Skip();
}

void NotesManager::OnActivate(wxActivateEvent& event)
{
    if (!event.GetActive()) {
        if (m_busy)
            m_skipNextActivation = true;
    } else if (m_skipNextActivation) {
        m_skipNextActivation = false;
    } else if (!m_busy) {
        RefreshList(wxString());
    }
    event.Skip();
}

void NotesManager::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_EXIT:
        Close();
        break;
    case ID_REFRESH:
        RefreshList(wxString());
        break;
    case ID_SEARCH:
        OpenSearch();
        break;
    case ID_SEARCH_NEXT:
    case ID_SEARCH_PREVIOUS:
        GoToMatch(event.GetId() == ID_SEARCH_NEXT);
        break;
    case ID_DELETE:
        DeleteNotes();
        break;
    case ID_SHOW_HIDE:
        ToggleHidden();
        break;
    case ID_RESET_POSITION:
        ResetPosition();
        break;
    case ID_BACKUP:
        BackupNotes();
        break;
    case ID_RESTORE:
        RestoreNotes();
        break;
    case ID_EXPORT:
        ExportNotes();
        break;
    case ID_PRINT:
        PrintNote();
        break;
    case ID_PAGE_SETUP:
        ShowPageSetup();
        break;
    case ID_SORT_TITLE:
        SortBy(COLUMN_TITLE);
        break;
    case ID_SORT_CREATED:
        SortBy(COLUMN_CREATED);
        break;
    case ID_SORT_MODIFIED:
        SortBy(COLUMN_MODIFIED);
        break;
    default:
        event.Skip();
        break;
    }
}

void NotesManager::OnListContextMenu(wxContextMenuEvent& event)
{
    if (event.GetEventObject() != m_list) {
        event.Skip();
        return;
    }
    // The same commands as the tools (the Print tool's menu too), enabled as
    // they are; each item shows its key.
    wxMenu menu;
    // id 0 is a separator.
    const struct {
        int id;
        const char* label;
        const wxToolBar* tools;
        int tool;
    } items[] = {
        {ID_SHOW_HIDE, "Show/Hide\tCtrl+H", m_noteToolBar, ID_SHOW_HIDE},
        {ID_RESET_POSITION, "Reset Position...\tCtrl+R", m_noteToolBar, ID_RESET_POSITION},
        {0, nullptr, nullptr, 0},
        {ID_PRINT, "Print...\tCtrl+P", m_mainToolBar, ID_PRINT_TOOL},
        {ID_PAGE_SETUP, "Page Setup...", m_mainToolBar, ID_PRINT_TOOL},
        {ID_EXPORT, "Export to HTML...\tCtrl+S", m_mainToolBar, ID_EXPORT},
        {ID_BACKUP, "Backup...\tCtrl+E", m_mainToolBar, ID_BACKUP},
        {0, nullptr, nullptr, 0},
        {ID_DELETE, "Delete\tDel", m_mainToolBar, ID_DELETE},
    };
    for (const auto& item : items) {
        if (item.id == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(item.id, wxGetTranslation(item.label));
        menu.Enable(item.id, item.tools->GetToolEnabled(item.tool));
    }
    menu.AppendSeparator();
    const struct {
        int id;
        int column;
        const char* label;
    } sorts[] = {
        {ID_SORT_TITLE, COLUMN_TITLE, "Sort by Title\tCtrl+1"},
        {ID_SORT_CREATED, COLUMN_CREATED, "Sort by Created Date\tCtrl+2"},
        {ID_SORT_MODIFIED, COLUMN_MODIFIED, "Sort by Modified Date\tCtrl+3"},
    };
    for (const auto& sort : sorts)
        menu.AppendRadioItem(sort.id, wxGetTranslation(sort.label))->Check(sort.column == m_sortColumn);

    const bool fromKeyboard = event.GetPosition() == wxDefaultPosition;
    if (fromKeyboard) {
        // Opened on its first item, which a screen reader then reads.
        menu.Bind(wxEVT_MENU_OPEN, [&menu](wxMenuEvent& open) {
            SelectFirstMenuItem(menu);
            open.Skip();
        });
    }
    PopupMenu(&menu, ScreenToClient(fromKeyboard ? m_list->KeyboardMenuPlace() : event.GetPosition()));
}

void NotesManager::OnPrintTool(wxCommandEvent&)
{
    // Just below the tool row, at its left margin.
    const wxPoint below(m_mainToolBar->GetMargins().x, m_mainToolBar->GetSize().y);
    PopupMenu(m_printMenu.get(), ScreenToClient(m_mainToolBar->ClientToScreen(below)));
}

void NotesManager::RequestReload()
{
    // Handed over without waiting for the reload: a note program that is
    // stopped or still starting must not hold up this window. No note program
    // at all leaves nothing to do.
    m_reloadPoster->Post(m_reloadChannel);
}

bool NotesManager::AskYesNo(const wxString& text, const wxString& caption, long style)
{
    return wxMessageBox(text, caption, style, this) == wxYES;
}

bool NotesManager::WriteNoteEntry(NoteEntry& entry)
{
    const NoteFile before = entry.note;
    if (StampAndWriteEntry(entry, NowSeconds()) != WriteResult::Ok) {
        // The file was left as it was (the write is crash-safe); so is the
        // entry's stamp and the lengths.
        entry.note = before;
        wxLogError("%s", WriteFailureMessage(PathToWx(entry.Path()), ToWx(entry.note.title)));
        return false;
    }
    m_preview->DiscardEdits();
    RequestReload();
    return true;
}

bool NotesManager::MayReplace(const NoteEntry& entry, const wxString& caption)
{
    // The note program saves as the user types, and a sync engine brings the
    // other computer's version whenever it comes: a change made to what the
    // list showed never replaces a file that holds something else by now.
    switch (CompareWithDisk(entry)) {
    case EntryOnDisk::AsListed:
        return true;
    case EntryOnDisk::Unreadable:
        wxLogError(_("Error reading data file at:\n%s"), PathToWx(entry.Path()));
        return false;
    case EntryOnDisk::Gone:
        // Writing it would bring it back. The list drops it.
        RefreshList(wxString());
        return false;
    case EntryOnDisk::Changed: {
        const wxString title = ToWx(entry.note.title);
        RefreshList(wxString());
        TellChangedOutside({title}, caption);
        return false;
    }
    }
    return false;
}

void NotesManager::TellChangedOutside(const std::vector<wxString>& titles, const wxString& caption)
{
    const wxString text =
        titles.size() == 1
            ? _("This note was changed outside Vellumo Manager after the list showed it, and was left as it is:") +
                  "\n" + TitlesLine(titles) + "\n\n" +
                  _("The list shows it as it is now; try again if you still want to.")
            : _("These notes were changed outside Vellumo Manager after the list showed them, and were left as "
                "they are:") +
                  "\n" + TitlesLine(titles) + "\n\n" +
                  _("The list shows them as they are now; try again if you still want to.");
    wxMessageBox(text, caption, wxOK | wxICON_INFORMATION, this);
}

void NotesManager::ChangeFocusedNote(long row, NoteEntry& entry, void (*change)(NoteFileHeader&),
                                     const wxString& caption)
{
    if (!MayReplace(entry, caption))
        return;  // the entry may have gone with a refresh
    const NoteFileHeader before = entry.note.header;
    change(entry.note.header);
    m_preview->MarkDirty();
    if (WriteNoteEntry(entry)) {
        // The page shows the time just written, as the row does.
        ShowEntry(&entry);
    } else {
        // Not written: the row and the entry show the note as its file holds it.
        entry.note.header = before;
        m_preview->DiscardEdits();
    }
    UpdateNoteRow(row);
}

void NotesManager::ToggleHidden()
{
    BusyScope busy(*this);
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    NoteEntry* entry = EntryAt(row);
    if (!entry)
        return;
    ChangeFocusedNote(row, *entry, ToggleHiddenFlag, _("Show/Hide"));
}

void NotesManager::ResetPosition()
{
    BusyScope busy(*this);
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    NoteEntry* entry = EntryAt(row);
    if (!entry)
        return;
    if (!AskYesNo(_("Do you want to reset note's position to left-top corner of the screen?") + "\n" +
                      TitlesLine({ToWx(entry->note.title)}),
                  _("Reset Position"), wxYES_NO | wxICON_QUESTION))
        return;
    ChangeFocusedNote(row, *entry, ResetStoredPosition, _("Reset Position"));
}

void NotesManager::DeleteNotes()
{
    BusyScope busy(*this);
    // The notes are taken as they are selected now, and the question names
    // them: what is removed is what the user was asked about.
    std::vector<NoteEntry> notes;
    std::vector<wxString> titles;
    for (long row = -1; (row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;) {
        if (const NoteEntry* entry = EntryAt(row)) {
            notes.push_back(*entry);
            titles.push_back(ToWx(entry->note.title));
        }
    }
    if (notes.empty())
        return;
    if (!AskYesNo(wxString::Format(_("Are you sure you want to delete %d note(s) selected?"),
                                   static_cast<int>(notes.size())) +
                      "\n" + TitlesLine(titles),
                  _("Delete Notes"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION))
        return;
    // A note whose file holds another version by now than the list showed
    // is not what the user was asked about: it stays. What cannot be read as
    // a note (or is gone) is removed as asked, or reported.
    std::vector<wxString> changed;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (CompareWithDisk(notes[i]) == EntryOnDisk::Changed) {
            changed.push_back(titles[i]);
            continue;
        }
        bool removed;
        {
            wxLogNull quiet;  // the note's title says more to the user than the toolkit's path
            removed = wxRemoveFile(PathToWx(notes[i].Path()));
        }
        if (!removed)
            wxLogError(_("Delete note '%s' failed"), titles[i]);
    }
    busy.Lower();
    // Nothing for the note program to follow when every note was left alone.
    if (changed.size() < notes.size())
        RequestReload();
    RefreshList(wxString());
    if (!changed.empty())
        TellChangedOutside(changed, _("Delete Notes"));
}

std::vector<const NoteEntry*> NotesManager::NotesToTransfer(const wxString& question, const wxString& caption)
{
    std::vector<const NoteEntry*> notes;
    if (m_list->GetSelectedItemCount() < 1) {
        // The question asks about all notes: those a search leaves out of the list too.
        if (AskYesNo(question, caption, wxYES_NO | wxICON_QUESTION)) {
            for (const auto& entry : m_notes)
                notes.push_back(entry.get());
        }
        return notes;
    }
    for (long row = -1; (row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;) {
        if (const NoteEntry* entry = EntryAt(row))
            notes.push_back(entry);
    }
    return notes;
}

wxString NotesManager::ChooseTargetFolder()
{
    // Started in the home folder: GTK's chooser otherwise opens on its recent
    // files, where no folder can be chosen.
    const wxString folder = wxDirSelector(_("Choose target folder:"), wxGetHomeDir(), 0, wxDefaultPosition, this);
    if (folder.empty())
        return folder;
    // The folder is only ever used in full paths; the process's working
    // directory stays where it is. What it takes to enter it is checked all the same.
    if (!IsEnterableFolder(ToPath(folder))) {
        wxLogError(_("Unable to locate target folder at\n:%s"), folder);
        return wxString();
    }
    return folder;
}

void NotesManager::BackupNotes()
{
    BusyScope busy(*this);
    const std::vector<const NoteEntry*> notes = NotesToTransfer(_("Backup all notes?"), _("Backup Notes"));
    if (notes.empty())
        return;
    const wxString target = ChooseTargetFolder();
    if (target.empty())
        return;

    const wxString folderName = wxGetTranslation("Vellumo") + wxString::FromUTF8(BackupStamp(std::time(nullptr)));
    std::vector<std::string> sources;
    for (const NoteEntry* entry : notes)
        sources.push_back(entry->Path());
    const BackupReport report = BackupFiles(sources, ToPath(target), ToPath(folderName));
    if (report.folderError != 0) {
        // The system's reason first, as the toolkit words it for a directory it cannot make.
        wxLogSysError(report.folderError, _("Directory '%s' couldn't be created"), PathToWx(report.folder));
        wxLogError(_("Unable to create backup folder '%s' at:\n%s"), folderName, target);
        return;
    }
    for (const TransferFailure& failure : report.failures)
        wxLogError(_("Backup note '%s' failed") + "\n%s", ToWx(notes[failure.item]->note.title),
                   PathToWx(failure.path));
    wxMessageBox(wxString::Format(_("%d Notes backuped successfully"), static_cast<int>(report.written.size())),
                 _("Backup Notes"), wxOK | wxICON_INFORMATION, this);
}

void NotesManager::RestoreNotes()
{
    BusyScope busy(*this);
    const wxString folder =
        wxDirSelector(_("Choose folder with backup data:"), wxGetHomeDir(), 0, wxDefaultPosition, this);
    if (folder.empty())
        return;
    if (!AskYesNo(wxString::Format(_("Are you sure you want to restore notes from:\n%s\n\nMake sure this folder only "
                                     "composed of backuped data file before proceed!\nRestore of wrong folder may "
                                     "result in crash."),
                                   folder),
                  _("Import Notes"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION))
        return;
    const RestoreReport report = RestoreFolder(ToPath(folder), ToPath(m_notesDir));
    if (!report.opened) {
        wxLogError(_("Unable to open restore folder:\n%s"), folder);
        return;
    }
    for (const RestoreFailure& failure : report.failures)
        wxLogError(_("Restore of file '%s' failed") + "\n%s", PathToWx(failure.name), PathToWx(failure.path));
    if (!report.notNotes.empty()) {
        wxString list;
        for (const std::string& path : report.notNotes)
            list += "\n" + PathToWx(path);
        wxLogError(_("These files are not notes and were not restored:%s"), list);
    }
    if (report.listed > 0)
        RefreshList(wxString());
    const int count = static_cast<int>(report.restored.size());
    wxMessageBox(wxString::Format(_("%d Notes restored successfully"), count), _("Restore Notes"),
                 wxOK | wxICON_INFORMATION, this);
    busy.Lower();
    RequestReload();
}

void NotesManager::ExportNotes()
{
    BusyScope busy(*this);
    const std::vector<const NoteEntry*> notes = NotesToTransfer(_("Export all notes?"), _("Export Notes"));
    if (notes.empty())
        return;
    const wxString folder = ChooseTargetFolder();
    if (folder.empty())
        return;

    // The body alone, on the preview's font; the note's colours live in its
    // header and are not the body's.
    wxRichTextAttr basicStyle;
    basicStyle.SetFont(m_preview->GetFont());
    std::vector<std::string> baseNames;
    for (const NoteEntry* entry : notes)
        baseNames.push_back(ToPath(ToWx(SafeFileName(entry->note.title))));
    const TransferReport report = ExportPages(baseNames, ToPath(folder), [&](std::size_t item, std::string& html) {
        switch (NoteBodyToHtml(ToWx(notes[item]->note.body), basicStyle, html)) {
        case HtmlResult::Ok:
            return PageResult::Ok;
        case HtmlResult::UnreadableBody:
            return PageResult::BodyUnreadable;
        case HtmlResult::WriterFailed:
            break;
        }
        return PageResult::Failed;
    });
    for (const TransferFailure& failure : report.failures) {
        const NoteEntry& entry = *notes[failure.item];
        if (failure.fault == TransferFault::BodyUnreadable)
            wxLogError(_("Error reading data file at:\n%s"), PathToWx(entry.Path()));
        else
            wxLogError(_("Backup note '%s' failed") + "\n%s", ToWx(entry.note.title), PathToWx(failure.path));
    }
    wxMessageBox(wxString::Format(_("%d Notes exported successfully"), static_cast<int>(report.written.size())),
                 _("Export Notes"), wxOK | wxICON_INFORMATION, this);
}

wxRichTextPrinting& NotesManager::Printing()
{
    if (!m_printing) {
        m_printing = std::make_unique<wxRichTextPrinting>(_("Vellumo Manager - Print"), this);
        m_printing->SetPreviewRect(wxRect(0, 0, 800, 600));
    }
    return *m_printing;
}

void NotesManager::PrintNote()
{
    BusyScope busy(*this);
    const NoteEntry* entry = EntryAt(m_currentNote);
    if (!entry)
        return;
    wxRichTextPrinting& printing = Printing();
    printing.SetHeaderText(ToWx(entry->note.title), wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_CENTRE);
    printing.SetFooterText("@PAGENUM@ / @PAGESCNT@", wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_CENTRE);
    // The search's marks are the preview's, not the note's: the page has none.
    const bool marked = !m_previewMarks.empty();
    if (marked)
        ShowEntry(entry, false);
    const bool previewed = printing.PreviewBuffer(m_preview->GetBuffer());
    if (marked)
        ShowEntry(entry);
    if (!previewed)
        return;
    // The library adds " Preview" to the window's title; the window carries the printing's name alone.
    for (wxWindow* child : GetChildren()) {
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(child); preview && !preview->IsBeingDeleted())
            preview->SetTitle(printing.GetTitle());
    }
}

void NotesManager::ShowPageSetup()
{
    BusyScope busy(*this);
    Printing().PageSetup();
}
