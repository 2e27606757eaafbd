// AutosaveSchedule: when a changed note is written, from the times of its changes.
#pragma once

#include <cstdint>

/// A changed note is written a short delay after its last change, and never
/// later than a longest wait after its first change not yet written, however
/// steadily the changes keep coming. Times are milliseconds on any steady
/// clock the caller chooses.
class AutosaveSchedule {
public:
    AutosaveSchedule(std::int64_t delayMs, std::int64_t longestWaitMs)
        : m_delay(delayMs), m_longestWait(longestWaitMs)
    {
    }

    /// A change at nowMs. Returns how long from nowMs until the save is due
    /// (0 when it is due already).
    std::int64_t Change(std::int64_t nowMs);
    /// The changes were written, discarded, or a save was tried: the next
    /// change starts a new wait.
    void Reset() { m_pending = false; }
    /// True while changes wait for a save.
    bool IsPending() const { return m_pending; }
    /// When the save is due; meaningful while IsPending().
    std::int64_t DueAt() const { return m_dueAt; }

private:
    std::int64_t m_delay;
    std::int64_t m_longestWait;
    bool m_pending = false;
    std::int64_t m_firstChange = 0;
    std::int64_t m_dueAt = 0;
};
