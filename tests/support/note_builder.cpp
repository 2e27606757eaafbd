// Note files made for tests: the rich-text body both programs write, and a note built field by field.
#include "tests/support/note_builder.h"

// The prologue and the paragraph-layout attributes are the same for every body, and NoteBodyXml
// passes its paragraphs here. A body built from text and one built from raw XML therefore differ
// only in what lies between the layout tags.
std::u16string NoteBodyLayout(const std::u16string& inside)
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           u"<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
           u"  <paragraphlayout textcolor=\"#000000\" fontpointsize=\"10\" fontfamily=\"70\" fontstyle=\"90\" "
           u"fontweight=\"90\" fontunderlined=\"0\" fontface=\"Verdana\">\n" +
           inside + u"  </paragraphlayout>\n</richtext>\n";
}

std::u16string NoteBodyXml(const std::u16string& text)
{
    std::u16string paragraphs;
    // An empty text leaves paragraphs empty, so the layout holds no paragraph at all rather than
    // one empty paragraph.
    if (!text.empty()) {
        std::u16string line;
        // Closes the line gathered so far as one paragraph and starts the next one empty.
        const auto paragraph = [&] {
            paragraphs += u"    <paragraph>\n      <text>" + line + u"</text>\n    </paragraph>\n";
            line.clear();
        };
        for (const char16_t c : text) {
            switch (c) {
            case u'\n': paragraph(); break;
            case u'&': line += u"&amp;"; break;
            case u'<': line += u"&lt;"; break;
            case u'>': line += u"&gt;"; break;
            default: line += c;
            }
        }
        // The text after the last '\n' is always closed as a paragraph, even when it is empty:
        // "a\n" gives two paragraphs, the second with empty text.
        paragraph();
    }
    return NoteBodyLayout(paragraphs);
}

NoteBuilder& NoteBuilder::At(int x, int y)
{
    m_note.header.x = x;
    m_note.header.y = y;
    return *this;
}

NoteBuilder& NoteBuilder::Size(int width, int height)
{
    m_note.header.width = width;
    m_note.header.height = height;
    return *this;
}

NoteBuilder& NoteBuilder::Flags(std::uint8_t flags)
{
    m_note.header.flags = flags;
    return *this;
}

NoteBuilder& NoteBuilder::Alarm(std::int32_t alarmTime)
{
    m_note.header.alarmTime = alarmTime;
    return *this;
}

NoteBuilder& NoteBuilder::Times(std::int32_t created, std::int32_t modified)
{
    m_note.header.created = created;
    m_note.header.modified = modified;
    return *this;
}

NoteBuilder& NoteBuilder::Text(const std::u16string& text)
{
    m_note.body = NoteBodyXml(text);
    return *this;
}

NoteBuilder& NoteBuilder::Body(std::u16string body)
{
    m_note.body = std::move(body);
    return *this;
}

WriteResult NoteBuilder::WriteTo(const std::string& path) const
{
    // Writes a copy, so m_note stays as built whatever WriteNoteFile does with its argument, and
    // one builder can write several files.
    NoteFile copy = m_note;
    return WriteNoteFile(path, copy);
}
