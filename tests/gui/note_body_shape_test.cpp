// Bodies the rich-text control cannot lay out as they are written: loaded into a note,
// typed into and saved, they leave the program running and the saved body readable.
#include <ostream>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>

#include "tests/gui/gui_fixture.h"
#include "vellumo/core/note_frame.h"
#include "vellumo/note/note_widget.h"
#include "wxcommon/rich_text_body.h"
#include "wxcommon/wx_text.h"

namespace {

const wxString NOTE_NAME = "20260101120000";

// Wraps a fragment in the XML declaration and the richtext root element. The fragment goes in
// verbatim, with no escaping, so it must be well-formed XML by itself.
wxString Document(const wxString& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">" +
           content + "</richtext>\n";
}

/// A small red square as the handler stores pictures: PNG bytes in hex digits.
wxString PngImageElement()
{
    // A 6 by 6 image whose whole area is set to the single colour (200, 0, 0).
    wxImage image(6, 6);
    image.SetRGB(wxRect(0, 0, 6, 6), 200, 0, 0);
    wxMemoryOutputStream out;
    // If PNG encoding fails the function returns an empty string, and the ImageOutsideParagraph
    // case then carries only its text.
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG))
        return wxString();
    // Sizes the string to the stream's byte count so the copy fills it exactly.
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    wxString hex;
    // Each byte becomes two upper-case hex digits, so byte 10 gives "0A" and byte 255 gives "FF".
    // The data element is twice as long as the PNG.
    for (unsigned char byte : bytes)
        hex << wxString::Format("%02X", byte);
    // The imagetype attribute holds the numeric value of wxBITMAP_TYPE_PNG, written with %d.
    return wxString::Format("<image imagetype=\"%d\"><data>", wxBITMAP_TYPE_PNG) + hex + "</data></image>";
}

// One parameter of the suite: a name for the generated test, a function building the body XML, and
// text that the loaded and the saved body must both contain.
struct ShapeCase {
    const char* name;
    // The captureless lambdas in SHAPES convert to this pointer. Each body's XML is built only
    // when its test calls it.
    wxString (*xml)();
    // An empty string is contained in every text, so cases with "" check only that the program
    // survives and that the body ends up in the paragraphs-of-leaves shape.
    const char* text;  ///< the text the note shows once the body is read
};

// Each entry nests or omits elements differently from paragraphs holding text, pictures and
// fields. All of them must reach that shape once loaded.
const ShapeCase SHAPES[] = {
    {"LayoutThreeDeep",
     [] { return Document(NestedElements("paragraphlayout", 3, "<paragraph><text>deep</text></paragraph>")); }, "deep"},
    {"TextOutsideParagraph", [] { return Document("<paragraphlayout><text>loose</text></paragraphlayout>"); },
     "loose"},
    {"TextUnderRoot", [] { return Document("<text>bare</text>"); }, "bare"},
    {"ParagraphUnderRoot", [] { return Document("<paragraph><text>bare</text></paragraph>"); }, "bare"},
    {"ImageOutsideParagraph",
     [] { return Document("<paragraphlayout><text>picture</text>" + PngImageElement() + "</paragraphlayout>"); },
     "picture"},
    {"ImageWithoutData", [] { return Document("<paragraphlayout><image/></paragraphlayout>"); }, ""},
    {"ImageOfNoKnownFormat",
     [] {
         // Valid hex digits that are not a PNG: the picture cannot be decoded, and no text is
         // expected.
         return Document(wxString::Format("<paragraphlayout><image imagetype=\"%d\"><data>00112233</data></image>"
                                          "</paragraphlayout>",
                                          wxBITMAP_TYPE_PNG));
     },
     ""},
    {"FieldOutsideParagraph",
     [] {
         // A field of an unknown type that holds a paragraph and loose text. The expected text is
         // empty, so only survival and shape are checked.
         return Document("<paragraphlayout><field fieldtype=\"unknown\"><paragraph><text>in field</text>"
                         "</paragraph><text>loose in field</text></field></paragraphlayout>");
     },
     ""},
    {"ParagraphInParagraph",
     [] {
         // The nested paragraph splits its parent: the expected text puts a, b and c on three
         // lines in the order they are written.
         return Document("<paragraphlayout><paragraph><text>a</text><paragraph><text>b</text></paragraph>"
                         "<text>c</text></paragraph></paragraphlayout>");
     },
     "a\nb\nc"},
    {"TextBoxInParagraph",
     [] {
         // The text box's content is expected on its own line, between the text before it and the
         // text after it.
         return Document("<paragraphlayout><paragraph><text>before</text><textbox><paragraph><text>boxed</text>"
                         "</paragraph></textbox><text>after</text></paragraph></paragraphlayout>");
     },
     "before\nboxed\nafter"},
    {"TableWithMissingCells",
     [] {
         // The table declares 3 by 3 cells but supplies only one.
         return Document("<paragraphlayout><paragraph><table rows=\"3\" cols=\"3\"><cell><paragraph>"
                         "<text>cell</text></paragraph></cell></table></paragraph></paragraphlayout>");
     },
     "cell"},
    {"NoParagraphs", [] { return Document("<paragraphlayout/>"); }, ""},
    {"ParagraphWithoutText", [] { return Document("<paragraphlayout><paragraph/></paragraphlayout>"); }, ""},
    {"OddSymbols",
     [] {
         // Symbols with a negative value, zero and large values, plus a bulleted paragraph whose
         // bullet symbol is negative. Only "sym" must survive in the text.
         return Document("<paragraphlayout><paragraph><text>sym</text><symbol>-5</symbol><symbol>0</symbol>"
                         "<symbol>55296</symbol><symbol>1114112</symbol></paragraph><paragraph leftindent=\"60\" "
                         "leftsubindent=\"60\" bulletstyle=\"512\" bulletsymbol=\"-5\"><text>bullet</text>"
                         "</paragraph></paragraphlayout>");
     },
     "sym"},
};

/// The shape the control handles: paragraphs at the top, text, pictures and fields in them.
void ExpectParagraphsOfLeaves(const wxRichTextParagraphLayoutBox& box)
{
    // Every top-level child must be a paragraph. ASSERT_TRUE returns from this helper at the first
    // child that is not, after printing its class name. The calling test continues running.
    for (const wxRichTextObject* child : box.GetChildren()) {
        ASSERT_TRUE(child->IsKindOf(wxCLASSINFO(wxRichTextParagraph))) << child->GetClassInfo()->GetClassName();
        for (const wxRichTextObject* leaf : static_cast<const wxRichTextParagraph*>(child)->GetChildren()) {
            // Plain text, images and fields are the only kinds of children a paragraph may hold.
            const bool isLeaf = leaf->IsKindOf(wxCLASSINFO(wxRichTextPlainText)) ||
                                leaf->IsKindOf(wxCLASSINFO(wxRichTextImage)) ||
                                leaf->IsKindOf(wxCLASSINFO(wxRichTextField));
            EXPECT_TRUE(isLeaf) << leaf->GetClassInfo()->GetClassName();
            // A field is composite. Any field that remains must have no children, so a field such
            // as the one in FieldOutsideParagraph cannot keep its nested paragraph.
            if (leaf->IsComposite()) {
                EXPECT_EQ(static_cast<const wxRichTextCompositeObject*>(leaf)->GetChildCount(), 0u);
            }
        }
    }
}

/// A key typed into the control, as it reaches it from the keyboard.
void Type(wxRichTextCtrl* body, int key)
{
    // Builds a char event and hands it straight to the control's handler, bypassing the real
    // keyboard. Return is sent with '\r' as its Unicode character; every other key is sent with
    // its own code.
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    event.m_uniChar = key == WXK_RETURN ? '\r' : key;
    event.SetEventObject(body);
    body->GetEventHandler()->ProcessEvent(event);
}

// Googletest finds this PrintTo through argument-dependent lookup and prints just the case name
// for a failing parameter.
void PrintTo(const ShapeCase& shape, std::ostream* out)
{
    *out << shape.name;
}

// The program's GUI fixture, parameterised by one ShapeCase.
class NoteBodyShapeTest : public VellumoTest, public ::testing::WithParamInterface<ShapeCase> {};

} // namespace

TEST_P(NoteBodyShapeTest, TypingAndSavingKeepsTheProgramRunning)
{
    const ShapeCase& shape = GetParam();
    WriteDefaultConfig();
    NoteFile file = MakeNoteFile("Shape");
    // The generated XML becomes the stored body of the one note written before the frame starts.
    file.body = FromWx(shape.xml());
    WriteNote(NOTE_NAME, file);

    NoteFrame* frame = StartFrame();
    // The frame must have loaded exactly the one note written above.
    ASSERT_EQ(frame->m_notes.size(), 1u);
    NoteWidget* note = frame->m_notes[0];
    // The note paints the body itself first, then the editor takes over.
    ASSERT_TRUE(PumpUntil([&] { return note->IsShownOnScreen(); }));
    // Forces the note's own paint of the body to run now, before GetBody brings in the editor.
    note->Refresh();
    note->Update();
    // LayoutContent and Update make the control lay out and paint the loaded buffer. These are the
    // steps that odd shapes put at risk.
    wxRichTextCtrl* body = note->GetBody();
    body->LayoutContent();
    body->Update();
    // The buffer must already be in the accepted shape as loaded, before any typing.
    ExpectParagraphsOfLeaves(body->GetBuffer());
    EXPECT_TRUE(body->GetValue().Contains(shape.text)) << body->GetValue();

    // Types x at the very start, then y, Return and z at the end. The saved text is later expected
    // to start with "x" and end with "y\nz".
    body->SetInsertionPoint(0);
    Type(body, 'x');
    body->SetInsertionPointEnd();
    Type(body, 'y');
    Type(body, WXK_RETURN);
    Type(body, 'z');
    body->LayoutContent();
    body->Refresh();
    body->Update();
    // Lets the queued events from typing and repainting run before the modified flag is checked.
    Pump(20);
    ASSERT_TRUE(note->IsModified());

    // Rereads the saved file with the program's body loader into a separate buffer, so the checks
    // cover what reached the disk rather than the control's state.
    ASSERT_TRUE(note->Save());
    NoteFile saved;
    ASSERT_TRUE(ReadNote(NOTE_NAME, saved));
    wxRichTextBuffer reread;
    ASSERT_TRUE(LoadRichTextBody(reread, ToWx(saved.body)));
    ExpectParagraphsOfLeaves(reread);
    const wxString text = reread.GetText();
    EXPECT_TRUE(text.StartsWith("x")) << text;
    EXPECT_TRUE(text.EndsWith("y\nz")) << text;
    EXPECT_TRUE(text.Contains(shape.text)) << text;
}

// Test names come from each case's name, so every name must be unique and use only letters, digits
// and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Bodies, NoteBodyShapeTest, ::testing::ValuesIn(SHAPES),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });
