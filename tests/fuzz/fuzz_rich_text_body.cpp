// libFuzzer target: any text through the note body loader; whatever it reads has the shape the
// rich-text control lays out, trips no toolkit assertion, saves without recursing deeper than that
// shape, and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>

#include "common/utf16.h"
#include "wxcommon/rich_text_body.h"
#include "wxcommon/wx_text.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::abort();
    }
}

/// Paragraphs at the top; in them only text, pictures and fields with nothing inside.
void CheckShape(const wxRichTextBuffer& buffer)
{
    for (const wxRichTextObject* child : buffer.GetChildren()) {
        Check(child->IsKindOf(wxCLASSINFO(wxRichTextParagraph)), "only paragraphs at the top");
        for (const wxRichTextObject* leaf : static_cast<const wxRichTextParagraph*>(child)->GetChildren()) {
            Check(leaf->IsKindOf(wxCLASSINFO(wxRichTextPlainText)) || leaf->IsKindOf(wxCLASSINFO(wxRichTextImage)) ||
                  leaf->IsKindOf(wxCLASSINFO(wxRichTextField)),
                  "only text, pictures and fields in a paragraph");
            Check(!leaf->IsComposite() || static_cast<const wxRichTextCompositeObject*>(leaf)->GetChildCount() == 0,
                  "nothing inside a field");
        }
    }
}

/// The body as the programs write it back to the note file.
wxString Save(wxRichTextBuffer& buffer)
{
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream out;
    Check(handler.SaveFile(&buffer, out), "saves");
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    const wxString xml = wxString::FromUTF8(bytes.data(), bytes.size());
    Check(xml.length() > 0, "saves as UTF-8");
    return xml;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // wx's base and the rich-text module (which maps element names to objects); no display.
    static wxInitializer toolkit;
    Check(toolkit.IsOk(), "wx starts");
    // Pictures of unknown formats and the like are reported through the log; not of interest here.
    wxLog::EnableLogging(false);
    // A toolkit assertion is a dialog in the programs: whatever a body holds must not trip one.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        std::fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                     func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
        std::abort();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // As the programs get a body: UTF-16 from the note file, made a wxString.
    const wxString xml = ToWx(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));

    wxRichTextBuffer buffer;
    buffer.AddParagraph("left over");
    if (!LoadRichTextBody(buffer, xml)) {
        Check(buffer.GetChildCount() == 1 && buffer.GetText().empty(), "refused, the buffer is left empty");
        return 0;
    }
    CheckShape(buffer);

    wxRichTextBuffer again;
    Check(LoadRichTextBody(again, Save(buffer)), "what is saved reads again");
    CheckShape(again);
    Save(again);
    return 0;
}
