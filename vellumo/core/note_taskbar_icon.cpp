// NoteTaskBarIcon: the notification-area icon and its menu.
#include "vellumo/core/note_taskbar_icon.h"

#include <wx/dir.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>

#include "vellumo/core/note_frame.h"

#include "vellumo/core/icons/tray_hidden.xpm"
#include "vellumo/core/icons/tray_normal.xpm"

namespace {
constexpr int MAX_TEMPLATE_ITEMS = 100;
} // namespace

/// Counts the program's open modal dialogs. The icon is not a window, so a
/// modal dialog does not disable it as it disables the notes: while a question
/// is open (the exit question above all) a click on the icon does nothing.
class NoteTaskBarIcon::ModalDialogCount : public wxModalDialogHook {
public:
    ModalDialogCount() { Register(); }
    ~ModalDialogCount() override { Unregister(); }
    bool AnyOpen() const { return m_open > 0; }

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --m_open; }

private:
    int m_open = 0;
};

wxBEGIN_EVENT_TABLE(NoteTaskBarIcon, wxTaskBarIcon)
    EVT_TASKBAR_LEFT_DOWN(NoteTaskBarIcon::OnLeftDown)
    EVT_MENU_RANGE(21000, 21999, NoteTaskBarIcon::OnMenuCommand)
    EVT_MENU_RANGE(22000, 22999, NoteTaskBarIcon::OnTemplateCommand)
wxEND_EVENT_TABLE()

NoteTaskBarIcon::NoteTaskBarIcon(NoteFrame* frame)
    : m_frame(frame), m_templatesMenu(nullptr), m_modalDialogs(std::make_unique<ModalDialogCount>())
{
    ShowHiddenState(false);
}

NoteTaskBarIcon::~NoteTaskBarIcon() = default;

void NoteTaskBarIcon::ShowHiddenState(bool hidden)
{
    if (hidden)
        SetIcon(wxIcon(tray_hidden_xpm), _("Corvel Vellumo (Hidden)"));
    else
        SetIcon(wxIcon(tray_normal_xpm), _("Corvel Vellumo"));
}

bool NoteTaskBarIcon::AppendTemplates(wxMenu* menu, int firstId, const wxString& directory)
{
    if (!wxDirExists(directory))
        return false;
    wxDir dir;
    {
        wxLogNull quiet;
        if (!dir.Open(directory))
            return false;
    }
    int count = 0;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES); more && count < MAX_TEMPLATE_ITEMS;
         more = dir.GetNext(&name)) {
        ++count;
        menu->Append(firstId + count, name);
    }
    return count > 0;
}

wxMenu* NoteTaskBarIcon::CreatePopupMenu()
{
    if (m_modalDialogs->AnyOpen())
        return nullptr;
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
        m_frame->Close(false);
        break;
    case ID_TRAY_ABOUT:
        m_frame->CreateNote(m_frame->m_appTemplatesDir + "/helps", "About", true);
        break;
    case ID_TRAY_HELP:
        m_frame->OpenHelpNotes();
        break;
    case ID_TRAY_NEW_NOTE:
        m_frame->CreateDefaultNote();
        break;
    case ID_TRAY_HIDE_ALL:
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
    if (!m_templatesMenu)
        return;
    const wxMenuItem* item = m_templatesMenu->FindItem(event.GetId());
    if (!item || item->GetItemLabel().empty())
        return;
    const wxString dir = event.GetId() < ID_TRAY_USER_TEMPLATES ? m_frame->m_appTemplatesDir
                                                                 : m_frame->m_userTemplatesDir;
    m_frame->CreateNote(dir, item->GetItemLabel(), true);
}

void NoteTaskBarIcon::OnLeftDown(wxTaskBarIconEvent&)
{
    if (m_modalDialogs->AnyOpen())
        return;
    if (m_frame->m_allHidden) {
        ShowHiddenState(false);
        m_frame->HideAllNotes(false);
    } else {
        m_frame->CreateDefaultNote();
    }
}
