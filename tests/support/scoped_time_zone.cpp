// A time zone set for the length of a scope, and dates made from their parts, for tests of time arithmetic.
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

namespace {

std::tm Parts(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return tm;
}

}  // namespace

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm = Parts(year, month, day, hour, minute, second);
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm = Parts(year, month, day, hour, minute, second);
    return timegm(&tm);
}
