// NoteWidget commands: the note menu, shortcuts, title, hide, trash and text formatting.
#include <cerrno>
#include <cstdio>

#include <wx/accel.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "platform/popup_menu.h"
#include "vellumo/note/note_host.h"
#include "vellumo/note/note_shared_parts.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/wx_text.h"

// The menu is shared by every note. The result is null when there are no shared parts.
wxMenu* NoteWidget::GetNoteMenu()
{
    const NoteSharedParts* parts = GetNoteSharedParts();
    return parts ? parts->Menu() : nullptr;
}

void NoteWidget::InstallAccelerators()
{
    // These ids are the ones the menu items use. OnCharHook turns a matching key into the same
    // menu event.
    wxAcceleratorEntry entries[] = {
        {wxACCEL_ALT, WXK_SPACE, ID_NOTE_SHOW_MENU}, {wxACCEL_CTRL, WXK_TAB, ID_NOTE_NEXT},
        {wxACCEL_CTRL | wxACCEL_SHIFT, WXK_TAB, ID_NOTE_PREVIOUS}, {wxACCEL_NORMAL, WXK_F2, ID_NOTE_CHANGE_TITLE},
        // Window managers take Alt+Space for their own window menu; GTK users
        // open a context menu with these two.
        {wxACCEL_SHIFT, WXK_F10, ID_NOTE_SHOW_MENU}, {wxACCEL_NORMAL, WXK_MENU, ID_NOTE_SHOW_MENU},
        {wxACCEL_CTRL, 'T', ID_NOTE_TRASH},          {wxACCEL_ALT, 'Q', ID_NOTE_MARK_HIDDEN},
        {wxACCEL_ALT, 'P', ID_NOTE_PROPERTIES},      {wxACCEL_ALT, 'F', ID_NOTE_FONT},
        {wxACCEL_ALT, 'C', ID_NOTE_TEXT_COLOUR},     {wxACCEL_CTRL, 'B', ID_NOTE_BOLD},
        {wxACCEL_CTRL, 'I', ID_NOTE_ITALIC},         {wxACCEL_CTRL, 'U', ID_NOTE_UNDERLINE},
        {wxACCEL_ALT, 'B', ID_NOTE_BULLETS},         {wxACCEL_ALT, 'N', ID_NOTE_NORMAL_STYLE},
        {wxACCEL_CTRL, 'Z', ID_NOTE_UNDO},           {wxACCEL_CTRL, 'Y', ID_NOTE_REDO},
        {wxACCEL_CTRL, 'A', ID_NOTE_SELECT_ALL},     {wxACCEL_CTRL, 'X', ID_NOTE_CUT},
        {wxACCEL_CTRL, 'C', ID_NOTE_COPY},           {wxACCEL_CTRL, 'V', ID_NOTE_PASTE},
    };
    // WXSIZEOF counts the array, so an entry added above needs no other change.
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(entries), entries));
}

void NoteWidget::OnCharHook(wxKeyEvent& event)
{
    // The note's shortcuts come before the body's own key handling (its
    // Ctrl+C, and GTK's Ctrl+Tab focus navigation), as a window's
    // accelerators do on other desktops.
    const wxAcceleratorTable* table = GetAcceleratorTable();
    // GetCommand answers -1 when no entry matches, and a missing or invalid table gives -1 too.
    const int id = table && table->IsOk() ? table->GetCommand(event) : -1;
    const NoteHost* host = GetNoteHost();
    // Unmatched keys, and every key while the session is ending, go on to the body through Skip. A
    // matched key is not skipped, so the body does not act on it a second time; for example,
    // Ctrl+C copies only once.
    if (id == -1 || (host && host->IsEndingSession())) {
        event.Skip();
        return;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void NoteWidget::OnMenuButton(wxCommandEvent&)
{
    ShowNoteMenu();
}

void NoteWidget::ShowNoteMenu()
{
    wxMenu* menu = GetNoteMenu();
    if (!menu)
        return;
    // The shared menu's check marks are set from this note's state on each opening, because
    // another note may have left them in its own state.
    menu->Check(ID_NOTE_ON_TOP, m_onTop);
    menu->Check(ID_NOTE_MINIMIZE, m_minimized);
    // The formatting items tell the style of the selection, or of the text
    // typed next at the caret; a body never edited has no caret and shows
    // its default style, which is plain.
    const bool body = HasBodyControl();
    // These are checked only when the body control exists, so opening the menu does not make the
    // control.
    menu->Check(ID_NOTE_BOLD, body && m_body->IsSelectionBold());
    menu->Check(ID_NOTE_ITALIC, body && m_body->IsSelectionItalics());
    menu->Check(ID_NOTE_UNDERLINE, body && m_body->IsSelectionUnderlined());
    const wxPoint at = m_menuButton->GetPosition();
    {
        // While a guard is alive, Destroy only hides the note and defers the real destruction.
        // Removed() tells that this happened, so nothing further is done for the note.
        ModalGuard guard(*this);
        PopupMenu(menu, at.x, at.y + 17);
        if (guard.Removed())
            return;
    }
    // The note may be going even without the guard reporting it, as when Trash was chosen from the
    // menu.
    if (IsBeingDeleted())
        return;  // trashed from the menu
    // Opening the menu acknowledges a repeating alarm that has rung.
    if (m_alarmDue && m_repeatCount > 0) {
        m_alarmDue = false;
        UpdateMenuButtonImages();
    }
    FocusBody();
}

void NoteWidget::OnCloseButton(wxCommandEvent&)
{
    if (IsGoing())
        return;
    Trash();
    FocusBody();
}

void NoteWidget::OnFormatButton(wxCommandEvent&)
{
    if (IsGoing())
        return;
    ChooseFont();
    FocusBody();
}

void NoteWidget::OnLeftDClick(wxMouseEvent&)
{
    if (!IsGoing())
        ChangeTitle();
}

void NoteWidget::OnMenuCommand(wxCommandEvent& event)
{
    // A key or a menu choice that arrives after the note was removed (the
    // menu was open meanwhile) has nothing left to act on.
    if (IsGoing())
        return;
    // This relies on the id order: the cases from ID_NOTE_FORMAT upwards use m_body, so GetBody is
    // called for them first.
    if (event.GetId() >= ID_NOTE_FORMAT)
        GetBody();
    switch (event.GetId()) {
    case ID_NOTE_SHOW_MENU: ShowNoteMenu(); break;
    case ID_NOTE_NEXT:
        // The direction is +1 for the next note and -1 for the previous one.
        if (NoteHost* host = GetNoteHost())
            host->FocusNextNote(this, 1);
        break;
    case ID_NOTE_PREVIOUS:
        if (NoteHost* host = GetNoteHost())
            host->FocusNextNote(this, -1);
        break;
    case ID_NOTE_TRASH: Trash(); break;
    case ID_NOTE_ON_TOP: SetAlwaysOnTop(!m_onTop); break;
    case ID_NOTE_MINIMIZE: SetMinimized(!m_minimized); break;
    case ID_NOTE_PROPERTIES: ShowProperties(); break;
    case ID_NOTE_MARK_HIDDEN: MarkHidden(); break;
    case ID_NOTE_CHANGE_TITLE:
        ChangeTitle();
        // The keyboard goes back to the body once the title dialog has closed.
        FocusBody();
        break;
    case ID_NOTE_FONT: ChooseFont(); break;
    case ID_NOTE_TEXT_COLOUR: ChooseTextColour(); break;
    case ID_NOTE_BOLD: m_body->ApplyBoldToSelection(); break;
    case ID_NOTE_ITALIC: m_body->ApplyItalicToSelection(); break;
    case ID_NOTE_UNDERLINE: m_body->ApplyUnderlineToSelection(); break;
    case ID_NOTE_ALIGN_LEFT: m_body->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT); break;
    case ID_NOTE_ALIGN_CENTRE: m_body->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE); break;
    case ID_NOTE_ALIGN_RIGHT: m_body->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT); break;
    case ID_NOTE_BULLETS: ApplyBullets(true); break;
    case ID_NOTE_NORMAL_STYLE: ApplyBullets(false); break;
    case ID_NOTE_UNDO: m_body->Undo(); break;
    case ID_NOTE_REDO: m_body->Redo(); break;
    case ID_NOTE_SELECT_ALL: m_body->SelectAll(); break;
    case ID_NOTE_CUT: m_body->Cut(); break;
    case ID_NOTE_COPY: m_body->Copy(); break;
    case ID_NOTE_PASTE: m_body->Paste(); break;
    default: break;
    }
}

void NoteWidget::ChangeTitle()
{
    wxString title;
    {
        ModalGuard guard(*this);
        title = wxGetTextFromUser("Enter subject or title of this note in the box below:", "Change Note Title",
                                  GetTitleLabel(), this);
        if (guard.Removed())
            return;
    }
    // Cancel also gives an empty string, so a title can never be cleared to nothing.
    if (title.empty())
        return;
    SetTitleLabel(title);
    MarkModified();
    Refresh();
}

void NoteWidget::MarkHidden()
{
    int answer = wxNO;
    {
        ModalGuard guard(*this);
        answer = wxMessageBox(
            _("Do you want to mark hidden this note?\nThis note will remain hidden until re-activated in Vellumo "
              "Manager."),
            _("Corvel Vellumo"), wxYES_NO | wxICON_QUESTION, this);
        if (guard.Removed())
            return;
    }
    if (answer != wxYES)
        return;
    // The flag is set before Save so that the stored note carries it. Close(false) lets a handler
    // veto the close.
    m_hidden = true;
    Save();
    Close(false);
}

void NoteWidget::Trash()
{
    // The user is asked only when something could be lost: the note is modified or has a file. A
    // fresh, unmodified note goes without asking.
    if (IsModified() || !m_fileName.empty()) {
        int answer = wxNO;
        {
            ModalGuard guard(*this);
            answer = wxMessageBox(_("Are you sure you want to trash this note?"), _("Corvel Vellumo"),
                                  wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this);
            if (guard.Removed())
                return;
        }
        if (answer != wxYES)
            return;
    }
    if (!m_fileName.empty()) {
        const NoteHost* host = GetNoteHost();
        const wxString dir = host ? host->NotesDir() : wxString();
        // Without a notes directory the note stays, and nothing is deleted.
        if (!wxDirExists(dir))
            return;
        // The full path, not the working directory: that is process-wide state.
        const wxString path = dir + wxFileName::GetPathSeparator() + m_fileName;
        // When KeepsOtherVersion answers true, the window goes but the file is left in place.
        if (m_hasFile && KeepsOtherVersion(path)) {
            Destroy();
            return;
        }
        // If the file cannot be removed, an error is logged and the note stays open, so the text
        // is not lost.
        if (wxFileName::Exists(path) && std::remove(ToPath(path).c_str()) != 0) {
            wxLogError(_("Unable to delete save file at:\n%s"), m_fileName);
            return;
        }
    }
    Destroy();
}

// main sets this hook at start. While it is null, ShowProperties does nothing.
NoteWidget::PropertiesDialog NoteWidget::s_propertiesDialog = nullptr;

void NoteWidget::ShowProperties()
{
    if (!s_propertiesDialog)
        return;
    {
        ModalGuard guard(*this);
        s_propertiesDialog(*this);
        if (guard.Removed())
            return;
    }
    // After the dialog the note is always marked modified. The alarm is re-armed in case the
    // repeat settings changed, and the menu button images show the new alarm state.
    MarkModified();
    RearmRepeatingAlarm();
    UpdateMenuButtonImages();
    Refresh();
    FocusBody();
}

bool NoteWidget::Destroy()
{
    // With no modal loop open, the frame is destroyed at once. Otherwise destruction waits for the
    // last ModalGuard, and the steps below make the open loops return.
    if (m_modalDepth == 0)
        return wxFrame::Destroy();
    // A second call while destruction is pending repeats nothing.
    if (m_destroyPending)
        return true;
    m_destroyPending = true;
    m_autosaveTimer.Stop();
    if (NoteHost* host = GetNoteHost()) {
        // Passing 0 cancels the note's alarm before the note is unregistered.
        host->SetAlarm(this, 0);
        host->UnregisterNote(this);
    }
    Hide();
    for (wxWindow* child : GetChildren())
        if (auto* dialog = dynamic_cast<wxDialog*>(child); dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    // The note menu is shared by every note: it is closed only when it is open for this one.
    if (wxMenu* menu = GetNoteMenu(); menu && menu->GetInvokingWindow() == this)
        ClosePopupMenu(*menu);
    return true;
}

NoteWidget::ModalGuard::~ModalGuard()
{
    // Each guard lowers m_modalDepth when it ends. The guard that brings the depth to zero carries
    // out a pending Destroy.
    if (--m_note.m_modalDepth == 0 && m_note.m_destroyPending)
        m_note.wxFrame::Destroy();
}

void NoteWidget::ChooseFont()
{
    GetBody();
    wxRichTextAttr attr;
    // When there is no style at the caret, as in an empty body, the default style is used instead.
    if (!m_body->GetStyle(m_body->GetInsertionPoint(), attr))
        attr = m_body->GetDefaultStyle();
    wxFont font;
    {
        ModalGuard guard(*this);
        font = wxGetFontFromUser(this, attr.GetFont(), wxString());
        if (guard.Removed())
            return;
    }
    // A cancelled font dialog gives an invalid font, and nothing changes.
    if (!font.IsOk())
        return;
    attr.SetFont(font);
    // Only the font flag is kept, so applying the attribute leaves the selection's other
    // attributes as they are.
    attr.SetFlags(wxTEXT_ATTR_FONT);
    long from = 0, to = 0;
    m_body->GetSelection(&from, &to);
    // Without a selection, the font applies to the text typed next.
    if (from != to)
        m_body->SetStyle(from, to, attr);
    else
        m_body->SetDefaultStyle(attr);
    m_body->SetFocus();
    // The body is marked modified in both branches, including the one that only changes the style
    // for text typed next.
    m_body->MarkDirty();
}

void NoteWidget::ChooseTextColour()
{
    GetBody();
    wxRichTextAttr attr;
    if (!m_body->GetStyle(m_body->GetInsertionPoint(), attr))
        attr = m_body->GetDefaultStyle();
    wxColour colour;
    {
        ModalGuard guard(*this);
        colour = wxGetColourFromUser(this, attr.GetTextColour(), wxString());
        if (guard.Removed())
            return;
    }
    if (!colour.IsOk())
        return;
    attr.SetTextColour(colour);
    attr.SetFlags(wxTEXT_ATTR_TEXT_COLOUR);
    const wxRichTextRange range = m_body->GetSelectionRange();
    // GetSelectionRange gives an end of -1 when nothing is selected.
    if (range.GetEnd() >= 0)
        m_body->SetStyle(range, attr);
    else
        m_body->SetDefaultStyle(attr);
    m_body->SetFocus();
    m_body->MarkDirty();
}

void NoteWidget::ApplyBullets(bool on)
{
    const NoteSharedParts* parts = GetNoteSharedParts();
    if (!parts)
        return;
    GetBody();
    const wxRichTextRange range = m_body->GetSelectionRange();
    // With no selection, both ends are negative. BeginSymbolBullet and EndStyle push or pop the
    // style used for text typed at the caret.
    if (range.GetStart() < 0 && range.GetEnd() < 0) {
        if (on)
            m_body->GetBuffer().BeginSymbolBullet(NoteSharedParts::BulletSymbol(), 0,
                                                  NoteSharedParts::BULLET_SUB_INDENT, wxTEXT_ATTR_BULLET_STYLE_SYMBOL);
        else
            m_body->GetBuffer().EndStyle();
        // Typed characters take only character attributes from the begun
        // style, and Enter copies the caret's paragraph; so the caret's
        // paragraph itself changes, and the lines typed after it follow.
        const long caret = m_body->GetInsertionPoint();
        if (wxRichTextParagraph* para = m_body->GetBuffer().GetParagraphAtPosition(caret)) {
            const wxRichTextAttr& style = on ? parts->BulletStyle() : parts->NormalStyle();
            // A paragraph's range includes its closing position, so an empty paragraph has length
            // 1 and takes the branch below.
            if (para->GetRange().GetLength() > 1) {
                m_body->SetStyleEx(para->GetRange(), style,
                                   wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
            } else {
                // An empty paragraph has no range to style; set its attributes directly.
                para->GetAttributes().Apply(style);
                // Setting attributes directly skips undo and layout, so the buffer is invalidated
                // and laid out again by hand.
                m_body->GetBuffer().Invalidate(wxRICHTEXT_ALL);
                m_body->LayoutContent();
                m_body->Refresh();
            }
        }
        return;
    }
    // With a selection, the bullet or normal paragraph style is applied over the selected range.
    m_body->SetStyle(range, on ? parts->BulletStyle() : parts->NormalStyle());
}
