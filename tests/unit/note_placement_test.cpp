// Cascading new notes off the corners of open ones.
#include <vector>

#include <gtest/gtest.h>

#include "common/note_placement.h"

namespace {

TEST(CascadePlace, MovesOffTakenCornersAndWrapsInsideTheArea)
{
    const ScreenRect area{0, 0, 600, 400};
    const int step = 24;
    const struct {
        const char* name;
        ScreenPoint wanted;
        std::vector<ScreenPoint> taken;
        ScreenPoint expected;
    } cases[] = {
        {"free corner", {100, 100}, {{300, 100}, {100, 300}}, {100, 100}},
        {"one note there", {100, 100}, {{100, 100}}, {124, 124}},
        {"a run of notes", {100, 100}, {{100, 100}, {124, 124}, {148, 148}}, {172, 172}},
        {"a note moved a little still hides the corner", {100, 100}, {{105, 97}}, {124, 124}},
        {"half a step away is clear", {100, 100}, {{112, 100}}, {100, 100}},
        {"a gap in the run is used", {100, 100}, {{100, 100}, {148, 148}}, {124, 124}},
        // 224 + 200 > 400 after one step down: the next column starts at the top.
        {"bottom edge wraps to the top, one step right", {200, 200}, {{200, 200}}, {24, 0}},
        {"wrapped corner taken too", {200, 200}, {{200, 200}, {24, 0}}, {48, 24}},
    };
    for (const auto& c : cases) {
        const ScreenPoint place = CascadePlace(c.wanted, 200, 200, c.taken, area, step);
        EXPECT_EQ(place.x, c.expected.x) << c.name;
        EXPECT_EQ(place.y, c.expected.y) << c.name;
    }
}

TEST(CascadePlace, GivesUpAtTheWantedPlaceWhenNothingFits)
{
    // The note is wider than the area: no cascade can keep it inside.
    const ScreenPoint wanted{10, 10};
    const ScreenPoint place = CascadePlace(wanted, 700, 100, {{10, 10}}, ScreenRect{0, 0, 600, 400}, 24);
    EXPECT_TRUE(place == wanted);

    // Every corner of a small area taken: the search ends, at the wanted place.
    std::vector<ScreenPoint> everywhere;
    for (int x = 0; x <= 100; x += 24)
        for (int y = 0; y <= 100; y += 24)
            everywhere.push_back({x, y});
    const ScreenPoint crowded = CascadePlace({0, 0}, 100, 100, everywhere, ScreenRect{0, 0, 200, 200}, 24);
    EXPECT_TRUE(crowded == (ScreenPoint{0, 0}));
}

} // namespace
