// Which note a press on the list meant, when the rows were replaced or re-ordered after the press and before the list took it.
#include "manager/core/shown_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

void ShownRows::Replace(std::vector<std::string> keys, double scroll, int rowHeight)
{
    // Rows replaced again before they were drawn were never seen: a press is
    // still aimed at the rows drawn before them.
    if (!m_awaitingDraw) {
        m_shown = std::move(m_rows);
        m_shownScroll = scroll;
        m_shownRowHeight = rowHeight;
    }
    m_rows = std::move(keys);
    m_changed = true;
    m_awaitingDraw = true;
    m_drawnAt.reset();
}

void ShownRows::Drawn(std::optional<std::uint32_t> time)
{
    if (!m_awaitingDraw)
        return;
    m_awaitingDraw = false;
    m_drawnAt = time;
    if (!time)
        m_changed = false;
}

long ShownRows::Aim(std::uint32_t time, double y, long rowNow) const
{
    if (!m_changed)
        return AS_IS;
    // Server times are milliseconds that wrap around after 49 days: compared
    // by their difference.
    if (!m_awaitingDraw && m_drawnAt && static_cast<std::int32_t>(time - *m_drawnAt) >= 0)
        return AS_IS;
    if (m_shownRowHeight <= 0)
        return NOWHERE;
    const double offset = std::floor((y + m_shownScroll) / m_shownRowHeight);
    if (offset < 0 || offset >= static_cast<double>(m_shown.size()))
        return NOWHERE;
    const std::string& key = m_shown[static_cast<std::size_t>(offset)];
    const auto it = std::find(m_rows.begin(), m_rows.end(), key);
    if (it == m_rows.end())
        return NOWHERE;
    const long row = static_cast<long>(it - m_rows.begin());
    return row == rowNow ? AS_IS : row;
}
