// Units of a text by offset (lines, words, paragraphs) and the change between two texts.
#include <string>

#include <gtest/gtest.h>

#include "common/text_units.h"

namespace {

std::string Piece(const std::string& text, TextSpan span)
{
    return text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start));
}

// "one two\nthree\n": lines wrapped after "one " and at each line break, the
// last one empty after the final break.
const std::string LINES = "one two\nthree\n";
const TextUnits LINE_UNITS(static_cast<long>(LINES.size()), {4, 8, 14});

struct UnitCase {
    const char* what;
    long offset;
    const char* at;
    const char* before;
    const char* after;
};

const UnitCase LINE_CASES[] = {
    {"first character", 0, "one ", "", "two\n"},
    {"inside a wrapped line", 5, "two\n", "one ", "three\n"},
    {"on the line break itself", 7, "two\n", "one ", "three\n"},
    {"start of a line", 8, "three\n", "two\n", ""},
    {"the empty line after the final break", 14, "", "three\n", ""},
    {"before the text", -3, "one ", "", "two\n"},
    {"past the text", 99, "", "three\n", ""},
};

TEST(TextUnits, GivesTheUnitAtBeforeAndAfterAnOffset)
{
    for (const UnitCase& c : LINE_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Piece(LINES, LINE_UNITS.At(c.offset)), c.at);
        EXPECT_EQ(Piece(LINES, LINE_UNITS.Before(c.offset)), c.before);
        EXPECT_EQ(Piece(LINES, LINE_UNITS.After(c.offset)), c.after);
    }
}

TEST(TextUnits, TheLastUnitRunsToTheEndOfTheText)
{
    // No line break at the end: the caret after the last character is on the last line.
    const TextUnits lines(5, {3});
    EXPECT_EQ(lines.At(5), (TextSpan{3, 5}));
    EXPECT_EQ(lines.After(3), (TextSpan{5, 5}));
    // Starts out of order, repeated, at 0 or outside the text change nothing.
    const TextUnits messy(5, {7, 3, 3, 0, -1});
    for (long offset = 0; offset <= 5; ++offset) {
        EXPECT_EQ(messy.At(offset), lines.At(offset)) << offset;
        EXPECT_EQ(messy.Before(offset), lines.Before(offset)) << offset;
    }
    // An empty text is one empty unit.
    const TextUnits empty(0, {});
    EXPECT_EQ(empty.At(0), (TextSpan{0, 0}));
    EXPECT_EQ(empty.Before(0), (TextSpan{0, 0}));
    EXPECT_EQ(empty.After(0), (TextSpan{0, 0}));
}

TEST(WordAround, GivesTheWordAtOrBeforeTheOffset)
{
    // "  hello, big world"
    const std::string text = "  hello, big world";
    const std::vector<long> starts{2, 9, 13};
    const std::vector<long> ends{7, 12, 18};
    const struct {
        long offset;
        const char* word;
    } cases[] = {
        {0, "  hello"},  // before the first word
        {2, "hello"},    {4, "hello"},   {7, "hello"},  // at its end: still that word
        {8, "hello"},    // between words: the word before
        {9, "big"},      {12, "big"},    {13, "world"}, {18, "world"},
        {40, "world"},   // past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(Piece(text, WordAround(18, starts, ends, c.offset)), c.word) << c.offset;
    EXPECT_EQ(WordAround(0, {}, {}, 0), (TextSpan{0, 0}));
    EXPECT_EQ(Piece("   ", WordAround(3, {}, {}, 1)), "   ");
}

TEST(FindTextChange, DescribesAnEditAsOneReplacement)
{
    const struct {
        const char* what;
        std::u32string before, after;
        TextChange change;
    } cases[] = {
        {"no change", U"same", U"same", {4, 0, 0}},
        {"typed at the end", U"abc", U"abcd", {3, 0, 1}},
        {"typed at the start", U"bc", U"abc", {0, 0, 1}},
        {"typed into a run of the same letter", U"hello", U"helllo", {4, 0, 1}},
        {"line break typed", U"ab", U"a\nb", {1, 0, 1}},
        {"backspace", U"abcd", U"abd", {2, 1, 0}},
        {"deleted from a run", U"aaa", U"aa", {2, 1, 0}},
        {"selection typed over", U"one two three", U"one 2 three", {4, 3, 1}},
        {"everything replaced", U"old", U"new text", {0, 3, 8}},
        {"emptied", U"gone", U"", {0, 4, 0}},
        {"characters beyond the basic plane count once", U"a\U0001F600b", U"a\U0001F600\U0001F601b", {2, 0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTextChange(c.before, c.after), c.change) << c.what;
}

} // namespace
