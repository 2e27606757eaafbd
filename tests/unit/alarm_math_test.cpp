// Alarm arithmetic: slot boundaries in local time, the next occurrence of a repeating alarm, and where re-arming stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/alarm_math.h"
#include "common/note_file.h"
#include "tests/support/scoped_time_zone.h"

namespace {

/// Runs a test in a given time zone and puts the old one back afterwards.
class ZoneTest : public testing::Test {
protected:
    // Use sets TZ directly. m_zone's destructor still restores the TZ found when the fixture was
    // made, whatever zones the test switched to.
    static void UseZone(const char* zone) { ScopedTimeZone::Use(zone); }
    /// Seconds of a local wall-clock time in the current zone.
    static std::int64_t Local(int year, int month, int day, int hour, int minute, int second = 0)
    {
        // LocalTime goes through mktime with tm_isdst -1, so the zone decides whether daylight
        // saving time applies on the given date.
        return static_cast<std::int64_t>(LocalTime(year, month, day, hour, minute, second));
    }
    static std::int32_t Local32(int year, int month, int day, int hour, int minute)
    {
        // Narrowed to the 32-bit alarm time; every date given to it in these tests lies before
        // 2038, so the cast keeps its value.
        return static_cast<std::int32_t>(Local(year, month, day, hour, minute));
    }

private:
    // Every test starts in UTC, even one that never calls UseZone.
    ScopedTimeZone m_zone{"UTC"};
};

using AlarmMath = ZoneTest;

TEST_F(AlarmMath, NextSlotBoundaryCountsFromTheLocalHour)
{
    struct Case {
        const char* zone;
        int minute, second, interval;
        int wantHour, wantMinute;
    };
    // All times are on 15 Dec at 10:xx. Every 900 s from 10:07:30 the next boundary is 10:15.
    // Every 2400 s (40 min) from 10:50, the boundaries counted from 10:00 are 10:40 and 11:20, so
    // 11:20.
    const Case cases[] = {
        {"UTC", 7, 30, 900, 10, 15},
        {"UTC", 15, 0, 900, 10, 30},   // exactly on a boundary: the next one
        {"UTC", 59, 59, 900, 11, 0},
        {"UTC", 50, 0, 2400, 11, 20},  // an interval that does not divide the hour
        {"UTC", 0, 0, 1, 10, 0},       // 10:00:01, checked below by seconds
        // Half an hour off UTC: the slots follow the local hour, not the UTC one.
        {"Asia/Kolkata", 50, 0, 2400, 11, 20},
        {"Asia/Kolkata", 7, 30, 900, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " 10:" + std::to_string(c.minute) + ":" + std::to_string(c.second) +
                     " every " + std::to_string(c.interval));
        // The zone is switched before now is built, so Local reads the wall-clock time in that
        // case's zone.
        UseZone(c.zone);
        const std::int64_t now = Local(2026, 12, 15, 10, c.minute, c.second);
        // With an interval of 1 the next boundary is one second later, which wantHour and
        // wantMinute cannot express, so the expectation comes from now.
        const std::int64_t want = c.interval == 1 ? now + 1 : Local(2026, 12, 15, c.wantHour, c.wantMinute);
        EXPECT_EQ(NextSlotBoundary(now, c.interval), want);
    }
}

TEST_F(AlarmMath, ToAlarmTimeKeepsTheThirtyTwoBitRange)
{
    // The accepted range is 0 to 2147483646. Every negative input, and everything from 2147483647
    // up, gives ALARM_TIME_INVALID; 4102444800 does not even fit in 32 bits.
    EXPECT_EQ(ToAlarmTime(-1), ALARM_TIME_INVALID);
    EXPECT_EQ(ToAlarmTime(-5000), ALARM_TIME_INVALID);
    EXPECT_EQ(ToAlarmTime(0), 0);
    EXPECT_EQ(ToAlarmTime(2147483646), 2147483646);
    EXPECT_EQ(ToAlarmTime(2147483647), ALARM_TIME_INVALID);
    EXPECT_EQ(ToAlarmTime(4102444800), ALARM_TIME_INVALID);  // 2100
}

TEST_F(AlarmMath, CalendarUnitsMoveOnTheLocalCalendar)
{
    // Berlin lets the cases cross a daylight-saving change and month ends on the local calendar.
    UseZone("Europe/Berlin");
    struct Case {
        const char* what;
        std::int32_t from;
        unsigned count, unit;
        std::int32_t want;
    };
    // A month step clamps to the last day of the target month (31 Jan gives 28 Feb, or 29 Feb in
    // 2028) but keeps the starting day where it exists (31 Jan + 2 months is 31 Mar). Two
    // single-month steps are therefore not one two-month step.
    const Case cases[] = {
        {"2 quarter hours", Local32(2026, 12, 15, 10, 0), 2, REPEAT_QUARTER_HOURS, Local32(2026, 12, 15, 10, 30)},
        {"3 hours", Local32(2026, 12, 15, 22, 0), 3, REPEAT_HOURS, Local32(2026, 12, 16, 1, 0)},
        // The night the clocks go forward has 23 hours; a day keeps 08:00.
        {"1 day over DST", Local32(2027, 3, 27, 8, 0), 1, REPEAT_DAYS, Local32(2027, 3, 28, 8, 0)},
        {"2 weeks", Local32(2026, 12, 25, 9, 15), 2, REPEAT_WEEKS, Local32(2027, 1, 8, 9, 15)},
        {"31 Jan + 1 month", Local32(2027, 1, 31, 9, 0), 1, REPEAT_MONTHS, Local32(2027, 2, 28, 9, 0)},
        {"31 Jan + 1 month, leap", Local32(2028, 1, 31, 9, 0), 1, REPEAT_MONTHS, Local32(2028, 2, 29, 9, 0)},
        {"31 Jan + 2 months", Local32(2027, 1, 31, 9, 0), 2, REPEAT_MONTHS, Local32(2027, 3, 31, 9, 0)},
        {"Nov + 3 months", Local32(2026, 11, 30, 9, 0), 3, REPEAT_MONTHS, Local32(2027, 2, 28, 9, 0)},
        {"29 Feb + 1 year", Local32(2028, 2, 29, 7, 45), 1, REPEAT_YEARS, Local32(2029, 2, 28, 7, 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NextOccurrence(c.from, c.count, c.unit), c.want);
    }
    // The hour spans are exact even over the change: 01:00 + 3 h is 05:00 local that night.
    EXPECT_EQ(NextOccurrence(Local32(2027, 3, 28, 1, 0), 3, REPEAT_HOURS), Local32(2027, 3, 28, 5, 0));
}

TEST_F(AlarmMath, NextOccurrenceHasNoAnswerOutsideTheRange)
{
    UseZone("UTC");
    // 2147483000 + 900 is 2147483900, past 2147483647, so there is no next quarter hour; from 900
    // s earlier the step lands exactly on 2147483000.
    EXPECT_EQ(NextOccurrence(2147483000, 1, REPEAT_QUARTER_HOURS), ALARM_TIME_INVALID);
    EXPECT_EQ(NextOccurrence(2147483000 - 900, 1, REPEAT_QUARTER_HOURS), 2147483000);
    // A year after June 2037 lies beyond the 32-bit limit in January 2038.
    EXPECT_EQ(NextOccurrence(Local32(2037, 6, 1, 9, 0), 1, REPEAT_YEARS), ALARM_TIME_INVALID);
    // An invalid start has no next occurrence.
    EXPECT_EQ(NextOccurrence(ALARM_TIME_INVALID, 1, REPEAT_DAYS), ALARM_TIME_INVALID);
    // Unit values 6 and 7 give no occurrence; RearmAlarm reports NoUnit for them below.
    EXPECT_EQ(NextOccurrence(Local32(2026, 12, 15, 9, 0), 1, 6), ALARM_TIME_INVALID);
    EXPECT_EQ(NextOccurrence(Local32(2026, 12, 15, 9, 0), 1, 7), ALARM_TIME_INVALID);
}

/// accept() as the scheduler answers it at `now`: the next quarter-hour boundary or later.
struct Scheduler {
    explicit Scheduler(std::int64_t at) : now(at) {}
    std::int64_t now;
    std::vector<std::int32_t> offered;
    // Records each time offered, so a test can count the refused candidates. A time is accepted
    // from the next quarter-hour boundary after now onward: with now at 10:07:30 the boundary is
    // 10:15, so 10:00 is refused and 12:00 accepted.
    bool operator()(std::int32_t time)
    {
        offered.push_back(time);
        return time >= NextSlotBoundary(now, 900);
    }
};

// The lambda hands RearmAlarm a callable while the test keeps the Scheduler, and its offered list,
// by reference.
RearmResult Rearm(std::int32_t& time, unsigned count, unsigned unit, Scheduler& scheduler)
{
    return RearmAlarm(time, count, unit, [&](std::int32_t t) { return scheduler(t); });
}

TEST_F(AlarmMath, RearmingSkipsToTheFirstAcceptedOccurrence)
{
    UseZone("Europe/Berlin");
    {
        SCOPED_TRACE("every 2 quarter hours, ringing at 10:00");
        // now is exactly 10:00, so the boundary is 10:15 and the stored 10:00 is refused. The
        // offered list shows that RearmAlarm tries the stored time first, then 10:30.
        Scheduler at{Local(2026, 12, 15, 10, 0)};
        std::int32_t time = Local32(2026, 12, 15, 10, 0);
        EXPECT_EQ(Rearm(time, 2, REPEAT_QUARTER_HOURS, at), RearmResult::Accepted);
        EXPECT_EQ(time, Local32(2026, 12, 15, 10, 30));
        EXPECT_EQ(at.offered, (std::vector<std::int32_t>{Local32(2026, 12, 15, 10, 0), time}));
    }
    {
        SCOPED_TRACE("every 2 hours from 06:00, read at 10:07:30");
        Scheduler at{Local(2026, 12, 15, 10, 7, 30)};
        std::int32_t time = Local32(2026, 12, 15, 6, 0);
        EXPECT_EQ(Rearm(time, 2, REPEAT_HOURS, at), RearmResult::Accepted);
        EXPECT_EQ(time, Local32(2026, 12, 15, 12, 0));
        EXPECT_EQ(at.offered.size(), 4u);  // 06:00, 08:00, 10:00 refused
    }
    {
        SCOPED_TRACE("daily 08:00, program not running for three days, started at 09:00");
        Scheduler at{Local(2026, 12, 15, 9, 0)};
        // now 09:00 puts the boundary at 09:15. The stored 12 Dec is refused, and so are 13, 14
        // and 15 Dec at 08:00, so 16 Dec is the first accepted.
        std::int32_t time = Local32(2026, 12, 12, 8, 0);
        EXPECT_EQ(Rearm(time, 1, REPEAT_DAYS, at), RearmResult::Accepted);
        EXPECT_EQ(time, Local32(2026, 12, 16, 8, 0));
    }
    {
        SCOPED_TRACE("the same, started at 07:30: today's 08:00 is still ahead");
        // now 07:30 puts the boundary at 07:45, so 15 Dec at 08:00 is accepted.
        Scheduler at{Local(2026, 12, 15, 7, 30)};
        std::int32_t time = Local32(2026, 12, 12, 8, 0);
        EXPECT_EQ(Rearm(time, 1, REPEAT_DAYS, at), RearmResult::Accepted);
        EXPECT_EQ(time, Local32(2026, 12, 15, 8, 0));
    }
    {
        SCOPED_TRACE("monthly from 31 January, in April");
        // 10 April 12:00 puts the boundary at 12:15, so 28 March is refused and 28 April is the
        // first time accepted.
        Scheduler at{Local(2027, 4, 10, 12, 0)};
        std::int32_t time = Local32(2027, 1, 31, 9, 0);
        EXPECT_EQ(Rearm(time, 1, REPEAT_MONTHS, at), RearmResult::Accepted);
        // 28 Feb, then 28 Mar, 28 Apr: each step starts from the last occurrence.
        EXPECT_EQ(time, Local32(2027, 4, 28, 9, 0));
    }
}

TEST_F(AlarmMath, RearmingStopsWhereNoLaterOccurrenceExists)
{
    UseZone("UTC");
    {
        SCOPED_TRACE("yearly alarm whose next year is past 2038-01-19");
        // The stored time equals now and lies before the 09:15 boundary, so it is refused on its
        // only offer; the yearly step then overflows, and time keeps its old value.
        Scheduler at{Local(2037, 6, 1, 9, 0)};
        std::int32_t time = Local32(2037, 6, 1, 9, 0);
        EXPECT_EQ(Rearm(time, 1, REPEAT_YEARS, at), RearmResult::Overflow);
        EXPECT_EQ(time, Local32(2037, 6, 1, 9, 0));
        EXPECT_EQ(at.offered.size(), 1u);
    }
    {
        SCOPED_TRACE("quarter hours running into the limit");
        // From 2147481900 the step to 2147482800 is still refused (now is later), and the next,
        // 2147483700, passes 2147483647. time therefore ends on the last occurrence computed.
        Scheduler at{2147483600};
        std::int32_t time = 2147481900;
        EXPECT_EQ(Rearm(time, 1, REPEAT_QUARTER_HOURS, at), RearmResult::Overflow);
        EXPECT_EQ(time, 2147482800);  // the last one below the limit, refused as past
    }
    for (unsigned unit : {6u, 7u}) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        Scheduler at{Local(2026, 12, 15, 9, 0)};
        // With an unknown unit the refused start time stays as it was.
        std::int32_t time = Local32(2026, 12, 14, 9, 0);
        EXPECT_EQ(Rearm(time, 1, unit, at), RearmResult::NoUnit);
        EXPECT_EQ(time, Local32(2026, 12, 14, 9, 0));
    }
    {
        SCOPED_TRACE("an already accepted time is kept whatever the unit");
        Scheduler at{Local(2026, 12, 15, 9, 0)};
        // 09:30 is after the 09:15 boundary, so it is accepted on the first offer and the unit is
        // never used.
        std::int32_t time = Local32(2026, 12, 15, 9, 30);
        EXPECT_EQ(Rearm(time, 1, 7, at), RearmResult::Accepted);
        EXPECT_EQ(time, Local32(2026, 12, 15, 9, 30));
    }
}

} // namespace

TEST_F(AlarmMath, AlarmTimesOfLocalQuartersFollowTheZoneOffsetOfTheirDate)
{
    UseZone("Europe/Berlin");
    struct Case {
        const char* what;
        LocalQuarter when;
        std::int32_t want;
    };
    // A LocalQuarter holds the hour and a quarter 0 to 3 at minute 15 × quarter: {10, 2} is 10:30
    // and {1, 3} is 01:45. The wanted values are UTC seconds.
    const Case cases[] = {
        {"winter, UTC+1", {2026, 12, 15, 10, 2}, 1797327000},
        {"summer, UTC+2", {2026, 7, 1, 12, 0}, 1782900000},
        // The clocks go forward at 02:00: 01:45 and 03:00 lie a quarter hour apart.
        {"before the spring change", {2027, 3, 28, 1, 3}, 1806194700},
        {"after the spring change", {2027, 3, 28, 3, 0}, 1806195600},
        {"before the autumn change", {2027, 10, 31, 1, 3}, 1824939900},
        {"after the autumn change", {2027, 10, 31, 3, 0}, 1824948000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In autumn 01:45 CEST (23:45 UTC) and 03:00 CET (02:00 UTC) lie 8100 s apart, 2 h 15 min,
        // because the hour from 02:00 to 03:00 comes twice.
        EXPECT_EQ(AlarmTimeOf(c.when), c.want);
        // Converting back must give the same parts, so each case also checks ToLocalQuarter as the
        // inverse of AlarmTimeOf.
        const LocalQuarter back = ToLocalQuarter(c.want);
        EXPECT_EQ(std::vector<int>({back.year, back.month, back.day, back.hour, back.quarter}),
                  std::vector<int>({c.when.year, c.when.month, c.when.day, c.when.hour, c.when.quarter}));
    }
    // A time between quarters shows the quarter it lies in.
    const LocalQuarter shown = ToLocalQuarter(Local(2026, 12, 15, 10, 44, 59));
    EXPECT_EQ(shown.hour, 10);
    EXPECT_EQ(shown.quarter, 2);
}

TEST_F(AlarmMath, AlarmTimesOutsideTheStoredRangeAreInvalid)
{
    UseZone("UTC");
    // 2147483647 is 03:14:07 UTC on 19 Jan 2038, so 03:00 (2147482800) is the last quarter within
    // range and 03:15 is past it. 23:45 on 31 Dec 1969 is negative and so invalid.
    EXPECT_EQ(AlarmTimeOf({1970, 1, 1, 0, 0}), 0);
    EXPECT_EQ(AlarmTimeOf({1969, 12, 31, 23, 3}), ALARM_TIME_INVALID);
    EXPECT_EQ(AlarmTimeOf({2038, 1, 19, 3, 0}), 2147482800);
    EXPECT_EQ(AlarmTimeOf({2038, 1, 19, 3, 1}), ALARM_TIME_INVALID);
    EXPECT_EQ(AlarmTimeOf({9999, 12, 31, 23, 3}), ALARM_TIME_INVALID);
}
