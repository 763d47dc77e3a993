// Gauges shown at sizes other than their own: a needle points where it did,
// measured on the picture; no dark fringe and no lost thin line appears; and
// clicks land in the areas of the gauge's own pixels.
#include "panelhost.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <cmath>

using panelhost::Gauge;
using panelhost::Image;
using panelhost::Module;
using panelhost::Simulator;
using panelhost::Size;

namespace {

constexpr double PI = 3.14159265358979323846;

int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int brightness(uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); }

Image drawn_at(Module &module, Size size, MODULE_VAR_TOKEN token, FLOAT64 value)
{
    Simulator sim;
    sim.set(token, value);
    Gauge gauge(module, sim, size);
    gauge.update();
    Image picture = gauge.draw();
    gauge.close();
    return picture;
}

// The bearing of a needle on a dark face, measured on the picture: the
// centre of the pixels that its needle lights and the needle at away does
// not, seen from the pivot (a pixel's centre, scaled).
double measured_bearing(Module &module, Size size, MODULE_VAR_TOKEN token, FLOAT64 value, FLOAT64 away)
{
    const Image at = drawn_at(module, size, token, value), other = drawn_at(module, size, token, away);
    const Image &own = module.model().background();
    const panelhost::ElementModel *needle = nullptr;
    for (const auto &e : module.model().elements)
        if (e.type == ELEMENT_TYPE_NEEDLE)
            needle = &e;
    const double fx = double(size.width) / own.width, fy = double(size.height) / own.height;
    const double px = (needle->position.x + 0.5) * fx, py = (needle->position.y + 0.5) * fy;
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x) {
            const int lit = brightness(at.at(x, y)) - brightness(other.at(x, y));
            if (lit > 60) {
                sx += lit * (x + 0.5 - px);
                sy += lit * (y + 0.5 - py);
                sw += lit;
            }
        }
    EXPECT_GT(sw, 0.0);
    const double b = std::atan2(sx / sw, -sy / sw) * 180.0 / PI;
    return b < 0 ? b + 360.0 : b;
}

// A bearing at the gauge's own size as it lies on the picture once the
// picture is stretched by (fx, fy).
double stretched(double bearing, double fx, double fy)
{
    const double r = bearing * PI / 180.0;
    const double b = std::atan2(std::sin(r) * fx, std::cos(r) * fy) * 180.0 / PI;
    return b < 0 ? b + 360.0 : b;
}

double apart(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

TEST(ScaledGauge, NeedlePointsAtTheSameBearingsAsAtItsOwnSize)
{
    Module module("jorm_hydr.gau");
    const Image &own = module.model().background();
    ASSERT_EQ(own.width, 200);
    ASSERT_EQ(own.height, 200);
    struct Case {
        Size size;
    };
    const Case cases[] = { { { 100, 100 } }, { { 300, 300 } }, { { 600, 600 } }, { { 300, 160 } }, { { 130, 260 } } };
    // Pounds per square foot: 0, 1500, 3000 and 4000 psi, each measured
    // against the needle standing well away.
    const FLOAT64 values[] = { 0.0, 216000.0, 432000.0, 576000.0 };
    for (const FLOAT64 v : values) {
        const FLOAT64 away = v < 288000.0 ? 504000.0 : 72000.0;
        const double at_own = measured_bearing(module, { 200, 200 }, HYDRAULIC_PRESSURE, v, away);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " at " +
                         std::to_string(v));
            const double fx = c.size.width / 200.0, fy = c.size.height / 200.0;
            const double want = stretched(at_own, fx, fy);
            const double got = measured_bearing(module, c.size, HYDRAULIC_PRESSURE, v, away);
            EXPECT_LT(apart(got, want), 1.0) << "measured " << got << ", at its own size " << at_own << " -> " << want;
        }
    }
}

// The needle fixture on its light face: a white bar with a red hub, its
// surround pure black. Every colour the gauge prints has red at least LIGHT,
// so a pixel below that anywhere has black in it, a fringe.
TEST(ScaledGauge, NoDarkFringeAndNoLostThinLine)
{
    constexpr int LIGHT = 0xB0;
    constexpr int FACE_BRIGHTNESS = 0xB0 + 0xB0 + 0xA8;
    Module module("fixture_light.gau");
    const panelhost::ElementModel &needle = module.model().elements.at(1);
    for (const double f : { 0.5, 0.75, 1.0, 1.5, 3.0 })
        for (const FLOAT64 v : { 0.0, 3.3, 7.0, 10.0 }) {
            SCOPED_TRACE("scale " + std::to_string(f) + " value " + std::to_string(v));
            const Size size = { int(32 * f), int(32 * f) };
            Simulator sim;
            sim.set(AIRSPEED, v);
            Gauge gauge(module, sim, size);
            gauge.update();
            const Image picture = gauge.draw();
            int fringe = 0;
            for (const uint32_t p : picture.pixels)
                fringe += (p >> 24) != 0 && red(p) < LIGHT - 2;
            EXPECT_EQ(fringe, 0);

            // Along the needle, from its hub to near its tip, the bar stays
            // brighter than the face beside it: it has thinned, not broken.
            const double b = gauge.needle_degrees() * PI / 180.0;
            const double px = (needle.position.x + 0.5) * f, py = (needle.position.y + 0.5) * f;
            int broken = 0;
            for (double r = 3.0 * f; r <= 8.0 * f; r += 0.5) {
                const int x = int(std::floor(px + r * std::sin(b))), y = int(std::floor(py - r * std::cos(b)));
                int brightest = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        brightest = std::max(brightest, brightness(picture.at(x + dx, y + dy)));
                broken += brightest < FACE_BRIGHTNESS + 30;
            }
            EXPECT_EQ(broken, 0);
            gauge.close();
        }
}

// The lever's area, 48 x 97 from (2, 3) of its own 54 x 101 pixels, clicked
// through the picture at each size: its middle, its first and last pixels as
// shown toggle the gear, the pixels just beyond them do nothing.
TEST(ScaledGauge, LeverBoxWorksAtEverySize)
{
    Module module("OrvikGear_LeverXXX.gau");
    const Size sizes[] = { { 27, 50 }, { 81, 151 }, { 108, 202 }, { 162, 303 }, { 40, 200 } };
    for (const Size s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const double fx = s.width / 54.0, fy = s.height / 101.0;
        // The box's edges as shown.
        const int left = int(std::lround(2 * fx)), right = int(std::lround(50 * fx));
        const int top = int(std::lround(3 * fy)), bottom = int(std::lround(100 * fy));
        Simulator sim;
        sim.set(GEAR_HANDLE_POSITION, 0.0);
        Gauge gauge(module, sim, s);
        EXPECT_EQ(gauge.width(), s.width);
        EXPECT_EQ(gauge.height(), s.height);
        struct Click {
            int x, y;
            bool fires;
        };
        const Click clicks[] = {
            { (left + right) / 2, (top + bottom) / 2, true }, { left, top, true },  { right - 1, bottom - 1, true },
            { left - 1, (top + bottom) / 2, false },          { right, top, false }, { left, bottom, false },
        };
        FLOAT64 gear = 0.0;
        for (const Click &c : clicks) {
            SCOPED_TRACE("at " + std::to_string(c.x) + ", " + std::to_string(c.y));
            EXPECT_EQ(gauge.cursor_at(c.x, c.y), c.fires ? CURSOR_HAND : CURSOR_NONE);
            EXPECT_EQ(gauge.click(c.x, c.y, panelhost::MouseAction::Left), c.fires);
            if (c.fires)
                gear = 1.0 - gear;
            EXPECT_EQ(sim.get(GEAR_HANDLE_POSITION), gear);
        }
        gauge.close();
    }
}

TEST(ScaledGauge, RefusesASizeOfZeroOrAboveEightTimesItsOwn)
{
    Module module("fixture_forwarding.gau");
    Simulator sim;
    for (const Size s : { Size{ 0, 32 }, Size{ 32, -1 }, Size{ 257, 32 }, Size{ 32, 257 } })
        EXPECT_THROW(Gauge(module, sim, s), panelhost::Error) << s.width << "x" << s.height;
    Gauge largest(module, sim, { 256, 256 });
    EXPECT_EQ(largest.width(), 256);
    largest.close();
}

} // namespace
