// Note bodies as the rich-text XML document that the note programs load and save.
#include "tools/rich_text_xml.h"

#include <cstdio>

namespace {

// One stretch of paragraph text with a single bold state.
struct Run {
    std::string text;
    bool bold = false;
};

// Each "**" toggles bold unless allBold, where markers are just removed; "a **b** c" gives "a ",
// bold "b", " c", an unmatched "**" leaves the rest bold, and empty pieces such as "****" produce
// no run.
std::vector<Run> SplitBoldRuns(const std::string& text, bool allBold)
{
    std::vector<Run> runs;
    bool bold = allBold;
    std::size_t start = 0;
    // The last pass sets marker to size and start to size+2, ending the loop.
    while (start <= text.size()) {
        std::size_t marker = text.find("**", start);
        if (marker == std::string::npos)
            marker = text.size();
        if (marker > start)
            runs.push_back(Run{text.substr(start, marker - start), bold});
        if (!allBold)
            bold = !bold;
        start = marker + 2;
    }
    return runs;
}

// Uppercase "#RRGGBB"; the 8-byte buffer fits its 7 characters and the NUL.
std::string ColourAttribute(Rgb c)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c.r, c.g, c.b);
    return buffer;
}

// The handler's own conventions for text content: the double quote and control
// characters travel as <symbol> elements, and a run that begins or ends with a
// space is wrapped in double quotes, which the reader strips again.
void AppendTextRun(std::string& xml, const std::string& text, const char* attributes)
{
    // Escaped text collected between <symbol> elements.
    std::string pending;
    // force writes a <text> element even when pending is empty.
    auto flush = [&](bool force) {
        if (pending.empty() && !force)
            return;
        // The test sees the escaped text; escapes never begin or end with a space, so the outcome
        // matches the raw text.
        if (!pending.empty() && (pending.front() == ' ' || pending.back() == ' '))
            pending = '"' + pending + '"';
        xml += "      <text";
        xml += attributes;
        xml += ">" + pending + "</text>\n";
        pending.clear();
    };
    bool wroteAnything = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The pending run is written first to keep order; a tab becomes <symbol>9</symbol> and '"'
        // becomes <symbol>34</symbol>.
        if (u < 32 || c == '"') {
            flush(false);
            xml += "      <symbol>" + std::to_string(u) + "</symbol>\n";
            wroteAnything = true;
            continue;
        }
        switch (c) {
        case '&': pending += "&amp;"; break;
        case '<': pending += "&lt;"; break;
        case '>': pending += "&gt;"; break;
        default: pending += c; break;
        }
    }
    // Text that produced nothing at all still gets one empty <text> element, so the paragraph is
    // not left without content.
    if (!pending.empty())
        flush(false);
    else if (!wroteAnything)
        flush(true);
}

}  // namespace

std::string BuildRichTextXml(const std::vector<RichParagraph>& paragraphs, Rgb textColour)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
        "  <paragraphlayout textcolor=\"" + ColourAttribute(textColour) + "\" fontpointsize=\"10\""
        " fontfamily=\"74\" fontstyle=\"90\" fontweight=\"400\" fontunderlined=\"0\" fontface=\"Verdana\">\n";
    // Each RichParagraph becomes one <paragraph> element, in order.
    for (const RichParagraph& p : paragraphs) {
        switch (p.kind) {
        case ParagraphKind::Bullet:
            // Symbol bullet U+2022 with a hanging indent of 30 (tenths of a mm).
            xml += "    <paragraph fontpointsize=\"10\" leftindent=\"0\" leftsubindent=\"30\""
                   " bulletstyle=\"32\" bulletsymbol=\"8226\" bulletfont=\"\">\n";
            break;
        // Normal and Heading paragraphs share the plain element; headings differ only in their run
        // attributes.
        default:
            xml += "    <paragraph>\n";
            break;
        }
        const bool heading = p.kind == ParagraphKind::Heading;
        const std::vector<Run> runs = SplitBoldRuns(p.text, heading);
        // Empty text or text of only "**" markers gives no runs, so an empty run keeps the
        // paragraph loadable.
        if (runs.empty())
            AppendTextRun(xml, "", "");
        for (const Run& run : runs) {
            // Heading runs are always 11 pt bold, whatever run.bold holds.
            const char* attributes = heading ? " fontpointsize=\"11\" fontweight=\"700\""
                                   : run.bold ? " fontweight=\"700\""
                                              : "";
            AppendTextRun(xml, run.text, attributes);
        }
        xml += "    </paragraph>\n";
    }
    xml += "  </paragraphlayout>\n</richtext>\n";
    return xml;
}
