// Finding notes by their words: GLib's Unicode tables fold the text, expat reads the body's words.
#include "manager/core/note_search.h"

#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include <expat.h>
#include <glib.h>

#include "common/utf16.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), bytes)));
}

/// The characters of UTF-8 text that are not marks.
std::u32string WithoutMarks(const char* utf8)
{
    std::u32string out;
    for (const char* p = utf8; *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (!g_unichar_ismark(c))
            out += static_cast<char32_t>(c);
    }
    return out;
}

/// One character folded: decomposed (compatibility forms too: a ligature
/// becomes its letters), marks dropped, case-folded in full (ß becomes ss),
/// and once more, since folding can give decomposable letters and a
/// decomposition capitals.
std::string FoldCharacter(char32_t c)
{
    std::u32string chars(1, c);
    for (int round = 0; round < 2; ++round) {
        std::string utf8;
        for (char32_t k : chars)
            AppendUtf8(utf8, k);
        const std::unique_ptr<gchar, decltype(&g_free)> decomposed(
            g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFKD), g_free);
        if (!decomposed)
            return std::string();
        std::string bare;
        for (char32_t k : WithoutMarks(decomposed.get()))
            AppendUtf8(bare, k);
        const std::unique_ptr<gchar, decltype(&g_free)> folded(
            g_utf8_casefold(bare.data(), static_cast<gssize>(bare.size())), g_free);
        chars = WithoutMarks(folded.get());
    }
    std::string out;
    for (char32_t k : chars)
        AppendUtf8(out, k);
    return out;
}

/// Folds one character onto out. ASCII is folded in place; every other
/// character once per thread, then taken from a table.
void AppendFolded(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return;
    }
    thread_local std::unordered_map<char32_t, std::string> folded;
    auto it = folded.find(c);
    if (it == folded.end())
        it = folded.emplace(c, FoldCharacter(c)).first;
    out += it->second;
}

/// Decodes the UTF-8 character at p (n bytes left, n > 0); sets its length.
char32_t DecodeAt(const char* p, std::size_t n, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    const gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(n));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
        length = 1;
        return REPLACEMENT;
    }
    length = static_cast<std::size_t>(g_utf8_next_char(p) - p);
    return static_cast<char32_t>(c);
}

bool IsBlank(char32_t c)
{
    return g_unichar_isspace(static_cast<gunichar>(c));
}

/// Collects the character data of <text> elements, a line per paragraph.
class PlainTextReader {
public:
    bool Read(const std::string& xml, std::string& text)
    {
        // One parser per thread, reset for each body: a refresh reads
        // thousands, and making a parser costs more than a short body.
        thread_local const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate("UTF-8"), XML_ParserFree);
        if (!parser || !XML_ParserReset(parser.get(), "UTF-8"))
            return false;
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(
            parser.get(),
            [](void* self, const XML_Char* name, const XML_Char**) { static_cast<PlainTextReader*>(self)->Start(name); },
            [](void* self, const XML_Char* name) { static_cast<PlainTextReader*>(self)->End(name); });
        XML_SetCharacterDataHandler(parser.get(), [](void* self, const XML_Char* data, int length) {
            auto* reader = static_cast<PlainTextReader*>(self);
            if (reader->m_depthInText == 1)
                reader->m_run.append(data, static_cast<std::size_t>(length));
        });
        if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK)
            return false;
        text = std::move(m_text);
        return true;
    }

private:
    void Start(const char* name)
    {
        if (m_depthInText > 0)
            ++m_depthInText;
        else if (std::strcmp(name, "text") == 0)
            m_depthInText = 1;
    }

    void End(const char* name)
    {
        if (m_depthInText > 1) {
            --m_depthInText;
        } else if (m_depthInText == 1) {
            m_depthInText = 0;
            // The program writes a run that starts or ends with a blank in quotes.
            std::string_view run = m_run;
            if (!run.empty() && run.front() == '"')
                run.remove_prefix(1);
            if (!run.empty() && run.back() == '"')
                run.remove_suffix(1);
            m_text += run;
            m_run.clear();
        } else if (std::strcmp(name, "paragraph") == 0) {
            m_text += '\n';
        }
    }

    int m_depthInText = 0;  ///< 1 inside a <text> element, more inside what it holds
    std::string m_run;
    std::string m_text;
};

}  // namespace

std::string FoldForSearch(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0, length = 0; i < utf8.size(); i += length)
        AppendFolded(out, DecodeAt(utf8.data() + i, utf8.size() - i, length));
    return out;
}

bool BodyPlainText(const std::u16string& xml, std::string& text)
{
    text.clear();
    if (xml.empty())
        return true;
    // XML_Parse takes an int length: a body beyond that is no note body.
    const std::string bytes = Utf16ToUtf8(xml);
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    return PlainTextReader().Read(bytes, text);
}

std::string NoteSearchText(const NoteFile& note)
{
    std::string text = FoldForSearch(Utf16ToUtf8(note.title));
    std::string body;
    if (BodyPlainText(note.body, body) && !body.empty()) {
        text += '\n';
        text += FoldForSearch(body);
    }
    return text;
}

NoteSearch::NoteSearch(std::string_view typed)
{
    std::string word;
    for (std::size_t i = 0, length = 0; i < typed.size(); i += length) {
        const char32_t c = DecodeAt(typed.data() + i, typed.size() - i, length);
        // Folding can give a blank (a compatibility form of one); words part there too.
        std::string folded;
        AppendFolded(folded, c);
        for (std::size_t j = 0, k = 0; j < folded.size(); j += k) {
            const char32_t f = DecodeAt(folded.data() + j, folded.size() - j, k);
            if (IsBlank(f) || IsBlank(c)) {
                if (!word.empty())
                    m_words.push_back(std::move(word));
                word.clear();
            } else {
                word.append(folded, j, k);
            }
        }
    }
    if (!word.empty())
        m_words.push_back(std::move(word));
}

bool NoteSearch::Matches(std::string_view folded) const
{
    for (const std::string& word : m_words) {
        if (!memmem(folded.data(), folded.size(), word.data(), word.size()))
            return false;
    }
    return true;
}

std::vector<TextSpan> NoteSearch::Find(std::u32string_view text) const
{
    // The text folded, with the character each folded byte came from.
    std::string folded;
    std::vector<std::size_t> from;
    folded.reserve(text.size());
    from.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        AppendFolded(folded, text[i]);
        from.resize(folded.size(), i);
    }
    // Each folded byte that a word covers marks its character.
    std::vector<bool> marked(text.size(), false);
    for (const std::string& word : m_words) {
        for (std::size_t at = folded.find(word); at != std::string::npos; at = folded.find(word, at + 1)) {
            for (std::size_t b = at; b < at + word.size(); ++b)
                marked[from[b]] = true;
        }
    }
    std::vector<TextSpan> spans;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!marked[i])
            continue;
        if (!spans.empty() && spans.back().end == i)
            spans.back().end = i + 1;
        else
            spans.push_back({i, i + 1});
    }
    return spans;
}

NoteRows MatchingEntries(const NoteEntries& entries, const NoteSearch& search)
{
    NoteRows rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries) {
        if (search.Matches(entry->searchText))
            rows.push_back(entry.get());
    }
    return rows;
}

long NextRow(long from, long count, bool forward)
{
    if (count <= 0)
        return -1;
    if (from < 0 || from >= count)
        return forward ? 0 : count - 1;
    return forward ? (from + 1) % count : (from + count - 1) % count;
}
