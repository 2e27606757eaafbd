// Finding notes by their words: folding of case and accents, the body's plain text, and which notes match.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/utf16.h"
#include "manager/core/note_search.h"

namespace {

/// A rich-text body as the note program writes it, with the given paragraphs.
std::u16string Body(const std::vector<std::string>& paragraphs)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
                      "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout textcolor=\"#000000\">";
    for (const std::string& p : paragraphs)
        xml += "<paragraph><text fontweight=\"400\">" + p + "</text></paragraph>";
    return Utf8ToUtf16(xml + "</paragraphlayout></richtext>");
}

std::u32string U32(const std::string& utf8)
{
    std::u32string out;
    for (char16_t c : Utf8ToUtf16(utf8))  // the cases keep to the Basic Multilingual Plane
        out += c;
    return out;
}

}  // namespace

TEST(NoteSearch, FoldingDropsCaseAndAccentsAndSpellsOutLettersAndLigatures)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Grüße", "grusse"},
        {"GRÜSSE", "grusse"},
        {"Straße", "strasse"},
        {"STRAẞE", "strasse"},          // capital sharp s
        {"Gru\xCC\x88\xC3\x9F" "e", "grusse"},  // u and a combining diaeresis
        {"Crème Brûlée", "creme brulee"},
        {"ﬁle", "file"},                // ligature
        {"Ⅻ", "xii"},                   // roman numeral
        {"İstanbul", "istanbul"},
        {"ΣΟΦΊΑ σοφία", "σοφια σοφια"},
        {"Ǆ", "dz"},
        {"日本語 ok", "日本語 ok"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},  // not UTF-8: U+FFFD
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldForSearch(c.text), c.folded) << c.text;
}

TEST(NoteSearch, BodyPlainTextIsTheWordsOfItsParagraphs)
{
    std::string text;
    ASSERT_TRUE(BodyPlainText(Body({"Buy milk", "\"  two eggs \"", "Tom &amp; Jerry"}), text));
    EXPECT_EQ(text, "Buy milk\n  two eggs \nTom & Jerry\n");

    // Attributes, properties and pictures are not words; runs of one paragraph join.
    const std::u16string styled = Utf8ToUtf16(
        "<richtext><paragraphlayout><paragraph><text textcolor=\"#FF0000\">Gr<properties><property name=\"x\" "
        "value=\"hidden\">inner</property></properties></text><text>üße</text><image imagetype=\"15\"><data>"
        "89504E47</data></image></paragraph></paragraphlayout></richtext>");
    ASSERT_TRUE(BodyPlainText(styled, text));
    EXPECT_EQ(text, "Grüße\n");

    for (const char* broken : {"<richtext><paragraph>", "plain words, no XML", "<a></b>"}) {
        EXPECT_FALSE(BodyPlainText(Utf8ToUtf16(broken), text)) << broken;
        EXPECT_EQ(text, "") << broken;
    }
    EXPECT_TRUE(BodyPlainText(u"", text));
    EXPECT_EQ(text, "");
}

TEST(NoteSearch, NoteMatchesWhenItsTitleOrTextHoldsEveryWord)
{
    NoteFile note;
    note.title = Utf8ToUtf16("Einkauf");
    note.body = Body({"Viele Grüße an Jürgen", "Milch"});
    const std::string text = NoteSearchText(note);

    const struct {
        const char* typed;
        bool matches;
    } cases[] = {
        {"grusse", true},          // accents and ß folded
        {"GRÜSSE", true},
        {"einkauf milch", true},   // one word in the title, one in the text
        {"  milch\teinkauf ", true},
        {"kauf jurg", true},       // parts of words
        {"", true},                // nothing typed
        {"   ", true},
        {"grusse brot", false},    // every word must be there
        {"einkaufviele", false},   // not across title and text
        {"milchviele", false},
        {"grüsse an jürgen milch", true},
        {"an\xC2\xA0jurgen", true},  // a no-break space parts words too
        {"jurgenmilch", false},    // nor across paragraphs
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteSearch(c.typed).Matches(text), c.matches) << c.typed;

    // A body that cannot be read leaves the title to be found.
    note.body = Utf8ToUtf16("<richtext><paragraph><text>Milch");
    EXPECT_TRUE(NoteSearch("einkauf").Matches(NoteSearchText(note)));
    EXPECT_FALSE(NoteSearch("milch").Matches(NoteSearchText(note)));
}

TEST(NoteSearch, FindMarksEveryPlaceOfEveryWordInTheTextAsShown)
{
    const struct {
        const char* typed;
        const char* text;
        std::vector<TextSpan> spans;
    } cases[] = {
        {"grusse", "Viele Grüße!", {{6, 11}}},        // ß: one character, two folded letters
        {"e", "Grüße eh", {{4, 5}, {6, 7}}},
        {"ss", "Maß", {{2, 3}}},
        {"ab bc", "xabcx abc", {{1, 4}, {6, 9}}},     // overlapping places join
        {"ab cd", "abcd", {{0, 4}}},                  // and adjoining ones
        {"u", "Gru\xCC\x88" "n", {{2, 3}}},           // the mark stays outside
        {"zz", "Grüße", {}},
        {"", "Grüße", {}},
        {"aa", "aaa", {{0, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteSearch(c.typed).Find(U32(c.text)), c.spans) << c.typed << " in " << c.text;
}

TEST(NoteSearch, MatchingEntriesKeepTheirOrder)
{
    NoteEntries entries;
    for (const char* title : {"Zebra crossing", "apple", "Zürich", "zuerst"}) {
        auto entry = std::make_unique<NoteEntry>();
        entry->note.title = Utf8ToUtf16(title);
        entry->searchText = NoteSearchText(entry->note);
        entries.push_back(std::move(entry));
    }
    const auto titles = [&](const NoteSearch& search) {
        std::vector<std::string> out;
        for (const NoteEntry* e : MatchingEntries(entries, search))
            out.push_back(Utf16ToUtf8(e->note.title));
        return out;
    };
    EXPECT_EQ(titles(NoteSearch("z")), (std::vector<std::string>{"Zebra crossing", "Zürich", "zuerst"}));
    EXPECT_EQ(titles(NoteSearch("zu")), (std::vector<std::string>{"Zürich", "zuerst"}));
    EXPECT_EQ(titles(NoteSearch("")), (std::vector<std::string>{"Zebra crossing", "apple", "Zürich", "zuerst"}));
    EXPECT_EQ(titles(NoteSearch("nothing")), std::vector<std::string>{});
}

TEST(NoteSearch, NextRowWrapsRoundBothWays)
{
    const struct {
        long from, count;
        bool forward;
        long expected;
    } cases[] = {
        {0, 3, true, 1}, {2, 3, true, 0}, {0, 3, false, 2}, {1, 3, false, 0},
        {-1, 3, true, 0}, {-1, 3, false, 2}, {5, 3, true, 0}, {0, 1, true, 0}, {-1, 0, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextRow(c.from, c.count, c.forward), c.expected) << c.from << "/" << c.count << c.forward;
}
