// Artwork of the hydraulic pressure gauge, drawn from its description
// (gauges/hyd_press/hyd_press_dial.h): the dial face (24 bits) and the needle
// (8 bits with the 6 x 6 x 6 colour-cube table). Positions are pixel indices
// of the bitmap, x to the right and y down; a pixel's centre lies at
// index + 0.5 on the cairo canvas. Bearings are degrees clockwise from
// 12 o'clock about the needle's pivot.
#include "artkit.h"

#include "hyd_press/hyd_press_dial.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

using namespace hyd_press;

constexpr double FULL_TURN = 6.283185307179586; // radians

// ---------------------------------------------------------------- face

// A pixel font of our own for the dial's type: each glyph is rows of '#'
// (lit) and '.' (dark), drawn as whole pixels so strokes stay crisp.
struct Glyph {
    char ch;
    int width, height;
    const char *rows; // height rows of width characters
};

// The glyphs are laid out as they look; the formatter leaves them so.
// clang-format off

// Capitals and figures 10 pixels tall (the 4 is 11) with 2-pixel strokes.
constexpr Glyph BIG[] = {
    { '0', 7, 10,
      "..###.."
      ".#####."
      "##...##"
      "##...##"
      "##...##"
      "##...##"
      "##...##"
      "##...##"
      ".#####."
      "..###.." },
    { '1', 2, 10,
      "##" "##" "##" "##" "##" "##" "##" "##" "##" "##" },
    { '2', 7, 10,
      ".#####."
      "#######"
      "##...##"
      ".....##"
      "....###"
      "...###."
      "..###.."
      ".###..."
      "#######"
      "#######" },
    { '3', 7, 10,
      "######."
      "#######"
      ".....##"
      ".....##"
      "..####."
      "..####."
      ".....##"
      ".....##"
      "#######"
      "######." },
    { '4', 8, 11,
      ".....##."
      "....###."
      "...####."
      "..##.##."
      ".##..##."
      "##...##."
      "########"
      "########"
      ".....##."
      ".....##."
      ".....##." },
    { 'H', 8, 10,
      "##....##"
      "##....##"
      "##....##"
      "##....##"
      "########"
      "########"
      "##....##"
      "##....##"
      "##....##"
      "##....##" },
    { 'Y', 8, 10,
      "##....##"
      "##....##"
      ".##..##."
      ".##..##."
      "..####.."
      "...##..."
      "...##..."
      "...##..."
      "...##..."
      "...##..." },
    { 'D', 8, 10,
      "######.."
      "#######."
      "##...###"
      "##....##"
      "##....##"
      "##....##"
      "##....##"
      "##...###"
      "#######."
      "######.." },
    { 'P', 7, 10,
      "######."
      "#######"
      "##...##"
      "##...##"
      "#######"
      "######."
      "##....."
      "##....."
      "##....."
      "##....." },
    { 'R', 7, 10,
      "######."
      "#######"
      "##...##"
      "##...##"
      "#######"
      "######."
      "##.##.."
      "##..##."
      "##...##"
      "##...##" },
    { 'E', 6, 10,
      "######"
      "######"
      "##...."
      "##...."
      "#####."
      "#####."
      "##...."
      "##...."
      "######"
      "######" },
    { 'S', 7, 10,
      ".######"
      "#######"
      "##....."
      "##....."
      "######."
      ".######"
      ".....##"
      ".....##"
      "#######"
      "######." },
};
constexpr int BIG_SPACING = 2;

// Capitals and figures 5 pixels tall with 1-pixel strokes.
constexpr Glyph SMALL[] = {
    { 'P', 4, 5, "###." "#..#" "###." "#..." "#..." },
    { 'S', 4, 5, ".###" "#..." ".##." "...#" "###." },
    { 'I', 1, 5, "#" "#" "#" "#" "#" },
    { 'X', 5, 5, "#...#" ".#.#." "..#.." ".#.#." "#...#" },
    { '1', 1, 5, "#" "#" "#" "#" "#" },
    { '0', 4, 5, ".##." "#..#" "#..#" "#..#" ".##." },
};
constexpr int SMALL_SPACING = 1;

// clang-format on

template <std::size_t N>
const Glyph &glyph(const Glyph (&font)[N], char ch)
{
    for (const Glyph &g : font)
        if (g.ch == ch)
            return g;
    throw std::runtime_error(std::string("hyd_press: no glyph for '") + ch + "'");
}

// Sets the text from the top-left pixel of its ink box; the glyphs must fill
// that box exactly, as the description states it.
template <std::size_t N>
void draw_text(cairo_t *cr, const Glyph (&font)[N], int spacing, const Type &t)
{
    int x = t.ink.left, bottom = t.ink.top - 1;
    for (const char *c = t.text; *c; ++c) {
        const Glyph &g = glyph(font, *c);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.rows[row * g.width + col] == '#')
                    cairo_rectangle(cr, x + col, t.ink.top + row, 1, 1);
        x += g.width + spacing;
        bottom = std::max(bottom, t.ink.top + g.height - 1);
    }
    if (x - spacing - 1 != t.ink.right || bottom != t.ink.bottom)
        throw std::runtime_error(std::string("hyd_press: \"") + t.text + "\" does not fill its box");
    cairo_fill(cr);
}

// Bearing of the tick at index i of 41, 0 at the 0 mark: the short ticks
// divide the arc between two long ones into equal steps.
double tick_bearing(int i)
{
    const int step = i / (SHORT_PER_STEP + 1), part = i % (SHORT_PER_STEP + 1);
    const double from = LONG_TICK_BEARING[step];
    if (part == 0)
        return from;
    double arc = LONG_TICK_BEARING[step + 1] - from;
    if (arc < 0)
        arc += 360;
    return std::fmod(from + arc * part / (SHORT_PER_STEP + 1), 360.0);
}

void draw_tick(cairo_t *cr, double bearing, double inner_r, double width)
{
    const double cx = PIVOT.x + 0.5, cy = PIVOT.y + 0.5;
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, art::bearing_x(cx, inner_r, bearing), art::bearing_y(cy, inner_r, bearing));
    cairo_line_to(cr, art::bearing_x(cx, TICK_OUTER_R, bearing), art::bearing_y(cy, TICK_OUTER_R, bearing));
    cairo_stroke(cr);
}

void draw_face(cairo_t *cr)
{
    // A hard edge: the disc is dark enough that smoothing would only turn
    // its rim into pure black, which would let the panel through.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    art::set_colour(cr, art::hex(DISC));
    cairo_arc(cr, DISC_X + 0.5, DISC_Y + 0.5, DISC_R, 0, FULL_TURN);
    cairo_fill(cr);

    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    art::set_colour(cr, art::hex(MARK));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < TICKS; ++i) {
        const bool long_tick = i % (SHORT_PER_STEP + 1) == 0;
        draw_tick(cr, tick_bearing(i), long_tick ? LONG_TICK_INNER_R : SHORT_TICK_INNER_R,
                  long_tick ? LONG_TICK_WIDTH : SHORT_TICK_WIDTH);
    }

    for (const Type &t : NUMERALS)
        draw_text(cr, BIG, BIG_SPACING, t);
    for (const Type &t : TITLE)
        draw_text(cr, BIG, BIG_SPACING, t);
    for (const Type &t : UNIT)
        draw_text(cr, SMALL, SMALL_SPACING, t);
}

// ---------------------------------------------------------------- needle

void draw_needle(cairo_t *cr)
{
    art::set_colour(cr, art::hex(MARK));
    for (const BarRows &b : BAR) {
        cairo_rectangle(cr, BAR_TAIL, b.top, b.last_column + 1 - BAR_TAIL, 1);
        cairo_rectangle(cr, BAR_TAIL, b.bottom, b.last_column + 1 - BAR_TAIL, 1);
    }
    cairo_fill(cr);
}

// The colour cube, then black to the end of the table.
std::vector<art::Rgb> colour_cube_table()
{
    std::vector<art::Rgb> table(TABLE_ENTRIES, art::hex(0x000000));
    for (int g = 0; g < CUBE_LEVELS; ++g)
        for (int r = 0; r < CUBE_LEVELS; ++r)
            for (int b = 0; b < CUBE_LEVELS; ++b)
                table[size_t(36 * g + 6 * r + b)] = { uint8_t(r * CUBE_STEP), uint8_t(g * CUBE_STEP),
                                                      uint8_t(b * CUBE_STEP) };
    return table;
}

const art::Register bitmaps(FOLDER, BITMAPS, [](const gauge::Bitmap &b) {
    if (b.id == FACE.id)
        return art::bmp24(art::paint(FACE.width, FACE.height, draw_face));
    if (b.id == NEEDLE.id)
        return art::bmp8(art::paint(NEEDLE.width, NEEDLE.height, draw_needle), colour_cube_table());
    return std::vector<uint8_t>();
});

} // namespace
