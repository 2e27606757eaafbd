// Where a note goes on the screen: clear of the other notes, and never out of reach.
#pragma once

#include <optional>
#include <vector>

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint& other) const { return x == other.x && y == other.y; }
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// How far from the origin a note window is put, and how wide or high it is
/// made, at most: the X protocol carries places and sizes in 16 bits. A note
/// file may hold any 32-bit place and size; the window is kept within these.
constexpr int NOTE_GEOMETRY_LIMIT = 32767;

/// The place nearest to `wanted` within NOTE_GEOMETRY_LIMIT of the origin.
ScreenPoint ShowablePlace(ScreenPoint wanted);

/// The rectangle nearest to `wanted` that a note window can have: its place
/// as ShowablePlace gives it, its width and height from 1 to NOTE_GEOMETRY_LIMIT.
ScreenRect ShowableRect(const ScreenRect& wanted);

/// The place for a new note of the given size that wants to open at `wanted`:
/// `wanted` itself when no open note has its corner there, else the first
/// place down and to the right by `step` (in both directions) that is free.
/// A cascade that would leave `area` starts again at the area's top, one step
/// further right; when that leaves it too, the note opens at `wanted`.
/// A corner counts as taken when an open note's corner is less than half a
/// step away from it.
ScreenPoint CascadePlace(ScreenPoint wanted, int width, int height, const std::vector<ScreenPoint>& taken,
                         const ScreenRect& area, int step);

/// One connected display: its whole rectangle and its work area (without panels).
struct DisplayArea {
    ScreenRect bounds;
    ScreenRect workArea;
};

/// Where a note stored at `note` is to be shown when no display shows at
/// least as much of it as its title row (width x titleHeight): inside the
/// work area of the nearest display, as large as fits up to its own size.
/// Nothing when some display shows that much, or when there is no display.
/// Any place and size are taken, as ShowableRect gives them.
std::optional<ScreenRect> RescueOffScreen(const ScreenRect& note, int titleHeight,
                                          const std::vector<DisplayArea>& displays);
