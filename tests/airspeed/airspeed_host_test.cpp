// The airspeed indicator driven by the panel host as the simulator drives it:
// the airspeed goes into token 61, the gauge updates and draws, and the drawn
// needle is found by comparing the picture with the bare face.
#include "airspeed/airspeed_dial.h"
#include "bearings.h"
#include "panelhost.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using panelhost::Image;

namespace {

using namespace airspeed;

const double PIVOT_X = PIVOT.x + 0.5, PIVOT_Y = PIVOT.y + 0.5;              // pixel centre
const double POINTER_HALF_WIDTH = (POINTER_BOTTOM - POINTER_TOP + 1) / 2.0; // the pointer's 11 rows

// What the needle shows for an airspeed: the value the gauge displays, the
// needle's bearing from the pivot, and the tick its tip must end over (0: none).
struct Case {
    const char *what;
    FLOAT64 knots;
    FLOAT64 shown;
    double bearing;
    int tick;
};

// The needle as drawn: the pixels where the panel differs from the bare face.
struct DrawnNeedle {
    double bearing = 0;          // of the pointer's centroid from the pivot
    double length = 0;           // farthest drawn pixel from the pivot
    double hub_x = 0, hub_y = 0; // centroid of what is drawn about the pivot
    double widest = 0;           // farthest drawn pixel from the needle's axis, beyond the hub
    int pixels = 0;
};

bool differs(uint32_t a, uint32_t b)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8)
            return true;
    return false;
}

DrawnNeedle find_needle(const Image &panel, const Image &face, double axis_bearing)
{
    DrawnNeedle n;
    double px = 0, py = 0, pw = 0, hx = 0, hy = 0, hw = 0;
    const double a = axis_bearing * support::RADIANS_PER_DEGREE, ux = std::sin(a), uy = -std::cos(a);
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x) {
            if (!differs(panel.at(x, y), face.at(x, y)))
                continue;
            ++n.pixels;
            const double dx = x + 0.5 - PIVOT_X, dy = y + 0.5 - PIVOT_Y, d = std::hypot(dx, dy);
            n.length = std::max(n.length, d);
            if (d <= 10) {
                hx += x + 0.5, hy += y + 0.5, ++hw;
            } else if (d >= 30 && d <= 125) {
                px += x + 0.5, py += y + 0.5, ++pw;
            }
            if (d > 14)
                n.widest = std::max(n.widest, std::fabs(dx * uy - dy * ux));
        }
    if (pw > 0)
        n.bearing = support::bearing_of(PIVOT_X, PIVOT_Y, px / pw, py / pw);
    if (hw > 0)
        n.hub_x = hx / hw, n.hub_y = hy / hw;
    return n;
}

class AirspeedOnThePanel : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        module = new panelhost::Module(MODULE_FILE);
        face = panelhost::load_bitmap(module->handle(), FACE.id);
    }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }
    static panelhost::Module *module;
    static Image face;
};
panelhost::Module *AirspeedOnThePanel::module = nullptr;
Image AirspeedOnThePanel::face;

TEST_P(AirspeedOnThePanel, NeedleStandsOnItsPrintedMark)
{
    const Case &c = GetParam();
    panelhost::Simulator sim;
    panelhost::Gauge gauge(*module, sim);
    sim.set(AIRSPEED, c.knots);
    gauge.update();
    const FLOAT64 shown = gauge.displayed_value();
    EXPECT_EQ(std::memcmp(&shown, &c.shown, sizeof shown), 0) << "shows " << shown;
    EXPECT_NEAR(gauge.needle_degrees(), c.bearing, 0.05);

    const Image panel = gauge.draw();
    ASSERT_EQ(panel.width, FACE.width);
    ASSERT_EQ(panel.height, FACE.height);
    const DrawnNeedle n = find_needle(panel, face, c.bearing);
    ASSERT_GT(n.pixels, 1000) << "no needle drawn";
    EXPECT_LE(support::bearing_gap(n.bearing, c.bearing), 1.0) << "drawn at " << n.bearing;
    EXPECT_NEAR(n.length, NEEDLE_LENGTH, 1.5) << "tip";
    EXPECT_NEAR(n.hub_x, PIVOT_X, 1.0) << "hub off the pivot";
    EXPECT_NEAR(n.hub_y, PIVOT_Y, 1.0) << "hub off the pivot";
    EXPECT_LE(n.widest, 8.0) << "something besides hub and pointer drawn";
    // Transparent surround: the panel's corners stay empty.
    EXPECT_EQ(panel.at(0, 0) >> 24, 0u);
    EXPECT_EQ(panel.at(panel.width - 1, panel.height - 1) >> 24, 0u);

    if (c.tick) {
        // The end of the pointer lies over the tick: across the pointer's
        // width, just short of the tip, the face beneath shows the tick's white.
        const double a = c.bearing * support::RADIANS_PER_DEGREE, ux = std::sin(a), uy = -std::cos(a);
        for (double d : { 132.0, 136.0 }) {
            bool over_tick = false;
            for (double across = -POINTER_HALF_WIDTH; across <= POINTER_HALF_WIDTH; across += 0.5) {
                const uint32_t under = face.at(int(std::floor(PIVOT_X + d * ux - across * uy)),
                                               int(std::floor(PIVOT_Y + d * uy + across * ux)));
                over_tick = over_tick || std::min({ under >> 16 & 0xFF, under >> 8 & 0xFF, under & 0xFF }) >= 0xF0;
            }
            EXPECT_TRUE(over_tick) << "the needle does not end over the " << c.tick << " tick (" << d
                                   << " from the pivot)";
        }
    }
}

// Every scale point, where the needle must stand on its printed mark; values
// between points; and values off the scale, held to its ends. Cases without a
// name are named after their knots.
std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const ScalePoint &p : SCALE)
        all.push_back({ "", p.value, p.value, p.bearing, p.tick });
    const ScalePoint &bottom = SCALE[0], &top = SCALE[std::size(SCALE) - 1];
    all.push_back({ "", 90.0, 90.0, 183.0, 0 });
    all.push_back({ "", 125.0, 125.0, 240.0, 0 });
    all.push_back({ "below_zero", -5.0, bottom.value, bottom.bearing, bottom.tick });
    all.push_back(
        { "not_a_number", std::numeric_limits<FLOAT64>::quiet_NaN(), bottom.value, bottom.bearing, bottom.tick });
    all.push_back({ "above_the_scale", 250.0, top.value, top.bearing, top.tick });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Airspeeds, AirspeedOnThePanel, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return *info.param.what ? std::string(info.param.what)
                                                     : "knots_" + std::to_string(int(info.param.knots));
                         });

} // namespace
