// The hydraulic pressure gauge driven by the panel host as the simulator
// drives it: the needle drawn on the printed long ticks at each thousand psi,
// held on the end ticks outside the range, and the same picture whether or
// not the sound companion library can be found.
#include "bearings.h"
#include "chimebox_place.h"
#include "hyd_press/hyd_press_dial.h"
#include "panelhost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace hyd_press;
using support::bearing_gap;
using support::RADIANS_PER_DEGREE;

constexpr FLOAT64 INF = std::numeric_limits<FLOAT64>::infinity();
using panelhost::RGB_MASK;

double radius(int x, int y) { return std::hypot(x - PIVOT.x, y - PIVOT.y); }
bool bright(uint32_t pixel) { return (pixel & 0xFF) >= 0x80; }

// On the unmarked arc between the 4 and the 0 tick, more than margin degrees from either.
bool in_unmarked_arc(double bearing, double margin)
{
    return support::in_arc(bearing, UNMARKED_FROM + margin, UNMARKED_TO - margin);
}

// One panel instance showing a pressure, given in pounds per square foot.
struct Shown {
    explicit Shown(FLOAT64 psf) : module(MODULE_FILE), gauge(module, (sim.set(HYDRAULIC_PRESSURE, psf), sim))
    {
        gauge.update();
        picture = gauge.draw();
        face = panelhost::load_bitmap(module.handle(), FACE.id);
    }

    // Where the needle covers the face: the pixels the drawing changed.
    bool needle_at(int x, int y) const { return (picture.at(x, y) & RGB_MASK) != (face.at(x, y) & RGB_MASK); }

    // How far the needle's shaft lies beside the line from the pivot at a
    // bearing, in pixels: the distance of the centre of the light the needle
    // adds to the face from that line. Only the shaft near the pivot counts,
    // not the tail behind it; further out the needle crosses white type,
    // where drawing it changes nothing.
    double shaft_off_line(double bearing) const
    {
        const double inner = 12.0, outer = 31.0;
        const double ux = std::sin(bearing * RADIANS_PER_DEGREE), uy = -std::cos(bearing * RADIANS_PER_DEGREE);
        double sx = 0, sy = 0, weight = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const double added = double(picture.at(x, y) & 0xFF) - double(face.at(x, y) & 0xFF);
                const double dx = x - PIVOT.x, dy = y - PIVOT.y;
                if (radius(x, y) < inner || radius(x, y) > outer || added <= 0 || dx * ux + dy * uy <= 0)
                    continue;
                sx += added * dx;
                sy += added * dy;
                weight += added;
            }
        return weight > 0 ? std::fabs(sx * uy - sy * ux) / weight : 1e9;
    }

    panelhost::Simulator sim;
    panelhost::Module module;
    panelhost::Gauge gauge;
    panelhost::Image picture, face;
};

// At each whole thousand the needle points along its long tick, and from the
// hub to the tick's outer end the line is lit without a gap: the needle's tip
// meets the tick.
TEST(HydPressHost, NeedleLiesOnTheLongTickOfEachThousand)
{
    for (int thousands = 0; thousands <= 4; ++thousands) {
        SCOPED_TRACE(thousands);
        Shown shown(thousands * PSF_PER_THOUSAND_PSI);
        const double tick = LONG_TICK_BEARING[2 * thousands];
        EXPECT_EQ(shown.gauge.displayed_value(), FLOAT64(thousands));
        EXPECT_LT(bearing_gap(shown.gauge.needle_degrees(), tick), 1.0);
        EXPECT_LT(shown.shaft_off_line(tick), 1.0) << "the drawn needle is off its tick";
        for (int r = 20; r <= TICK_OUTER_R - 1; ++r) {
            const int x = int(std::lround(PIVOT.x + r * std::sin(tick * RADIANS_PER_DEGREE)));
            const int y = int(std::lround(PIVOT.y - r * std::cos(tick * RADIANS_PER_DEGREE)));
            EXPECT_TRUE(bright(shown.picture.at(x, y))) << "gap between needle and tick at radius " << r;
        }
    }
}

// Whatever the simulator reports, the needle stays on the printed scale: above
// 4 thousand psi on the 4 tick, below 0 and for a value that is not a number
// on the 0 tick, and never across the unmarked arc between them.
TEST(HydPressHost, OutOfRangeRestsOnTheEndTicks)
{
    const double zero_tick = LONG_TICK_BEARING[0], four_tick = LONG_TICK_BEARING[LONG_TICKS - 1];
    const struct {
        FLOAT64 psf;
        double tick;
    } cases[] = {
        { 4 * PSF_PER_THOUSAND_PSI + 1, four_tick },
        { 10 * PSF_PER_THOUSAND_PSI, four_tick },
        { INF, four_tick },
        { -1.0, zero_tick },
        { -INF, zero_tick },
        { std::numeric_limits<FLOAT64>::quiet_NaN(), zero_tick },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.psf);
        Shown shown(c.psf);
        EXPECT_LT(bearing_gap(shown.gauge.needle_degrees(), c.tick), 1.0);
        EXPECT_LT(shown.shaft_off_line(c.tick), 1.0);
        // Beyond the hub the needle is at most 6 degrees wide.
        int in_arc = 0;
        for (int y = 0; y < shown.picture.height; ++y)
            for (int x = 0; x < shown.picture.width; ++x)
                if (radius(x, y) >= 45 && shown.needle_at(x, y) &&
                    in_unmarked_arc(support::bearing_of(PIVOT.x, PIVOT.y, x, y), 7.0))
                    ++in_arc;
        EXPECT_EQ(in_arc, 0) << "needle drawn in the unmarked arc";
    }
}

// Sweeping the whole range and beyond, the needle never enters the unmarked arc.
TEST(HydPressHost, SweepNeverCrossesTheUnmarkedArc)
{
    panelhost::Simulator sim;
    panelhost::Module module(MODULE_FILE);
    panelhost::Gauge gauge(module, sim);
    const double step = 0.01;
    for (double v = VALUE_MIN - 0.5; v <= VALUE_MAX + 0.5; v += step) {
        sim.set(HYDRAULIC_PRESSURE, v * PSF_PER_THOUSAND_PSI);
        gauge.update();
        EXPECT_FALSE(in_unmarked_arc(gauge.needle_degrees(), 0.5)) << v << " thousand psi";
    }
}

// The sound companion library is loaded while the gauge exists when it can be
// found beside the host, and the gauge draws the same either way.
TEST(HydPressHost, DrawsTheSameWithAndWithoutChimebox)
{
    const FLOAT64 psf = 2.7 * PSF_PER_THOUSAND_PSI;
    ASSERT_FALSE(chimebox::loaded());
    ASSERT_FALSE(chimebox::exists(chimebox::program_dir() + "\\" + chimebox::FILE_NAME));

    panelhost::Image without;
    {
        Shown shown(psf);
        EXPECT_FALSE(chimebox::loaded());
        without = shown.picture;
    }

    panelhost::Image with;
    {
        chimebox::Placed placed(chimebox::program_dir());
        {
            Shown shown(psf);
            EXPECT_TRUE(chimebox::loaded()) << "not loaded while the gauge exists";
            with = shown.picture;
        }
        EXPECT_FALSE(chimebox::loaded()) << "still loaded after the gauge was killed";
    }

    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    EXPECT_TRUE(with.pixels == without.pixels);
}

} // namespace
