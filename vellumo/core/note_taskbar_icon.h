// NoteTaskBarIcon: the notification-area icon and its menu.
#pragma once

#include <memory>

#include <wx/taskbar.h>

#include "common/program_action.h"

class DirectoryWatch;
class NoteFrame;
class StatusNotifierIcon;
class wxMenu;

class NoteTaskBarIcon : public wxTaskBarIcon {
public:
    explicit NoteTaskBarIcon(NoteFrame* frame);
    ~NoteTaskBarIcon() override;

    /// Appends one item per file of directory, ids from firstId + 1; at most 100.
    bool AppendTemplates(wxMenu* menu, int firstId, const wxString& directory);
    /// Shows the normal or the all-hidden icon with its tooltip.
    void ShowHiddenState(bool hidden);

    /// Builds the menu anew each time it opens; the caller deletes it. None
    /// while a modal dialog of the program is open.
    wxMenu* CreatePopupMenu() override;

    /// Whether the icon is published to a StatusNotifier host (a panel that shows
    /// such items) rather than shown in the tray.
    bool OnStatusNotifierHost() const;

    /// Does an action of the command line as the menu's item for it does;
    /// nothing while a modal dialog is open, as for a click on the icon.
    void RunAction(ProgramAction action);

    void OnLeftDown(wxTaskBarIconEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnTemplateCommand(wxCommandEvent& event);

    NoteFrame* m_frame;
    wxMenu* m_templatesMenu;

private:
    class ModalDialogCount;

    wxMenu* BuildMenu();
    void OnHostChange(bool present);
    void OnPublishedCommand(int id);
    /// Publishes the menu anew once the current event is done, so that it
    /// shows the state that event leaves.
    void SchedulePublishedMenu();
    void PublishMenu();
    /// Starts the Manager beside this program's executable.
    void StartManager();

    std::unique_ptr<ModalDialogCount> m_modalDialogs;
    bool m_iconHidden = false;
    // A StatusNotifier host opens the published menu without asking the
    // program, so that menu is kept up to date instead; it stays alive for the
    // template names that OnTemplateCommand reads from m_templatesMenu.
    std::unique_ptr<StatusNotifierIcon> m_statusNotifier;
    std::unique_ptr<wxMenu> m_publishedMenu;
    std::unique_ptr<DirectoryWatch> m_appTemplatesWatch;
    std::unique_ptr<DirectoryWatch> m_userTemplatesWatch;
    bool m_publishPending = false;

protected:
    wxDECLARE_EVENT_TABLE();
};

/// Menu command ids of the icon's menu.
enum {
    ID_TRAY_EXIT = 21100,
    ID_TRAY_ABOUT = 21101,
    ID_TRAY_HELP = 21102,
    ID_TRAY_NEW_NOTE = 21111,
    ID_TRAY_NEW_FROM_TEMPLATE = 21112,
    ID_TRAY_HIDE_ALL = 21121,
    ID_TRAY_SHOW_ALL = 21122,
    ID_TRAY_BRING_TO_FRONT = 21123,
    /// The delivered templates' items: this id is the submenu's first item.
    ID_TRAY_APP_TEMPLATES = 22000,
    /// The user's templates' items, after the delivered ones.
    ID_TRAY_USER_TEMPLATES = 22500,
    /// The last id the template items may take.
    ID_TRAY_TEMPLATES_LAST = 22999,
};
