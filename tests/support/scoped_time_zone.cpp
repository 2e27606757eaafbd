// A time zone set for the length of a scope, for tests of local-time arithmetic.
#include "tests/support/scoped_time_zone.h"

#include <cstdlib>
#include <ctime>

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    if (const char* tz = std::getenv("TZ"))
        m_previous = tz;
    Use(zone);
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        setenv("TZ", m_previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

void ScopedTimeZone::Use(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}
