// Where a new note goes on the screen so that it does not hide another one.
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
