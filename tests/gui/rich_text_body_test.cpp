// The body loader: what it refuses, what it mends, and that ordinary bodies read exactly as wx reads them.
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>
#include <wx/stopwatch.h>

#include <gtest/gtest.h>

#include "tests/gui/gui_fixture.h"
#include "wxcommon/rich_text_body.h"

namespace {

/// A body as the program writes it, every kind of formatting a note can carry.
const wxString FORMATTED_BODY =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
    "  <paragraphlayout textcolor=\"#10304D\" fontpointsize=\"10\" fontfamily=\"70\" fontstyle=\"90\" "
    "fontweight=\"90\" fontunderlined=\"0\" fontface=\"Verdana\" margin-left=\"4,4098\" margin-right=\"4,4098\" "
    "margin-top=\"4,4098\" margin-bottom=\"4,4098\">\n"
    "    <paragraph alignment=\"2\">\n"
    "      <text fontpointsize=\"11\" fontweight=\"92\">Shopping &amp; errands</text>\n"
    "    </paragraph>\n"
    "    <paragraph>\n"
    "      <text>\" milk, \"</text>\n"
    "      <text textcolor=\"#C00000\" fontstyle=\"93\">eggs</text>\n"
    "      <text bgcolor=\"#FFFF00\" fontunderlined=\"1\">&lt;bread&gt;</text>\n"
    "      <symbol>29</symbol>\n"
    "      <text>tab</text>\n"
    "      <symbol>9</symbol>\n"
    "      <text>\"after \"</text>\n"
    "      <symbol>128512</symbol>\n"
    "      <text>\" &#233;\"</text>\n"
    "    </paragraph>\n"
    "    <paragraph leftindent=\"60\" leftsubindent=\"60\" bulletstyle=\"512\" bullettext=\"&#183;\" "
    "bulletfont=\"Symbol\" bulletname=\"standard/circle\">\n"
    "      <text>first bullet</text>\n"
    "    </paragraph>\n"
    "    <paragraph leftindent=\"60\" leftsubindent=\"60\" parspacingafter=\"20\" linespacing=\"15\" "
    "bulletstyle=\"1\" bulletnumber=\"2\">\n"
    "      <text>numbered</text>\n"
    "    </paragraph>\n"
    "    <paragraph alignment=\"3\" tabs=\"100,200\">\n"
    "      <text>right</text>\n"
    "    </paragraph>\n"
    "    <paragraph>\n"
    "      <text></text>\n"
    "    </paragraph>\n"
    "  </paragraphlayout>\n"
    "</richtext>\n";

// Wraps the text in one paragraph with one text run and escapes nothing, so callers can pass
// markup or entities on purpose; Paragraph("milk") gives
// "<paragraph><text>milk</text></paragraph>".
wxString Paragraph(const wxString& text)
{
    return "<paragraph><text>" + text + "</text></paragraph>";
}

// Writes the buffer through wx's own XML handler into memory and decodes it. The tests compare
// buffers by these strings, so two buffers count as equal when wx writes them identically.
wxString SaveXml(wxRichTextBuffer& buffer)
{
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    // "(not saved)" can never equal a written document, so a failed save fails any comparison it
    // takes part in.
    if (!handler.SaveFile(&buffer, out))
        return "(not saved)";
    // The string is sized from the stream's length first, so CopyTo fills it exactly.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

/// What a buffer holds once emptied, as the control empties it.
wxString EmptyBufferXml()
{
    // The empty form every refused or empty body must leave behind; a loader that leaves the
    // caller's "left over" paragraph in place writes something else.
    wxRichTextBuffer buffer;
    buffer.ResetAndClearCommands();
    return SaveXml(buffer);
}

/// The document as wxRichTextXMLHandler reads it and writes it back.
wxString ThroughWx(const wxString& xml)
{
    // Keeps wx's loader from logging while it reads the odd documents the tests feed it; the
    // silence lasts as long as quiet does.
    wxLogNull quiet;
    const wxScopedCharBuffer utf8 = xml.utf8_str();
    wxMemoryInputStream in(utf8.data(), utf8.length());
    wxRichTextBuffer buffer;
    wxRichTextXMLHandler handler;
    // On a read failure this yields "(not read)", the same marker ThroughLoader uses. Two refusals
    // therefore compare equal, and a refusal on only one side fails.
    return handler.LoadFile(&buffer, in) ? SaveXml(buffer) : "(not read)";
}

// The loader's path, written back by the same handler as ThroughWx. Differences between the two
// outputs can only come from reading, not from writing.
wxString ThroughLoader(const wxString& xml)
{
    wxRichTextBuffer buffer;
    return LoadRichTextBody(buffer, xml) ? SaveXml(buffer) : "(not read)";
}

// A named document for the table-driven tests; the name goes to SCOPED_TRACE, so a failure says
// which case it was.
struct BodyCase {
    const char* name;
    wxString xml;
};

} // namespace

TEST(RichTextBodyTest, RefusesWhatItCannotReadAndLeavesTheBufferEmpty)
{
    // One well-formed paragraph, reused so that each case differs from a good document in a single
    // way.
    const wxString paragraph = Paragraph("milk");
    // Each case has one reason to refuse: not XML, cut short, a NUL character, another root, 100
    // levels of nesting (layouts, or elements inside a text), a document type declaring an entity,
    // an undefined entity, or a second root after the first.
    const BodyCase cases[] = {
        {"plain text", "milk and eggs"},
        {"unclosed", "<?xml version=\"1.0\"?>\n<richtext><paragraphlayout>" + paragraph},
        {"NUL", RichTextDocument("<paragraphlayout>" + Paragraph("mi" + wxString(1, wxUniChar(0)) + "lk") +
                         "</paragraphlayout>")},
        {"wrong root", "<?xml version=\"1.0\"?>\n<html><body><p>milk</p></body></html>"},
        {"too deep", RichTextDocument(NestedElements("paragraphlayout", 100, paragraph))},
        {"too deep in a text", RichTextDocument("<paragraph><text>" + NestedElements("b", 100, "milk") + "</text></paragraph>")},
        {"document type",
         "<!DOCTYPE richtext [<!ENTITY m \"milk\">]>\n<richtext>" + Paragraph("&m;") + "</richtext>"},
        {"undefined entity", RichTextDocument(Paragraph("&milk;"))},
        {"second root", RichTextDocument(paragraph) + "<richtext/>"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxRichTextBuffer buffer;
        // The buffer starts with content, so the test checks that a refusal empties it and does
        // not merely add nothing.
        buffer.AddParagraph("left over");
        EXPECT_FALSE(LoadRichTextBody(buffer, c.xml));
        EXPECT_EQ(SaveXml(buffer), EmptyBufferXml());
    }
}

TEST(RichTextBodyTest, EmptyBodyIsAnEmptyBuffer)
{
    wxRichTextBuffer buffer;
    buffer.AddParagraph("left over");
    // An empty string is accepted, unlike plain text, and still clears what the buffer held.
    EXPECT_TRUE(LoadRichTextBody(buffer, wxString()));
    EXPECT_EQ(SaveXml(buffer), EmptyBufferXml());
}

TEST(RichTextBodyTest, FormattedBodyRoundTripsUnchanged)
{
    // Byte-for-byte equality, indentation and attribute order included, shows that the loader
    // adds, drops and reorders nothing in a body the program wrote.
    EXPECT_EQ(ThroughLoader(FORMATTED_BODY), FORMATTED_BODY);
    // The fixture is what wx itself writes for it.
    EXPECT_EQ(ThroughWx(FORMATTED_BODY), FORMATTED_BODY);
}

// Documents of the shape the control handles, written oddly: the loader keeps
// every quirk of wx's own reading of them.
TEST(RichTextBodyTest, ReadsWellShapedDocumentsAsWxDoes)
{
    // The layout carries a colour and a point size, so each comparison also covers attributes
    // inherited from the layout.
    const wxString layout = "<paragraphlayout textcolor=\"#102030\" fontpointsize=\"12\">";
    const BodyCase cases[] = {
        {"text starting with a line break", RichTextDocument(layout + Paragraph("\nmilk\r\neggs\n") + "</paragraphlayout>")},
        {"white space only", RichTextDocument(layout + Paragraph(" \t ") + "</paragraphlayout>")},
        {"quotes", RichTextDocument(layout + Paragraph("\"\" milk \"\"") + Paragraph("\"") + "</paragraphlayout>")},
        {"comment in a text", RichTextDocument(layout + Paragraph("mi<!-- eggs -->lk<!-- -->  \n bread") +
                                       "</paragraphlayout>")},
        {"CDATA", RichTextDocument(layout + Paragraph("a<![CDATA[<b> & ]]>  <![CDATA[]]>b") + "</paragraphlayout>")},
        {"instruction in a text", RichTextDocument(layout + Paragraph("a<?pi data?>\n b") + "</paragraphlayout>")},
        {"entities and character references",
         RichTextDocument(layout + Paragraph("&lt;&amp;&gt;&quot;&apos;&#10;&#x263A;&#32;x") + "</paragraphlayout>")},
        {"properties",
         RichTextDocument(layout + "<properties><property name=\"a\" type=\"long\" value=\"7\"/></properties>"
                           "<paragraph><properties><property name=\"b\" type=\"bool\" value=\"1\"/></properties>"
                           "<text><properties><property name=\"c\" type=\"wxString\" value=\"x\"/></properties>"
                           "\n   milk</text></paragraph></paragraphlayout>")},
        {"two layouts", RichTextDocument(layout + Paragraph("milk") + "</paragraphlayout><paragraphlayout alignment=\"2\">" +
                                 Paragraph("eggs") + "</paragraphlayout>")},
        {"unknown elements", RichTextDocument("<richtext-version/>" + layout + "<unknown>" + Paragraph("x") +
                                      "</unknown>" + Paragraph("milk<b>bold</b>") + "</paragraphlayout>")},
        {"empty paragraph and text", RichTextDocument(layout + "<paragraph/><paragraph><text/></paragraph></paragraphlayout>")},
    };
    // There is no fixed expectation here: whatever wx makes of each document, the loader must make
    // the same.
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThroughLoader(c.xml), ThroughWx(c.xml));
    }
}

TEST(RichTextBodyTest, NestedBoxesAndLooseLeavesBecomeTopLevelParagraphsInOrder)
{
    struct FlattenCase {
        const char* name;
        wxString xml;
        // The buffer's plain text expected after flattening, with paragraphs joined by "\n".
        wxString text;
    };
    // A box, nested paragraph or table inside a paragraph splits it, so "a", "b" and "c" become
    // three paragraphs in document order. Leaves outside any paragraph become paragraphs of their
    // own, and symbol 33 joins "b" as "b!". The field's "in field" is absent from the expected
    // text.
    const FlattenCase cases[] = {
        {"layouts", RichTextDocument(NestedElements("paragraphlayout", 20, Paragraph("a") + Paragraph("b"))), "a\nb"},
        {"text box in a paragraph",
         RichTextDocument("<paragraphlayout><paragraph><text>a</text><textbox>" + Paragraph("b") +
                  "</textbox><text>c</text></paragraph></paragraphlayout>"),
         "a\nb\nc"},
        {"paragraph in a paragraph",
         RichTextDocument("<paragraphlayout><paragraph><text>a</text>" + Paragraph("b") +
                  "<text>c</text></paragraph></paragraphlayout>"),
         "a\nb\nc"},
        {"table", RichTextDocument("<paragraphlayout><paragraph><text>a</text><table rows=\"1\" cols=\"2\"><cell>" +
                           Paragraph("b") + "</cell><cell><text>c</text></cell></table></paragraph></paragraphlayout>"),
         "a\nb\nc"},
        {"loose leaves", RichTextDocument("<text>a</text><paragraphlayout><text>b</text><symbol>33</symbol>" +
                                  Paragraph("c") + "<field fieldtype=\"x\">" + Paragraph("in field") +
                                  "</field></paragraphlayout>"),
         "a\nb!\nc\n"},
    };
    for (const FlattenCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxRichTextBuffer buffer;
        ASSERT_TRUE(LoadRichTextBody(buffer, c.xml));
        EXPECT_EQ(buffer.GetText(), c.text);
        // Beyond the text, the shape is checked: each top-level child is a paragraph. Each leaf is
        // either not composite or a composite with no children, so no box survives with content
        // inside it.
        for (const wxRichTextObject* child : buffer.GetChildren()) {
            ASSERT_TRUE(child->IsKindOf(wxCLASSINFO(wxRichTextParagraph)));
            for (const wxRichTextObject* leaf : static_cast<const wxRichTextParagraph*>(child)->GetChildren()) {
                EXPECT_TRUE(!leaf->IsComposite() ||
                            static_cast<const wxRichTextCompositeObject*>(leaf)->GetChildCount() == 0);
            }
        }
    }
}

TEST(RichTextBodyTest, TextGoesOnAfterABoxWithTheParagraphsAttributes)
{
    wxRichTextBuffer buffer;
    // Alignment 2 reads back as wxTEXT_ALIGNMENT_CENTRE.
    ASSERT_TRUE(LoadRichTextBody(buffer, RichTextDocument("<paragraphlayout><paragraph alignment=\"2\"><text>a</text>"
                                                  "<textbox>" + Paragraph("b") + "</textbox><text>c</text>"
                                                  "</paragraph></paragraphlayout>")));
    // The box splits the paragraph into "a", the box's "b", and "c".
    ASSERT_EQ(buffer.GetChildCount(), 3u);
    const auto alignment = [&](std::size_t i) { return buffer.GetChild(i)->GetAttributes().GetAlignment(); };
    EXPECT_EQ(alignment(0), wxTEXT_ALIGNMENT_CENTRE);
    // "b" comes from the box's own paragraph, which has no alignment, so it does not take the
    // outer paragraph's.
    EXPECT_NE(alignment(1), wxTEXT_ALIGNMENT_CENTRE);
    // The text after the box goes on in a paragraph with the original attributes, as if the box
    // had only broken the line.
    EXPECT_EQ(alignment(2), wxTEXT_ALIGNMENT_CENTRE);
}

// The time of reading grew with the square of the text's length: a long text
// without markup took minutes. Read as one run, it must come out whole.
TEST(RichTextBodyTest, LongTextReadsWholeInLinearTime)
{
    // The line holds "&" and "<>", which must be escaped, an accented letter and a character
    // outside the Basic Multilingual Plane.
    const wxString line = L"milk & eggs, caf\u00e9 au lait \U0001F600 <bread>";
    wxString text;
    wxString escaped;
    // The escaped line is about 46 characters, so the loop runs roughly 174,000 times. text keeps
    // the unescaped form the buffer should give back.
    while (escaped.length() < 8'000'000) {
        text << line << '\n';
        escaped << L"milk &amp; eggs, caf\u00e9 au lait \U0001F600 &lt;bread&gt;\n";
    }
    // Ending on "end" rather than a newline shows that the last characters of the run are not
    // dropped.
    text << "end";
    escaped << "end";
    const wxString xml = RichTextDocument("<paragraphlayout><paragraph><text>" + escaped + "</text></paragraph></paragraphlayout>");

    // Only the load is timed; building the strings above is not.
    wxStopWatch watch;
    wxRichTextBuffer buffer;
    ASSERT_TRUE(LoadRichTextBody(buffer, xml));
    // wx's own reader takes many minutes for this; the loader, under the
    // sanitizers on a busy machine, a few seconds.
    EXPECT_LT(watch.Time(), 60'000);
    // One paragraph: the whole run stays together rather than being split.
    ASSERT_EQ(buffer.GetChildCount(), 1u);
    // == inside EXPECT_TRUE keeps a failure from printing two multi-megabyte strings.
    EXPECT_TRUE(buffer.GetText() == text);
}

// The body reaches the loader as text, not bytes: an encoding the document
// declares has no say in how its characters are read.
TEST(RichTextBodyTest, DeclaredEncodingLeavesTheTextAsItIs)
{
    // These characters take different bytes in each encoding below, so a reader that obeyed the
    // declaration would change them.
    const wxString text = L"caf\u00e9 \U0001F600";
    // Even a UTF-16 declaration must be ignored: the wxString already holds characters, not bytes.
    for (const char* encoding : {"UTF-8", "ISO-8859-1", "windows-1252", "UTF-16"}) {
        SCOPED_TRACE(encoding);
        wxRichTextBuffer buffer;
        ASSERT_TRUE(LoadRichTextBody(buffer, wxString::Format("<?xml version=\"1.0\" encoding=\"%s\"?>\n", encoding) +
                                                 "<richtext>" + Paragraph(text) + "</richtext>"));
        EXPECT_EQ(buffer.GetText(), text);
    }
}

// <symbol> and bulletsymbol give a character by its number, which may name none;
// the toolkit asserts on such a character and the handler cannot write it back.
// Nor can it write a bullet of a control character in a form that reads again.
TEST(RichTextBodyTest, NumbersNamingNoCharacterReadAsReplacementCharacters)
{
    // The symbols are 0, a negative number, 55296 (0xD800, a surrogate), 1114112 (one past
    // 0x10FFFF) and a number beyond 32 bits. The other cases put such numbers, or text that is not
    // a number, into bulletsymbol on a layout, a paragraph or a field.
    const BodyCase cases[] = {
        {"symbols", RichTextDocument(Paragraph("a") + "<paragraph><symbol>0</symbol><symbol>-5</symbol><symbol>55296</symbol>"
                                              "<symbol>1114112</symbol><symbol>99999999999</symbol></paragraph>")},
        {"bullet of the layout", RichTextDocument("<paragraphlayout bulletstyle=\"512\" bulletsymbol=\"0\">" +
                                          Paragraph("a") + "</paragraphlayout>")},
        {"bullet of a paragraph", RichTextDocument("<paragraph bulletstyle=\"512\" bulletsymbol=\"-5\"><text>a</text>"
                                           "</paragraph>")},
        {"bullet of a field", RichTextDocument("<paragraph><text>a</text><field bulletsymbol=\"57344000\"/></paragraph>")},
        {"control character as the layout's bullet",
         RichTextDocument("<paragraphlayout fontpt=\"332\" bulletsymbol=\"22%6\" bulletfont=\"\">"
                          "<paragraph> loose <text>a</text></paragraph></paragraphlayout>")},
        {"control character as a paragraph's bullet",
         RichTextDocument("<paragraph bulletstyle=\"512\" bulletsymbol=\"1\"><text>a</text></paragraph>")},
        {"no character an attribute holds", RichTextDocument("<paragraph bulletsymbol=\"65535\"><text>a</text></paragraph>")},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        wxRichTextBuffer buffer;
        ASSERT_TRUE(LoadRichTextBody(buffer, c.xml));
        const wxString saved = SaveXml(buffer);
        // Every written character must be nonzero, at most 0x10FFFF and not a surrogate. Clearing
        // the low 11 bits maps the whole range 0xD800 to 0xDFFF onto 0xD800; for example 0xDC05 &
        // ~0x7FF is 0xD800.
        for (wxUniChar ch : saved)
            EXPECT_TRUE(ch.GetValue() > 0 && ch.GetValue() <= 0x10FFFF && (ch.GetValue() & ~0x7FFu) != 0xD800);
        wxRichTextBuffer again;
        // What the handler wrote must load again and keep the paragraph "a".
        EXPECT_TRUE(LoadRichTextBody(again, saved));
        EXPECT_TRUE(again.GetText().StartsWith("a"));
    }
    wxRichTextBuffer buffer;
    ASSERT_TRUE(LoadRichTextBody(buffer, cases[0].xml));
    // Each of the five bad symbols becomes U+FFFD, after "a" and the paragraph break.
    EXPECT_EQ(buffer.GetText(), L"a\n\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

// wx reads colours and pictures with wxHexToDec, which asserts on anything but
// upper-case hex digits, and a property without a name trips an assertion in
// the buffer; the test fails on any toolkit assertion.
TEST(RichTextBodyTest, ValuesTheHandlerCannotReadAreMadeReadableOrLeftOut)
{
    // A real 2 x 2 PNG, so the image data can be checked by decoding it again.
    wxImage square(2, 2);
    wxMemoryOutputStream png;
    ASSERT_TRUE(square.SaveFile(png, wxBITMAP_TYPE_PNG));
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    wxString hex;
    for (unsigned char byte : bytes)
        hex << wxString::Format("%02x", byte);
    // Used twice: once with the real data and once with "not hex".
    const wxString image = wxString::Format("<image imagetype=\"%d\"><data>", wxBITMAP_TYPE_PNG);

    wxRichTextBuffer buffer;
    ASSERT_TRUE(LoadRichTextBody(
        buffer, RichTextDocument("<paragraph><text textcolor=\"#ff8000\">a</text><text textcolor=\"#GG0000\" bgcolor=\"#12\">"
                         "b</text>" + image + hex + "</data></image>" + image + "not hex</data></image>"
                         "<text><properties><property type=\"long\" value=\"1\"/><property name=\"kept\" "
                         "type=\"long\" value=\"2\"/></properties>c</text></paragraph>")));
    // Four leaves remain: "a", "b", the readable image and "c". The image whose data is not hex is
    // left out.
    const wxRichTextObjectList& leaves = static_cast<wxRichTextParagraph*>(buffer.GetChild(0))->GetChildren();
    ASSERT_EQ(leaves.GetCount(), 4u);
    EXPECT_EQ(leaves[0]->GetAttributes().GetTextColour(), wxColour(255, 128, 0));
    // Colours that cannot be read are dropped rather than guessed, while "#ff8000" above is kept
    // as 255, 128, 0.
    EXPECT_FALSE(leaves[1]->GetAttributes().HasTextColour());
    EXPECT_FALSE(leaves[1]->GetAttributes().HasBackgroundColour());
    ASSERT_TRUE(leaves[2]->IsKindOf(wxCLASSINFO(wxRichTextImage)));
    wxImage read;
    // The image decodes to its 2 x 2 size, so the lower-case hex was read as the PNG's bytes.
    ASSERT_TRUE(static_cast<wxRichTextImage*>(leaves[2])->GetImageBlock().Load(read));
    EXPECT_EQ(read.GetSize(), wxSize(2, 2));
    const wxRichTextProperties& properties = leaves[3]->GetProperties();
    // Only the nameless property is dropped; the named one keeps its value.
    ASSERT_EQ(properties.GetCount(), 1u);
    EXPECT_EQ(properties.GetPropertyLong("kept"), 2);
}
