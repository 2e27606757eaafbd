// NotesManager: the Manager's main window with the notes list, the preview and the note operations.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "manager/core/note_list.h"
#include "manager/core/note_search.h"
#include "manager/note_list_ctrl.h"

class DirectoryWatch;
class ReloadPoster;
class wxHtmlWindow;
class wxMenu;
class wxRichTextCtrl;
class wxRichTextPrinting;
class wxSearchCtrl;
class wxSplitterWindow;
class wxStatusBar;
class wxToolBar;

enum ManagerId {
    ID_MANAGER_FRAME = 10000,
    ID_MAIN_TOOLBAR = 10001,
    ID_PREVIEW = 10002,
    ID_STATUS_BAR = 10003,
    ID_SPLITTER = 10004,
    ID_NOTES_LIST = 10005,
    ID_PANEL = 10006,
    ID_INFO_PANE = 10007,
    ID_NOTE_TOOLBAR = 10008,
    ID_SEARCH_FIELD = 10020,

    ID_EXIT = 20000,
    ID_BACKUP = 20101,
    ID_RESTORE = 20102,
    ID_REFRESH = 20103,
    ID_SEARCH = 20104,
    ID_DELETE = 20105,
    ID_EXPORT = 20106,
    ID_PRINT_TOOL = 20107,
    ID_PRINT = 20121,
    ID_PAGE_SETUP = 20122,
    ID_SHOW_HIDE = 20201,
    ID_RESET_POSITION = 20203,
    /// Sorting by a column from the keyboard or the list's menu, as a click on its heading does.
    ID_SORT_TITLE = 20301,
    ID_SORT_CREATED = 20302,
    ID_SORT_MODIFIED = 20303,
    ID_SEARCH_NEXT = 20131,
    ID_SEARCH_PREVIOUS = 20132,
};

class NotesManager : public wxFrame {
public:
    NotesManager(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style);
    ~NotesManager() override;

    /// Where the running note program listens for reload requests
    /// (ReloadChannelPath); the start-up sets it before showing the frame.
    void SetReloadChannel(const std::string& path) { m_reloadChannel = path; }

    /// Lists dir (the notes directory when empty) afresh and focuses the first row.
    void RefreshList(const wxString& dir);
    /// Stamps and writes the entry; on success tells the note program to reload.
    /// On failure reports the note and its path; the entry keeps its old stamp.
    bool WriteNoteEntry(NoteEntry& entry);
    void DeleteNotes();
    /// Whether the entry's file still holds what the list read (or the
    /// Manager last wrote), so that a change may replace it. When not, nothing
    /// may be written: a file that cannot be read is reported; for a file
    /// removed or changed since, the list is refreshed (the entry goes with
    /// it), and a changed one is named to the user in a box with caption.
    bool MayReplace(const NoteEntry& entry, const wxString& caption);
    void ToggleHidden();
    void ResetPosition();
    /// Copies the selected notes (all, after a question) into a new folder
    /// "Vellumo" + 14 digits of the time inside a folder the user chooses.
    void BackupNotes();
    /// Copies every regular file of a folder the user chooses into the notes
    /// directory, never replacing a file, then has the note program reload.
    void RestoreNotes();
    /// Writes the selected notes (all, after a question) as HTML files into a
    /// folder the user chooses, never replacing a file.
    void ExportNotes();
    /// Opens the print preview of the focused note.
    void PrintNote();
    void ShowPageSetup();
    /// Orders the list by the column (NoteColumn); the selection and the
    /// focus stay with their notes.
    void SortBy(int column);
    /// Shows the search field at the top of the list, with the keyboard in it.
    void OpenSearch();
    /// Shows only the notes that match typed, as typing it into the search
    /// field does (OpenSearch first).
    void Search(const wxString& typed);
    /// Empties and hides the search field; every note shows again and the
    /// list takes the keyboard.
    void CloseSearch();
    /// Moves the focus and the selection to the next (else the previous) row
    /// that matches the search, round from the end; nothing without a search.
    void GoToMatch(bool forward);

    const wxString& GetNotesDir() const { return m_notesDir; }
    NoteListCtrl* GetList() const { return m_list; }
    wxSearchCtrl* GetSearchField() const { return m_searchField; }
    /// The words the rows are matched against (empty: every note shows).
    const NoteSearch& GetSearch() const { return m_search; }
    /// Where the preview marks matches, in its positions.
    const std::vector<TextSpan>& GetPreviewMarks() const { return m_previewMarks; }
    wxRichTextCtrl* GetPreview() const { return m_preview; }
    wxHtmlWindow* GetInfoPane() const { return m_infoPane; }
    wxToolBar* GetMainToolBar() const { return m_mainToolBar; }
    wxToolBar* GetNoteToolBar() const { return m_noteToolBar; }
    wxMenu* GetPrintMenu() const { return m_printMenu.get(); }
    /// Made by the first Print or Page Setup; null before.
    wxRichTextPrinting* GetPrinting() const { return m_printing.get(); }
    /// The entry shown in a row, or null.
    NoteEntry* EntryAt(long row) const;
    long GetCurrentNoteIndex() const { return m_currentNote; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsBusy() const { return m_busy; }
    /// The last information page set (the pane itself keeps only its parsed form).
    const wxString& GetInfoPage() const { return m_infoPage; }

private:
    class BusyScope;

    void BuildControls();
    void AddMainTools();
    void AddNoteTools();
    /// Reports the files not reported before in this run.
    void ReportUnreadable(const std::vector<std::string>& paths);
    /// Shows the entry in the preview and the information pane, its matches
    /// of the search marked unless markMatches is false.
    void ShowEntry(const NoteEntry* entry, bool markMatches = true);
    /// Marks where the search's words stand in the preview's copy of the note.
    void MarkMatches();
    /// Shows the notes that match the search as the list's rows, keeping the
    /// selection, the focused note and the first row in view by file name
    /// where they are still shown (else the first row takes the focus).
    void ShowMatchingRows(NoteEntries notes);
    /// Says how many notes match, in the status bar and to assistive technology.
    void ShowMatchCount();
    void OnSearchText(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    /// Tells assistive technology what the preview and the information pane show.
    void DescribePanes(const NoteEntry* entry);
    void SetInfoPage(const wxString& page);
    /// SetInfoPage with the entry's InformationPage, its file names broken
    /// over lines so that they do not widen the pane.
    void ShowInformationPage(const NoteEntry& entry);
    /// The width the information pane needs for the page it holds, frame and
    /// vertical scroll bar included; 0 without a page.
    int InfoPageWidth() const;
    void UpdateNoteRow(long row);
    /// Applies change to the focused note and writes it, when its file is
    /// still as listed (MayReplace, whose box carries caption).
    void ChangeFocusedNote(long row, NoteEntry& entry, void (*change)(NoteFileHeader&), const wxString& caption);
    /// Tells the user that these notes were left alone: their files changed
    /// outside after the list showed them.
    void TellChangedOutside(const std::vector<wxString>& titles, const wxString& caption);
    void RequestReload();
    bool AskYesNo(const wxString& text, const wxString& caption, long style);
    /// The selected rows' entries, in list order; with none selected, every
    /// note's after a Yes to question, also those a search leaves out of the
    /// list. Empty when the answer is not Yes.
    std::vector<const NoteEntry*> NotesToTransfer(const wxString& question, const wxString& caption);
    /// Asks for the folder to write into; empty when the user cancels or the
    /// choice is not a folder that can be entered (then reported).
    wxString ChooseTargetFolder();
    wxRichTextPrinting& Printing();
    wxString EnsureDir(const wxString& base, const wxString& name);

    void CentreOnceSized();
    void OnSize(wxSizeEvent& event);
    void OnListItemFocused(wxListEvent& event);
    void OnListColClick(wxListEvent& event);
    /// The list's context menu: the operations on its notes, as the tools
    /// have them, and its order.
    void OnListContextMenu(wxContextMenuEvent& event);
    void OnPrintTool(wxCommandEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnFollowTimer(wxTimerEvent& event);

    wxStatusBar* m_statusBar = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    wxSearchCtrl* m_searchField = nullptr;
    NoteListCtrl* m_list = nullptr;
    wxHtmlWindow* m_infoPane = nullptr;
    wxRichTextCtrl* m_preview = nullptr;
    /// The focused note's stored body could not be read: the preview shows
    /// nothing, and a pending write keeps the stored body as it is.
    bool m_previewBodyUnreadable = false;
    /// Where the preview's copy of the note carries the search's marks.
    std::vector<TextSpan> m_previewMarks;
    wxToolBar* m_noteToolBar = nullptr;
    wxToolBar* m_mainToolBar = nullptr;
    std::unique_ptr<wxMenu> m_printMenu;
    wxString m_userTemplatesDir;
    wxString m_appTemplatesDir;
    wxString m_notesDir;
    long m_currentNote = -1;
    int m_sortColumn = COLUMN_TITLE;
    bool m_busy = false;
    /// The frame lost the activation while an operation ran (to one of its
    /// dialogs): the activation that comes back when that dialog closes is not
    /// a reason to refresh, even if it arrives after the operation has ended.
    bool m_skipNextActivation = false;
    wxString m_infoPage;
    /// The window is centred again once it is shown at a real size.
    bool m_centreWhenSized = true;
    wxSize m_initialSize;
    /// Full paths of unreadable files already reported in this run.
    std::unordered_set<std::string> m_reportedUnreadable;
    std::string m_reloadChannel;
    std::unique_ptr<ReloadPoster> m_reloadPoster;
    /// Follows the notes directory; m_followTimer gathers its changes into one refresh.
    std::unique_ptr<DirectoryWatch> m_notesWatch;
    wxTimer m_followTimer;
    /// Every note listed, in display order.
    NoteEntries m_notes;
    /// The rows of the list: the notes of m_notes that match m_search, in its order.
    NoteRows m_entries;
    NoteSearch m_search;
    /// Kept for the whole run, so a page setup holds for every later print.
    std::unique_ptr<wxRichTextPrinting> m_printing;

    wxDECLARE_EVENT_TABLE();
};
