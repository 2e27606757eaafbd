// The Manager from the keyboard, with real keys and clicks: the note tools' keys, the list's context menu and sorting.
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"
#include "wxcommon/wx_text.h"

namespace {

/// Watches for a popup menu to open, records its items, and chooses one of
/// them with a click of the mouse, as a user does.
class MenuChooser : public wxEventFilter {
public:
    struct Item {
        int id;
        bool enabled;
        bool checked;
    };

    explicit MenuChooser(int choice) : m_choice(choice) { wxEvtHandler::AddFilter(this); }
    ~MenuChooser() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU_OPEN || opened)
            return Event_Skip;
        wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
        if (!menu)
            return Event_Skip;
        opened = true;
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            if (!item->IsSeparator())
                items.push_back({item->GetId(), item->IsEnabled(), item->IsCheckable() && item->IsChecked()});
        }
        // Chosen once the menu is on the screen, from the menu's own loop.
        wxTheApp->CallAfter([this, menu] { Choose(menu); });
        return Event_Skip;
    }

    bool opened = false;
    std::vector<Item> items;
    bool clicked = false;

private:
    void Choose(wxMenu* menu)
    {
        wxMenuItem* item = menu->FindItem(m_choice);
        GtkWidget* widget = item ? item->GetMenuItem() : nullptr;
        if (!widget || !PumpUntil([&] { return gtk_widget_get_mapped(widget) && gtk_widget_get_window(widget); }))
            return;
        GtkAllocation area{};
        gtk_widget_get_allocation(widget, &area);
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
        wxUIActionSimulator sim;
        sim.MouseMove(x + area.x + area.width / 2, y + area.y + area.height / 2);
        sim.MouseClick();
        clicked = true;
    }

    int m_choice;
};

class ManagerKeyboardTest : public ManagerTest {
protected:
    /// Starts the Manager on notes Alpha, Beta and Gamma, with the keyboard in the list on row.
    NotesManager* StartInList(long row)
    {
        for (const char* title : {"Alpha", "Beta", "Gamma"}) {
            NoteFile file = MakeNoteFile(title, wxString(title) + " body");
            file.header.x = 300;
            file.header.y = 200;
            WriteNote(title, file);
        }
        NotesManager* manager = StartManager();
        FocusRow(row);
        manager->Raise();
        manager->GetList()->SetFocus();
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == manager->GetList(); }));
        EXPECT_TRUE(PumpUntil([&] { return manager->GetList()->ShowsItsRows(); }));
        return manager;
    }

    /// Whether the note's file holds the header expected.
    bool StoredAs(const wxString& name, const NoteFileHeader& expected) const
    {
        NoteFile file;
        return ReadNote(name, file) && file.header.flags == expected.flags && file.header.x == expected.x &&
               file.header.y == expected.y;
    }

    NoteFileHeader Stored(const wxString& name) const
    {
        NoteFile file;
        EXPECT_TRUE(ReadNote(name, file)) << name;
        return file.header;
    }

    long FocusedRow() const
    {
        return m_manager->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    }
};

} // namespace

// Show/Hide and Reset Position have keys of their own, which their tools'
// short help names; each acts on the focused note alone.
TEST_F(ManagerKeyboardTest, NoteToolKeysAreNamedInTheirHelpAndActOnTheFocusedNote)
{
    const struct {
        int tool;
        char key;
        const char* named;
        void (*change)(NoteFileHeader&);
        bool asks;
    } cases[] = {
        {ID_SHOW_HIDE, 'h', "(Ctrl+H)", ToggleHiddenFlag, false},
        {ID_RESET_POSITION, 'r', "(Ctrl+R)", ResetStoredPosition, true},
    };
    NotesManager* manager = StartInList(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_TRUE(manager->GetNoteToolBar()->GetToolShortHelp(c.tool).EndsWith(c.named))
            << manager->GetNoteToolBar()->GetToolShortHelp(c.tool);
        NoteFileHeader expected = Stored("Beta");
        c.change(expected);
        const NoteFileHeader others = Stored("Alpha");
        QuestionHook yes(wxID_YES);
        wxUIActionSimulator().Char(c.key, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return StoredAs("Beta", expected); }));
        EXPECT_TRUE(StoredAs("Alpha", others));
        EXPECT_EQ(yes.questions.size(), c.asks ? 1u : 0u);
    }
}

// The list's context menu opens from Shift+F10, the Menu key and a right
// click, holds the notes' operations enabled as their tools are and the
// orders of the list, and its items act: on the focused note, which a right
// click makes the row clicked.
TEST_F(ManagerKeyboardTest, ContextMenuOpensEveryWayAndItsItemsAct)
{
    NotesManager* manager = StartInList(0);
    NoteListCtrl* list = manager->GetList();
    const std::vector<int> ids = {ID_SHOW_HIDE, ID_RESET_POSITION, ID_PRINT,      ID_PAGE_SETUP,   ID_EXPORT,
                                  ID_BACKUP,    ID_DELETE,         ID_SORT_TITLE, ID_SORT_CREATED, ID_SORT_MODIFIED};
    const struct {
        const char* way;
        std::function<void()> open;
        int disabledTool;  ///< a tool disabled meanwhile
        int choice;
        std::function<bool()> done;
    } cases[] = {
        {"Shift+F10", [] { wxUIActionSimulator().Char(WXK_F10, wxMOD_SHIFT); }, ID_PRINT_TOOL, ID_SHOW_HIDE,
         [&] { return Stored("Alpha").HasFlag(NOTE_FLAG_HIDDEN); }},
        {"Menu key", [] { wxUIActionSimulator().Char(WXK_MENU); }, ID_EXPORT, ID_SORT_MODIFIED,
         [&] { return manager->GetSortColumn() == COLUMN_MODIFIED; }},
        {"right click",
         [&] {
             wxUIActionSimulator sim;
             sim.MouseMove(RowOnScreen(list, FindRow("Gamma")));
             sim.MouseClick(wxMOUSE_BTN_RIGHT);
         },
         ID_DELETE, ID_SHOW_HIDE, [&] { return Stored("Gamma").HasFlag(NOTE_FLAG_HIDDEN); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        wxToolBar* tools = manager->GetMainToolBar();
        tools->EnableTool(c.disabledTool, false);
        const int sortColumn = manager->GetSortColumn();
        MenuChooser chooser(c.choice);
        c.open();
        ASSERT_TRUE(PumpUntil([&] { return chooser.clicked && c.done(); }, 10000))
            << "opened " << chooser.opened << ", clicked " << chooser.clicked;
        std::vector<int> shown;
        for (const MenuChooser::Item& item : chooser.items) {
            shown.push_back(item.id);
            const int tool = item.id == ID_PRINT || item.id == ID_PAGE_SETUP ? ID_PRINT_TOOL : item.id;
            if (item.id == ID_SHOW_HIDE || item.id == ID_RESET_POSITION || item.id >= ID_SORT_TITLE) {
                EXPECT_TRUE(item.enabled) << item.id;
            } else {
                EXPECT_EQ(item.enabled, tools->GetToolEnabled(tool)) << item.id;
            }
            if (item.id >= ID_SORT_TITLE) {
                EXPECT_EQ(item.checked, item.id - ID_SORT_TITLE == sortColumn) << item.id;
            }
        }
        EXPECT_EQ(shown, ids);
        tools->EnableTool(c.disabledTool, true);
    }
    // The right click took Gamma alone.
    EXPECT_EQ(FocusedRow(), FindRow("Gamma"));
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_FALSE(Stored("Beta").HasFlag(NOTE_FLAG_HIDDEN));
}

// Ctrl+1, Ctrl+2 and Ctrl+3 order the list as a click on the Title, Created
// and Modified heading does; the focused note keeps the focus.
TEST_F(ManagerKeyboardTest, CtrlAndAColumnsNumberSortsByIt)
{
    const struct {
        const char* title;
        std::int32_t created;
        std::int32_t modified;
    } notes[] = {{"B", 1'700'000'300, 1'700'000'100}, {"A", 1'700'000'200, 1'700'000'300},
                 {"C", 1'700'000'100, 1'700'000'200}};
    for (const auto& n : notes) {
        NoteFile file = MakeNoteFile(n.title, "");
        file.header.created = n.created;
        file.header.modified = n.modified;
        WriteNote(n.title, file);
    }
    NotesManager* manager = StartManager();
    FocusRow(FindRow("B"));
    manager->Raise();
    manager->GetList()->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == manager->GetList(); }));
    const struct {
        char key;
        int column;
        std::vector<wxString> order;
    } cases[] = {
        {'2', COLUMN_CREATED, {"C", "A", "B"}},
        {'3', COLUMN_MODIFIED, {"B", "C", "A"}},
        {'1', COLUMN_TITLE, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        wxUIActionSimulator().Char(c.key, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return manager->GetSortColumn() == c.column && Titles() == c.order; }));
        EXPECT_EQ(FocusedRow(), FindRow("B"));
    }
}
