// The alarm scheduler on a set clock: slot boundaries, what one tick reports, the timer it leaves armed, and clock jumps.
#include <ctime>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "platform/wall_clock_watch.h"
#include "vellumo/alarms/alarms.h"

namespace {

/// Seconds of 2026-12-15 hh:mm:ss UTC.
std::int64_t At(int hour, int minute, int second = 0)
{
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 15;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::int32_t At32(int hour, int minute, int second = 0)
{
    return static_cast<std::int32_t>(At(hour, minute, second));
}

struct Report {
    bool onTime;
    std::int32_t time;
    wxUIntPtr id;
    bool operator==(const Report& o) const { return onTime == o.onTime && time == o.time && id == o.id; }
};

std::ostream& operator<<(std::ostream& out, const Report& r)
{
    return out << (r.onTime ? "on time " : "overdue ") << r.time << " #" << r.id;
}

/// Owner of a scheduler: writes down every event, and can react to alarms.
class Recorder : public wxEvtHandler {
public:
    Recorder()
    {
        Bind(wxEVT_ALARM, [this](wxAlarmEvent& event) {
            EXPECT_EQ(event.GetEventObject(), m_scheduler);
            EXPECT_EQ(event.GetId(), 7);
            reports.push_back({event.IsOnTime(), event.GetTime(), event.GetAlarmId()});
            if (react)
                react(event);
        });
        Bind(wxEVT_ALARMS_EMPTY, [this](wxNotifyEvent& event) {
            EXPECT_EQ(event.GetEventObject(), m_scheduler);
            EXPECT_TRUE(event.IsAllowed());
            ++empties;
        });
    }
    void Watch(wxAlarms* scheduler) { m_scheduler = scheduler; }

    std::vector<Report> reports;
    int empties = 0;
    std::function<void(const wxAlarmEvent&)> react;

private:
    wxAlarms* m_scheduler = nullptr;
};

class AlarmScheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAlarmClock([this] { return m_now; });
        m_alarms = std::make_unique<wxAlarms>(&m_owner, 7, 900);
        m_owner.Watch(m_alarms.get());
    }
    void TearDown() override
    {
        m_alarms.reset();
        SetAlarmClock(nullptr);
    }
    /// The timer fires with the clock at `when`.
    void FireAt(std::int64_t when)
    {
        m_now = when;
        m_alarms->GetTimer().Notify();
    }
    void ExpectArmedFor(std::int64_t boundary)
    {
        EXPECT_EQ(m_alarms->GetWindowStart(), boundary);
        EXPECT_TRUE(m_alarms->GetTimer().IsRunning());
        EXPECT_TRUE(m_alarms->GetTimer().IsOneShot());
        EXPECT_EQ(m_alarms->GetTimer().GetInterval(), (boundary - m_now) * 1000);
    }

    std::int64_t m_now = At(10, 7, 30);
    Recorder m_owner;
    std::unique_ptr<wxAlarms> m_alarms;
};

TEST_F(AlarmScheduler, IntervalLimits)
{
    ASSERT_TRUE(m_alarms->Start());
    EXPECT_FALSE(m_alarms->SetInterval(0));
    EXPECT_FALSE(m_alarms->SetInterval(3601));
    EXPECT_EQ(m_alarms->GetInterval(), 900);
    EXPECT_TRUE(m_alarms->GetTimer().IsRunning()) << "a refused interval changes nothing";
    EXPECT_TRUE(m_alarms->SetInterval(1));
    EXPECT_FALSE(m_alarms->GetTimer().IsRunning()) << "a new interval stops the timer until the next Start";
    EXPECT_TRUE(m_alarms->SetInterval(3600));
    EXPECT_EQ(m_alarms->GetInterval(), 3600);
}

TEST_F(AlarmScheduler, AddAcceptsTheNextBoundaryAndLater)
{
    ASSERT_TRUE(m_alarms->Start());
    EXPECT_EQ(m_alarms->NextSlot(), At(10, 15));
    ExpectArmedFor(At(10, 15));

    EXPECT_FALSE(m_alarms->Add(At32(10, 14, 59), 1));
    EXPECT_FALSE(m_alarms->Add(At32(9, 0), 1));
    EXPECT_FALSE(m_alarms->Add(wxDateTime(), 1)) << "an invalid date is -1";
    EXPECT_TRUE(m_alarms->Add(At32(10, 45), 2));
    EXPECT_TRUE(m_alarms->Add(wxDateTime(static_cast<time_t>(At(10, 15))), 3));
    EXPECT_TRUE(m_alarms->Add(At32(10, 30), 3));
    ASSERT_EQ(m_alarms->GetCount(), 3u);
    EXPECT_EQ(m_alarms->Item(0).m_time, At32(10, 15));
    EXPECT_EQ(m_alarms->Item(1).m_time, At32(10, 30));
    EXPECT_EQ(m_alarms->Item(2).m_time, At32(10, 45));

    EXPECT_EQ(m_alarms->FindById(3), 0) << "the first of two entries with the same id";
    EXPECT_EQ(m_alarms->FindById(99), wxNOT_FOUND);
    EXPECT_EQ(m_alarms->FindByTime(At32(10, 30)), 1);
    EXPECT_EQ(m_alarms->FindByTime(At32(10, 31)), wxNOT_FOUND);

    // On a boundary the next slot is the following one.
    m_now = At(10, 15);
    EXPECT_EQ(m_alarms->NextSlot(), At(10, 30));
    EXPECT_FALSE(m_alarms->Add(At32(10, 15), 4));
}

TEST_F(AlarmScheduler, OneTickReportsItsSlotThenTheOverdue)
{
    ASSERT_TRUE(m_alarms->Start());
    // Three equal times (ids 1, 2, 3 in list order) and one in the next slot.
    ASSERT_TRUE(m_alarms->Add(At32(10, 30), 4));
    for (wxUIntPtr id : {3, 2, 1})
        ASSERT_TRUE(m_alarms->Add(At32(10, 15), id));

    FireAt(At(10, 15));
    const std::int32_t t = At32(10, 15);
    EXPECT_EQ(m_owner.reports, (std::vector<Report>{{true, t, 1}, {true, t, 2}, {true, t, 3},
                                                    {false, t, 1}, {false, t, 2}, {false, t, 3}}));
    EXPECT_EQ(m_owner.empties, 0);
    EXPECT_EQ(m_alarms->GetCount(), 1u);
    ExpectArmedFor(At(10, 30));

    m_owner.reports.clear();
    FireAt(At(10, 30));
    EXPECT_EQ(m_owner.reports, (std::vector<Report>{{true, At32(10, 30), 4}, {false, At32(10, 30), 4}}));
    EXPECT_EQ(m_owner.empties, 1);
    EXPECT_EQ(m_alarms->GetCount(), 0u);
}

TEST_F(AlarmScheduler, OwnersThatReplaceTheirAlarmsKeepThem)
{
    ASSERT_TRUE(m_alarms->Start());
    // Two repeating alarms in one slot: each owner moves its alarm on a quarter hour when told.
    m_owner.react = [this](const wxAlarmEvent& event) {
        const int index = m_alarms->FindById(event.GetAlarmId());
        if (index != wxNOT_FOUND)
            m_alarms->Remove(index);
        EXPECT_TRUE(m_alarms->Add(event.GetTime() + 900, event.GetAlarmId()));
    };
    ASSERT_TRUE(m_alarms->Add(At32(10, 15), 1));
    ASSERT_TRUE(m_alarms->Add(At32(10, 15), 2));

    FireAt(At(10, 15));
    // The second moved into the index just served and is reported in the purge.
    EXPECT_EQ(m_owner.reports, (std::vector<Report>{{true, At32(10, 15), 2}, {false, At32(10, 15), 1}}));
    ASSERT_EQ(m_alarms->GetCount(), 2u);
    EXPECT_EQ(m_alarms->Item(0).m_time, At32(10, 30));
    EXPECT_EQ(m_alarms->Item(1).m_time, At32(10, 30));
    EXPECT_NE(m_alarms->FindById(1), wxNOT_FOUND);
    EXPECT_NE(m_alarms->FindById(2), wxNOT_FOUND);
}

TEST_F(AlarmScheduler, WithoutOwnerTicksStillRemoveWhatIsDue)
{
    wxAlarms alone(nullptr, 1, 900);
    ASSERT_TRUE(alone.Start());
    ASSERT_TRUE(alone.Add(At32(10, 15), 1));
    ASSERT_TRUE(alone.Add(At32(11, 0), 2));
    m_now = At(10, 15);
    alone.GetTimer().Notify();
    ASSERT_EQ(alone.GetCount(), 1u);
    EXPECT_EQ(alone.Item(0).m_alarmId, 2u);
    EXPECT_TRUE(alone.GetTimer().IsRunning());
    EXPECT_TRUE(m_owner.reports.empty());
}

TEST_F(AlarmScheduler, TicksFollowTheWallClock)
{
    ASSERT_TRUE(m_alarms->Start());
    ASSERT_TRUE(m_alarms->Add(At32(10, 15), 1));
    ASSERT_TRUE(m_alarms->Add(At32(10, 45), 2));
    ASSERT_TRUE(m_alarms->Add(At32(12, 0), 3));

    // The clock was set back: the tick waits for the boundary once more.
    FireAt(At(10, 14, 59));
    EXPECT_TRUE(m_owner.reports.empty());
    ExpectArmedFor(At(10, 15));

    // The computer slept through two boundaries: the missed alarms are reported
    // and the scheduler goes on from the next boundary after now.
    FireAt(At(11, 40));
    EXPECT_EQ(m_owner.reports, (std::vector<Report>{{true, At32(10, 15), 1},
                                                    {false, At32(10, 15), 1},
                                                    {false, At32(10, 45), 2}}));
    ExpectArmedFor(At(11, 45));
    EXPECT_EQ(m_alarms->GetCount(), 1u);
}

// The timer counts elapsed time, the slots wall-clock time. Told that the
// clock jumped, the scheduler rings what the jump made due at once (not when
// the old wait runs out) and waits for the clock's own next boundary.
TEST_F(AlarmScheduler, AClockJumpReArmsForTheClocksNextBoundary)
{
    m_now = At(10, 15);
    m_alarms->OnClockChanged();
    EXPECT_FALSE(m_alarms->GetTimer().IsRunning()) << "nothing to re-arm before Start";
    ASSERT_TRUE(m_alarms->Start());
    ASSERT_TRUE(m_alarms->Add(At32(10, 30), 1));
    ASSERT_TRUE(m_alarms->Add(At32(11, 45), 2));

    // On within the slot: the same boundary, sooner.
    m_now = At(10, 20);
    m_alarms->OnClockChanged();
    EXPECT_TRUE(m_owner.reports.empty());
    ExpectArmedFor(At(10, 30));

    // On past the boundary: the alarm rings now.
    m_now = At(11, 15);
    m_alarms->OnClockChanged();
    EXPECT_EQ(m_owner.reports, (std::vector<Report>{{true, At32(10, 30), 1}, {false, At32(10, 30), 1}}));
    ExpectArmedFor(At(11, 30));

    // Set back: an alarm added for the slot after the new now rings on time.
    m_now = At(9, 5);
    m_alarms->OnClockChanged();
    ExpectArmedFor(At(9, 15));
    ASSERT_TRUE(m_alarms->Add(At32(9, 15), 3));
    FireAt(At(9, 15));
    EXPECT_EQ(m_owner.reports.back(), (Report{false, At32(9, 15), 3}));
    EXPECT_EQ(m_owner.reports.end()[-2], (Report{true, At32(9, 15), 3}));
    EXPECT_EQ(m_alarms->GetCount(), 1u);
}

// The watch itself fires only when the clock is set, which needs privileges a
// test must not use on a shared machine; here it arms on the real clock and
// stays quiet while the clock runs undisturbed.
TEST(WallClockWatch, ArmsOnTheRealClockAndStaysQuietWhileItRuns)
{
    int jumps = 0;
    WallClockWatch watch([&] { ++jumps; });
    EXPECT_TRUE(watch.IsWatching());
    wxTheApp->Yield(true);
    EXPECT_EQ(jumps, 0);
}

} // namespace
