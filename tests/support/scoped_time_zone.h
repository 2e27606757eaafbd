// A time zone set for the length of a scope, and dates made from their parts, for tests of time arithmetic.
#pragma once

#include <ctime>

#include "tests/support/scoped_env.h"

/// Sets TZ (and tzset()) to zone while it lives; puts back the TZ it found,
/// or none, when it goes. Use() changes the zone within the scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    static void Use(const char* zone);

private:
    /// Declared before m_tz, so destroyed after it: the C library reads the restored TZ.
    struct Reread {
        ~Reread();
    } m_reread;
    ScopedEnv m_tz;
};

/// Seconds of a wall-clock time in the current zone (mktime; daylight saving time as the zone has it).
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0);
/// Seconds of a UTC date and time.
std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second = 0);
