// Text pixel maps: a palette legend and rows of characters, one per pixel.
#include "tools/pixel_map.h"

#include <array>
#include <cstdio>

#include "tools/source_text.h"

namespace {

// Accepts either case; -1 marks a character that is not a hex digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The trailing %c makes sscanf return 3 when anything follows the height ("16x16px"), so only
// exactly two numbers pass; each side must be 1..1024.
bool ParseSize(std::string_view s, int& width, int& height)
{
    unsigned w = 0, h = 0;
    char tail = 0;
    const std::string copy(s);
    if (std::sscanf(copy.c_str(), "%ux%u%c", &w, &h, &tail) != 2 || w == 0 || h == 0 || w > 1024 || h > 1024)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Sections only move forward, Header to Palette to Pixels, driven by the "palette:" and "pixels:"
// lines.
enum class Section { Header, Palette, Pixels };

}  // namespace

// Alpha defaults to 255 and is overwritten only by the fourth byte of a 9-character string.
bool ParseHexColour(std::string_view s, std::uint8_t rgba[4])
{
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return false;
    rgba[3] = 255;
    // i*2+1 < size gives three pairs for 7 characters and four for 9; on a bad digit earlier bytes
    // of rgba are already written.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]);
        const int lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0)
            return false;
        rgba[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

bool ParsePixelMap(std::string_view text, RgbaImage& out, std::string& error)
{
    // Indexed by the character's byte value, so any of the 256 bytes can be a palette key,
    // including parts of UTF-8 sequences.
    std::array<bool, 256> known{};
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    Section section = Section::Header;
    int width = 0, height = 0;
    int row = 0;
    // Resetting out leaves an empty image behind when parsing fails before "pixels:".
    out = RgbaImage{};

    auto fail = [&error](std::size_t lineIndex, const std::string& what) {
        error = LineError(lineIndex, what);
        return false;
    };

    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view raw = lines[n];
        const std::string_view line = TrimSpaces(raw);
        // Blank and "//" lines are skipped only before the pixel rows; once rows begin, a "//"
        // line is read as a row.
        if (section != Section::Pixels && (line.empty() || line.substr(0, 2) == "//"))
            continue;

        if (section == Section::Pixels) {
            // Rows are taken as written: leading spaces would shift the picture.
            std::string_view pixels = raw;
            while (!pixels.empty() && (pixels.back() == ' ' || pixels.back() == '\t'))
                pixels.remove_suffix(1);
            if (pixels.empty())
                continue;
            // Checked before the width so an extra row reports the row count, not a width
            // mismatch.
            if (row >= height)
                return fail(n, "more rows than the size says");
            // Width is counted in bytes, so a multi-byte character counts as several pixels.
            if (static_cast<int>(pixels.size()) != width)
                return fail(n, "row is " + std::to_string(pixels.size()) + " wide, not " + std::to_string(width));
            for (int x = 0; x < width; ++x) {
                const auto key = static_cast<unsigned char>(pixels[static_cast<std::size_t>(x)]);
                if (!known[key])
                    return fail(n, std::string("character '") + pixels[static_cast<std::size_t>(x)] + "' is not in the palette");
                // Four bytes per pixel, row-major: width 6, row 2, x 3 gives (2*6+3)*4 = 60.
                const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
                for (int c = 0; c < 4; ++c)
                    out.pixels[at + static_cast<std::size_t>(c)] = palette[key][static_cast<std::size_t>(c)];
            }
            ++row;
            continue;
        }

        if (line == "palette:") {
            // ParseSize refuses 0, so width 0 means no "size:" line has been read yet.
            if (width == 0)
                return fail(n, "\"size:\" must come before the palette");
            section = Section::Palette;
            continue;
        }
        if (line == "pixels:") {
            // Requires "palette:" first, which in turn required a size.
            if (section != Section::Palette)
                return fail(n, "\"pixels:\" must follow the palette");
            section = Section::Pixels;
            out.width = width;
            out.height = height;
            // The zero fill is always overwritten, since the row count is checked at the end and
            // each row must be full width.
            out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
            continue;
        }
        if (section == Section::Header) {
            std::string_view key, value;
            // Only "size" is allowed before the palette; a second size line replaces the first.
            if (!SplitKeyValue(line, key, value) || key != "size" || !ParseSize(value, width, height))
                return fail(n, "expected \"size: WxH\"");
            continue;
        }

        // Palette entry: one character, spaces, then a colour.
        if (line.size() < 3 || (line[1] != ' ' && line[1] != '\t'))
            return fail(n, "expected a palette entry \"c #RRGGBB[AA]\"");
        const auto key = static_cast<unsigned char>(line[0]);
        // The colour is everything after the separator, trimmed, so several spaces or tabs may
        // follow the key.
        const std::string_view colour = TrimSpaces(line.substr(2));
        // A key may be defined once; redefining is an error rather than an override.
        if (known[key])
            return fail(n, std::string("character '") + line[0] + "' is defined twice");
        std::array<std::uint8_t, 4> rgba{};
        // "transparent" keeps rgba all zero, alpha included.
        if (colour != "transparent" && !ParseHexColour(colour, rgba.data()))
            return fail(n, "bad colour \"" + std::string(colour) + "\"");
        known[key] = true;
        palette[key] = rgba;
    }

    // Reached when the text ends before "pixels:", even if size and palette were given.
    if (section != Section::Pixels) {
        error = "no \"pixels:\" section";
        return false;
    }
    // Too many rows were caught per line; this catches too few.
    if (row != height) {
        error = "the picture has " + std::to_string(row) + " rows, not " + std::to_string(height);
        return false;
    }
    return true;
}
