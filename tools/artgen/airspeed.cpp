// Artwork of the airspeed indicator: the 0 to 200 knot dial face and its
// needle, drawn from the dial's description (gauges/airspeed/airspeed_dial.h).
// Pixel positions name pixels (column, row); cairo places pixel (i, j) over
// the square [i, i + 1] x [j, j + 1], so a pixel's centre is px(i) = i + 0.5.
#include "artkit.h"

#include "airspeed/airspeed_dial.h"

#include <cmath>
#include <string>

namespace {

using namespace art;
using namespace airspeed;

double px(double pixel) { return pixel + 0.5; }

// ---------------------------------------------------------------- face

// The fonts of the numerals and the legends.
constexpr Font NUMERAL_FONT = { "DejaVu Sans Condensed", false };
constexpr Font TITLE_FONT = { "DejaVu Sans", false };
constexpr Font UNIT_FONT = { "DejaVu Sans Condensed", false };

void mesh_corner(cairo_pattern_t *p, int corner, Rgb c)
{
    cairo_mesh_pattern_set_corner_color_rgb(p, unsigned(corner), c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void draw_bezel(cairo_t *cr)
{
    // Edges of the pixel boxes, so the straight sides are crisp.
    const double l = BEZEL.left, r = BEZEL.right + 1, t = BEZEL.top, b = BEZEL.bottom + 1;
    const double st = BEZEL_SIDE_TOP, sb = BEZEL_SIDE_BOTTOM + 1;
    const double el = BEZEL_EDGE_LEFT, er = BEZEL_EDGE_RIGHT + 1;
    cairo_move_to(cr, l, st);
    cairo_line_to(cr, el, t);
    cairo_line_to(cr, er, t);
    cairo_line_to(cr, r, st);
    cairo_line_to(cr, r, sb);
    cairo_line_to(cr, er, b);
    cairo_line_to(cr, el, b);
    cairo_line_to(cr, l, sb);
    cairo_close_path(cr);

    cairo_pattern_t *shade = cairo_pattern_create_mesh();
    cairo_mesh_pattern_begin_patch(shade);
    cairo_mesh_pattern_move_to(shade, l, t);
    cairo_mesh_pattern_line_to(shade, r, t);
    cairo_mesh_pattern_line_to(shade, r, b);
    cairo_mesh_pattern_line_to(shade, l, b);
    mesh_corner(shade, 0, hex(BEZEL_UPPER_LEFT));
    mesh_corner(shade, 1, hex(BEZEL_UPPER_RIGHT));
    mesh_corner(shade, 2, hex(BEZEL_LOWER_RIGHT));
    mesh_corner(shade, 3, hex(BEZEL_LOWER_LEFT));
    cairo_mesh_pattern_end_patch(shade);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    for (const Screw &s : SCREWS)
        screw_head(cr, px(s.centre.x), px(s.centre.y), SCREW_DIAMETER, s.slot_bearing);
}

void draw_dial(cairo_t *cr)
{
    const double cx = px(DIAL_X), cy = px(DIAL_Y);
    cairo_pattern_t *shade = cairo_pattern_create_linear(cx, cy - DIAL_RADIUS, cx, cy + DIAL_RADIUS);
    colour_stop(shade, 0.0, hex(DIAL_TOP));
    colour_stop(shade, 1.0, hex(DIAL_BOTTOM));
    cairo_arc(cr, cx, cy, DIAL_RADIUS, 0, 2 * M_PI);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    // Green arc, lit from the top.
    const double mid = (ARC_INNER + ARC_OUTER) / 2;
    cairo_pattern_t *green =
        cairo_pattern_create_linear(cx, cy - ARC_OUTER, bearing_x(cx, mid, 225.0), bearing_y(cy, mid, 225.0));
    colour_stop(green, 0.0, hex(ARC_TOP));
    colour_stop(green, 0.5, hex(ARC_MIDDLE));
    colour_stop(green, 1.0, hex(ARC_LOWER_LEFT));
    annular_sector(cr, cx, cy, ARC_INNER, ARC_OUTER, ARC_START, ARC_END);
    cairo_set_source(cr, green);
    cairo_fill(cr);
    cairo_pattern_destroy(green);

    // Red mark: its length counts whole pixels from RED_INNER to RED_OUTER.
    bar(cr, bearing_x(cx, RED_INNER - 0.5, RED_BEARING), bearing_y(cy, RED_INNER - 0.5, RED_BEARING),
        bearing_x(cx, RED_OUTER + 0.5, RED_BEARING), bearing_y(cy, RED_OUTER + 0.5, RED_BEARING), RED_WIDTH);
    set_colour(cr, hex(RED));
    cairo_fill(cr);

    set_colour(cr, hex(WHITE));
    for (const Tick &t : TICKS) {
        // Radial: from the outer end's pixel towards the dial centre.
        const double ox = px(t.outer.x), oy = px(t.outer.y);
        const double outer = std::hypot(ox - cx, oy - cy);
        double inner = outer - TICK_LENGTH;
        if (t.label) {
            // How far the numeral's ink box reaches out along the bearing.
            double w, h;
            text_ink_size(cr, t.label, NUMERAL_FONT, NUMERAL_HEIGHT, &w, &h);
            const double b = t.bearing * M_PI / 180.0;
            const double reach = std::fabs(std::sin(b)) * w / 2 + std::fabs(std::cos(b)) * h / 2;
            const double r = std::fmax(NUMERAL_RADIUS_MIN,
                                       std::fmin(NUMERAL_RADIUS_MAX, TICK_INNER_LABELLED - NUMERAL_CLEARANCE - reach));
            inner = std::fmax(TICK_INNER_LABELLED, r + reach + NUMERAL_CLEARANCE);
            // Ink edges on pixel edges keep the figures crisp.
            const double left = std::round(bearing_x(cx, r, t.bearing) - w / 2);
            const double top = std::round(bearing_y(cy, r, t.bearing) - h / 2);
            text_centred(cr, t.label, NUMERAL_FONT, NUMERAL_HEIGHT, left + w / 2, top + h / 2);
        }
        const double k = inner / outer;
        set_colour(cr, hex(WHITE));
        bar(cr, ox, oy, cx + (ox - cx) * k, cy + (oy - cy) * k, TICK_WIDTH);
        cairo_fill(cr);
    }
    for (const auto &[legend, font] : { std::pair{ TITLE, TITLE_FONT }, std::pair{ UNIT, UNIT_FONT } })
        text_in_box(cr, legend.text, font, legend.ink.left, legend.ink.top, legend.ink.right + 1,
                    legend.ink.bottom + 1);
}

std::vector<uint8_t> face()
{
    return bmp24(paint(FACE.width, FACE.height, [](cairo_t *cr) {
        draw_bezel(cr);
        draw_dial(cr);
    }));
}

// ---------------------------------------------------------------- needle

// The hub, centred on the needle's pivot pixel, and the pointer's tip: the
// apex inside the last pixel column, NEEDLE_LENGTH from the pivot.
constexpr double HUB_X = NEEDLE_PIVOT.x, HUB_Y = NEEDLE_PIVOT.y;
constexpr double POINTER_TIP = NEEDLE_PIVOT.x + NEEDLE_LENGTH;

void pointer_path(cairo_t *cr, double grow)
{
    const double top = POINTER_TOP - grow, bottom = POINTER_BOTTOM + 1 + grow;
    const double shoulder = POINTER_TIP - POINTER_TAPER;
    cairo_move_to(cr, POINTER_START, top);
    cairo_line_to(cr, shoulder, top);
    cairo_line_to(cr, POINTER_TIP + grow, px(HUB_Y));
    cairo_line_to(cr, shoulder, bottom);
    cairo_line_to(cr, POINTER_START, bottom);
    cairo_close_path(cr);
}

std::vector<uint8_t> needle()
{
    return bmp24(paint(NEEDLE.width, NEEDLE.height, [](cairo_t *cr) {
        // Outline: the pointer grown by a pixel, under the pointer itself.
        pointer_path(cr, 1.0);
        cairo_pattern_t *outline = cairo_pattern_create_linear(0, POINTER_TOP - 1, 0, POINTER_BOTTOM + 2);
        colour_stop(outline, 0.0, hex(OUTLINE_TOP));
        colour_stop(outline, 1.0, hex(OUTLINE_BOTTOM));
        cairo_set_source(cr, outline);
        cairo_fill(cr);
        cairo_pattern_destroy(outline);

        // White, a shade darker along its top and bottom rows.
        pointer_path(cr, 0.0);
        cairo_pattern_t *white = cairo_pattern_create_linear(0, POINTER_TOP, 0, POINTER_BOTTOM + 1);
        const double row = 1.0 / (POINTER_BOTTOM + 1 - POINTER_TOP);
        colour_stop(white, 0.0, hex(POINTER_EDGE));
        colour_stop(white, row, hex(POINTER_WHITE));
        colour_stop(white, 1.0 - row, hex(POINTER_WHITE));
        colour_stop(white, 1.0, hex(POINTER_EDGE));
        cairo_set_source(cr, white);
        cairo_fill(cr);
        cairo_pattern_destroy(white);

        // Hub over the pointer's root, lit in its middle.
        cairo_save(cr);
        cairo_translate(cr, px(HUB_X), px(HUB_Y));
        cairo_scale(cr, HUB_RX, HUB_RY);
        cairo_arc(cr, 0, 0, 1.0, 0, 2 * M_PI);
        cairo_pattern_t *hub = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1.0);
        colour_stop(hub, 0.0, hex(HUB_CENTRE));
        colour_stop(hub, 1.0, hex(HUB_RIM));
        cairo_set_source(cr, hub);
        cairo_fill(cr);
        cairo_pattern_destroy(hub);
        cairo_restore(cr);
    }));
}

const Register bitmaps(FOLDER, BITMAPS, [](const gauge::Bitmap &b) {
    return b.id == FACE.id ? face() : b.id == NEEDLE.id ? needle() : std::vector<uint8_t>();
});

} // namespace
