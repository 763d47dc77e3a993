// Artwork of the gear position indicator: a round lamp 60 x 61 with a bar
// lamp above three down-pointing arrow lamps. The face has every lamp dark;
// the two icon images light the red bar (gear up) or the green arrows (gear
// down) and are otherwise the face pixel for pixel. Lamps are pixel-exact:
// each is a set of whole pixels with a one-pixel dark outline.
#include "artkit.h"

#include <cmath>
#include <vector>

namespace {

constexpr int WIDTH = 60;
constexpr int HEIGHT = 61;

// The instrument: centred on pixel (29.5, 29.5), that is cairo point (30, 30).
constexpr double CENTRE = 30.0;
constexpr double EDGE_RADIUS = 29.6;  // the dark edge that fades into the surround
constexpr double BEZEL_RADIUS = 28.7; // outer slope of the rim, lit from the top left
constexpr double BEZEL_FOLD = 26.0;   // where the rim turns down towards the face
constexpr double FACE_RADIUS = 23.0;
constexpr double FACE_LIP = 0.6;      // dark line between rim and face

constexpr art::Rgb EDGE = art::hex(0x242428);
constexpr art::Rgb RIM_LIGHT = art::hex(0xBCBCC0);
constexpr art::Rgb RIM_DARK = art::hex(0x4F4E54);
constexpr art::Rgb RIM_INNER_LIGHT = art::hex(0xA4A4A9);
constexpr art::Rgb RIM_INNER_DARK = art::hex(0x5F5E64);
constexpr art::Rgb FACE_TOP = art::hex(0x807F87);
constexpr art::Rgb FACE_BOTTOM = art::hex(0x7F7F87);

// Lamp colours.
constexpr art::Rgb UNLIT = art::hex(0x232323);
constexpr art::Rgb RED = art::hex(0xE91818);
constexpr art::Rgb GREEN = art::hex(0x18FF00);
constexpr art::Rgb OUTLINE = art::hex(0x2C2C2C);         // along a straight side
constexpr art::Rgb OUTLINE_CORNER = art::hex(0x343434);  // where the shape steps inwards

// A lamp as whole pixels: per row, the first and last column it covers.
struct Span {
    int row, first, last;
};
using Lamp = std::vector<Span>;

// The bar: 15 x 6 at columns 23..37, rows 11..16.
Lamp bar()
{
    Lamp lamp;
    for (int row = 11; row <= 16; ++row)
        lamp.push_back({ row, 23, 37 });
    return lamp;
}

// An arrow 9 columns wide from column `left`, rows `top`..`bottom`: a 7-pixel
// shaft, then a head that opens to 9 pixels and closes to a 3-pixel point.
constexpr int HEAD_WIDTHS[] = { 9, 9, 7, 5, 3 };
constexpr int HEAD_ROWS = sizeof HEAD_WIDTHS / sizeof HEAD_WIDTHS[0];
constexpr int ARROW_WIDTH = 9;
constexpr int SHAFT_WIDTH = 7;

Lamp arrow(int left, int top, int bottom)
{
    Lamp lamp;
    const int head_top = bottom + 1 - HEAD_ROWS;
    for (int row = top; row <= bottom; ++row) {
        const int w = row < head_top ? SHAFT_WIDTH : HEAD_WIDTHS[row - head_top];
        const int first = left + (ARROW_WIDTH - w) / 2;
        lamp.push_back({ row, first, first + w - 1 });
    }
    return lamp;
}

std::vector<Lamp> arrows()
{
    return { arrow(12, 21, 38), arrow(26, 21, 34), arrow(40, 21, 38) };
}

bool covers(const Lamp &lamp, int x, int y)
{
    for (const Span &s : lamp)
        if (s.row == y && x >= s.first && x <= s.last)
            return true;
    return false;
}

void pixel(cairo_t *cr, int x, int y, art::Rgb c)
{
    art::set_colour(cr, c);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
}

// Outline pixels are those of the lamp that touch the outside, straight or
// diagonally; the rest shows the lamp's colour.
void draw_lamp(cairo_t *cr, const Lamp &lamp, art::Rgb colour)
{
    for (const Span &s : lamp) {
        for (int x = s.first; x <= s.last; ++x) {
            const int y = s.row;
            const bool side = !covers(lamp, x - 1, y) || !covers(lamp, x + 1, y) || !covers(lamp, x, y - 1) ||
                              !covers(lamp, x, y + 1);
            const bool corner = !covers(lamp, x - 1, y - 1) || !covers(lamp, x + 1, y - 1) ||
                                !covers(lamp, x - 1, y + 1) || !covers(lamp, x + 1, y + 1);
            pixel(cr, x, y, side ? OUTLINE : corner ? OUTLINE_CORNER : colour);
        }
    }
}

void circle(cairo_t *cr, double radius)
{
    cairo_new_path(cr);
    cairo_arc(cr, CENTRE, CENTRE, radius, 0, 2 * M_PI);
}

// A diagonal wash from the top left to the bottom right of the instrument.
void diagonal(cairo_t *cr, art::Rgb top_left, art::Rgb bottom_right)
{
    const double d = EDGE_RADIUS * 0.7071;
    cairo_pattern_t *p = cairo_pattern_create_linear(CENTRE - d, CENTRE - d, CENTRE + d, CENTRE + d);
    cairo_pattern_add_color_stop_rgb(p, 0, top_left.r / 255.0, top_left.g / 255.0, top_left.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom_right.r / 255.0, bottom_right.g / 255.0, bottom_right.b / 255.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void draw_instrument(cairo_t *cr, art::Rgb bar_colour, art::Rgb arrow_colour)
{
    circle(cr, EDGE_RADIUS);
    art::set_colour(cr, EDGE);
    cairo_fill(cr);
    circle(cr, BEZEL_RADIUS);
    diagonal(cr, RIM_LIGHT, RIM_DARK);
    cairo_fill(cr);
    circle(cr, BEZEL_FOLD);
    diagonal(cr, RIM_INNER_DARK, RIM_INNER_LIGHT);
    cairo_fill(cr);
    circle(cr, FACE_RADIUS + FACE_LIP);
    art::set_colour(cr, RIM_DARK);
    cairo_fill(cr);

    circle(cr, FACE_RADIUS);
    cairo_pattern_t *shade = cairo_pattern_create_linear(0, CENTRE - FACE_RADIUS, 0, CENTRE + FACE_RADIUS);
    cairo_pattern_add_color_stop_rgb(shade, 0, FACE_TOP.r / 255.0, FACE_TOP.g / 255.0, FACE_TOP.b / 255.0);
    cairo_pattern_add_color_stop_rgb(shade, 1, FACE_BOTTOM.r / 255.0, FACE_BOTTOM.g / 255.0, FACE_BOTTOM.b / 255.0);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    draw_lamp(cr, bar(), bar_colour);
    for (const Lamp &a : arrows())
        draw_lamp(cr, a, arrow_colour);
}

std::vector<uint8_t> instrument(art::Rgb bar_colour, art::Rgb arrow_colour)
{
    return art::bmp24(
        art::paint(WIDTH, HEIGHT, [&](cairo_t *cr) { draw_instrument(cr, bar_colour, arrow_colour); }));
}

const art::Register face("gauges/gear_pos/gear_pos_face.bmp", [] { return instrument(UNLIT, UNLIT); });
const art::Register up("gauges/gear_pos/gear_pos_up.bmp", [] { return instrument(RED, UNLIT); });
const art::Register down("gauges/gear_pos/gear_pos_down.bmp", [] { return instrument(UNLIT, GREEN); });

} // namespace
