// Where a note goes on the screen: clear of the other notes, and never out of reach.
#include "common/note_placement.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsTaken(ScreenPoint corner, const std::vector<ScreenPoint>& taken, int step)
{
    const int near = std::max(1, step / 2);
    return std::any_of(taken.begin(), taken.end(), [&](const ScreenPoint& other) {
        return std::abs(other.x - corner.x) < near && std::abs(other.y - corner.y) < near;
    });
}

long long OverlapArea(const ScreenRect& a, const ScreenRect& b)
{
    const long long w = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

/// Squared distance from the rectangle's centre to the nearest point of `area`.
long long DistanceSquared(const ScreenRect& rect, const ScreenRect& area)
{
    const long long cx = rect.x + rect.width / 2;
    const long long cy = rect.y + rect.height / 2;
    const long long nx = std::clamp<long long>(cx, area.x, area.x + std::max(0, area.width - 1));
    const long long ny = std::clamp<long long>(cy, area.y, area.y + std::max(0, area.height - 1));
    return (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny);
}

} // namespace

ScreenPoint CascadePlace(ScreenPoint wanted, int width, int height, const std::vector<ScreenPoint>& taken,
                         const ScreenRect& area, int step)
{
    if (step <= 0 || !IsTaken(wanted, taken, step))
        return wanted;
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    ScreenPoint corner = wanted;
    int column = 0;
    // Every taken corner can push the cascade on at most once per column.
    const size_t limit = (taken.size() + 1) * 4;
    for (size_t tries = 0; tries < limit; ++tries) {
        corner.x += step;
        corner.y += step;
        if (corner.x + width > right || corner.y + height > bottom) {
            ++column;
            corner = ScreenPoint{area.x + column * step, area.y};
            if (corner.x + width > right)
                return wanted;
        }
        if (!IsTaken(corner, taken, step))
            return corner;
    }
    return wanted;
}

std::optional<ScreenRect> RescueOffScreen(const ScreenRect& note, int titleHeight,
                                          const std::vector<DisplayArea>& displays)
{
    if (displays.empty())
        return std::nullopt;
    const long long titleArea = static_cast<long long>(std::max(1, note.width)) * std::max(1, titleHeight);
    const DisplayArea* nearest = &displays.front();
    for (const DisplayArea& display : displays) {
        if (OverlapArea(note, display.bounds) >= titleArea)
            return std::nullopt;
        if (DistanceSquared(note, display.bounds) < DistanceSquared(note, nearest->bounds))
            nearest = &display;
    }
    const ScreenRect& area = nearest->workArea.width > 0 && nearest->workArea.height > 0 ? nearest->workArea
                                                                                          : nearest->bounds;
    ScreenRect shown;
    shown.width = std::min(note.width, area.width);
    shown.height = std::min(note.height, area.height);
    shown.x = std::clamp(note.x, area.x, area.x + area.width - shown.width);
    shown.y = std::clamp(note.y, area.y, area.y + area.height - shown.height);
    return shown;
}
