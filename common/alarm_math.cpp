// Alarm time arithmetic: slot boundaries and the next occurrence of a repeating alarm, in local time.
#include "common/alarm_math.h"

#include <ctime>

#include "common/note_file.h"

namespace {

// Converts between 32-bit alarm times and local calendar moments, and steps repeating alarms
// forward. Quarter hours and hours add plain seconds, while days, weeks, months and years go
// through AddCalendar, which splits the time into local fields, clamps the day of the month, and
// lets mktime renormalize with the target date's DST offset. NextOccurrence and AlarmTimeOf both
// finish in ToAlarmTime's range check. RearmAlarm calls NextOccurrence until its predicate accepts
// a time or no further step is possible.
int DaysInMonth(int year, int month)
{
    // Indexed by the 0-based tm_mon; the February entry is never read because month 1 returns
    // above.
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 1) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month];
}

std::int64_t AddCalendar(std::int64_t time, int years, int months, int days)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return -1;
    // Carry whole years out of the month sum, e.g. November (10) + 3 months = 13, which gives the
    // next year and month 1 (February).
    const int totalMonths = tm.tm_mon + months;
    tm.tm_year += years + totalMonths / 12;
    tm.tm_mon = totalMonths % 12;
    const int lastDay = DaysInMonth(tm.tm_year + 1900, tm.tm_mon);
    // The day is clamped before days are added, so 31 January + 1 month lands on 28 or 29
    // February.
    if (tm.tm_mday > lastDay)
        tm.tm_mday = lastDay;
    // tm_mday may now pass the month's end; mktime rolls it over, e.g. day 28 + 7 in a 31-day
    // month becomes day 4 of the next.
    tm.tm_mday += days;
    tm.tm_isdst = -1;  // the offset of the new date, not of the old one
    return static_cast<std::int64_t>(std::mktime(&tm));
}

} // namespace

std::int32_t ToAlarmTime(std::int64_t seconds)
{
    if (seconds < 0 || seconds >= ALARM_TIME_LIMIT)
        return ALARM_TIME_INVALID;
    return static_cast<std::int32_t>(seconds);
}

const char* RepeatUnitLabel(int unit)
{
    static const char* const labels[] = {"Quarters of hour", "Hours", "Days", "Weeks", "Months", "Years"};
    const int u = unit & 0x07;
    return u < 6 ? labels[u] : "";
}

LocalQuarter ToLocalQuarter(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    LocalQuarter out;
    if (!localtime_r(&t, &tm))
        return out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    // Rounds the minute down, e.g. minute 44 gives quarter 2.
    out.quarter = tm.tm_min / 15;
    return out;
}

std::int32_t AlarmTimeOf(const LocalQuarter& when)
{
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.quarter * 15;
    tm.tm_isdst = -1;  // the offset in force on that date
    const std::time_t t = std::mktime(&tm);
    // mktime's error value is also 1969-12-31 23:59:59 UTC, which is refused anyway.
    return ToAlarmTime(static_cast<std::int64_t>(t));
}

std::int64_t NextSlotBoundary(std::int64_t now, int interval)
{
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // With interval 900 at 10:37:20, intoHour is 2240 and 2240/900 + 1 = 3, giving 10:45:00;
    // exactly 10:45:00 gives 4 and so 11:00:00.
    const int intoHour = tm.tm_min * 60 + tm.tm_sec;
    const std::int64_t hourStart = now - intoHour;
    return hourStart + static_cast<std::int64_t>(intoHour / interval + 1) * interval;
}

std::int32_t NextOccurrence(std::int32_t time, unsigned count, unsigned unit)
{
    if (time < 0)
        return ALARM_TIME_INVALID;
    const int n = static_cast<int>(count);
    std::int64_t next = -1;
    switch (unit) {
    case REPEAT_QUARTER_HOURS:
        // The sum is done in 64 bits so overflow shows up in ToAlarmTime instead of wrapping.
        next = time + static_cast<std::int64_t>(n) * 900;
        break;
    case REPEAT_HOURS:
        next = time + static_cast<std::int64_t>(n) * 3600;
        break;
    case REPEAT_DAYS:
        next = AddCalendar(time, 0, 0, n);
        break;
    case REPEAT_WEEKS:
        next = AddCalendar(time, 0, 0, 7 * n);
        break;
    case REPEAT_MONTHS:
        next = AddCalendar(time, 0, n, 0);
        break;
    case REPEAT_YEARS:
        next = AddCalendar(time, n, 0, 0);
        break;
    default:
        return ALARM_TIME_INVALID;
    }
    return ToAlarmTime(next);
}

RearmResult RearmAlarm(std::int32_t& time, unsigned count, unsigned unit,
                       const std::function<bool(std::int32_t)>& accept)
{
    if (accept(time))
        return RearmResult::Accepted;
    // Checked only after the first offer, so an acceptable current time is still taken; a count of
    // 0 would repeat the same time forever.
    if (count == 0 || unit > REPEAT_YEARS)
        return RearmResult::NoUnit;
    for (;;) {
        const std::int32_t next = NextOccurrence(time, count, unit);
        // Stops on any step that fails to move the time forward.
        if (next == ALARM_TIME_INVALID || next <= time)
            return RearmResult::Overflow;
        time = next;
        if (accept(time))
            return RearmResult::Accepted;
    }
}
