// Alarm time arithmetic: slot boundaries and the next occurrence of a repeating alarm, in local time.
#pragma once

#include <cstdint>
#include <functional>

/// Alarm times are 32-bit seconds since 1970; this and later cannot be stored.
constexpr std::int64_t ALARM_TIME_LIMIT = 2147483647;
/// The stored value of a time that cannot be represented.
constexpr std::int32_t ALARM_TIME_INVALID = -1;

/// Seconds since 1970 as a 32-bit alarm time: ALARM_TIME_INVALID when negative
/// or at or past ALARM_TIME_LIMIT.
std::int32_t ToAlarmTime(std::int64_t seconds);

/// The first slot boundary strictly after now. Slots of `interval` seconds are
/// counted from the start of now's local hour, so with an interval that does
/// not divide an hour the result can lie beyond the next full hour.
std::int64_t NextSlotBoundary(std::int64_t now, int interval);

/// The occurrence `count` units after `time`. Quarter hours and hours are exact
/// spans; days, weeks, months and years move on the local calendar and keep the
/// local clock time, and a day of the month the target month lacks becomes that
/// month's last day (31 January + 1 month = 28 or 29 February).
/// ALARM_TIME_INVALID when `time` is negative, the unit is not 0-5, or the
/// result falls outside the 32-bit range.
std::int32_t NextOccurrence(std::int32_t time, unsigned count, unsigned unit);

/// The untranslated name of a repeat unit, "Quarters of hour" to "Years";
/// only bits 0-2 count, and 6 and 7 name nothing (empty).
const char* RepeatUnitLabel(int unit);

/// A local date and quarter of an hour, as an alarm is chosen.
struct LocalQuarter {
    int year = 1970;
    int month = 1;  ///< 1-12
    int day = 1;
    int hour = 0;
    int quarter = 0;  ///< minute / 15
};

/// The local date, hour and quarter of a time; the minute is rounded down to its quarter.
LocalQuarter ToLocalQuarter(std::int64_t seconds);
/// The alarm time of a local date at hour:quarter*15:00; ALARM_TIME_INVALID
/// when the moment lies before 1970 or cannot be stored in 32 bits.
std::int32_t AlarmTimeOf(const LocalQuarter& when);

enum class RearmResult {
    Accepted,  ///< accept() took `time`
    NoUnit,    ///< a count of 0 or a unit that names no span: nothing to add
    Overflow,  ///< the next occurrence lies outside the 32-bit range
};

/// Offers `time`, then each later occurrence, to accept() until it takes one.
/// On NoUnit and Overflow `time` is left at the last occurrence offered, which
/// accept() refused.
RearmResult RearmAlarm(std::int32_t& time, unsigned count, unsigned unit,
                       const std::function<bool(std::int32_t)>& accept);
