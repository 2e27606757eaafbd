// The autosave rule: a short delay after the last change, never later than the longest wait after the first.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "common/autosave_schedule.h"

namespace {

/// Feeds the changes to a schedule as a timer over it would, and returns when
/// the saves happen: a save runs at the due time unless a change comes first;
/// a change at the very moment a save is due comes after that save.
std::vector<std::int64_t> SaveTimes(const std::vector<std::int64_t>& changes, std::int64_t until)
{
    AutosaveSchedule schedule(2000, 10000);
    std::vector<std::int64_t> saves;
    for (const std::int64_t change : changes) {
        if (schedule.IsPending() && schedule.DueAt() <= change) {
            saves.push_back(schedule.DueAt());
            schedule.Reset();
        }
        const std::int64_t wait = schedule.Change(change);
        EXPECT_EQ(change + wait, schedule.DueAt());
    }
    if (schedule.IsPending() && schedule.DueAt() <= until)
        saves.push_back(schedule.DueAt());
    return saves;
}

std::vector<std::int64_t> Every(std::int64_t step, std::int64_t from, std::int64_t to)
{
    std::vector<std::int64_t> times;
    for (std::int64_t t = from; t < to; t += step)
        times.push_back(t);
    return times;
}

std::vector<std::int64_t> Join(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(AutosaveSchedule, SavesShortlyAfterTheLastChangeAndNeverLaterThanTenSecondsAfterTheFirst)
{
    const struct {
        const char* what;
        std::vector<std::int64_t> changes;
        std::vector<std::int64_t> saves;
    } cases[] = {
        {"one change", {5000}, {7000}},
        {"a burst, then quiet", Every(300, 0, 3000), {2700 + 2000}},
        {"steady typing for 25 s", Every(300, 0, 25000), {10000, 20200, 24900 + 2000}},
        {"typing the moment the longest wait ends", Every(500, 0, 12000), {10000, 11500 + 2000}},
        {"two bursts far apart", Join(Every(400, 0, 1000), Every(400, 60000, 61000)), {800 + 2000, 60800 + 2000}},
        {"a change 1.9 s after the last, again and again", Every(1900, 0, 12000), {10000, 11400 + 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SaveTimes(c.changes, 100000), c.saves);
    }
}

TEST(AutosaveSchedule, AChangeAfterTheLongestWaitHasPassedIsDueAtOnce)
{
    // A save that could not run in time (the program was busy): the next
    // change finds the deadline behind it and is written without more delay.
    AutosaveSchedule schedule(2000, 10000);
    schedule.Change(0);
    EXPECT_EQ(schedule.Change(12000), 0);
    EXPECT_EQ(schedule.DueAt(), 10000);
    // Written: the next change waits the short delay again.
    schedule.Reset();
    EXPECT_FALSE(schedule.IsPending());
    EXPECT_EQ(schedule.Change(12500), 2000);
    EXPECT_TRUE(schedule.IsPending());
}
