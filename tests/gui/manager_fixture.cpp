// Fixture of the Manager's GUI tests: the real Manager window on the private data directory, with its questions answered.
#include "tests/gui/manager_fixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include "reload/reload_channel.h"
#include "manager/notes_manager.h"
#include "tests/gui/window_stacking.h"

// A folder chooser returns before the message-box record and whileAsked, so neither sees choosers.
// Every other dialog is answered with m_answer; message boxes alone are recorded, and whileAsked
// runs while the asking code is still blocked in its modal call.
int QuestionHook::Enter(wxDialog* dialog)
{
    if (auto* chooser = dynamic_cast<wxDirDialog*>(dialog)) {
        folderChoosers.push_back(chooser->GetMessage());
        if (m_folder.empty())
            return wxID_CANCEL;
        // The GTK chooser's own SetPath only moves its view; the answer is the base's path.
        chooser->wxDirDialogBase::SetPath(m_folder);
        return wxID_OK;
    }
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        questions.push_back({box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle()});
    if (whileAsked)
        whileAsked();
    return m_answer;
}

// A missing file leaves the stream failed and the iterator range empty, giving "".
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Puts a new version of a note in place as a sync engine does: written
/// beside it, given the old file's modification time, renamed over it.
void ReplaceAsSyncEngine(const std::string& path, NoteFile note)
{
    // The leading dot keeps the temporary out of NoteFileNames. Copying the old access and
    // modification times onto it means a check on modification time alone sees no change after the
    // rename. A failed ASSERT returns from this helper only.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const std::filesystem::path target(path);
    const std::string temp = (target.parent_path() / (".syncthing." + target.filename().string() + ".tmp")).string();
    ASSERT_EQ(WriteNoteFile(temp, note), WriteResult::Ok);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
    ASSERT_EQ(rename(temp.c_str(), path.c_str()), 0);
}

namespace {

/// Takes the write permission from path and gives its permissions before.
std::filesystem::perms TakeWritePermission(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::perms before = fs::status(path).permissions();
    // Only the three write bits are removed; read and execute stay, and the returned set lets the
    // destructor put back the exact mode.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    return before;
}

}  // namespace

// Members are initialised in declaration order, so the write permission is taken before m_modes
// starts holding the thread to file modes.
ReadOnlyFolder::ReadOnlyFolder(const std::string& path) : m_path(path), m_perms(TakeWritePermission(path)) {}

ReadOnlyFolder::~ReadOnlyFolder()
{
    std::error_code gone;  // a test may have removed the folder
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::permissions(m_path, m_perms, gone);
}

CountingReceiver::CountingReceiver(const std::string& path) : m_path(path)
{
    // The context becomes the thread's default, so the receiver's sources attach there and not to
    // the GUI main loop.
    m_context = g_main_context_new();
    // path is captured by value because the reference argument may not outlive the constructor.
    m_thread = std::thread([this, path] {
        g_main_context_push_thread_default(m_context);
        {
            ReloadReceiver receiver([this] { ++m_count; });
            m_ready = receiver.Listen(path) ? 1 : -1;
            // Each iteration blocks; the destructor's wakeup makes it return and see m_stop.
            while (!m_stop)
                g_main_context_iteration(m_context, TRUE);
        }
        // Let the receiver's cancelled work finish in its own context.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
    });
    // Busy-waits until the thread reports; on failure the thread still runs until m_stop, so the
    // destructor can join it.
    while (m_ready == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (m_ready < 0)
        ADD_FAILURE() << "the counting receiver cannot listen at " << path;
}

int CountingReceiver::CountServed()
{
    // m_own grows only when the request was served, so Count subtracts exactly the test's own
    // requests.
    if (SendReloadRequest(m_path, 30) == ReloadSendResult::Done)
        ++m_own;
    else
        ADD_FAILURE() << "the counting receiver does not answer";
    return Count();
}

CountingReceiver::~CountingReceiver()
{
    // Stop, wake the blocking iteration, join, and only then drop the context, which the thread
    // uses until it ends.
    m_stop = true;
    g_main_context_wakeup(m_context);
    m_thread.join();
    g_main_context_unref(m_context);
}

void ManagerTest::SetUp()
{
    // The receiver listens before any test starts a Manager, and the channel defaults to its path.
    VellumoTest::SetUp();
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/manager-test-channel";
    m_receiver = std::make_unique<CountingReceiver>(path);
    m_reloadChannel = path;
}

void ManagerTest::TearDown()
{
    // The Manager is destroyed and pumped before the receiver stops, and both before the base
    // TearDown discards the frame and the log.
    if (m_manager) {
        m_manager->Destroy();
        Pump(50);
        m_manager = nullptr;
    }
    m_receiver.reset();
    VellumoTest::TearDown();
}

NotesManager* ManagerTest::StartManager()
{
    m_manager = new NotesManager(nullptr, ID_MANAGER_FRAME, "Vellumo Manager", wxDefaultPosition, wxSize(600, 450),
                                 wxDEFAULT_FRAME_STYLE);
    // Set before Show, so any request made when the window is shown goes to the test's channel.
    m_manager->SetReloadChannel(m_reloadChannel);
    m_manager->Show(true);
    // On screen, and the window manager's activation of it handled: a late one
    // refreshes the list under a test that has begun.
    EXPECT_TRUE(PumpUntil([&] { return ShownOnCurrentWorkspace(m_manager); })) << "the Manager is not shown";
    EXPECT_TRUE(SettleWithWindowManager());
    return m_manager;
}

std::vector<wxString> ManagerTest::Titles() const
{
    std::vector<wxString> titles;
    for (long row = 0; row < m_manager->GetList()->GetItemCount(); ++row)
        titles.push_back(m_manager->GetList()->GetItemText(row, 0));
    return titles;
}

int ManagerTest::RowPicture(long row) const
{
    return m_manager->GetList()->GetItemImage(row);
}

// The first match wins when titles repeat; -1 when none matches.
long ManagerTest::FindRow(const wxString& title) const
{
    const std::vector<wxString> titles = Titles();
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i] == title)
            return static_cast<long>(i);
    }
    return -1;
}

void ManagerTest::FocusRow(long row)
{
    NoteListCtrl* list = m_manager->GetList();
    list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                       wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
}

int ManagerTest::WaitForReloads(int n) const
{
    // Polls every 5 ms for up to 10 s and does not fail on timeout itself: CountServed's result
    // shows the shortfall, or a surplus, such as 2 after n = 1.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_receiver->Count() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_receiver->CountServed();
}

void ManagerTest::Activate(bool active)
{
    wxActivateEvent event(wxEVT_ACTIVATE, active, m_manager->GetId());
    event.SetEventObject(m_manager);
    // Handled at once in the frame's handlers, with no window manager involved.
    m_manager->ProcessWindowEvent(event);
}

wxPoint RowOnScreen(NoteListCtrl* list, long row)
{
    // The background area's y is relative to the bin window, so adding the bin window's screen
    // origin gives screen coordinates: origin (100, 200) and a row at y 24, height 24, give (140,
    // 236).
    GtkTreeView* tree = GTK_TREE_VIEW(list->GtkGetTreeView());
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    GdkRectangle area{};
    gtk_tree_view_get_background_area(tree, path, nullptr, &area);
    gtk_tree_path_free(path);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(tree), &x, &y);
    return wxPoint(x + 40, y + area.y + area.height / 2);
}
