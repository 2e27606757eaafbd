// AutosaveSchedule: the short delay after the last change, capped by the longest wait after the first.
#include "common/autosave_schedule.h"

#include <algorithm>

std::int64_t AutosaveSchedule::Change(std::int64_t nowMs)
{
    if (!m_pending) {
        m_pending = true;
        m_firstChange = nowMs;
    }
    m_dueAt = std::min(nowMs + m_delay, m_firstChange + m_longestWait);
    return std::max<std::int64_t>(0, m_dueAt - nowMs);
}
