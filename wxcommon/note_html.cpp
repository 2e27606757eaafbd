// A note body as an HTML page: what the Manager exports.
#include "wxcommon/note_html.h"

#include <wx/mstream.h>
#include <wx/richtext/richtexthtml.h>

#include "wxcommon/rich_text_body.h"

namespace {

constexpr int NUMBERED_STYLES = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_LETTERS_UPPER |
                                wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER |
                                wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER;

/// The bullet style under which the HTML writer opens the list that fits: it
/// knows the numbering styles only bare (Arabic only with its period), and
/// takes any other style for a bulleted list.
int WriterListStyle(int style)
{
    if (style & wxTEXT_ATTR_BULLET_STYLE_ARABIC)
        return wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD;
    if (style & NUMBERED_STYLES)
        return style & NUMBERED_STYLES;
    return style;
}

/// Readies the buffer's paragraphs for the HTML writer, which writes a list
/// item only for a bulleted paragraph with a left indent, while the note's
/// bullets sit at indent 0. Every bulleted paragraph moves one tenth of a
/// millimetre right, which keeps the order of indents that nests the lists.
/// A paragraph that merely says "no bullet" loses the attribute, which would
/// keep the writer from closing it.
void PrepareLists(wxRichTextBuffer& buffer)
{
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!paragraph)
            continue;
        const wxRichTextAttr combined = paragraph->GetCombinedAttributes();
        if (!combined.HasBulletStyle())
            continue;
        wxRichTextAttr& own = paragraph->GetAttributes();
        if (combined.GetBulletStyle() == wxTEXT_ATTR_BULLET_STYLE_NONE) {
            own.SetFlags(own.GetFlags() & ~wxTEXT_ATTR_BULLET_STYLE);
            continue;
        }
        own.SetBulletStyle(WriterListStyle(combined.GetBulletStyle()));
        own.SetLeftIndent(combined.GetLeftIndent() + 1, combined.GetLeftSubIndent());
    }
}

/// The writer copies text into the page as it stands, so text that reads as
/// markup ("<", "&") would become markup. The buffer is the writer's own copy.
void EscapeText(wxRichTextCompositeObject& parent)
{
    for (wxRichTextObjectList::compatibility_iterator node = parent.GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        wxRichTextObject* child = node->GetData();
        if (auto* text = dynamic_cast<wxRichTextPlainText*>(child)) {
            wxString escaped;
            escaped.reserve(text->GetText().length());
            for (const wxUniChar c : text->GetText()) {
                if (c == '&')
                    escaped += "&amp;";
                else if (c == '<')
                    escaped += "&lt;";
                else if (c == '>')
                    escaped += "&gt;";
                else
                    escaped += c;
            }
            text->SetText(escaped);
        } else if (auto* composite = dynamic_cast<wxRichTextCompositeObject*>(child)) {
            EscapeText(*composite);
        }
    }
}

}  // namespace

HtmlResult NoteBodyToHtml(const wxString& body, const wxRichTextAttr& basicStyle, std::string& html)
{
    wxRichTextBuffer buffer;
    buffer.SetBasicStyle(basicStyle);
    if (!LoadRichTextBody(buffer, body))
        return HtmlResult::UnreadableBody;
    PrepareLists(buffer);
    EscapeText(buffer);
    wxRichTextHTMLHandler writer("HTML", "html", wxRICHTEXT_TYPE_HTML);
    writer.SetEncoding("UTF-8");
    wxMemoryOutputStream out;
    if (!writer.SaveFile(&buffer, out))
        return HtmlResult::WriterFailed;
    html.assign(out.GetSize(), '\0');
    out.CopyTo(html.data(), html.size());
    // The writer leaves the encoding unsaid, and a browser would guess one:
    // text beyond ASCII came out garbled.
    if (const std::size_t head = html.find("<head>"); head != std::string::npos)
        html.insert(head + 6, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    return HtmlResult::Ok;
}
