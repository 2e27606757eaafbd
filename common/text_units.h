// Pieces of a text by character offset, as assistive technology asks for them: the unit (word, line, paragraph...) at, before or after an offset, and what an edit changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/// Characters [start, end) of a text.
struct TextSpan {
    long start = 0;
    long end = 0;
    bool operator==(const TextSpan& other) const { return start == other.start && end == other.end; }
};

/// A text of `length` characters cut into units where each unit begins
/// (`starts`, ascending; 0 is always a start, and a start at `length` is an
/// empty last unit, such as the line after a final line break). A unit runs
/// from its start to the next one, or to the end of the text.
class TextUnits {
public:
    TextUnits(long length, std::vector<long> starts);

    /// The unit holding the character at offset; at the end of the text, the last unit.
    TextSpan At(long offset) const;
    /// The unit before the one At(offset) gives; empty at the text's start.
    TextSpan Before(long offset) const;
    /// The unit after the one At(offset) gives; empty at the text's end.
    TextSpan After(long offset) const;

private:
    TextSpan Unit(std::size_t index) const;
    /// Index in m_starts of the unit holding offset.
    std::size_t IndexAt(long offset) const;

    long m_length;
    std::vector<long> m_starts;
};

/// The word at offset given where words start and where they end: from the
/// last word start at or before offset to the first word end after it.
/// Between words it is the word before; before the first word, from the
/// text's start to the end of the first word.
TextSpan WordAround(long length, const std::vector<long>& wordStarts, const std::vector<long>& wordEnds, long offset);

/// What turned one text into another, as one replacement: `removed`
/// characters at `position` of before gave way to `inserted` characters of
/// after. The common beginning is kept whole, then as much of the common end
/// as does not overlap it: a letter typed into a run of the same letter
/// ("hel|lo" to "hell|lo") reads as inserted after the run.
struct TextChange {
    long position = 0;
    long removed = 0;
    long inserted = 0;
    bool operator==(const TextChange& other) const
    {
        return position == other.position && removed == other.removed && inserted == other.inserted;
    }
};

template <typename Text>
TextChange FindTextChange(const Text& before, const Text& after)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {static_cast<long>(prefix), static_cast<long>(before.size() - prefix - suffix),
            static_cast<long>(after.size() - prefix - suffix)};
}
