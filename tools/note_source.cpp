// Templates and help notes from their text sources: header lines, a blank line, the body.
#include "tools/note_source.h"

#include <cstdlib>
#include <vector>

#include "common/utf16.h"
#include "tools/pixel_map.h"
#include "tools/rich_text_xml.h"
#include "tools/source_text.h"

namespace {

// Only the 7-character "#RRGGBB" form is accepted; ParseHexColour would also take "#RRGGBBAA", but
// notes have no alpha, so that form is refused here.
bool ParseColour(std::string_view value, Rgb& out)
{
    std::uint8_t rgba[4];
    if (value.size() != 7 || !ParseHexColour(value, rgba))
        return false;
    out = Rgb{rgba[0], rgba[1], rgba[2]};
    return true;
}

// strtol needs a NUL-terminated string, hence the copy; empty text, trailing characters ("220px")
// or a value outside [low, high] give false and leave out unchanged.
bool ParseInt(std::string_view value, long low, long high, std::int32_t& out)
{
    const std::string copy(value);
    char* end = nullptr;
    const long v = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that itself contains the marker
    // is not expanded again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

bool ParseNoteSource(std::string_view text, const std::string& version, std::int32_t stamp,
                     NoteFile& out, std::string& error)
{
    // Resetting out first keeps nothing from an earlier call; the defaults below apply to every
    // header key the source omits.
    out = NoteFile{};
    NoteFileHeader& h = out.header;
    h.x = 100;
    h.y = 100;
    h.width = 220;
    h.height = 180;
    h.flags = 0;
    h.opacity = 10;
    h.paperColour = Rgb{255, 255, 0};
    h.textColour = Rgb{0, 0, 0};
    // Both stamps come from the command line rather than the clock, so the same source and
    // arguments always give the same header.
    h.created = stamp;
    h.modified = stamp;

    std::string title;
    bool haveTitle = false, haveTitleColour = false;
    // The header ends at the first line that is empty after trimming; n is left on that line for
    // the body loop.
    const std::vector<std::string_view> lines = SplitLines(text);
    std::size_t n = 0;
    for (; n < lines.size(); ++n) {
        const std::string_view line = TrimSpaces(lines[n]);
        if (line.empty())
            break;
        std::string_view key, value;
        if (!SplitKeyValue(line, key, value)) {
            error = LineError(n, "expected \"key: value\" (the body starts after an empty line)");
            return false;
        }
        std::int32_t number = 0;
        bool ok = true;
        if (key == "title") {
            title = std::string(value);
            // An empty value counts as no title; a later "title" line replaces an earlier one.
            haveTitle = !title.empty();
        } else if (key == "paper colour") {
            ok = ParseColour(value, h.paperColour);
        } else if (key == "text colour") {
            ok = ParseColour(value, h.textColour);
        } else if (key == "title colour") {
            // ok and haveTitleColour both take the parse result, so the custom flag is set only by
            // a title colour that parsed.
            ok = haveTitleColour = ParseColour(value, h.titleColour);
        } else if (key == "opacity") {
            ok = ParseInt(value, 1, 10, number);
            // On failure number is still 0 here, but the error return below discards the header
            // anyway.
            h.opacity = static_cast<std::uint8_t>(number);
        } else if (key == "width" || key == "height") {
            // The conditional yields a reference, so ParseInt writes straight into h.width or
            // h.height.
            ok = ParseInt(value, 100, 4000, key == "width" ? h.width : h.height);
        } else if (key == "x" || key == "y") {
            ok = ParseInt(value, -1, 10000, key == "x" ? h.x : h.y);
        } else {
            error = LineError(n, "unknown key \"" + std::string(key) + "\"");
            return false;
        }
        if (!ok) {
            error = LineError(n, "bad value for \"" + std::string(key) + "\"");
            return false;
        }
    }
    if (!haveTitle) {
        error = "no title";
        return false;
    }
    // With no title colour each channel is the truncated mean: paper (255,255,0) and text (0,0,0)
    // give (127,127,0).
    if (haveTitleColour) {
        h.flags |= NOTE_FLAG_CUSTOM_TITLE;
    } else {
        h.titleColour = Rgb{static_cast<std::uint8_t>((h.paperColour.r + h.textColour.r) / 2),
                            static_cast<std::uint8_t>((h.paperColour.g + h.textColour.g) / 2),
                            static_cast<std::uint8_t>((h.paperColour.b + h.textColour.b) / 2)};
    }

    std::vector<RichParagraph> paragraphs;
    // ++n steps over the blank separator; if the header ran to the end of the text the loop never
    // runs and "no body" follows.
    for (++n; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        // Only trailing spaces and tabs are cut; leading ones stay part of the paragraph.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        RichParagraph p;
        // Only "# " with its space makes a heading; a bare "#" stays normal text.
        if (line.substr(0, 2) == "# ") {
            p.kind = ParagraphKind::Heading;
            line.remove_prefix(2);
        } else if (line.substr(0, 2) == "- " || line == "-") {
            // A lone "-" is an empty bullet, for templates to fill in.
            p.kind = ParagraphKind::Bullet;
            // A lone "-" drops one character, "- x" drops two, so both leave just the bullet's
            // text.
            line.remove_prefix(line.size() < 2 ? 1 : 2);
        }
        // The version is substituted after the marker prefix is removed, so a version string can
        // never turn a line into a heading or bullet.
        p.text = ReplaceAll(std::string(line), "@VERSION@", version);
        paragraphs.push_back(p);
    }
    // Only trailing empty Normal paragraphs go; empty bullets at the end are kept.
    while (!paragraphs.empty() && paragraphs.back().kind == ParagraphKind::Normal && paragraphs.back().text.empty())
        paragraphs.pop_back();
    if (paragraphs.empty()) {
        error = "no body";
        return false;
    }

    out.title = Utf8ToUtf16(ReplaceAll(title, "@VERSION@", version));
    // The XML is built in UTF-8 with the header's text colour, then converted to UTF-16 like the
    // title.
    out.body = Utf8ToUtf16(BuildRichTextXml(paragraphs, h.textColour));
    return true;
}
