// Scale math: where a needle stands and which image an icon shows for a
// displayed value.
#include "panelhost.h"
#include "internal.h"

#include <cmath>

namespace panelhost {

namespace {
constexpr double FULL_TURN = 360.0;

double normalised(double degrees)
{
    double d = std::fmod(degrees, FULL_TURN);
    if (d < 0.0)
        d += FULL_TURN;
    return d >= FULL_TURN ? 0.0 : d;
}
} // namespace

double bearing(Point pivot, Point pt)
{
    // y grows downwards, so "up" is -y; atan2(x, -y) runs clockwise from 12 o'clock.
    const double dx = double(pt.x) - double(pivot.x);
    const double dy = double(pt.y) - double(pivot.y);
    return normalised(std::atan2(dx, -dy) * 180.0 / PI);
}

double needle_bearing(const ElementModel &needle, FLOAT64 value)
{
    const std::vector<ScaleEntry> &table = needle.scale;
    const size_t n = table.size();
    if (n == 0)
        return 0.0;
    const Point pivot = needle.position;
    if (!(value > table[0].value))            // also NaN
        return bearing(pivot, table[0].point);
    if (value >= table[n - 1].value)
        return bearing(pivot, table[n - 1].point);
    // The segment whose lower entry is at or below the value; a value on an
    // entry starts that entry's segment, so it lands exactly on its point.
    size_t i = 0;
    while (i + 2 < n && value >= table[i + 1].value)
        ++i;
    const double from = bearing(pivot, table[i].point);
    const double to = bearing(pivot, table[i + 1].point);
    const double arc = normalised(to - from);     // clockwise, up to a full turn
    const double t = (value - table[i].value) / (table[i + 1].value - table[i].value);
    return normalised(from + arc * t);
}

UINT32 icon_picture(const ElementModel &icon, FLOAT64 value)
{
    const UINT32 count = icon.picture_count;
    if (count == 0 || !(value > 0.0))              // also NaN
        return 0;
    const double last = double(count - 1);
    if (value >= last)
        return count - 1;
    return UINT32(std::floor(value + 0.5));
}

} // namespace panelhost
