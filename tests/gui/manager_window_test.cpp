// The Manager's window: centred and quiet at start, an information page that fits, never held up by the note program.
#include <chrono>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/splitter.h>

#include "manager/note_info.h"
#include "manager/notes_manager.h"
#include "tests/gui/manager_fixture.h"

using namespace std::chrono_literals;

namespace {

/// Warnings and criticals that GTK logs while a ToolkitWarnings is alive.
std::vector<std::string>* g_toolkitWarnings = nullptr;

GLogWriterOutput RecordToolkitWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (g_toolkitWarnings && (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
                domain = static_cast<const char*>(fields[i].value);
            if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
                message = static_cast<const char*>(fields[i].value);
        }
        if (domain.rfind("Gtk", 0) == 0 || domain.rfind("Gdk", 0) == 0)
            g_toolkitWarnings->push_back(domain + ": " + message);
    }
    return g_log_writer_default(level, fields, count, data);
}

class ToolkitWarnings {
public:
    ToolkitWarnings()
    {
        static const bool installed = (g_log_set_writer_func(RecordToolkitWarnings, nullptr, nullptr), true);
        (void)installed;
        g_toolkitWarnings = &m_warnings;
    }
    ~ToolkitWarnings() { g_toolkitWarnings = nullptr; }
    const std::vector<std::string>& Get() const { return m_warnings; }

private:
    std::vector<std::string> m_warnings;
};

/// The page's text cells, each with its place in the page.
struct PageCell {
    wxString text;
    wxRect rect;
};

void CollectCells(const wxHtmlCell* cell, std::vector<PageCell>& out)
{
    for (; cell; cell = cell->GetNext()) {
        if (const wxHtmlCell* child = cell->GetFirstChild()) {
            CollectCells(child, out);
            continue;
        }
        wxString text = cell->ConvertToText(nullptr);
        text.Replace(wxString(wxUniChar(0xA0)), " ");
        const wxPoint at = cell->GetAbsPos();
        if (!text.empty())
            out.push_back({text, wxRect(at.x, at.y, cell->GetWidth(), cell->GetHeight())});
    }
}

const PageCell* FindCell(const std::vector<PageCell>& cells, const wxString& text)
{
    for (const PageCell& c : cells) {
        if (c.text.Strip(wxString::both) == text)
            return &c;
    }
    return nullptr;
}

/// A note whose alarm repeats every count quarter hours: the fullest information page.
NoteFile RepeatingNote(const char* title, const char* text, std::uint8_t count)
{
    NoteFile note = MakeNoteFile(title, text);
    note.header.alarmTime = 1800000000;
    note.header.repeatCount = count;
    note.header.repeatUnit = REPEAT_QUARTER_HOURS;
    return note;
}

}  // namespace

TEST_F(ManagerTest, OpensCentredOnTheScreenWithoutToolkitWarnings)
{
    ToolkitWarnings warnings;
    WriteNote("01", MakeNoteFile("One", "one"));
    NotesManager* manager = StartManager();

    // Where the window system shows the whole window, decorations included.
    const wxRect area = wxDisplay(manager).GetClientArea();
    GdkRectangle frame{};
    const auto centred = [&] {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(manager->GetHandle()));
        if (!window)
            return false;
        gdk_window_get_frame_extents(window, &frame);
        return frame.width >= 600 && std::abs(frame.x + frame.width / 2 - (area.x + area.width / 2)) <= 1 &&
               std::abs(frame.y + frame.height / 2 - (area.y + area.height / 2)) <= 1;
    };
    EXPECT_TRUE(PumpUntil(centred)) << "frame at " << frame.x << "," << frame.y << " size " << frame.width << "x"
                                    << frame.height;
    EXPECT_EQ(warnings.Get(), std::vector<std::string>{});
}

TEST_F(ManagerTest, InformationPageFitsAndShowsTheTimeJustWritten)
{
    const NoteFile note = RepeatingNote("Repeat", "a note with a repeating alarm", 3);
    WriteNote("20260102030405", note);
    NotesManager* manager = StartManager();
    FocusRow(0);
    wxHtmlWindow* pane = manager->GetInfoPane();

    std::vector<PageCell> cells;
    CollectCells(pane->GetInternalRepresentation(), cells);
    const wxSize client = pane->GetClientSize();
    // Each time stays on one line and in view, without scrolling sideways.
    for (std::int32_t t : {note.header.created, note.header.modified, note.header.alarmTime}) {
        const PageCell* cell = FindCell(cells, FormatNoteTime(t));
        ASSERT_NE(cell, nullptr) << FormatNoteTime(t);
        EXPECT_LE(cell->rect.GetRight(), client.x) << FormatNoteTime(t);
    }
    // The last line can be brought into view.
    const PageCell* fileName = FindCell(cells, "20260102030405");
    ASSERT_NE(fileName, nullptr);
    int ppuX = 0, ppuY = 0;
    pane->GetScrollPixelsPerUnit(&ppuX, &ppuY);
    const int reachable = client.y + (pane->HasScrollbar(wxVERTICAL) ? pane->GetScrollRange(wxVERTICAL) * ppuY : 0);
    EXPECT_LE(fileName->rect.GetBottom(), reachable);

    // After Show/Hide the page and the row show the time just written.
    wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
    manager->ProcessWindowEvent(toggle);
    NoteFile stored;
    ASSERT_TRUE(ReadNote("20260102030405", stored));
    ASSERT_NE(stored.header.modified, note.header.modified);
    const wxString page = manager->GetInfoPage();
    const int from = page.Find("<b>Modified:</b> ") + 17;
    wxString shown = page.Mid(from, page.Mid(from).Find("<br>"));
    shown.Replace("&nbsp;", " ");
    EXPECT_EQ(shown, FormatNoteTime(stored.header.modified));
    EXPECT_EQ(manager->GetList()->GetItemText(0, 2), FormatNoteTime(stored.header.modified));
}

// At the size the Manager opens with, the fullest page (an alarm that
// repeats, a restored note's numbered name) is in view down to the
// underscore of its last line, without scrolling.
TEST_F(ManagerTest, InformationPageShowsEveryLineAtTheDefaultSize)
{
    ToolkitWarnings warnings;
    const NoteFile note = RepeatingNote("Restored", "a restored note with a weekly alarm", 12);
    WriteNote("20261216041358_1", note);
    NotesManager* manager = StartManager();
    FocusRow(0);
    wxHtmlWindow* pane = manager->GetInfoPane();
    ASSERT_NE(manager->GetInfoPage().Find("20261216041358_1"), wxNOT_FOUND);

    int pageHeight = 0;
    const auto allInView = [&] {
        const wxHtmlContainerCell* page = pane->GetInternalRepresentation();
        pageHeight = page ? page->GetHeight() : 0;
        return page && manager->IsShownOnScreen() && pageHeight <= pane->GetClientSize().y;
    };
    EXPECT_TRUE(PumpUntil(allInView)) << "page " << pageHeight << " in " << pane->GetClientSize().y << " pixels";
    std::vector<PageCell> cells;
    CollectCells(pane->GetInternalRepresentation(), cells);
    const PageCell* fileName = FindCell(cells, "20261216041358_1");
    ASSERT_NE(fileName, nullptr);
    EXPECT_LE(fileName->rect.GetBottom(), pane->GetClientSize().y - 1);
    // The list keeps room for a few rows.
    EXPECT_GE(manager->GetList()->GetSize().y, 90);

    // GTK gives the window's client area a pixel or two for a moment as it
    // maps it; the panes are placed again meanwhile (a sash move, idle time).
    // They keep their sizes, and no scroll bar is given a negative size.
    auto* splitter = dynamic_cast<wxSplitterWindow*>(manager->FindWindow(ID_SPLITTER));
    ASSERT_NE(splitter, nullptr);
    const wxSize paneSize = pane->GetClientSize();
    splitter->SetSize(wxSize(2, 1));
    splitter->SetSashPosition(splitter->GetSashPosition());
    // Laid out at the tiny size, then again after the idle time between.
    ASSERT_TRUE(FrameDrawn(manager));
    ASSERT_TRUE(FrameDrawn(manager));
    EXPECT_EQ(pane->GetClientSize().y, paneSize.y);
    EXPECT_EQ(warnings.Get(), std::vector<std::string>{});
}

// A sync engine's conflict copy, its name long and its alarm repeating: at
// the size the Manager opens with, its whole page is in view, the names go
// over lines rather than widening the pane, and the preview keeps the width
// it has for a plain note.
TEST_F(ManagerTest, ConflictCopysPageShowsWholeAndThePreviewKeepsItsWidth)
{
    // The note and its copy alike but for the copy's lines.
    const NoteFile note = RepeatingNote("Shopping", "milk", 12);
    WriteNote("20261216041358", note);
    const wxString copyName = "20261216041358.sync-conflict-20261216-100412-ABCDEFG";
    WriteNote(copyName, note);
    NotesManager* manager = StartManager();
    wxHtmlWindow* pane = manager->GetInfoPane();
    FocusRow(0);
    ASSERT_TRUE(PumpUntil([&] { return manager->IsShownOnScreen() && FrameDrawn(manager); }));
    const int previewWidth = manager->GetPreview()->GetSize().x;

    FocusRow(1);
    ASSERT_NE(manager->GetInfoPage().Find("Conflict copy of:"), wxNOT_FOUND);
    // Laid out for the page, then again after the idle time between.
    ASSERT_TRUE(FrameDrawn(manager));
    ASSERT_TRUE(FrameDrawn(manager));
    EXPECT_EQ(manager->GetPreview()->GetSize().x, previewWidth);
    std::vector<PageCell> cells;
    CollectCells(pane->GetInternalRepresentation(), cells);
    const wxSize client = pane->GetClientSize();
    // The page's words are cells of their own: the last word of each label.
    for (const wxString label : {"of:", "Copied:"}) {
        const PageCell* cell = FindCell(cells, label);
        ASSERT_NE(cell, nullptr) << label;
        EXPECT_LE(cell->rect.GetBottom(), client.y - 1) << label;
    }
    // Every piece of the page is in view without scrolling, the whole file
    // name among them.
    wxString shownName;
    bool inName = false;
    for (const PageCell& cell : cells) {
        EXPECT_LE(cell.rect.GetRight(), client.x - 1) << cell.text;
        EXPECT_LE(cell.rect.GetBottom(), client.y - 1) << cell.text;
        const wxString text = cell.text.Strip(wxString::both);
        if (text == "Conflict")
            inName = false;
        if (inName)
            shownName += text;
        if (text == "Name:")
            inName = true;
    }
    EXPECT_EQ(shownName, copyName);
    // The list keeps room for a few rows.
    EXPECT_GE(manager->GetList()->GetSize().y, 90);
}

TEST_F(ManagerTest, AStoppedNoteProgramNeverHoldsUpTheWindow)
{
    // A note program that is stopped: its socket listens, nobody accepts.
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/stopped-channel";
    unlink(path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    m_reloadChannel = path;

    WriteNote("01", MakeNoteFile("One", "one"));
    NotesManager* manager = StartManager();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        wxCommandEvent toggle(wxEVT_MENU, ID_SHOW_HIDE);
        manager->ProcessWindowEvent(toggle);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    // The note program goes on: it finds the requests that fitted its backlog
    // (two for a backlog of one), then the one the Manager kept trying, which
    // stands for the two operations that found no room.
    int requests = 0;
    const auto drain = [&] {
        for (int fd; (fd = accept(listener, nullptr, nullptr)) >= 0; close(fd)) {
            char byte = 0;
            if (read(fd, &byte, 1) == 1 && byte == 'R')
                ++requests;
        }
        return requests >= 3;
    };
    EXPECT_TRUE(PumpUntil(drain));
    Pump(300);
    drain();
    EXPECT_EQ(requests, 3);
    close(listener);
    unlink(path.c_str());
}
