// NoteTaskBarIcon: the notification-area icon and its menu.
#include "vellumo/core/note_taskbar_icon.h"

#include <functional>

#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "common/data_layout.h"
#include "platform/directory_watch.h"
#include "status_notifier/status_notifier_icon.h"
#include "vellumo/core/note_frame.h"
#include "wxcommon/user_paths.h"
#include "wxcommon/wx_text.h"

namespace {
// Template items are capped per directory so each set fits its id range: delivered ones take 22001
// to 22100 and stay below 22500, and the user's take 22501 to 22600 and stay within 22999, which
// the static_assert checks against the enum.
constexpr int MAX_TEMPLATE_ITEMS = 100;
static_assert(ID_TRAY_APP_TEMPLATES + MAX_TEMPLATE_ITEMS < ID_TRAY_USER_TEMPLATES &&
                  ID_TRAY_USER_TEMPLATES + MAX_TEMPLATE_ITEMS <= ID_TRAY_TEMPLATES_LAST,
              "every template item has an id of its range");

/// The delivered tray pictures, PNG files named as icons are.
wxString TrayIconDir()
{
    return wxStandardPaths::Get().GetDataDir() + "/images/tray";
}

// The name has no extension. A StatusNotifier host gets it as an icon name, and the tray path adds
// ".png" to it.
wxString TrayIconName(bool hidden)
{
    return hidden ? "vellumo-tray-hidden" : "vellumo-tray";
}
} // namespace

/// Counts the program's open modal dialogs. The icon is not a window, so a
/// modal dialog does not disable it as it disables the notes: while a question
/// is open (the exit question above all) a click on the icon does nothing.
class NoteTaskBarIcon::ModalDialogCount : public wxModalDialogHook {
public:
    // Registering in the constructor means every modal dialog the program opens passes through
    // Enter and Exit. Each change in the count republishes the menu so its items are greyed or
    // enabled.
    explicit ModalDialogCount(std::function<void()> onChange) : m_onChange(std::move(onChange)) { Register(); }
    ~ModalDialogCount() override { Unregister(); }
    bool AnyOpen() const { return m_open > 0; }

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        m_onChange();
        // wxID_NONE lets the dialog go on and show as usual; the hook only counts.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        --m_open;
        m_onChange();
    }

private:
    std::function<void()> m_onChange;
    int m_open = 0;
};

// The 21000 to 21999 range covers the fixed items, and the template ids from 22000 to 22999 go to
// OnTemplateCommand.
wxBEGIN_EVENT_TABLE(NoteTaskBarIcon, wxTaskBarIcon)
    EVT_TASKBAR_LEFT_DOWN(NoteTaskBarIcon::OnLeftDown)
    EVT_MENU_RANGE(21000, 21999, NoteTaskBarIcon::OnMenuCommand)
    EVT_MENU_RANGE(ID_TRAY_APP_TEMPLATES, ID_TRAY_TEMPLATES_LAST, NoteTaskBarIcon::OnTemplateCommand)
wxEND_EVENT_TABLE()

NoteTaskBarIcon::NoteTaskBarIcon(NoteFrame* frame)
    : m_frame(frame), m_templatesMenu(nullptr),
      m_modalDialogs(std::make_unique<ModalDialogCount>([this] { SchedulePublishedMenu(); }))
{
    // The host callbacks report a host appearing or going, and commands chosen in the published
    // menu.
    m_statusNotifier = std::make_unique<StatusNotifierIcon>(
        "vellumo", [this](bool present) { OnHostChange(present); }, [this](int id) { OnPublishedCommand(id); });
    ShowHiddenState(false);
}

NoteTaskBarIcon::~NoteTaskBarIcon() = default;

void NoteTaskBarIcon::ShowHiddenState(bool hidden)
{
    m_iconHidden = hidden;
    const wxString tooltip = hidden ? _("Corvel Vellumo (Hidden)") : _("Corvel Vellumo");
    // The menu is republished later, not now, so an item such as Show/Hide All reads m_allHidden
    // after the caller has also called HideAllNotes.
    if (OnStatusNotifierHost()) {
        m_statusNotifier->SetIcon(TrayIconDir(), TrayIconName(hidden), _("Corvel Vellumo"), tooltip);
        SchedulePublishedMenu();
        return;
    }
    const wxString path = TrayIconDir() + "/" + TrayIconName(hidden) + ".png";
    wxBitmap picture;
    {
        // This silences wx's own load message so that a missing picture is reported once, below.
        wxLogNull quiet;  // reported below
        picture.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    if (!picture.IsOk()) {
        wxLogError(_("The tray icon picture %s cannot be read."), path);
        return;
    }
    wxIcon icon;
    icon.CopyFromBitmap(picture);
    SetIcon(icon, tooltip);
}

bool NoteTaskBarIcon::OnStatusNotifierHost() const
{
    return m_statusNotifier && m_statusNotifier->HostPresent();
}

void NoteTaskBarIcon::OnHostChange(bool present)
{
    // One icon at a time: the host's item or the tray's icon.
    if (present)
        RemoveIcon();
    // The remembered state is shown again: through the host when one is present, or set back in
    // the tray when it has gone.
    ShowHiddenState(m_iconHidden);
}

void NoteTaskBarIcon::SchedulePublishedMenu()
{
    // m_publishPending merges requests. A dialog closing and a template watch firing in the same
    // event give one publish.
    if (!OnStatusNotifierHost() || m_publishPending)
        return;
    m_publishPending = true;
    CallAfter([this] {
        m_publishPending = false;
        PublishMenu();
    });
}

void NoteTaskBarIcon::PublishMenu()
{
    if (!OnStatusNotifierHost())
        return;
    // Templates added or removed while the menu is published show in it at once.
    if (!m_userTemplatesWatch && !m_frame->m_userTemplatesDir.empty()) {
        m_appTemplatesWatch = std::make_unique<DirectoryWatch>(ToPath(m_frame->m_appTemplatesDir),
                                                               [this] { SchedulePublishedMenu(); });
        m_userTemplatesWatch = std::make_unique<DirectoryWatch>(ToPath(m_frame->m_userTemplatesDir),
                                                                [this] { SchedulePublishedMenu(); });
    }
    // BuildMenu points m_templatesMenu at the new submenu before the assignment below frees the
    // old menu. The template labels are then read from the menu the host now shows.
    std::unique_ptr<wxMenu> menu(BuildMenu());
    // A middle click on the item does what a left click on the tray icon does.
    const int secondary = m_frame->m_allHidden ? ID_TRAY_SHOW_ALL : ID_TRAY_NEW_NOTE;
    // While a modal dialog is open the tray offers no menu; the published one
    // cannot be taken back, so its items are greyed out.
    m_statusNotifier->SetMenu(*menu, !m_modalDialogs->AnyOpen(), secondary);
    m_publishedMenu = std::move(menu);
}

void NoteTaskBarIcon::OnPublishedCommand(int id)
{
    // After the host's call is answered, as a menu command runs after its menu
    // closes; a command that comes while a modal dialog is open does nothing.
    if (m_modalDialogs->AnyOpen())
        return;
    // The count is checked again because a dialog may open between the host's call and this
    // deferred run.
    CallAfter([this, id] {
        if (m_modalDialogs->AnyOpen())
            return;
        wxCommandEvent event(wxEVT_MENU, id);
        // Processing it on the icon sends it through the event table, the same path a tray menu
        // click takes.
        ProcessEvent(event);
    });
}

bool NoteTaskBarIcon::AppendTemplates(wxMenu* menu, int firstId, const wxString& directory)
{
    int count = 0;
    for (const wxString& name : ListNoteFiles(directory)) {
        // With 150 files only the first 100 get items; the rest are left out. The result tells
        // BuildMenu whether a separator is needed before the user's templates.
        if (count == MAX_TEMPLATE_ITEMS)
            break;
        ++count;
        menu->Append(firstId + count, name);
    }
    return count > 0;
}

wxMenu* NoteTaskBarIcon::CreatePopupMenu()
{
    // Returning no menu here means the tray shows nothing while a dialog is open.
    if (m_modalDialogs->AnyOpen())
        return nullptr;
    return BuildMenu();
}

wxMenu* NoteTaskBarIcon::BuildMenu()
{
    // Each build makes a fresh submenu, which the main menu takes over when it is appended as "New
    // from Template".
    m_templatesMenu = new wxMenu;
    if (AppendTemplates(m_templatesMenu, ID_TRAY_APP_TEMPLATES, m_frame->m_appTemplatesDir))
        m_templatesMenu->AppendSeparator();
    AppendTemplates(m_templatesMenu, ID_TRAY_USER_TEMPLATES, m_frame->m_userTemplatesDir);

    auto* menu = new wxMenu;
    menu->Append(ID_TRAY_ABOUT, wxString::Format(_("About %s"), _("Corvel Vellumo")));
    menu->Append(ID_TRAY_HELP, _("Help"));
    menu->AppendSeparator();
    menu->Append(ID_TRAY_NEW_NOTE, _("New &Note"));
    menu->Append(ID_TRAY_NEW_FROM_TEMPLATE, _("New from &Template"), m_templatesMenu);
    menu->AppendSeparator();
    // Only one of Show and Hide is offered, the opposite of the current state.
    if (m_frame->m_allHidden)
        menu->Append(ID_TRAY_SHOW_ALL, _("&Show All Notes"));
    else
        menu->Append(ID_TRAY_HIDE_ALL, _("&Hide All Notes"));
    menu->Append(ID_TRAY_BRING_TO_FRONT, _("Bring to &Front"));
    menu->AppendSeparator();
    menu->Append(ID_TRAY_EXIT, _("E&xit"));
    return menu;
}

void NoteTaskBarIcon::OnMenuCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_TRAY_EXIT:
        // Close(false) leaves the frame free to veto the close, for instance after asking the
        // user.
        m_frame->Close(false);
        break;
    case ID_TRAY_ABOUT:
        m_frame->CreateNote(m_frame->m_appTemplatesDir + "/" + HELPS_FOLDER, "About", true);
        break;
    case ID_TRAY_HELP:
        m_frame->OpenHelpNotes();
        break;
    case ID_TRAY_NEW_NOTE:
        m_frame->CreateDefaultNote();
        break;
    case ID_TRAY_HIDE_ALL:
        // The icon changes first, then the notes are hidden.
        ShowHiddenState(true);
        m_frame->HideAllNotes(true);
        break;
    case ID_TRAY_SHOW_ALL:
        ShowHiddenState(false);
        m_frame->HideAllNotes(false);
        break;
    case ID_TRAY_BRING_TO_FRONT:
        m_frame->BringToFront();
        break;
    default:
        break;
    }
}

void NoteTaskBarIcon::OnTemplateCommand(wxCommandEvent& event)
{
    // Until a menu has been built there are no labels to look up.
    if (!m_templatesMenu)
        return;
    const wxMenuItem* item = m_templatesMenu->FindItem(event.GetId());
    // The item's label is the template's file name and is passed to CreateNote as the name.
    if (!item || item->GetItemLabel().empty())
        return;
    // An id such as 22003 is below 22500, so it takes the delivered directory; 22501 takes the
    // user's.
    const wxString dir = event.GetId() < ID_TRAY_USER_TEMPLATES ? m_frame->m_appTemplatesDir
                                                                 : m_frame->m_userTemplatesDir;
    m_frame->CreateNote(dir, item->GetItemLabel(), true);
}

void NoteTaskBarIcon::RunAction(ProgramAction action)
{
    if (m_modalDialogs->AnyOpen())
        return;
    int id = 0;
    // Toggle is first turned into a concrete action using m_allHidden; the others are mapped to
    // the menu id whose handler does the same thing.
    switch (ResolveToggle(action, m_frame->m_allHidden)) {
    case ProgramAction::NewNote:
        id = ID_TRAY_NEW_NOTE;
        break;
    case ProgramAction::ShowAll:
        id = ID_TRAY_SHOW_ALL;
        break;
    case ProgramAction::HideAll:
        id = ID_TRAY_HIDE_ALL;
        break;
    case ProgramAction::BringToFront:
        id = ID_TRAY_BRING_TO_FRONT;
        break;
    case ProgramAction::Toggle:  // resolved above
        return;
    case ProgramAction::Manager:
        // The Manager has no menu item, so it is started directly instead of through an event.
        StartManager();
        return;
    }
    wxCommandEvent event(wxEVT_MENU, id);
    ProcessEvent(event);
}

void NoteTaskBarIcon::StartManager()
{
    // The Manager of the same installation (or build tree) as this program.
    const wxString manager = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/vellumo-manager";
    // The converted buffer has to outlive argv, which points into it.
    const wxScopedCharBuffer path = manager.fn_str();
    const char* const argv[] = {path.data(), nullptr};
    // With wxEXEC_ASYNC, wxExecute returns the new process id, or 0 when the program cannot be
    // started.
    if (wxExecute(argv, wxEXEC_ASYNC) <= 0)
        wxLogError(_("The Manager (%s) cannot be started."), manager);
}

void NoteTaskBarIcon::OnLeftDown(wxTaskBarIconEvent&)
{
    if (m_modalDialogs->AnyOpen())
        return;
    // This matches the middle-click command published to a StatusNotifier host: show everything
    // when all is hidden, otherwise a new note.
    if (m_frame->m_allHidden) {
        ShowHiddenState(false);
        m_frame->HideAllNotes(false);
    } else {
        m_frame->CreateDefaultNote();
    }
}
