// Where a note goes on the screen: clear of the other notes, and never out of reach.
#include "common/note_placement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// A note file may hold any place and size, and displays and open notes add
// their own: sums and differences are taken in 64 bits.

namespace {

// Narrows a 64-bit coordinate to int by clamping it into [low, high] first; callers pass low no
// greater than high, as std::clamp requires.
int ClampToInt(long long value, long long low, long long high)
{
    return static_cast<int>(std::clamp(value, low, high));
}

bool IsTaken(long long x, long long y, const std::vector<ScreenPoint>& taken, int step)
{
    // Half a step, but at least 1: with step 1, step / 2 is 0, and near 1 makes only an exact
    // match count. With step 20, near is 10, so a corner 9 pixels off in both directions is taken
    // and one 10 pixels off is not.
    const long long near = std::max(1, step / 2);
    return std::any_of(taken.begin(), taken.end(), [&](const ScreenPoint& other) {
        return std::abs(other.x - x) < near && std::abs(other.y - y) < near;
    });
}

// Intersection width is the smaller right edge minus the larger left edge, in 64 bits so that
// edges near INT_MAX cannot overflow. For a at x 0 width 100 and b at x 50 width 100 that is 100 -
// 50 = 50; a negative or zero extent in either direction means no overlap.
long long OverlapArea(const ScreenRect& a, const ScreenRect& b)
{
    const long long w = std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width) -
                        std::max(a.x, b.x);
    const long long h = std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height) -
                        std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

/// Squared distance from the rectangle's centre to the nearest point of `area`.
/// In floating point: the square of a 33-bit difference does not fit 64 bits.
double DistanceSquared(const ScreenRect& rect, const ScreenRect& area)
{
    // The centre is clamped to the area's last pixel, not one past it, so a centre inside the area
    // gives 0. max(0, ...) keeps the clamp's upper bound at or above area.x when the area is
    // empty.
    const long long cx = rect.x + static_cast<long long>(rect.width) / 2;
    const long long cy = rect.y + static_cast<long long>(rect.height) / 2;
    const long long nx = std::clamp<long long>(cx, area.x, area.x + std::max<long long>(0, area.width - 1LL));
    const long long ny = std::clamp<long long>(cy, area.y, area.y + std::max<long long>(0, area.height - 1LL));
    const auto dx = static_cast<double>(cx - nx);
    const auto dy = static_cast<double>(cy - ny);
    return dx * dx + dy * dy;
}

} // namespace

ScreenPoint ShowablePlace(ScreenPoint wanted)
{
    return ScreenPoint{std::clamp(wanted.x, -NOTE_GEOMETRY_LIMIT, NOTE_GEOMETRY_LIMIT),
                       std::clamp(wanted.y, -NOTE_GEOMETRY_LIMIT, NOTE_GEOMETRY_LIMIT)};
}

ScreenRect ShowableRect(const ScreenRect& wanted)
{
    const ScreenPoint place = ShowablePlace(ScreenPoint{wanted.x, wanted.y});
    // Width and height are at least 1, so a zero or negative stored size still gives a window.
    return ScreenRect{place.x, place.y, std::clamp(wanted.width, 1, NOTE_GEOMETRY_LIMIT),
                      std::clamp(wanted.height, 1, NOTE_GEOMETRY_LIMIT)};
}

ScreenPoint CascadePlace(ScreenPoint wanted, int width, int height, const std::vector<ScreenPoint>& taken,
                         const ScreenRect& area, int step)
{
    // A step of 0 or less could never move the corner, so the wanted place is kept as it is.
    if (step <= 0 || !IsTaken(wanted.x, wanted.y, taken, step))
        return wanted;
    const long long right = static_cast<long long>(area.x) + area.width;
    const long long bottom = static_cast<long long>(area.y) + area.height;
    long long x = wanted.x;
    long long y = wanted.y;
    long long column = 0;
    // Every taken corner can push the cascade on at most once per column.
    const size_t limit = (taken.size() + 1) * 4;
    for (size_t tries = 0; tries < limit; ++tries) {
        x += step;
        y += step;
        // When the next diagonal place would cross the right or bottom edge, a new column starts
        // at the area's top: with area x 0, step 30 and column 2, the place tried is (60, 0). It
        // is tested before any further step is added.
        if (x + width > right || y + height > bottom) {
            ++column;
            x = area.x + column * step;
            y = area.y;
            if (x + width > right)
                return wanted;
        }
        if (!IsTaken(x, y, taken, step))
            return ScreenPoint{ClampToInt(x, INT_MIN, INT_MAX), ClampToInt(y, INT_MIN, INT_MAX)};
    }
    // No free corner within the limit of tries: the note opens where it wanted.
    return wanted;
}

std::optional<ScreenRect> RescueOffScreen(const ScreenRect& stored, int titleHeight,
                                          const std::vector<DisplayArea>& displays)
{
    if (displays.empty())
        return std::nullopt;
    const ScreenRect note = ShowableRect(stored);
    // The title row's area in pixels, for example width 200 and titleHeight 24 give 4800. Any
    // display overlapping at least that much ends the search with nothing to rescue.
    const long long titleArea = static_cast<long long>(note.width) * std::max(1, titleHeight);
    const DisplayArea* nearest = &displays.front();
    for (const DisplayArea& display : displays) {
        if (OverlapArea(note, display.bounds) >= titleArea)
            return std::nullopt;
        // Nearest is measured from the note's centre; on a tie the earlier display stays.
        if (DistanceSquared(note, display.bounds) < DistanceSquared(note, nearest->bounds))
            nearest = &display;
    }
    // An empty work area falls back to the display's whole bounds.
    const ScreenRect& area = nearest->workArea.width > 0 && nearest->workArea.height > 0 ? nearest->workArea
                                                                                          : nearest->bounds;
    ScreenRect shown;
    shown.width = std::clamp(note.width, 1, std::max(1, area.width));
    shown.height = std::clamp(note.height, 1, std::max(1, area.height));
    // The last left edge at which the shown width still fits. With area x 0, width 1920 and shown
    // width 300 this is 1620, so a note stored at x 5000 moves to 1620 and one at -400 moves to 0.
    const long long lastX = std::max<long long>(area.x, static_cast<long long>(area.x) + area.width - shown.width);
    const long long lastY = std::max<long long>(area.y, static_cast<long long>(area.y) + area.height - shown.height);
    shown.x = ClampToInt(note.x, area.x, lastX);
    shown.y = ClampToInt(note.y, area.y, lastY);
    return shown;
}
