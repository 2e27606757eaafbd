// Names of new note files: 14 digits of local time, with a counter when the name is taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "common/note_names.h"
#include "tests/support/scoped_time_zone.h"

namespace {

// The member zone is built before each test body runs, so every test starts in UTC. UseZone
// switches to another zone for the rest of that test.
class NoteNames : public testing::Test {
protected:
    static void UseZone(const char* zone) { ScopedTimeZone::Use(zone); }

private:
    ScopedTimeZone m_zone{"UTC"};
};

// 2023-11-14 22:13:20 UTC
constexpr std::time_t MOMENT = 1700000000;

TEST_F(NoteNames, TimestampIsFourteenZeroPaddedDigits)
{
    // std::tm counts years from 1900 and months from 0, so these fields mean January 5 at
    // 07:08:09. Every field comes out zero-padded to two digits, the year to four.
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(FormatNoteTimestamp(t), "20240105070809");
}

TEST_F(NoteNames, UsesLocalTime)
{
    // A predicate that reports no name as taken.
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(MakeUniqueNoteName(MOMENT, none), "20231114221320");
    // POSIX zone syntax: "UTC-3" is three hours ahead, which crosses midnight here.
    UseZone("UTC-3");
    // 22:13:20 plus three hours is 01:13:20, so the day also moves on, to the 15th.
    EXPECT_EQ(MakeUniqueNoteName(MOMENT, none), "20231115011320");
}

TEST_F(NoteNames, AddsTheFirstFreeCounter)
{
    const struct {
        std::set<std::string> taken;
        const char* expected;
    } cases[] = {
        {{}, "20231114221320"},
        {{"20231114221320"}, "20231114221320-2"},
        {{"20231114221320", "20231114221320-2"}, "20231114221320-3"},
        {{"20231114221320", "20231114221320-3"}, "20231114221320-2"},
        {{"20231114221320-2"}, "20231114221320"},
        {{"20231114221319", "20231114221321"}, "20231114221320"},
    };
    // The counter starts at 2, and the first free value wins, so a gap at -2 is used before -4.
    // The bare name is used whenever it is free, whatever counters are taken. Names from
    // neighbouring seconds never matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto taken = [&](const std::string& name) { return c.taken.count(name) != 0; };
        EXPECT_EQ(MakeUniqueNoteName(MOMENT, taken), c.expected);
    }
}

TEST_F(NoteNames, CandidatesForAWriterThatSkipsNamesOnDiskItself)
{
    const struct {
        std::set<std::string> reserved;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"20231114221320", "20231114221320-2", "20231114221320-3"}},
        {{"20231114221320"}, {"20231114221320-2", "20231114221320-3", "20231114221320-4"}},
        {{"20231114221320-2"}, {"20231114221320", "20231114221320-3", "20231114221320-4"}},
        {{"20231114221320", "20231114221320-3"}, {"20231114221320-2", "20231114221320-4", "20231114221320-5"}},
    };
    for (const auto& c : cases) {
        const auto reserved = [&](const std::string& name) { return c.reserved.count(name) != 0; };
        std::vector<std::string> got;
        // Candidate k is the k-th name, counting from 0, in the order bare, -2, -3 and so on,
        // after leaving out the reserved ones. For example, with -2 reserved, k = 0, 1, 2 give
        // bare, -3, -4.
        for (int k = 0; k < 3; ++k)
            got.push_back(NoteNameCandidate(MOMENT, k, reserved));
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
