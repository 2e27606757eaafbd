// Presses on the Manager's list land on the note that was under the pointer, also when the rows changed before the press was taken.
#include <gtest/gtest.h>

#include "manager/core/shown_rows.h"

namespace {

constexpr int ROW = 20;

/// Alpha, Beta, Delta, Gamma drawn at server time 1000, unscrolled.
ShownRows FourDrawn()
{
    ShownRows rows;
    rows.Replace({"alpha", "beta", "delta", "gamma"}, 0, 0);
    rows.Drawn(1000);
    return rows;
}

}  // namespace

TEST(ShownRows, PressMadeBeforeTheNewOrderWasDrawnGoesToItsNote)
{
    ShownRows rows = FourDrawn();
    // Delta renamed so that it sorts first; the rows move under a pending press.
    rows.Replace({"delta", "alpha", "beta", "gamma"}, 0, ROW);
    ASSERT_TRUE(rows.AwaitingDraw());
    const struct {
        double y;
        long rowNow;
        long expected;
    } cases[] = {
        {1.5 * ROW, 1, 2},                    // on Beta as shown; Alpha is there now
        {0.5 * ROW, 0, 1},                    // Alpha
        {3.5 * ROW, 3, ShownRows::AS_IS},     // Gamma stayed where it was
        {4.5 * ROW, -1, ShownRows::NOWHERE},  // below the rows shown
        {-3, -1, ShownRows::NOWHERE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows.Aim(1500, c.y, c.rowNow), c.expected) << c.y;

    // Drawn at 2000: a press from before still meant the old rows, one made
    // since (the clock may have wrapped meanwhile) meant what was on screen.
    rows.Drawn(2000);
    EXPECT_FALSE(rows.AwaitingDraw());
    EXPECT_EQ(rows.Aim(1999, 1.5 * ROW, 1), 2);
    EXPECT_EQ(rows.Aim(2000, 1.5 * ROW, 1), ShownRows::AS_IS);
    ShownRows wrapped;
    wrapped.Replace({"a", "b"}, 0, 0);
    wrapped.Drawn(0xFFFFFF00u);
    wrapped.Replace({"b", "a"}, 0, ROW);
    wrapped.Drawn(0x10u);
    EXPECT_EQ(wrapped.Aim(0xFFFFFFF0u, 0.5 * ROW, 0), 1);
    EXPECT_EQ(wrapped.Aim(0x20u, 0.5 * ROW, 0), ShownRows::AS_IS);
}

TEST(ShownRows, RowsNeverDrawnAreSkippedAndTheScrollOfTheShownRowsCounts)
{
    ShownRows rows = FourDrawn();
    // Scrolled by two rows when Gamma was deleted, then re-ordered again before any draw.
    rows.Replace({"alpha", "beta", "delta"}, 2 * ROW, ROW);
    rows.Replace({"delta", "beta", "alpha"}, 1 * ROW, ROW);
    // 10 pixels into the area showed Delta (row 2 of the drawn rows).
    EXPECT_EQ(rows.Aim(1200, 10, 2), 0);
    // 30 pixels in showed Gamma, which is gone.
    EXPECT_EQ(rows.Aim(1200, 30, 1), ShownRows::NOWHERE);
}

TEST(ShownRows, WithoutAServerTimeOnlyPressesBeforeTheDrawAreReAimed)
{
    ShownRows rows = FourDrawn();
    rows.Replace({"gamma", "delta", "beta", "alpha"}, 0, ROW);
    EXPECT_EQ(rows.Aim(5, 0.5 * ROW, 0), 3);
    rows.Drawn(std::nullopt);
    EXPECT_EQ(rows.Aim(5, 0.5 * ROW, 0), ShownRows::AS_IS);
}
