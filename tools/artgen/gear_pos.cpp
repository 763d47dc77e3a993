// Artwork of the gear position indicator, drawn from its description
// (gauges/gear_pos/gear_pos_lamp.h): a round lamp with a bar lamp above three
// down-pointing arrow lamps. The face has every lamp dark; the two icon images
// light the red bar (gear up) or the green arrows (gear down) and are
// otherwise the face pixel for pixel. Lamps are pixel-exact: each is a set of
// whole pixels with a one-pixel dark outline.
#include "artkit.h"

#include "gear_pos/gear_pos_lamp.h"

#include <cmath>
#include <vector>

namespace {

using namespace gear_pos;

// The instrument about the cairo point at the middle of its centre pixel.
constexpr double MIDDLE = CENTRE + 0.5;
constexpr double EDGE_RADIUS = 29.6;  // the dark edge that fades into the surround
constexpr double BEZEL_RADIUS = 28.7; // outer slope of the rim, lit from the top left
constexpr double BEZEL_FOLD = 26.0;   // where the rim turns down towards the face
constexpr double FACE_LIP = 0.6;      // dark line between rim and face

constexpr art::Rgb EDGE = art::hex(0x242428);
constexpr art::Rgb RIM_LIGHT = art::hex(0xBCBCC0);
constexpr art::Rgb RIM_DARK = art::hex(0x4F4E54);
constexpr art::Rgb RIM_INNER_LIGHT = art::hex(0xA4A4A9);
constexpr art::Rgb RIM_INNER_DARK = art::hex(0x5F5E64);

// A lamp as whole pixels: per row, the first and last column it covers.
struct Span {
    int row, first, last;
};
using Lamp = std::vector<Span>;

Lamp bar()
{
    Lamp lamp;
    for (int row = BAR.top; row <= BAR.bottom; ++row)
        lamp.push_back({ row, BAR.left, BAR.right });
    return lamp;
}

// An arrow filling its box: a shaft, then the head's rows, each row centred.
constexpr int HEAD_ROWS = int(gauge::count_of(HEAD_WIDTHS));

Lamp arrow(gauge::Rect box)
{
    Lamp lamp;
    const int head_top = box.bottom + 1 - HEAD_ROWS;
    for (int row = box.top; row <= box.bottom; ++row) {
        const int w = row < head_top ? SHAFT_WIDTH : HEAD_WIDTHS[row - head_top];
        const int first = box.left + (box.width() - w) / 2;
        lamp.push_back({ row, first, first + w - 1 });
    }
    return lamp;
}

std::vector<Lamp> arrows()
{
    std::vector<Lamp> lamps;
    for (const gauge::Rect &box : ARROWS)
        lamps.push_back(arrow(box));
    return lamps;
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
void draw_lamp(cairo_t *cr, const Lamp &lamp, gauge::Colour colour)
{
    for (const Span &s : lamp) {
        for (int x = s.first; x <= s.last; ++x) {
            const int y = s.row;
            const bool side = !covers(lamp, x - 1, y) || !covers(lamp, x + 1, y) || !covers(lamp, x, y - 1) ||
                !covers(lamp, x, y + 1);
            const bool corner = !covers(lamp, x - 1, y - 1) || !covers(lamp, x + 1, y - 1) ||
                !covers(lamp, x - 1, y + 1) || !covers(lamp, x + 1, y + 1);
            pixel(cr, x, y, art::hex(side ? LAMP_OUTLINE : corner ? LAMP_OUTLINE_CORNER : colour));
        }
    }
}

void circle(cairo_t *cr, double radius)
{
    cairo_new_path(cr);
    cairo_arc(cr, MIDDLE, MIDDLE, radius, 0, 2 * M_PI);
}

// A diagonal wash from the top left to the bottom right of the instrument.
void diagonal(cairo_t *cr, art::Rgb top_left, art::Rgb bottom_right)
{
    const double d = EDGE_RADIUS * 0.7071;
    cairo_pattern_t *p = cairo_pattern_create_linear(MIDDLE - d, MIDDLE - d, MIDDLE + d, MIDDLE + d);
    cairo_pattern_add_color_stop_rgb(p, 0, top_left.r / 255.0, top_left.g / 255.0, top_left.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom_right.r / 255.0, bottom_right.g / 255.0, bottom_right.b / 255.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void draw_instrument(cairo_t *cr, gauge::Colour bar_colour, gauge::Colour arrow_colour)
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
    cairo_pattern_t *shade = cairo_pattern_create_linear(0, MIDDLE - FACE_RADIUS, 0, MIDDLE + FACE_RADIUS);
    art::colour_stop(shade, 0, art::hex(FACE_TOP));
    art::colour_stop(shade, 1, art::hex(FACE_BOTTOM));
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);

    draw_lamp(cr, bar(), bar_colour);
    for (const Lamp &a : arrows())
        draw_lamp(cr, a, arrow_colour);
}

std::vector<uint8_t> instrument(gauge::Colour bar_colour, gauge::Colour arrow_colour)
{
    return art::bmp24(art::paint(WIDTH, HEIGHT, [&](cairo_t *cr) { draw_instrument(cr, bar_colour, arrow_colour); }));
}

const art::Register bitmaps(FOLDER, BITMAPS, [](const gauge::Bitmap &b) {
    return b.id == FACE.id ? instrument(UNLIT, UNLIT)
           : b.id == UP.id ? instrument(RED, UNLIT)
           : b.id == DOWN.id ? instrument(UNLIT, GREEN)
                             : std::vector<uint8_t>();
});

} // namespace
