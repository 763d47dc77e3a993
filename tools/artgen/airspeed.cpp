// Artwork of the airspeed indicator: the 0 to 200 knot dial face and its
// needle. Pixel positions below name pixels (column, row); cairo places pixel
// (i, j) over the square [i, i + 1] x [j, j + 1], so a pixel's centre is
// px(i) = i + 0.5.
#include "artkit.h"

#include <cmath>
#include <string>

namespace {

using namespace art;

double px(double pixel) { return pixel + 0.5; }

// ---------------------------------------------------------------- face

constexpr int FACE_WIDTH = 413;
constexpr int FACE_HEIGHT = 426;

// Centre of the printed scale circle. The needle turns about (200, 200), a
// few pixels off it, which the scale points make up for.
constexpr double DIAL_X = 206;
constexpr double DIAL_Y = 203;

// Octagonal bezel: pixel columns 20..392, rows 19..404; the straight sides
// run x = 20 / 392 from row 79 to 343 and y = 19 / 404 from column 77 to 335.
constexpr int BEZEL_LEFT = 20, BEZEL_RIGHT = 392, BEZEL_TOP = 19, BEZEL_BOTTOM = 404;
constexpr int BEZEL_SIDE_TOP = 79, BEZEL_SIDE_BOTTOM = 343;
constexpr int BEZEL_EDGE_LEFT = 77, BEZEL_EDGE_RIGHT = 335;
// Shading: lightest at the upper right, darkest at the lower right.
constexpr Rgb BEZEL_UPPER_RIGHT = hex(0x686868);
constexpr Rgb BEZEL_LOWER_RIGHT = hex(0x0D0D0D);
constexpr Rgb BEZEL_UPPER_LEFT = hex(0x343434);
constexpr Rgb BEZEL_LOWER_LEFT = hex(0x1A1A1A);

constexpr double SCREW_DIAMETER = 26;
struct Screw {
    double x, y, slot_deg;
};
constexpr Screw SCREWS[] = { { 62, 69, 20 }, { 357, 69, 65 }, { 62, 349, 110 }, { 357, 349, 35 } };

constexpr double DIAL_RADIUS = 165;
constexpr Rgb DIAL_TOP = hex(0x191919);
constexpr Rgb DIAL_BOTTOM = hex(0x0F0F0F);

// Green arc: normal operating range from 0 knots (12 o'clock) to just short
// of the red mark.
constexpr double ARC_INNER = 144, ARC_OUTER = 157;
constexpr double ARC_START = 0.0, ARC_END = 298.8;
constexpr Rgb ARC_TOP = hex(0x52E630);
constexpr Rgb ARC_MIDDLE = hex(0x4CD52D);
constexpr Rgb ARC_LOWER_LEFT = hex(0x4BD12C);

// Red mark against the 170-knot tick, on its 160 side.
constexpr double RED_BEARING = 301.8;          // spans 300.2 to 303.4 degrees
constexpr double RED_WIDTH = 7, RED_INNER = 121, RED_OUTER = 157;
constexpr Rgb RED = hex(0xFF4E4E);

// Ticks every 10 knots from 20 to 200: bearing about the dial centre and the
// pixel of the outer end. Each tick runs from its outer end towards the dial
// centre. Labelled ones reach in far enough for the needle tip, 137 pixels
// from the pivot, to end well over them at every scale point; the others are
// all of one length.
constexpr double TICK_WIDTH = 5;
constexpr double TICK_INNER_LABELLED = 120;
constexpr double TICK_LENGTH = 30;
constexpr Rgb WHITE = hex(0xFFFFFF);
struct Tick {
    int knots;
    double bearing;
    int outer_x, outer_y;
    const char *label;                // nullptr: no numeral
};
constexpr Tick TICKS[] = {
    { 20, 15.1, 247, 51, "20" },    { 30, 39.4, 307, 81, nullptr },   { 40, 66.8, 351, 140, "40" },
    { 50, 95.0, 363, 215, nullptr }, { 60, 121.2, 342, 284, "60" },   { 70, 145.5, 297, 333, nullptr },
    { 80, 166.7, 243, 357, "80" },  { 90, 185.5, 193, 362, nullptr },  { 100, 203.3, 144, 349, "100" },
    { 110, 220.7, 103, 323, nullptr }, { 120, 237.0, 73, 288, nullptr }, { 130, 252.4, 55, 250, nullptr },
    { 140, 266.4, 49, 212, nullptr }, { 150, 279.7, 50, 176, "150" }, { 160, 292.2, 59, 143, nullptr },
    { 170, 304.9, 77, 114, nullptr }, { 180, 316.6, 100, 91, nullptr }, { 190, 328.3, 125, 71, nullptr },
    { 200, 339.4, 152, 58, "200" },
};

// Numerals stand inside their ticks on the tick's bearing, their ink centred
// as far out as NUMERAL_RADIUS_MAX, keeping NUMERAL_CLEARANCE from a long
// tick's inner end, and no further in than NUMERAL_RADIUS_MIN; where a wide
// numeral still reaches the long tick (150, whose width lies along its
// bearing), that tick stops short of it instead.
constexpr Font NUMERAL_FONT = { "DejaVu Sans Condensed", false };
constexpr double NUMERAL_HEIGHT = 27;
constexpr double NUMERAL_RADIUS_MIN = 95, NUMERAL_RADIUS_MAX = 104;
constexpr double NUMERAL_CLEARANCE = 2;

// Title and unit, by the pixel boxes their ink fills.
constexpr Font TITLE_FONT = { "DejaVu Sans", false };
constexpr int TITLE_LEFT = 170, TITLE_RIGHT = 233, TITLE_TOP = 178, TITLE_BOTTOM = 186;
constexpr Font UNIT_FONT = { "DejaVu Sans Condensed", false };
constexpr int UNIT_LEFT = 169, UNIT_RIGHT = 233, UNIT_TOP = 222, UNIT_BOTTOM = 238;

void mesh_corner(cairo_pattern_t *p, int corner, Rgb c)
{
    cairo_mesh_pattern_set_corner_color_rgb(p, unsigned(corner), c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void draw_bezel(cairo_t *cr)
{
    // Edges of the pixel boxes, so the straight sides are crisp.
    const double l = BEZEL_LEFT, r = BEZEL_RIGHT + 1, t = BEZEL_TOP, b = BEZEL_BOTTOM + 1;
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
    mesh_corner(shade, 0, BEZEL_UPPER_LEFT);
    mesh_corner(shade, 1, BEZEL_UPPER_RIGHT);
    mesh_corner(shade, 2, BEZEL_LOWER_RIGHT);
    mesh_corner(shade, 3, BEZEL_LOWER_LEFT);
    cairo_mesh_pattern_end_patch(shade);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    for (const Screw &s : SCREWS)
        screw_head(cr, px(s.x), px(s.y), SCREW_DIAMETER, s.slot_deg);
}

void draw_dial(cairo_t *cr)
{
    const double cx = px(DIAL_X), cy = px(DIAL_Y);
    cairo_pattern_t *shade = cairo_pattern_create_linear(cx, cy - DIAL_RADIUS, cx, cy + DIAL_RADIUS);
    colour_stop(shade, 0.0, DIAL_TOP);
    colour_stop(shade, 1.0, DIAL_BOTTOM);
    cairo_arc(cr, cx, cy, DIAL_RADIUS, 0, 2 * M_PI);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    // Green arc, lit from the top.
    const double mid = (ARC_INNER + ARC_OUTER) / 2;
    cairo_pattern_t *green = cairo_pattern_create_linear(cx, cy - ARC_OUTER, bearing_x(cx, mid, 225.0),
                                                         bearing_y(cy, mid, 225.0));
    colour_stop(green, 0.0, ARC_TOP);
    colour_stop(green, 0.5, ARC_MIDDLE);
    colour_stop(green, 1.0, ARC_LOWER_LEFT);
    annular_sector(cr, cx, cy, ARC_INNER, ARC_OUTER, ARC_START, ARC_END);
    cairo_set_source(cr, green);
    cairo_fill(cr);
    cairo_pattern_destroy(green);

    // Red mark: its length counts whole pixels from RED_INNER to RED_OUTER.
    bar(cr, bearing_x(cx, RED_INNER - 0.5, RED_BEARING), bearing_y(cy, RED_INNER - 0.5, RED_BEARING),
        bearing_x(cx, RED_OUTER + 0.5, RED_BEARING), bearing_y(cy, RED_OUTER + 0.5, RED_BEARING), RED_WIDTH);
    set_colour(cr, RED);
    cairo_fill(cr);

    set_colour(cr, WHITE);
    for (const Tick &t : TICKS) {
        // Radial: from the outer end's pixel towards the dial centre.
        const double ox = px(t.outer_x), oy = px(t.outer_y);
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
        set_colour(cr, WHITE);
        bar(cr, ox, oy, cx + (ox - cx) * k, cy + (oy - cy) * k, TICK_WIDTH);
        cairo_fill(cr);
    }
    text_in_box(cr, "AIRSPEED", TITLE_FONT, TITLE_LEFT, TITLE_TOP, TITLE_RIGHT + 1, TITLE_BOTTOM + 1);
    text_in_box(cr, "KNOTS", UNIT_FONT, UNIT_LEFT, UNIT_TOP, UNIT_RIGHT + 1, UNIT_BOTTOM + 1);
}

std::vector<uint8_t> face()
{
    return bmp24(paint(FACE_WIDTH, FACE_HEIGHT, [](cairo_t *cr) {
        draw_bezel(cr);
        draw_dial(cr);
    }));
}

// ---------------------------------------------------------------- needle

constexpr int NEEDLE_WIDTH = 149;
constexpr int NEEDLE_HEIGHT = 25;

// Hub: an ellipse filling columns 0..22 and rows 0..24, centred on the pivot
// pixel (11, 12).
constexpr double HUB_X = 11, HUB_Y = 12;
constexpr double HUB_RX = 11.5, HUB_RY = 12.5;
constexpr Rgb HUB_CENTRE = hex(0x686868);
constexpr Rgb HUB_RIM = hex(0x1B1B1B);

// Pointer: rows 7..17 from under the hub to a point whose last pixel is
// column 148, 137 pixels from the pivot; the last six columns taper.
constexpr double POINTER_START = 16;
constexpr int POINTER_TOP = 7, POINTER_BOTTOM = 17;
constexpr double POINTER_TAPER = 6;
constexpr double POINTER_TIP = 148;            // apex, inside the last pixel column
constexpr Rgb POINTER_EDGE = hex(0xE4E4E4);
constexpr Rgb OUTLINE_TOP = hex(0x2E2E2E);
constexpr Rgb OUTLINE_BOTTOM = hex(0x1B1B1B);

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
    return bmp24(paint(NEEDLE_WIDTH, NEEDLE_HEIGHT, [](cairo_t *cr) {
        // Outline: the pointer grown by a pixel, under the pointer itself.
        pointer_path(cr, 1.0);
        cairo_pattern_t *outline = cairo_pattern_create_linear(0, POINTER_TOP - 1, 0, POINTER_BOTTOM + 2);
        colour_stop(outline, 0.0, OUTLINE_TOP);
        colour_stop(outline, 1.0, OUTLINE_BOTTOM);
        cairo_set_source(cr, outline);
        cairo_fill(cr);
        cairo_pattern_destroy(outline);

        // White, a shade darker along its top and bottom rows.
        pointer_path(cr, 0.0);
        cairo_pattern_t *white = cairo_pattern_create_linear(0, POINTER_TOP, 0, POINTER_BOTTOM + 1);
        const double row = 1.0 / (POINTER_BOTTOM + 1 - POINTER_TOP);
        colour_stop(white, 0.0, POINTER_EDGE);
        colour_stop(white, row, WHITE);
        colour_stop(white, 1.0 - row, WHITE);
        colour_stop(white, 1.0, POINTER_EDGE);
        cairo_set_source(cr, white);
        cairo_fill(cr);
        cairo_pattern_destroy(white);

        // Hub over the pointer's root, lit in its middle.
        cairo_save(cr);
        cairo_translate(cr, px(HUB_X), px(HUB_Y));
        cairo_scale(cr, HUB_RX, HUB_RY);
        cairo_arc(cr, 0, 0, 1.0, 0, 2 * M_PI);
        cairo_pattern_t *hub = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1.0);
        colour_stop(hub, 0.0, HUB_CENTRE);
        colour_stop(hub, 1.0, HUB_RIM);
        cairo_set_source(cr, hub);
        cairo_fill(cr);
        cairo_pattern_destroy(hub);
        cairo_restore(cr);
    }));
}

const Register face_bitmap("gauges/airspeed/airspeed_face.bmp", face);
const Register needle_bitmap("gauges/airspeed/airspeed_needle.bmp", needle);

} // namespace
