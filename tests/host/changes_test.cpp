// Drawing only what changed: frame after frame, a gauge's own frame and a
// panel drawn by their changes hold exactly the pixels that a whole draw
// gives, and the boxes they report hold every pixel that changed.
#include "panelhost.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <cmath>

using panelhost::Box;
using panelhost::Gauge;
using panelhost::Image;
using panelhost::Module;
using panelhost::Panel;
using panelhost::Simulator;
using panelhost::Size;

namespace {

struct Case {
    const char *module;
    MODULE_VAR_TOKEN token;
    double low, high;                 // the variable's values across the scale and beyond
    Size size;                        // {} for the gauge's own
};

// Needles and an icon at their own size, shrunk, enlarged and stretched unevenly.
const Case CASES[] = {
    { "fixture_forwarding.gau", AIRSPEED, -20.0, 220.0, {} },
    { "fixture_forwarding.gau", AIRSPEED, -20.0, 220.0, { 37, 29 } },
    { "fixture_light.gau", AIRSPEED, -20.0, 220.0, { 150, 90 } },
    { "jorm_hydr.gau", HYDRAULIC_PRESSURE, 0.0, 5000.0 * PSF_PER_PSI, {} },
    { "jorm_hydr.gau", HYDRAULIC_PRESSURE, 0.0, 5000.0 * PSF_PER_PSI, { 83, 61 } },
    { "OrvikGear_LeverXXX.gau", GEAR_HANDLE_POSITION, 0.0, 1.0, { 40, 90 } },
};

// Small steps, a value held, jumps across the scale and back, beyond both
// ends, and a value that is not a number.
std::vector<double> values(const Case &c)
{
    std::vector<double> v;
    for (int k = 0; k <= 12; ++k)
        v.push_back(c.low + (c.high - c.low) * k / 12.0);
    for (double t : { 1.0, 0.0, 0.0, 0.55, 0.5, 1.4, -0.4, 0.3 })
        v.push_back(c.low + (c.high - c.low) * t);
    v.push_back(NAN);
    v.push_back(c.low);
    return v;
}

// Every pixel that differs between the two pictures lies in one of the boxes.
void expect_within(const Image &before, const Image &after, const std::vector<Box> &boxes, const std::string &what)
{
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            if (before.at(x, y) == after.at(x, y))
                continue;
            bool inside = false;
            for (const Box &b : boxes)
                inside = inside || (x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height);
            ASSERT_TRUE(inside) << what << ": pixel " << x << ", " << y << " changed outside the boxes drawn";
        }
}

TEST(Changes, AGaugesFrameIsExactlyItsWholeDraw)
{
    for (const Case &c : CASES) {
        Module module(c.module);
        Simulator sim;
        Gauge gauge(module, sim, c.size);
        Image shown;
        for (double v : values(c)) {
            const std::string what = std::string(c.module) + " at " + std::to_string(c.size.width) + "x" +
                                     std::to_string(c.size.height) + ", value " + std::to_string(v);
            sim.set(c.token, v);
            gauge.update();
            std::vector<Box> changed;
            const Image &picture = gauge.draw(&changed);
            // A gauge of its own, drawn once: the whole draw.
            Simulator fresh_sim;
            fresh_sim.set(c.token, v);
            Gauge fresh(module, fresh_sim, c.size);
            fresh.update();
            ASSERT_TRUE(picture.pixels == fresh.draw().pixels) << what;
            if (!shown.pixels.empty())
                expect_within(shown, picture, changed, what);
            shown = picture;
        }
    }
}

// Two panels alike, one drawn by its changes onto the same picture, one
// whole onto a new picture at every frame; a gauge of each freezes half way.
void compare_panels(const std::vector<std::pair<Size, panelhost::Point>> &places, bool overlapping)
{
    Module airspeed("fixture_forwarding.gau"), hydraulic("jorm_hydr.gau"), lever("OrvikGear_LeverXXX.gau");
    Module *modules[] = { &airspeed, &hydraulic, &lever };
    Simulator sim_a, sim_b;
    Panel a(sim_a), b(sim_b);
    for (size_t k = 0; k < places.size(); ++k) {
        a.place(*modules[k % 3], places[k].second, places[k].first);
        b.place(*modules[k % 3], places[k].second, places[k].first);
    }
    const Image background(a.width() + 10, a.height() + 6, 0xFF204060u);
    Image picture(background.width - 30, background.height + 5, 0xFF000000u);
    Image shown = picture;
    for (int frame = 0; frame < 24; ++frame) {
        for (Simulator *sim : { &sim_a, &sim_b }) {
            sim->set(AIRSPEED, frame * 11.0);
            sim->set(HYDRAULIC_PRESSURE, (frame % 7) * 700.0 * PSF_PER_PSI);
            sim->set(GEAR_HANDLE_POSITION, frame / 5 % 2);
        }
        if (frame == 12)
            for (Panel *p : { &a, &b })
                p->freeze(1, Image(p->gauge(1).width(), p->gauge(1).height(), 0xFFE02020u));
        a.update();
        b.update();
        std::vector<Box> changed;
        a.draw_changes(background, picture, 4, 3, changed);
        Image whole(picture.width, picture.height, 0xFF000000u);
        b.draw_over(background, whole, 4, 3);
        const std::string what = (overlapping ? "overlapping, frame " : "frame ") + std::to_string(frame);
        ASSERT_TRUE(picture.pixels == whole.pixels) << what;
        expect_within(shown, picture, changed, what);
        shown = picture;
    }
}

TEST(Changes, APanelIsExactlyItsWholeDraw)
{
    // Side by side at several sizes, one reaching past the picture's edge.
    compare_panels({ { { 0, 0 }, { 0, 0 } },
                     { { 70, 70 }, { 80, 2 } },
                     { { 27, 50 }, { 160, 0 } },
                     { { 0, 0 }, { 190, 10 } },
                     { { 200, 200 }, { 300, 0 } } },
                   false);
    compare_panels({ { { 0, 0 }, { 0, 0 } }, { { 70, 70 }, { 30, 10 } }, { { 27, 50 }, { 60, 20 } } }, true);
}

} // namespace
