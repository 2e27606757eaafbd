// Cascading new notes off the corners of open ones, and notes brought back from off the screen.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "common/note_placement.h"

namespace {

TEST(CascadePlace, MovesOffTakenCornersAndWrapsInsideTheArea)
{
    // Every case places a 200x200 note in a 600x400 area, with a step of 24.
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
        // A wanted corner is taken while an open note's corner lies close to it. An offset of 5
        // and 3 still takes it, and an offset of 12 (half the step) leaves it clear. Each step
        // moves 24 right and 24 down. For example, from 200,200 one step gives 224,224, and 224 +
        // 200 = 424 > 400, so the search wraps to 24,0.
        const ScreenPoint place = CascadePlace(c.wanted, 200, 200, c.taken, area, step);
        EXPECT_EQ(place.x, c.expected.x) << c.name;
        EXPECT_EQ(place.y, c.expected.y) << c.name;
    }
}

TEST(CascadePlace, GivesUpAtTheWantedPlaceWhenNothingFits)
{
    // The note is wider than the area: no cascade can keep it inside.
    const ScreenPoint wanted{10, 10};
    // 700 is wider than the area's 600, so the wanted place comes back unchanged.
    const ScreenPoint place = CascadePlace(wanted, 700, 100, {{10, 10}}, ScreenRect{0, 0, 600, 400}, 24);
    EXPECT_TRUE(place == wanted);

    // Every corner of a small area taken: the search ends, at the wanted place.
    std::vector<ScreenPoint> everywhere;
    // Corners at 0, 24, 48, 72 and 96 on both axes. A 100x100 note in a 200x200 area can have no
    // corner past 100, so every cascade spot is taken.
    for (int x = 0; x <= 100; x += 24)
        for (int y = 0; y <= 100; y += 24)
            everywhere.push_back({x, y});
    const ScreenPoint crowded = CascadePlace({0, 0}, 100, 100, everywhere, ScreenRect{0, 0, 200, 200}, 24);
    EXPECT_TRUE(crowded == (ScreenPoint{0, 0}));
}

TEST(RescueOffScreen, NotesOutOfReachComeIntoTheNearestWorkArea)
{
    // A 1600x1000 screen with a 24-pixel panel at the top, and a second one at its right.
    const DisplayArea left{{0, 0, 1600, 1000}, {0, 24, 1600, 976}};
    // The right display's work area is the whole display, 1600..2880 wide.
    const DisplayArea right{{1600, 0, 1280, 1024}, {1600, 0, 1280, 1024}};
    const struct {
        const char* name;
        ScreenRect note;
        std::vector<DisplayArea> displays;
        std::optional<ScreenRect> shown;
    } cases[] = {
        {"on screen", {100, 100, 200, 150}, {left}, std::nullopt},
        {"partly off, more than a title row shows", {1500, 900, 200, 150}, {left}, std::nullopt},
        {"on the second display", {2000, 500, 200, 150}, {left, right}, std::nullopt},
        {"far right and below", {3000, 2000, 200, 150}, {left}, ScreenRect{1400, 850, 200, 150}},
        {"left of the screen", {-500, 100, 200, 150}, {left}, ScreenRect{0, 100, 200, 150}},
        {"only 10 rows show", {100, 990, 200, 150}, {left}, ScreenRect{100, 850, 200, 150}},
        {"under the panel", {100, -140, 200, 150}, {left}, ScreenRect{100, 24, 200, 150}},
        {"the nearest display takes it", {3000, 100, 200, 150}, {left, right}, ScreenRect{2680, 100, 200, 150}},
        {"too large shrinks to the work area", {-3000, 0, 2000, 1200}, {left}, ScreenRect{0, 24, 1600, 976}},
        {"no display", {3000, 2000, 200, 150}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // nullopt means the note may stay where it is. Otherwise the rectangle is moved, and
        // shrunk if too large, into a work area. For example, 3000,2000 on the left display
        // becomes 1600 - 200 = 1400 and 24 + 976 - 150 = 850. A note at y = -140 ends at y = 10,
        // above the panel's 24, so it moves to y = 24. With no display at all, nothing is moved.
        const std::optional<ScreenRect> shown = RescueOffScreen(c.note, 21, c.displays);
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(shown->x, c.shown->x);
            EXPECT_EQ(shown->y, c.shown->y);
            EXPECT_EQ(shown->width, c.shown->width);
            EXPECT_EQ(shown->height, c.shown->height);
        }
    }
}

// A note file may hold any 32-bit place and size; the sanitizers catch any sum that overflows.
TEST(NotePlacement, ExtremeStoredGeometryStaysWithinWhatAWindowCanHave)
{
    const struct {
        const char* name;
        ScreenRect stored;
        ScreenRect showable;
    } limits[] = {
        {"ordinary", {120, -40, 200, 150}, {120, -40, 200, 150}},
        {"largest", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {32767, 32767, 32767, 32767}},
        {"smallest", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {-32767, -32767, 1, 1}},
        {"no size", {0, 0, 0, 0}, {0, 0, 1, 1}},
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(c.name);
        // ShowableRect keeps each coordinate within ±32767 and raises each size to at least 1. For
        // example, INT_MIN becomes -32767 for x and y, and 1 for width and height.
        const ScreenRect r = ShowableRect(c.stored);
        EXPECT_EQ(r.x, c.showable.x);
        EXPECT_EQ(r.y, c.showable.y);
        EXPECT_EQ(r.width, c.showable.width);
        EXPECT_EQ(r.height, c.showable.height);
        // ShowablePlace limits a point the same way ShowableRect limits x and y.
        EXPECT_TRUE(ShowablePlace({c.stored.x, c.stored.y}) == (ScreenPoint{c.showable.x, c.showable.y}));
    }

    const DisplayArea screen{{0, 0, 1600, 1000}, {0, 24, 1600, 976}};
    const DisplayArea far{{INT_MAX - 1000, INT_MIN, 1000, 1000}, {INT_MAX - 1000, INT_MIN, 1000, 1000}};
    const struct {
        const char* name;
        ScreenRect note;
        std::vector<DisplayArea> displays;
        ScreenRect shown;
    } rescued[] = {
        {"far right and below", {INT_MAX, INT_MAX, 200, 150}, {screen}, {1400, 850, 200, 150}},
        {"far left and above", {INT_MIN, INT_MIN, 200, 150}, {screen}, {0, 24, 200, 150}},
        {"largest of all", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {screen}, {0, 24, 1600, 976}},
        {"smallest of all", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {screen}, {0, 24, 1, 1}},
        {"negative size on screen", {100, 100, INT_MIN, -5}, {screen}, {100, 100, 1, 1}},
        {"largest beside a display at the ends of the range", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {far, screen},
         {0, 24, 1600, 976}},
    };
    for (const auto& c : rescued) {
        SCOPED_TRACE(c.name);
        // Each note comes back moved, even the one already on the screen: its negative size is
        // raised to 1x1. Sizes past the work area shrink to 1600x976 at 0,24. The display at the
        // ends of the int range must neither take the note nor make any distance sum overflow.
        const std::optional<ScreenRect> shown = RescueOffScreen(c.note, 21, c.displays);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->x, c.shown.x);
        EXPECT_EQ(shown->y, c.shown.y);
        EXPECT_EQ(shown->width, c.shown.width);
        EXPECT_EQ(shown->height, c.shown.height);
    }

    // A cascade from the ends of the range: no step or edge sum overflows.
    const ScreenRect area{0, 0, 1600, 1000};
    // The corner at INT_MAX is taken, and stepping from it would overflow, yet the search wraps to
    // the next column at 24,0.
    EXPECT_TRUE(CascadePlace({INT_MAX, INT_MAX}, 200, 150, {{INT_MAX, INT_MAX}}, area, 24) ==
                (ScreenPoint{24, 0}));
    // With a size of INT_MAX at INT_MIN, one step gives INT_MIN + 24 on both axes, with no wrap in
    // the arithmetic.
    EXPECT_TRUE(CascadePlace({INT_MIN, INT_MIN}, INT_MAX, INT_MAX, {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}, area, 24) ==
                (ScreenPoint{INT_MIN + 24, INT_MIN + 24}));
    // An area whose right and bottom edges overflow as sums: the ordinary one-step answer,
    // 124,124, must still come out.
    EXPECT_TRUE(CascadePlace({100, 100}, 200, 150, {{100, 100}}, ScreenRect{INT_MAX - 500, INT_MAX - 500, INT_MAX, INT_MAX}, 24) ==
                (ScreenPoint{124, 124}));
}

} // namespace
