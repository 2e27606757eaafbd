// A time zone set for the length of a scope, for tests of local-time arithmetic.
#include "tests/support/scoped_time_zone.h"

#include <cstdlib>
#include <ctime>

ScopedTimeZone::ScopedTimeZone(const char* zone) : m_tz("TZ", std::string(zone))
{
    tzset();
}

ScopedTimeZone::Reread::~Reread()
{
    tzset();
}

void ScopedTimeZone::Use(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}
