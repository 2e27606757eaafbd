// Loading a note body: expat reads the rich-text XML into the element tree that
// wxRichTextXMLHandler imports, cut to the shape wxRichTextCtrl can lay out.
#include "wxcommon/rich_text_body.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <expat.h>
#include <wx/richtext/richtextxml.h>
#include <wx/xml/xml.h>

// wxRichTextXMLHandler::LoadFile is not used, for three reasons. Its wxXmlDocument
// adds each piece of character data expat hands over (a line, an entity, 1 KiB of
// input) to all the text read before it, so a long text takes time in the square of
// its length. Its tree is freed and imported, and the buffer later saved, by
// recursion as deep as the document nests. And it loads shapes wxRichTextCtrl cannot
// lay out: the first keystroke in a paragraph layout nested in another, or in text
// outside a paragraph, crashes the control. Here expat builds the same tree in one
// pass, except that boxes below the top level hand their paragraphs up to it and
// leaves outside a paragraph get one; the handler then imports it as LoadFile would.

namespace {

/// Elements open at once, the root included, beyond which a body is refused. The
/// program's own bodies nest six deep (richtext, paragraphlayout, paragraph, text,
/// properties, property); a table in a text box a dozen.
constexpr std::size_t MAX_DEPTH = 64;

/// <property> elements kept in one <properties>: the buffer files each one after a
/// linear search of those it has.
constexpr int MAX_PROPERTIES = 256;

/// What wxRichTextXMLHandler makes of an element, by its name.
enum class Kind {
    Box,  ///< paragraphlayout, textbox, cell, table: a box of paragraphs
    Paragraph,
    Leaf,  ///< text, symbol, image
    Field,
    Properties,
    Other,  ///< nothing: the handler passes over it
};

Kind KindOf(const char* name)
{
    struct Entry {
        const char* name;
        Kind kind;
    };
    static const Entry kinds[] = {
        {"paragraph", Kind::Paragraph},
        {"text", Kind::Leaf},
        {"symbol", Kind::Leaf},
        {"image", Kind::Leaf},
        {"field", Kind::Field},
        {"properties", Kind::Properties},
        {"paragraphlayout", Kind::Box},
        {"textbox", Kind::Box},
        {"cell", Kind::Box},
        {"table", Kind::Box},
    };
    for (const Entry& entry : kinds) {
        if (std::strcmp(name, entry.name) == 0)
            return entry.kind;
    }
    return Kind::Other;
}

/// What an open element of the document is to the reader.
enum class Role {
    Root,  ///< <richtext>
    Layout,  ///< a child of the root: the buffer takes its attributes and its paragraphs
    Flattened,  ///< a box below the top level: its paragraphs move up to the top level
    Paragraph,
    Leaf,  ///< text, symbol, image: copied with everything in it
    Field,  ///< keeps only its properties: anything else would be laid out as a box of its own
    Properties,
    Copy,  ///< inside a leaf: copied as it is
    Skipped,  ///< the handler would pass over it and everything in it
};

struct Frame {
    Role role;
    wxXmlNode* node = nullptr;  ///< the copy of the element, if it has one
    wxXmlNode* last = nullptr;  ///< the copy's last child so far
    int count = 0;  ///< properties kept (0 or 1), or for <properties> the property elements seen
};

wxString FromUtf8(const char* text)
{
    return wxString::FromUTF8Unchecked(text);
}

wxXmlNode* NewElement(const wxString& name, wxXmlAttribute* attributes)
{
    return new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, name, wxString(), attributes);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

/// The handler reads hex digits (colours, pictures) with wxHexToDec, which takes
/// upper case only and asserts on anything else. Lower case becomes upper case;
/// false if the text has anything but hex digits.
bool MakeUpperHex(std::string& text)
{
    for (char& c : text) {
        if (!IsHexDigit(c))
            return false;
        if (c >= 'a')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return true;
}

/// An attribute's value as the handler can read it, or false to leave it out:
/// a colour given as '#' and hex digits needs six of them.
bool ReadableValue(const char* name, const char* value, std::string& readable)
{
    readable = value;
    if ((std::strcmp(name, "textcolor") != 0 && std::strcmp(name, "bgcolor") != 0) || readable.empty() ||
        readable[0] != '#')
        return true;
    std::string digits = readable.substr(1, 6);
    if (digits.size() < 6 || !MakeUpperHex(digits))
        return false;
    readable.replace(1, 6, digits);
    return true;
}

/// The element expat reports. The attributes are chained in one pass:
/// wxXmlNode::AddAttribute walks the whole chain for each one.
wxXmlNode* MakeElement(const char* name, const char** attributes)
{
    std::size_t n = 0;
    while (attributes[n])
        n += 2;
    wxXmlAttribute* first = nullptr;
    std::string value;
    while (n > 0) {
        n -= 2;
        if (ReadableValue(attributes[n], attributes[n + 1], value))
            first = new wxXmlAttribute(FromUtf8(attributes[n]), wxString::FromUTF8Unchecked(value), first);
    }
    return NewElement(FromUtf8(name), first);
}

bool HasValue(const char** attributes, const char* name)
{
    for (; *attributes; attributes += 2) {
        if (std::strcmp(attributes[0], name) == 0)
            return attributes[1][0] != '\0';
    }
    return false;
}

/// An element with the name and attributes of another, and nothing in it.
wxXmlNode* EmptyCopy(const wxXmlNode& element)
{
    wxXmlAttribute* first = nullptr;
    wxXmlAttribute* last = nullptr;
    for (const wxXmlAttribute* a = element.GetAttributes(); a; a = a->GetNext()) {
        auto* copy = new wxXmlAttribute(a->GetName(), a->GetValue());
        if (last)
            last->SetNext(copy);
        else
            first = copy;
        last = copy;
    }
    return NewElement(element.GetName(), first);
}

void Append(wxXmlNode* parent, wxXmlNode*& last, wxXmlNode* child)
{
    parent->InsertChildAfter(child, last);
    last = child;
}

bool IsWhiteOnly(const char* text, int length)
{
    return std::all_of(text, text + length, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

/// One pass of expat over a document, building the tree as it goes: nothing
/// recurses, and each byte of text is copied a fixed number of times.
class BodyReader {
public:
    /// The document's <richtext> element, cut to the buffer's shape; null if the
    /// document cannot be read.
    std::unique_ptr<wxXmlNode> Read(const char* data, std::size_t size);

private:
    void Start(const char* name, const char** attributes);
    void End();
    void Characters(const char* text, int length);
    void StartCdata();
    void Comment(const char* text);
    void Instruction(const char* target, const char* data);

    void StartTopLevel(Kind kind, const char* name, const char** attributes);
    void StartInBox(Kind kind, const char* name, const char** attributes);
    void StartInParagraph(Kind kind, const char* name, const char** attributes);
    void StartLeaf(Kind kind, const char* name, const char** attributes);
    void StartParagraph(wxXmlNode* paragraph);
    /// Copies the owner's first <properties>; the handler reads every one it finds.
    void StartProperties(std::size_t owner, wxXmlNode* parent, wxXmlNode*& last, const char** attributes);
    void Push(Role role, wxXmlNode* node = nullptr) { m_open.push_back(Frame{role, node}); }
    void MakePictureDataReadable(wxXmlNode& data);
    /// The text node the character data since the last event went to gets its content.
    void EndText();
    void Refuse();

    XML_Parser m_parser = nullptr;
    bool m_refused = false;
    std::vector<Frame> m_open;
    std::unique_ptr<wxXmlNode> m_root;
    wxXmlNode* m_rootLast = nullptr;
    wxXmlNode* m_layout = nullptr;  ///< the top-level box paragraphs go to
    wxXmlNode* m_layoutLast = nullptr;
    wxXmlNode* m_paragraph = nullptr;  ///< the paragraph leaves go to, if one is open
    wxXmlNode* m_paragraphLast = nullptr;
    wxXmlNode* m_text = nullptr;  ///< the text or CDATA node taking character data
    std::string m_pending;  ///< its content so far
};

std::unique_ptr<wxXmlNode> BodyReader::Read(const char* data, std::size_t size)
{
    // The bytes come from a wxString: UTF-8, whatever the document declares.
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                               XML_ParserFree);
    if (!parser)
        return nullptr;
    m_parser = parser.get();
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(
        m_parser,
        [](void* self, const XML_Char* name, const XML_Char** attributes) {
            static_cast<BodyReader*>(self)->Start(name, attributes);
        },
        [](void* self, const XML_Char*) { static_cast<BodyReader*>(self)->End(); });
    XML_SetCharacterDataHandler(m_parser, [](void* self, const XML_Char* text, int length) {
        static_cast<BodyReader*>(self)->Characters(text, length);
    });
    XML_SetCdataSectionHandler(
        m_parser, [](void* self) { static_cast<BodyReader*>(self)->StartCdata(); },
        [](void* self) { static_cast<BodyReader*>(self)->EndText(); });
    XML_SetCommentHandler(m_parser,
                          [](void* self, const XML_Char* text) { static_cast<BodyReader*>(self)->Comment(text); });
    XML_SetProcessingInstructionHandler(m_parser, [](void* self, const XML_Char* target, const XML_Char* text) {
        static_cast<BodyReader*>(self)->Instruction(target, text);
    });
    // No body carries a document type; its entities and attribute defaults would only
    // give a hostile one more ways to grow.
    XML_SetStartDoctypeDeclHandler(m_parser, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<BodyReader*>(self)->Refuse();
    });

    do {
        const int piece = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        size -= static_cast<std::size_t>(piece);
        if (XML_Parse(m_parser, data, piece, size == 0) != XML_STATUS_OK)
            return nullptr;
        data += piece;
    } while (size > 0);
    if (m_refused)
        return nullptr;
    return std::move(m_root);
}

void BodyReader::Refuse()
{
    m_refused = true;
    XML_StopParser(m_parser, XML_FALSE);
}

void BodyReader::Start(const char* name, const char** attributes)
{
    if (m_refused)
        return;
    EndText();
    if (m_open.size() >= MAX_DEPTH) {
        Refuse();
        return;
    }
    if (m_open.empty()) {
        if (std::strcmp(name, "richtext") != 0) {
            Refuse();
            return;
        }
        m_root.reset(MakeElement(name, attributes));
        Push(Role::Root, m_root.get());
        return;
    }

    const Kind kind = KindOf(name);
    const std::size_t top = m_open.size() - 1;
    switch (m_open[top].role) {
    case Role::Root:
        StartTopLevel(kind, name, attributes);
        break;
    case Role::Layout:
    case Role::Flattened:
        StartInBox(kind, name, attributes);
        break;
    case Role::Paragraph:
        StartInParagraph(kind, name, attributes);
        break;
    case Role::Leaf:
        if (kind == Kind::Properties) {
            StartProperties(top, m_open[top].node, m_open[top].last, attributes);
            break;
        }
        [[fallthrough]];
    case Role::Copy: {
        wxXmlNode* element = MakeElement(name, attributes);
        Append(m_open[top].node, m_open[top].last, element);
        Push(Role::Copy, element);
        break;
    }
    case Role::Field:
        if (kind == Kind::Properties)
            StartProperties(top, m_open[top].node, m_open[top].last, attributes);
        else
            Push(Role::Skipped);
        break;
    case Role::Properties:
        // A property without a name trips an assertion in the buffer.
        if (std::strcmp(name, "property") == 0 && HasValue(attributes, "name") &&
            m_open[top].count++ < MAX_PROPERTIES) {
            wxXmlNode* element = MakeElement(name, attributes);
            Append(m_open[top].node, m_open[top].last, element);
            Push(Role::Copy, element);
        } else {
            Push(Role::Skipped);
        }
        break;
    case Role::Skipped:
        Push(Role::Skipped);
        break;
    }
}

void BodyReader::StartTopLevel(Kind kind, const char* name, const char** attributes)
{
    if (std::strcmp(name, "richtext-version") == 0) {
        Push(Role::Skipped);
        return;
    }
    if (kind == Kind::Paragraph || kind == Kind::Leaf || kind == Kind::Field) {
        // Outside any box: a box without attributes takes it.
        if (!m_layout) {
            m_layout = NewElement("paragraphlayout", nullptr);
            m_layoutLast = nullptr;
            Append(m_root.get(), m_rootLast, m_layout);
        }
        StartInBox(kind, name, attributes);
        return;
    }
    // Whatever its name, the handler reads a child of the root into the buffer itself.
    m_layout = MakeElement(name, attributes);
    m_layoutLast = nullptr;
    m_paragraph = nullptr;
    Append(m_root.get(), m_rootLast, m_layout);
    Push(Role::Layout, m_layout);
}

void BodyReader::StartInBox(Kind kind, const char* name, const char** attributes)
{
    switch (kind) {
    case Kind::Paragraph:
        StartParagraph(MakeElement(name, attributes));
        break;
    case Kind::Leaf:
    case Kind::Field:
        // Leaves outside a paragraph share one until the next paragraph or box.
        if (!m_paragraph)
            StartParagraph(nullptr);
        StartLeaf(kind, name, attributes);
        break;
    case Kind::Box:
        m_paragraph = nullptr;
        Push(Role::Flattened);
        break;
    case Kind::Properties:
        if (m_open.back().role == Role::Layout) {
            StartProperties(m_open.size() - 1, m_layout, m_layoutLast, attributes);
            break;
        }
        [[fallthrough]];
    case Kind::Other:
        Push(Role::Skipped);
        break;
    }
}

void BodyReader::StartInParagraph(Kind kind, const char* name, const char** attributes)
{
    const std::size_t top = m_open.size() - 1;
    wxXmlNode* const paragraph = m_open[top].node;
    switch (kind) {
    case Kind::Leaf:
    case Kind::Field:
        // After a box or a paragraph inside it, the rest of a paragraph goes on in a
        // paragraph of its own, with the same attributes.
        if (!m_paragraph) {
            m_paragraph = EmptyCopy(*paragraph);
            m_paragraphLast = nullptr;
            Append(m_layout, m_layoutLast, m_paragraph);
        }
        StartLeaf(kind, name, attributes);
        break;
    case Kind::Paragraph:
        StartParagraph(MakeElement(name, attributes));
        break;
    case Kind::Box:
        m_paragraph = nullptr;
        Push(Role::Flattened);
        break;
    case Kind::Properties:
        if (m_paragraph == paragraph) {
            StartProperties(top, m_paragraph, m_paragraphLast, attributes);
            break;
        }
        [[fallthrough]];
    case Kind::Other:
        Push(Role::Skipped);
        break;
    }
}

void BodyReader::StartParagraph(wxXmlNode* paragraph)
{
    const bool implicit = !paragraph;
    m_paragraph = implicit ? NewElement("paragraph", nullptr) : paragraph;
    m_paragraphLast = nullptr;
    Append(m_layout, m_layoutLast, m_paragraph);
    if (!implicit)
        Push(Role::Paragraph, m_paragraph);
}

void BodyReader::StartLeaf(Kind kind, const char* name, const char** attributes)
{
    wxXmlNode* leaf = MakeElement(name, attributes);
    Append(m_paragraph, m_paragraphLast, leaf);
    Push(kind == Kind::Field ? Role::Field : Role::Leaf, leaf);
}

void BodyReader::StartProperties(std::size_t owner, wxXmlNode* parent, wxXmlNode*& last, const char** attributes)
{
    if (m_open[owner].count++ > 0) {
        Push(Role::Skipped);
        return;
    }
    wxXmlNode* properties = MakeElement("properties", attributes);
    Append(parent, last, properties);
    Push(Role::Properties, properties);
}

void BodyReader::End()
{
    if (m_refused)
        return;
    EndText();
    const Frame frame = m_open.back();
    m_open.pop_back();
    if (frame.role == Role::Layout || frame.role == Role::Flattened || frame.role == Role::Paragraph)
        m_paragraph = nullptr;
    else if (frame.role == Role::Copy && m_open.back().role == Role::Leaf && frame.node->GetName() == "data" &&
             m_open.back().node->GetName() == "image")
        MakePictureDataReadable(*frame.node);
}

void BodyReader::Characters(const char* text, int length)
{
    if (m_refused || m_open.empty())
        return;
    Frame& top = m_open.back();
    if (top.role != Role::Leaf && top.role != Role::Copy)
        return;
    // As wxXmlDocument does it: a run of character data that starts with a piece of
    // white space only leaves that piece out.
    if (!m_text) {
        if (IsWhiteOnly(text, length))
            return;
        m_text = new wxXmlNode(wxXML_TEXT_NODE, "text");
        Append(top.node, top.last, m_text);
    }
    m_pending.append(text, static_cast<std::size_t>(length));
}

void BodyReader::StartCdata()
{
    if (m_refused)
        return;
    EndText();
    Frame& top = m_open.back();
    if (top.role != Role::Leaf && top.role != Role::Copy)
        return;
    m_text = new wxXmlNode(wxXML_CDATA_SECTION_NODE, "cdata");
    Append(top.node, top.last, m_text);
}

void BodyReader::Comment(const char* text)
{
    if (m_refused || m_open.empty())
        return;
    EndText();
    Frame& top = m_open.back();
    if (top.role == Role::Leaf || top.role == Role::Copy)
        Append(top.node, top.last, new wxXmlNode(wxXML_COMMENT_NODE, "comment", FromUtf8(text)));
}

void BodyReader::Instruction(const char* target, const char* data)
{
    if (m_refused || m_open.empty())
        return;
    EndText();
    Frame& top = m_open.back();
    if (top.role == Role::Leaf || top.role == Role::Copy)
        Append(top.node, top.last, new wxXmlNode(wxXML_PI_NODE, FromUtf8(target), FromUtf8(data)));
}

void BodyReader::MakePictureDataReadable(wxXmlNode& data)
{
    // The handler takes the data from every piece of <data> in turn. A picture whose
    // data is not all hex digits is left without any, and dropped after the import.
    for (wxXmlNode* piece = data.GetChildren(); piece; piece = piece->GetNext()) {
        const wxString& content = piece->GetContent();
        bool lower = false;
        for (const wxUniChar c : content) {
            if (c.IsAscii() && IsHexDigit(static_cast<char>(c))) {
                lower = lower || c >= 'a';
            } else {
                piece->SetContent(wxString());
                lower = false;
                break;
            }
        }
        if (lower)
            piece->SetContent(content.Upper());
    }
}

void BodyReader::EndText()
{
    if (!m_text)
        return;
    m_text->SetContent(wxString::FromUTF8Unchecked(m_pending.data(), m_pending.size()));
    m_pending.clear();
    m_text = nullptr;
}

/// A number in a document (<symbol>, bulletsymbol) may name a character that is
/// none; the toolkit asserts on it, and Pango refuses it, when the text is laid out.
bool IsCharacter(wxUint32 c)
{
    return (c > 0 && c < 0xD800) || (c > 0xDFFF && c <= 0x10FFFF);
}

/// A character an XML attribute can hold. The handler writes a bullet's text as
/// an attribute (a control character too, which no XML reader takes back); text
/// it writes as elements, a control character as a <symbol>.
bool IsAttributeCharacter(wxUint32 c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0xD800) || (c > 0xDFFF && c < 0xFFFE) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The text with U+FFFD for each character `keep` refuses, if it has one.
bool ReplaceCharacters(const wxString& text, bool (*keep)(wxUint32), wxString& mended)
{
    if (std::all_of(text.begin(), text.end(), [&](wxUniChar c) { return keep(c.GetValue()); }))
        return false;
    mended = text;
    for (wxString::iterator i = mended.begin(); i != mended.end(); ++i) {
        if (!keep((*i).GetValue()))
            *i = wxUniChar(0xFFFD);
    }
    return true;
}

void MendBulletText(wxRichTextAttr& attributes, wxString& mended)
{
    if (attributes.HasBulletText() && ReplaceCharacters(attributes.GetBulletText(), IsAttributeCharacter, mended))
        attributes.SetBulletText(mended);
}

/// What the import leaves that the control cannot lay out or the handler write
/// back: pictures without data, characters that are none, bullets of characters
/// an attribute cannot hold.
void MendParagraphs(wxRichTextBuffer& buffer)
{
    wxString mended;
    MendBulletText(buffer.GetAttributes(), mended);
    for (wxRichTextObject* paragraph : buffer.GetChildren()) {
        MendBulletText(paragraph->GetAttributes(), mended);
        wxRichTextObjectList& leaves = static_cast<wxRichTextParagraph*>(paragraph)->GetChildren();
        for (wxRichTextObjectList::compatibility_iterator node = leaves.GetFirst(); node;) {
            const wxRichTextObjectList::compatibility_iterator next = node->GetNext();
            wxRichTextObject* leaf = node->GetData();
            MendBulletText(leaf->GetAttributes(), mended);
            if (leaf->IsKindOf(wxCLASSINFO(wxRichTextPlainText))) {
                auto* text = static_cast<wxRichTextPlainText*>(leaf);
                if (ReplaceCharacters(text->GetText(), IsCharacter, mended))
                    text->SetText(mended);
            } else if (leaf->IsKindOf(wxCLASSINFO(wxRichTextImage)) &&
                       !static_cast<wxRichTextImage*>(leaf)->GetImageBlock().IsOk()) {
                delete leaf;
                leaves.Erase(node);
            }
            node = next;
        }
    }
}

} // namespace

bool LoadRichTextBody(wxRichTextBuffer& buffer, const wxString& xml)
{
    buffer.ResetAndClearCommands();
    if (xml.empty())
        return true;
    std::unique_ptr<wxXmlNode> root;
    {
        const wxScopedCharBuffer utf8 = xml.utf8_str();
        root = BodyReader().Read(utf8.data(), utf8.length());
    }
    if (!root)
        return false;
    // What wxRichTextXMLHandler::LoadFile does with the document it reads.
    wxRichTextXMLHandler handler;
    handler.GetHelper().SetFlags(handler.GetFlags());
    buffer.Clear();
    for (wxXmlNode* layout = root->GetChildren(); layout; layout = layout->GetNext())
        handler.ImportXML(&buffer, &buffer, layout);
    MendParagraphs(buffer);
    buffer.UpdateRanges();
    return true;
}

wxFont NoteBodyFont()
{
    return wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Verdana");
}
