// NoteBody: a note's rich text, painted from a buffer until it is first edited, then held by a rich-text control.
#pragma once

#include <memory>
#include <string>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/richtext/richtextctrl.h>

class wxDC;

/// The text of one note and its stored form (rich-text XML). Most notes are
/// only looked at, and a rich-text control per note would double the note
/// program's start-up time and memory: the note paints the text from a
/// buffer (Paint) until the body is first needed for editing (MakeControl).
/// The note window owns this object; the control, once made, is the note
/// window's child.
class NoteBody {
public:
    /// An empty body in the text colour, with the base style and margins a
    /// rich-text control gives its own buffer, so that the painted text is
    /// laid out as the control will lay it out.
    explicit NoteBody(const wxColour& text);
    NoteBody(const NoteBody&) = delete;
    NoteBody& operator=(const NoteBody&) = delete;

    /// The editing control; null while the text is painted.
    wxRichTextCtrl* Control() const { return m_control; }
    /// Makes the editing control, a child of parent of the given size on the
    /// paper colour, and moves the text over through its stored form, exactly
    /// as a save and a load would carry it; the modified mark goes with it.
    wxRichTextCtrl* MakeControl(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& paper);

    /// The buffer the text lives in: the control's once it exists.
    wxRichTextBuffer& Buffer();
    const wxRichTextBuffer& Buffer() const;

    /// The stored form; empty for an empty body.
    wxString GetXml() const;
    /// Replaces the text with a stored form and clears the modified mark;
    /// false, with the body empty, when the document cannot be read.
    bool SetXml(const wxString& xml);
    /// The plain text, as the control's GetValue() gives it.
    wxString GetText() const;
    /// The text colour of the base style.
    void SetTextColour(const wxColour& text);

    /// Shows a stored body that could not be read as read-only plain text,
    /// and keeps it byte for byte for every save.
    void ShowUnreadable(const std::u16string& stored);
    /// A readable body was loaded: the body is editable again.
    void ClearUnreadable();
    bool IsUnreadable() const { return m_unreadable; }
    const std::u16string& KeptBody() const { return m_keptBody; }

    bool IsModified() const { return m_dirty || (m_control && m_control->IsModified()); }
    void MarkModified();
    void DiscardEdits();

    /// Draws the painted text into area of dc (the body's place in the note),
    /// laid out again only when the width or the resolution changed. Only
    /// while there is no control.
    void Paint(wxDC& dc, const wxRect& area);

private:
    wxRichTextCtrl* m_control = nullptr;
    /// The text while there is no control.
    std::unique_ptr<wxRichTextBuffer> m_buffer;
    /// Modified mark for changes made while there is no control.
    bool m_dirty = false;
    /// The width and resolution the painted text was laid out for.
    int m_layoutWidth = -1;
    wxSize m_layoutPpi;
    wxColour m_textColour;
    /// The stored body this program could not read, kept byte for byte.
    bool m_unreadable = false;
    std::u16string m_keptBody;
};
