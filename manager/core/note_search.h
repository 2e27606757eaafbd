// Finding notes by their words: text folded for search (case and accents), a note's plain text, and the match of typed words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "manager/core/note_list.h"

/// Text as a search compares it, in UTF-8: compatibility-decomposed, with its
/// marks (accents) dropped, and fully case-folded, one character at a time, so
/// that "Grüße", "GRÜSSE" and "grusse" all read "grusse". Bytes that are not
/// UTF-8 read as U+FFFD.
std::string FoldForSearch(std::string_view utf8);

/// The words a rich-text XML note body shows, paragraph by paragraph, one line
/// each; false (text empty) when the body is not a well-formed document.
bool BodyPlainText(const std::u16string& xml, std::string& text);

/// What a search looks at in a note: its title and the text of its body,
/// folded (FoldForSearch), on lines of their own. A body that cannot be read
/// adds nothing.
std::string NoteSearchText(const NoteFile& note);

/// A stretch of text, in characters (code points): [start, end).
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan& o) const { return start == o.start && end == o.end; }
};

/// What the user typed into the search field, as the words it looks for.
class NoteSearch {
public:
    NoteSearch() = default;
    /// The typed text's words, folded; blanks of any kind part them.
    explicit NoteSearch(std::string_view typed);

    /// Nothing but blanks typed: every note matches.
    bool IsEmpty() const { return m_words.empty(); }
    const std::vector<std::string>& Words() const { return m_words; }
    /// Whether folded text (NoteSearchText) contains every word, anywhere.
    bool Matches(std::string_view folded) const;
    /// Where the words stand in text, not folded: every place any of them
    /// is found, in order, overlapping and adjoining places joined into one.
    std::vector<TextSpan> Find(std::u32string_view text) const;

private:
    std::vector<std::string> m_words;
};

/// The entries whose search text matches, in their order (all of them when
/// the search is empty).
NoteRows MatchingEntries(const NoteEntries& entries, const NoteSearch& search);

/// The row to go to from `from` (-1: none yet) among `count` rows when
/// `forward` (else backward), wrapping round at the ends; -1 when there are no rows.
long NextRow(long from, long count, bool forward);
