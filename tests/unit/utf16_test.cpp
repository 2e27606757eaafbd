// UTF-8 and UTF-16 conversions: surrogate pairs, replacement of malformed input, byte order.
#include <gtest/gtest.h>

#include "common/utf16.h"

namespace {

// One case in both encodings: VALID is checked in both directions, the other tables in one only.
struct Both {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

// Covers sequences of one to four bytes and the edges of the basic plane and of Unicode; the
// embedded zero is built with an explicit length so it isn't taken as the end of the string.
const Both VALID[] = {
    {"empty", "", u""},
    {"ASCII", "Note 1", u"Note 1"},
    {"two bytes", "\xC3\xA9", u"\u00E9"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"last of the basic plane", "\xEF\xBF\xBF", u"\uFFFF"},
    {"first beyond the basic plane", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
    {"emoji", "A\xF0\x9F\x98\x80" "B", {u'A', 0xD83D, 0xDE00, u'B'}},
    {"last code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(Utf16, ConvertsValidTextBothWays)
{
    for (const Both& c : VALID) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        // Each conversion must give exactly the other form, so every valid case is a round trip.
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

// Each maximal invalid subpart becomes one U+FFFD; the byte that broke a
// sequence is decoded afresh.
const Both MALFORMED_UTF8[] = {
    {"lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
    {"sequence cut by the end", "a\xE2\x82", u"a\uFFFD"},
    {"sequence cut by ASCII", "\xE2\x82" "z", u"\uFFFDz"},
    {"sequence cut by a new lead", "\xE2\xC3\xA9", u"\uFFFD\u00E9"},
    {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"invalid lead bytes", "\xF5\xFF", u"\uFFFD\uFFFD"},
    {"four-byte sequence cut short", "\xF0\x9F\x98", u"\uFFFD"},
};

// Only UTF-8 to UTF-16 is checked, since the replacement characters would not convert back to the
// malformed bytes.
TEST(Utf16, MalformedUtf8BecomesReplacementCharacters)
{
    for (const Both& c : MALFORMED_UTF8) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

// The UTF-8 side holds replacement characters, which decode as U+FFFD rather than as the
// surrogates, so these cases are checked only from UTF-16.
const Both UNPAIRED_SURROGATES[] = {
    {"high at the end", "a\xEF\xBF\xBD", {u'a', 0xD83D}},
    {"high before a letter", "\xEF\xBF\xBD" "b", {0xD83D, u'b'}},
    {"two highs then a low", "\xEF\xBF\xBD\xF0\x9F\x98\x80", {0xD83D, 0xD83D, 0xDE00}},
    {"lone low", "\xEF\xBF\xBD", {0xDE00}},
    {"low before high", "\xEF\xBF\xBD\xEF\xBF\xBD", {0xDE00, 0xD83D}},
};

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters)
{
    for (const Both& c : UNPAIRED_SURROGATES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf16, LittleEndianBytes)
{
    const std::u16string units = {u'A', 0x20AC, 0xD83D, 0xDE00};
    const std::string bytes("\x41\x00\xAC\x20\x3D\xD8\x00\xDE", 8);
    EXPECT_EQ(Utf16ToLeBytes(units), bytes);
    // The count is in 16-bit units, not bytes: 4 units read all 8 bytes, low byte first.
    EXPECT_EQ(LeBytesToUtf16(reinterpret_cast<const unsigned char*>(bytes.data()), 4), units);
    // A null pointer with a zero count gives an empty string.
    EXPECT_EQ(LeBytesToUtf16(nullptr, 0), u"");
}

}  // namespace
