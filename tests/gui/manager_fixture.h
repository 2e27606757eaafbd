// Fixture of the Manager's GUI tests: the real Manager window on the private data directory, with its questions answered.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/modalhook.h>

#include "tests/gui/gui_fixture.h"
#include "tests/support/file_modes.h"

class NoteListCtrl;
class NotesManager;

/// Answers every modal dialog with a fixed button instead of showing it, and
/// records the message boxes it answered.
class QuestionHook : public wxModalDialogHook {
public:
    struct Question {
        wxString message;
        wxString caption;
        long style = 0;
    };

    explicit QuestionHook(int answer, const wxString& folder = wxString()) : m_answer(answer), m_folder(folder)
    {
        Register();
    }
    ~QuestionHook() override { Unregister(); }

    std::vector<Question> questions;
    /// The messages of the folder choosers answered (with the folder, or
    /// cancelled when it is empty).
    std::vector<wxString> folderChoosers;
    /// Runs inside the dialog's turn, while the asking operation is still going.
    std::function<void()> whileAsked;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    int m_answer;
    wxString m_folder;
};

/// Where a user points at a row: on the screen, a little inside its title.
wxPoint RowOnScreen(NoteListCtrl* list, long row);

/// The whole content of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

/// Puts a new version of a note in place as a sync engine does: written
/// beside it, given the old file's modification time, renamed over it.
void ReplaceAsSyncEngine(const std::string& path, NoteFile note);

/// Makes a folder refuse new entries while it lives, also for root and on any
/// file system: the folder loses its write permission, and the calling thread
/// is held to file modes (FileModesEnforced).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string m_path;
    std::filesystem::perms m_perms;
    FileModesEnforced m_modes;
};

/// A reload receiver on a thread of its own, counting the Manager's requests:
/// the Manager waits for the answer, so the receiver cannot share its thread.
class CountingReceiver {
public:
    explicit CountingReceiver(const std::string& path);
    ~CountingReceiver();
    /// The requests served so far, the test's own left out.
    int Count() const { return m_count - m_own; }
    /// The requests served once every one that reached the receiver before
    /// this call has been: the receiver takes requests in the order they come,
    /// and one of the test's own, sent now, is answered after them.
    int CountServed();

private:
    std::string m_path;
    std::atomic<int> m_count{0};
    int m_own = 0;  ///< requests the test sent itself
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_ready{0};  ///< 1 listening, -1 failed
    std::thread m_thread;
    struct _GMainContext* m_context = nullptr;
};

class ManagerTest : public VellumoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds and shows the Manager as its start-up does; requests go to m_reloadChannel.
    NotesManager* StartManager();
    /// Row titles in list order.
    std::vector<wxString> Titles() const;
    /// The picture index a row shows.
    int RowPicture(long row) const;
    long FindRow(const wxString& title) const;
    void FocusRow(long row);
    /// Waits until the receiver has counted n reload requests (they are handed
    /// over without waiting for the reload); returns the count once every
    /// request sent so far has been served, so that one too many shows.
    int WaitForReloads(int n) const;
    /// Sends an activation change to the frame, as the window system does.
    void Activate(bool active);

    NotesManager* m_manager = nullptr;
    std::unique_ptr<CountingReceiver> m_receiver;
    /// Where the Manager sends its reload requests: m_receiver's unless a test says otherwise.
    std::string m_reloadChannel;
};
