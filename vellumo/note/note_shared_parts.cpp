// NoteSharedParts: the note menu and the paragraph styles every note window shares.
#include "vellumo/note/note_shared_parts.h"

#include "platform/menu_accel.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/rich_text_body.h"

namespace {

// The installed parts: null until SetNoteSharedParts is called and again after it is called with
// null.
NoteSharedParts* g_parts = nullptr;

// The Format submenu is appended into the main menu below, so the returned menu owns it and
// deletes it with itself.
std::unique_ptr<wxMenu> BuildNoteMenu()
{
    auto* format = new wxMenu;
    format->Append(ID_NOTE_FONT, _("Font...\tAlt+F"));
    format->Append(ID_NOTE_TEXT_COLOUR, _("Text Color...\tAlt+C"));
    format->AppendSeparator();
    format->AppendCheckItem(ID_NOTE_BOLD, _("Bold\tCtrl+B"));
    format->AppendCheckItem(ID_NOTE_ITALIC, _("Italic\tCtrl+I"));
    format->AppendCheckItem(ID_NOTE_UNDERLINE, _("Underline\tCtrl+U"));
    format->AppendSeparator();
    format->Append(ID_NOTE_ALIGN_LEFT, _("Left Align"));
    format->Append(ID_NOTE_ALIGN_CENTRE, _("Centre"));
    format->Append(ID_NOTE_ALIGN_RIGHT, _("Right Align"));
    format->AppendSeparator();
    format->Append(ID_NOTE_BULLETS, _("Bullet Style\tAlt+B"));
    format->Append(ID_NOTE_NORMAL_STYLE, _("Normal Style\tAlt+N"));

    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(ID_NOTE_ON_TOP, _("Always on top"));
    menu->AppendSeparator();
    wxMenuItem* next = menu->Append(ID_NOTE_NEXT, _("Next Note\tCtrl+Tab"));
    // The key itself works through the note's accelerator table.
    ShowCtrlTabOnMenuItem(next);
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_NOTE_MINIMIZE, _("Minimize"));
    menu->Append(ID_NOTE_MARK_HIDDEN, _("Mark Hidden\tAlt+Q"));
    menu->AppendSeparator();
    menu->Append(ID_NOTE_CHANGE_TITLE, _("Change Title...\tF2"));
    menu->Append(ID_NOTE_PROPERTIES, _("Properties...\tAlt+P"));
    menu->Append(ID_NOTE_FORMAT, _("Format"), format);
    menu->AppendSeparator();
    menu->Append(ID_NOTE_TRASH, _("Trash\tCtrl+T"));
    return menu;
}

} // namespace

wxString NoteSharedParts::BulletSymbol()
{
    return wxString::FromUTF8("\xE2\x80\xA2");
}

// Both paragraph styles take the body font's point size, so bulleting and then returning to normal
// style leave the text size unchanged.
NoteSharedParts::NoteSharedParts() : m_menu(BuildNoteMenu())
{
    // The size of the body's own font: bulleting a selection sets it too.
    const int size = NoteBodyFont().GetPointSize();
    m_bulletStyle.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_SYMBOL);
    m_bulletStyle.SetBulletText(BulletSymbol());
    // The first line starts at no indent and wrapped lines start BULLET_SUB_INDENT, 3 mm, further
    // in.
    m_bulletStyle.SetLeftIndent(0, BULLET_SUB_INDENT);
    m_bulletStyle.SetFontSize(size);
    // Only the flagged attributes are applied, so this style leaves the selection's colour, weight
    // and other attributes as they are.
    m_bulletStyle.SetFlags(wxTEXT_ATTR_BULLET_STYLE | wxTEXT_ATTR_BULLET_TEXT | wxTEXT_ATTR_LEFT_INDENT |
                           wxTEXT_ATTR_FONT_POINT_SIZE);
    // This style undoes the bullet style's flagged attributes: no bullet, no indent and the same
    // point size.
    m_normalStyle.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_NONE);
    m_normalStyle.SetLeftIndent(0, 0);
    m_normalStyle.SetFontSize(size);
    m_normalStyle.SetFlags(wxTEXT_ATTR_BULLET_STYLE | wxTEXT_ATTR_LEFT_INDENT | wxTEXT_ATTR_FONT_POINT_SIZE);
}

NoteSharedParts* GetNoteSharedParts()
{
    return g_parts;
}

// No ownership passes here: the caller keeps the parts alive for as long as any note may use them.
void SetNoteSharedParts(NoteSharedParts* parts)
{
    g_parts = parts;
}
