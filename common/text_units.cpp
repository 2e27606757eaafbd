// Pieces of a text by character offset: units at, before and after an offset.
#include "common/text_units.h"

#include <utility>

// Starts outside (0, length] are dropped, 0 is added, and the rest are sorted and deduplicated, so
// the starts may come in any order: length 10 with starts {5, 0, 12, 5} keeps {0, 5}.
TextUnits::TextUnits(long length, std::vector<long> starts) : m_length(std::max(0L, length)), m_starts(std::move(starts))
{
    // Only starts within the text count, each once, and the text's start always.
    m_starts.erase(std::remove_if(m_starts.begin(), m_starts.end(),
                                  [&](long start) { return start <= 0 || start > m_length; }),
                   m_starts.end());
    m_starts.insert(m_starts.begin(), 0);
    std::sort(m_starts.begin(), m_starts.end());
    m_starts.erase(std::unique(m_starts.begin(), m_starts.end()), m_starts.end());
}

std::size_t TextUnits::IndexAt(long offset) const
{
    offset = std::clamp(offset, 0L, m_length);
    // The last start at or before offset.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    // m_starts[0] is 0 and offset is at least 0, so upper_bound never returns begin and the
    // subtraction cannot wrap below zero.
    return static_cast<std::size_t>(after - m_starts.begin()) - 1;
}

TextSpan TextUnits::Unit(std::size_t index) const
{
    // The last unit runs to the text's end. A start equal to m_length gives an empty span there.
    const long end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_length;
    return {m_starts[index], end};
}

TextSpan TextUnits::At(long offset) const
{
    return Unit(IndexAt(offset));
}

TextSpan TextUnits::Before(long offset) const
{
    const std::size_t index = IndexAt(offset);
    return index == 0 ? TextSpan{0, 0} : Unit(index - 1);
}

TextSpan TextUnits::After(long offset) const
{
    const std::size_t index = IndexAt(offset);
    // At the last unit there is nothing after, so the result is an empty span at the end.
    return index + 1 < m_starts.size() ? Unit(index + 1) : TextSpan{m_length, m_length};
}

TextSpan WordAround(long length, const std::vector<long>& wordStarts, const std::vector<long>& wordEnds, long offset)
{
    offset = std::clamp(offset, 0L, std::max(0L, length));
    // Both loops accept starts and ends in any order. Starts {0, 6}, ends {5, 11}, offset 5 (the
    // space) give start 0 and end 5, the word before.
    long start = 0;
    for (long s : wordStarts) {
        if (s <= offset)
            start = std::max(start, s);
    }
    long end = length;
    for (long e : wordEnds) {
        if (e > start)
            end = std::min(end, e);
    }
    return {start, end};
}
