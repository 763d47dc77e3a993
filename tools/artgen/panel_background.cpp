// Artwork of the example panel's background (examples/panel.toml): a dark
// instrument panel 540 x 260, lit from above, with a screw in each corner,
// a shallow recess under each gauge's place and the gear lever's legend. The
// places here are the ones the layout file gives its gauges.
#include "artkit.h"

#include <cmath>

namespace {

using namespace art;

constexpr int WIDTH = 540;
constexpr int HEIGHT = 260;

constexpr Rgb PANEL_TOP = hex(0x3A3E44);
constexpr Rgb PANEL_BOTTOM = hex(0x25282C);
constexpr Rgb EDGE_LIGHT = hex(0x5A5F66);
constexpr Rgb EDGE_DARK = hex(0x15171A);
constexpr Rgb RECESS = hex(0x1C1E21);
constexpr Rgb LEGEND = hex(0xE4E4DC);

// Where the gauges stand, as in examples/panel.toml.
struct Place {
    double x, y, width, height;
    bool round;
};
constexpr Place AIRSPEED = { 26, 16, 220, 227, false };
constexpr Place GEAR_LAMP = { 271, 20, 60, 61, true };
constexpr Place GEAR_LEVER = { 274, 96, 54, 101, false };
constexpr Place HYDRAULIC = { 360, 50, 160, 160, true };

constexpr double RECESS_MARGIN = 5.0;
constexpr double SCREW_DIAMETER = 11.0;
constexpr double SCREW_INSET = 12.0;

void recess(cairo_t *cr, const Place &p)
{
    const double m = RECESS_MARGIN;
    if (p.round) {
        cairo_arc(cr, p.x + p.width / 2, p.y + p.height / 2, std::max(p.width, p.height) / 2 + m, 0, 2 * M_PI);
    } else {
        const double r = 8.0, x0 = p.x - m, y0 = p.y - m, x1 = p.x + p.width + m, y1 = p.y + p.height + m;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }
    // Sunk into the panel: dark inside, its lower rim catching the light.
    set_colour(cr, RECESS);
    cairo_fill_preserve(cr);
    cairo_pattern_t *rim = cairo_pattern_create_linear(0, p.y - m, 0, p.y + p.height + m);
    colour_stop(rim, 0.0, EDGE_DARK);
    colour_stop(rim, 1.0, EDGE_LIGHT);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
}

Picture background()
{
    return paint(WIDTH, HEIGHT, [](cairo_t *cr) {
        cairo_pattern_t *face = cairo_pattern_create_linear(0, 0, 0, HEIGHT);
        colour_stop(face, 0.0, PANEL_TOP);
        colour_stop(face, 1.0, PANEL_BOTTOM);
        cairo_rectangle(cr, 0, 0, WIDTH, HEIGHT);
        cairo_set_source(cr, face);
        cairo_fill(cr);
        cairo_pattern_destroy(face);

        // The panel's edge: lit along the top and left, in shade below.
        cairo_set_line_width(cr, 2.0);
        set_colour(cr, EDGE_LIGHT);
        cairo_move_to(cr, 1, HEIGHT - 1);
        cairo_line_to(cr, 1, 1);
        cairo_line_to(cr, WIDTH - 1, 1);
        cairo_stroke(cr);
        set_colour(cr, EDGE_DARK);
        cairo_move_to(cr, WIDTH - 1, 1);
        cairo_line_to(cr, WIDTH - 1, HEIGHT - 1);
        cairo_line_to(cr, 1, HEIGHT - 1);
        cairo_stroke(cr);

        for (const Place &p : { AIRSPEED, GEAR_LAMP, GEAR_LEVER, HYDRAULIC })
            recess(cr, p);

        const double slots[] = { 20.0, 65.0, 110.0, 155.0 };
        const double corners[4][2] = { { SCREW_INSET, SCREW_INSET },
                                       { WIDTH - SCREW_INSET, SCREW_INSET },
                                       { SCREW_INSET, HEIGHT - SCREW_INSET },
                                       { WIDTH - SCREW_INSET, HEIGHT - SCREW_INSET } };
        for (int k = 0; k < 4; ++k)
            screw_head(cr, corners[k][0], corners[k][1], SCREW_DIAMETER, slots[k]);

        set_colour(cr, LEGEND);
        const double cx = GEAR_LEVER.x + GEAR_LEVER.width / 2;
        const double below = GEAR_LEVER.y + GEAR_LEVER.height + RECESS_MARGIN;
        text_centred(cr, "GEAR", Font{ "DejaVu Sans", true }, 9.0, cx, below + 14.0);
        text_centred(cr, "UP", Font{ "DejaVu Sans", false }, 6.0, cx - 40.0, GEAR_LEVER.y + 10.0);
        text_centred(cr, "DN", Font{ "DejaVu Sans", false }, 6.0, cx - 40.0, GEAR_LEVER.y + GEAR_LEVER.height - 10.0);
    });
}

const Register panel_background("examples/panel_background.bmp", [] { return bmp24(background()); });

} // namespace
