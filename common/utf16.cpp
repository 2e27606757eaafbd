// UTF-8 and UTF-16 conversions, characters outside the Basic Multilingual Plane included.
#include "common/utf16.h"

#include <cstdint>

namespace {

// Stands in for malformed input in both directions. In UTF-8 it is EF BF BD.
constexpr char16_t REPLACEMENT = 0xFFFD;

// Code points from 0x10000 become a surrogate pair. U+1F600 less 0x10000 is 0xF600, which gives
// 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
void AppendUtf16(std::u16string& out, std::uint32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Chooses 1 to 4 bytes by range. The callers pass only code points up to U+10FFFF.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // A UTF-8 byte never yields more than one UTF-16 unit, so this capacity is enough.
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            continue;
        }
        // The ranges allowed for the first continuation byte exclude overlong
        // forms, UTF-16 surrogates and code points above U+10FFFF, so a valid
        // sequence can be decoded without further checks. A broken sequence
        // becomes one U+FFFD for its longest valid prefix (the "maximal
        // subpart" practice), and the offending byte starts over.
        int follow;
        std::uint32_t cp;
        // These bounds apply only to the first continuation byte. The loop resets them to 80..BF
        // once that byte is accepted.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            cp = lead & 0x0F;
            // E0 needs A0 or more, since lower would be overlong below U+0800. ED stops at 9F,
            // which excludes the surrogates D800–DFFF.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            cp = lead & 0x07;
            // F0 needs 90 or more, since lower would be overlong below U+10000. F4 stops at 8F,
            // which keeps the result at or below U+10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // C0, C1, F5–FF and stray continuation bytes each give one U+FFFD. For example, E2 82
            // 41 gives one U+FFFD, then 'A'.
            out += REPLACEMENT;
            continue;
        }
        bool complete = true;
        for (int k = 0; k < follow; ++k) {
            if (i >= n) {
                complete = false;
                break;
            }
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < low || b > high) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            ++i;
            low = 0x80;
            high = 0xBF;
        }
        if (complete)
            AppendUtf16(out, cp);
        else
            out += REPLACEMENT;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t unit = utf16[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            AppendUtf8(out, unit);
        } else if (unit <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            // A lone surrogate becomes U+FFFD, and the unit after it is not skipped.
            AppendUtf8(out, REPLACEMENT);
        }
    }
    return out;
}

std::string Utf16ToLeBytes(std::u16string_view units)
{
    // Low byte first, as UTF-16LE requires.
    std::string bytes(units.size() * 2, '\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

// bytes must hold at least 2 × unitCount bytes.
std::u16string LeBytesToUtf16(const unsigned char* bytes, std::size_t unitCount)
{
    std::u16string units(unitCount, u'\0');
    for (std::size_t i = 0; i < unitCount; ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return units;
}
