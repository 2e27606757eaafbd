// Times stored in note files: signed 32-bit seconds since 1970, one value standing for a time that cannot be represented.
#pragma once

#include <cstdint>

/// The stored value of a time that cannot be represented (the same value alarms use).
constexpr std::int32_t STORED_TIME_UNKNOWN = -1;

/// False for the stored value that stands for no representable time.
constexpr bool IsKnownStoredTime(std::int32_t seconds)
{
    return seconds != STORED_TIME_UNKNOWN;
}

/// Oldest first, and an unknown time before every known one (also before
/// those ahead of 1970): -1, 0 or 1.
constexpr int CompareStoredTimes(std::int32_t a, std::int32_t b)
{
    const bool knownA = IsKnownStoredTime(a), knownB = IsKnownStoredTime(b);
    if (knownA != knownB)
        return knownA ? 1 : -1;
    return a < b ? -1 : (a > b ? 1 : 0);
}
