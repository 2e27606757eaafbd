// NoteBody: a note's rich text, painted or in its editing control, and its stored form.
#include "vellumo/note/note_body.h"

#include <wx/dc.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>

#include "wxcommon/rich_text_body.h"
#include "wxcommon/wx_text.h"

// The buffer exists only until MakeControl moves the text into a control. Its basic style mirrors
// a control's defaults: a line spacing of 10 is single spacing in the toolkit's tenths of a line.
NoteBody::NoteBody(const wxColour& text) : m_buffer(std::make_unique<wxRichTextBuffer>()), m_textColour(text)
{
    wxRichTextAttr basic;
    basic.SetFont(NoteBodyFont());
    basic.SetTextColour(text);
    basic.SetAlignment(wxTEXT_ALIGNMENT_LEFT);
    basic.SetLineSpacing(10);
    basic.SetParagraphSpacingAfter(10);
    basic.SetParagraphSpacingBefore(0);
    wxTextAttrDimensions& margins = basic.GetTextBoxAttr().GetMargins();
    // Pointers are taken so that the loop writes the 5-pixel margin into the attribute's own four
    // dimensions rather than into copies.
    for (wxTextAttrDimension* side : {&margins.GetLeft(), &margins.GetRight(), &margins.GetTop(), &margins.GetBottom()})
        side->SetValue(5, wxTEXT_ATTR_UNITS_PIXELS);
    m_buffer->SetBasicStyle(basic);
}

wxRichTextCtrl* NoteBody::MakeControl(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& paper)
{
    // A second call returns the existing control. By then the buffer has been released, so there
    // would be nothing left to read.
    if (m_control)
        return m_control;
    // The XML and the modified mark must be read while m_control is still null. Once it is set,
    // GetXml and Buffer() read the new control's empty buffer.
    const wxString xml = GetXml();
    const bool dirty = m_dirty;
    m_control = new wxRichTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, size,
                                   wxRE_MULTILINE | wxTE_AUTO_URL | wxNO_BORDER, wxDefaultValidator, "text");
    m_control->SetFont(NoteBodyFont());
    m_control->SetBackgroundColour(paper);
    wxRichTextAttr attr = m_control->GetBasicStyle();
    attr.SetTextColour(m_textColour);
    m_control->SetBasicStyle(attr);
    m_control->SetForegroundColour(m_textColour);
    // From here every Buffer() call goes to the control's buffer, and Paint returns at once.
    m_buffer.reset();
    m_control->SetEditable(!m_unreadable);
    // SetXml clears the modified mark, so the mark that was captured is put back afterwards.
    SetXml(xml);
    if (dirty)
        m_control->MarkDirty();
    return m_control;
}

wxRichTextBuffer& NoteBody::Buffer()
{
    // m_buffer is null once the control exists, so the control must be checked first.
    return m_control ? m_control->GetBuffer() : *m_buffer;
}

const wxRichTextBuffer& NoteBody::Buffer() const
{
    return m_control ? m_control->GetBuffer() : *m_buffer;
}

wxString NoteBody::GetXml() const
{
    const wxRichTextBuffer& buffer = Buffer();
    // An empty body gives an empty string rather than an empty XML document, and SetXml treats an
    // empty string as clearing the text.
    if (buffer.IsEmpty())
        return wxString();
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    // SaveFile takes a non-const buffer. A failed save gives the same empty string as an empty
    // body.
    if (!handler.SaveFile(&const_cast<wxRichTextBuffer&>(buffer), out))
        return wxString();
    const size_t size = out.GetSize();
    std::string bytes(size, '\0');
    out.CopyTo(bytes.data(), size);
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

bool NoteBody::SetXml(const wxString& xml)
{
    m_dirty = false;
    if (!m_control) {
        // On failure the buffer is reset to empty. Setting m_layoutWidth to -1 forces Paint to lay
        // out again, because Paint only reaches that test with a positive width.
        const bool ok = LoadRichTextBody(*m_buffer, xml);
        if (!ok)
            m_buffer->ResetAndClearCommands();
        m_layoutWidth = -1;
        return ok;
    }
    bool ok = true;
    // An empty string clears the control without parsing anything.
    if (xml.empty()) {
        m_control->SetValue(wxString());
    } else {
        ok = LoadRichTextBody(m_control->GetBuffer(), xml);
        if (!ok)
            m_control->SetValue(wxString());
        // Loading goes straight into the control's buffer, bypassing the control's own layout, so
        // it is invalidated, laid out and repainted here.
        m_control->GetBuffer().Invalidate(wxRICHTEXT_ALL);
        m_control->LayoutContent();
        m_control->Refresh();
    }
    // Loading is not an edit, so the control's modified flag is cleared.
    m_control->DiscardEdits();
    return ok;
}

wxString NoteBody::GetText() const
{
    return Buffer().GetText();
}

void NoteBody::SetTextColour(const wxColour& text)
{
    m_textColour = text;
    // The basic style is read from whichever buffer holds the text, so that only the colour
    // changes and the font and margins stay.
    wxRichTextAttr attr = Buffer().GetBasicStyle();
    attr.SetTextColour(text);
    if (m_control) {
        m_control->SetBasicStyle(attr);
    } else {
        m_buffer->SetBasicStyle(attr);
        m_layoutWidth = -1;
    }
}

void NoteBody::ShowUnreadable(const std::u16string& stored)
{
    m_unreadable = true;
    m_keptBody = stored;
    // A body that was never markup is the user's own words: shown as plain
    // text. Broken markup is shown as nothing rather than as tags. Nothing
    // typed here could be stored.
    wxString text = ToWx(stored);
    // Any NUL in the stored body is shown as the replacement character U+FFFD.
    text.Replace(wxString(wxUniChar(0)), wxString(wxUniChar(0xFFFD)));
    Buffer().ResetAndClearCommands();
    // Strip returns a stripped copy for the test only, so added text keeps its leading spaces. For
    // example, "  <doc" adds nothing, while "buy milk" is added as paragraphs.
    if (!text.Strip(wxString::leading).StartsWith("<"))
        Buffer().AddParagraphs(text);
    if (m_control) {
        m_control->SetEditable(false);
        m_control->LayoutContent();
        m_control->Refresh();
    } else {
        m_layoutWidth = -1;
    }
}

void NoteBody::ClearUnreadable()
{
    m_unreadable = false;
    m_keptBody.clear();
    if (m_control)
        m_control->SetEditable(true);
}

void NoteBody::MarkModified()
{
    // A mark set while there is no control is carried into the control by MakeControl.
    if (m_control)
        m_control->MarkDirty();
    else
        m_dirty = true;
}

void NoteBody::DiscardEdits()
{
    m_dirty = false;
    if (m_control)
        m_control->DiscardEdits();
}

void NoteBody::Paint(wxDC& dc, const wxRect& area)
{
    // Once a control exists it draws itself. An empty area draws nothing.
    if (m_control || area.width <= 0 || area.height <= 0)
        return;
    // Laid out and drawn as the control does it, at the control's place.
    wxRichTextDrawingContext context(m_buffer.get());
    // Layout is done at the origin, and the device origin then moves the drawing to the area's
    // place.
    const wxRect rect(wxPoint(0, 0), area.GetSize());
    // Drawn last: the origin and clipping end with the paint.
    dc.SetDeviceOrigin(area.x, area.y);
    dc.SetClippingRegion(rect);
    // The layout is reused until the width or the DC's resolution changes. For example, resizing
    // from 300 to 320 pixels wide lays the text out again.
    if (m_layoutWidth != area.width || m_layoutPpi != dc.GetPPI()) {
        m_buffer->Invalidate(wxRICHTEXT_ALL);
        m_buffer->Layout(dc, context, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
        m_layoutWidth = area.width;
        m_layoutPpi = dc.GetPPI();
    }
    // An empty selection is passed so that nothing is highlighted, and the whole text is drawn.
    m_buffer->Draw(dc, context, m_buffer->GetOwnRange(), wxRichTextSelection(), rect, 0, 0);
}
