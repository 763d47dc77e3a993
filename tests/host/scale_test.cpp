// Scale math: bearings of scale points, where a needle stands between and on
// its entries, and which image an icon shows.
#include <gtest/gtest.h>
#include "panelhost.h"

#include <cmath>
#include <limits>

using panelhost::bearing;
using panelhost::icon_picture;
using panelhost::needle_bearing;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const PIXPOINT PIVOT = { 100, 100 };

// A needle as the host keeps it, on the given table.
template <size_t N> panelhost::ElementModel needle_with(const NONLINEARITY (&table)[N])
{
    panelhost::ElementModel n;
    n.type = ELEMENT_TYPE_NEEDLE;
    n.position = { PIVOT.x, PIVOT.y };
    for (const NONLINEARITY &e : table)
        n.scale.push_back({ { e.pt.x, e.pt.y }, e.value });
    return n;
}

} // namespace

TEST(Scale, BearingIsClockwiseFromTwelveOClock)
{
    struct Case {
        PIXPOINT pt;
        double degrees;
    } cases[] = {
        { { 100, 40 }, 0.0 },   { { 150, 50 }, 45.0 },   { { 160, 100 }, 90.0 }, { { 130, 130 }, 135.0 },
        { { 100, 101 }, 180.0 }, { { 50, 150 }, 225.0 }, { { 0, 100 }, 270.0 },  { { 60, 60 }, 315.0 },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(bearing(PIVOT, c.pt), c.degrees, 1e-12) << c.pt.x << "," << c.pt.y;
}

// The two entries lie 45 degrees apart counter-clockwise; the needle must take
// the 315-degree way round clockwise between them, linearly in the value.
TEST(Scale, RunsClockwiseAcrossMoreThanHalfATurn)
{
    NONLINEARITY table[] = {
        { { 50, 150 }, 0.0, 0.0 },    // 225
        { { 100, 150 }, 4.0, 0.0 },   // 180
    };
    const panelhost::ElementModel n = needle_with(table);
    struct Case {
        double value, degrees;
    } cases[] = {
        { 0.0, 225.0 }, { 1.0, 303.75 }, { 2.0, 22.5 }, { 3.0, 101.25 }, { 4.0, 180.0 },
        // Outside the table it rests on the nearer end; NaN on the first.
        { -1.0, 225.0 }, { 9.0, 180.0 }, { -INF, 225.0 }, { INF, 180.0 }, { NaN, 225.0 },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(needle_bearing(n, c.value), c.degrees, 1e-9) << "value " << c.value;
}

// A value on an entry lands exactly on that entry's point, whichever segment
// it closes or opens.
TEST(Scale, ValueAtAnEntryLandsExactlyOnItsPoint)
{
    NONLINEARITY table[] = {
        { { 100, 50 }, 0.0, 0.0 },
        { { 137, 61 }, 10.0, 0.0 },
        { { 143, 151 }, 25.0, 0.0 },
        { { 57, 149 }, 40.0, 0.0 },
        { { 61, 58 }, 55.0, 0.0 },
    };
    const panelhost::ElementModel n = needle_with(table);
    for (const NONLINEARITY &e : table)
        EXPECT_EQ(needle_bearing(n, e.value), bearing(PIVOT, e.pt)) << "value " << e.value;
    // Halfway along the third segment is halfway along its arc.
    const double from = bearing(PIVOT, table[2].pt), to = bearing(PIVOT, table[3].pt);
    EXPECT_NEAR(needle_bearing(n, 32.5), (from + to) / 2, 1e-9);
}

TEST(Scale, IconShowsTheNearestImageThereIs)
{
    struct Case {
        UINT32 count;
        double value;
        UINT32 picture;
    } cases[] = {
        { 2, 0.0, 0 },  { 2, 1.0, 1 },   { 2, 0.49, 0 }, { 2, 0.5, 1 },  { 2, 2.0, 1 },  { 2, -1.0, 0 },
        { 2, 1e300, 1 }, { 2, INF, 1 },  { 2, -INF, 0 }, { 2, NaN, 0 },  { 3, 1.4, 1 },  { 3, 1.6, 2 },
        { 1, 1.0, 0 },
    };
    for (const Case &c : cases) {
        panelhost::ElementModel icon;
        icon.type = ELEMENT_TYPE_ICON;
        icon.switch_type = ICON_SWITCH_TYPE_SET_CUR_ICON;
        icon.picture_count = c.count;
        EXPECT_EQ(icon_picture(icon, c.value), c.picture) << c.count << " images, value " << c.value;
    }
}
