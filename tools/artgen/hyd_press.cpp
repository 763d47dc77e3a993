// Artwork of the hydraulic pressure gauge: the dial face (24 bits) and the
// needle (8 bits with the 6 x 6 x 6 colour-cube table). Positions are pixel
// indices of the bitmap, x to the right and y down; a pixel's centre lies at
// index + 0.5 on the cairo canvas. Bearings are degrees clockwise from
// 12 o'clock about the needle's pivot.
#include "artkit.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

// ---------------------------------------------------------------- face

constexpr int FACE_W = 200, FACE_H = 200;
constexpr double PIVOT_X = 99, PIVOT_Y = 99;

// The disc is centred half a row below the pivot: columns 13 to 185, rows 14
// to 185. Its radius reaches the middle of its outermost pixels.
constexpr double DISC_X = 99, DISC_Y = 99.5, DISC_R = 86.25;
constexpr art::Rgb DISC = art::hex(0x040404);   // near black: opaque
constexpr art::Rgb MARK = art::hex(0xFFFFFF);
constexpr double FULL_TURN = 6.283185307179586;   // radians

// The printed scale, 0 to 4 thousand psi. The marks are not evenly spaced.
constexpr int LONG_TICKS = 9;                   // one every 0.5
constexpr double LONG_TICK_BEARING[LONG_TICKS] = {
    121.5, 157.1, 194.5, 229.6, 269.3, 310.3, 353.0, 35.5, 80.2,
};
constexpr int SHORT_PER_STEP = 4;               // ticks between two long ones
constexpr double TICK_OUTER_R = 80;
constexpr double LONG_TICK_INNER_R = 69;        // where the needle's scale points lie
constexpr double SHORT_TICK_INNER_R = 75;
constexpr double LONG_TICK_WIDTH = 2;
constexpr double SHORT_TICK_WIDTH = 1.5;

// A pixel font of our own for the dial's type: each glyph is rows of '#'
// (lit) and '.' (dark), drawn as whole pixels so strokes stay crisp.
struct Glyph {
    char ch;
    int width, height;
    const char *rows;                           // height rows of width characters
};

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

// Where the type stands: the top-left pixel of each text's box.
struct Text {
    const char *text;
    int x, y;
};
constexpr Text NUMERALS[] = {
    { "0", 144, 124 }, { "1", 85, 156 }, { "2", 33, 96 }, { "3", 90, 35 }, { "4", 149, 85 },
};
constexpr Text TITLE[] = { { "HYD", 84, 51 }, { "PRESS", 77, 65 } };
constexpr Text UNIT[] = { { "PSI", 95, 131 }, { "X1000", 90, 138 } };

template <std::size_t N>
const Glyph &glyph(const Glyph (&font)[N], char ch)
{
    for (const Glyph &g : font)
        if (g.ch == ch)
            return g;
    throw std::runtime_error(std::string("hyd_press: no glyph for '") + ch + "'");
}

template <std::size_t N>
void draw_text(cairo_t *cr, const Glyph (&font)[N], int spacing, const Text &t)
{
    int x = t.x;
    for (const char *c = t.text; *c; ++c) {
        const Glyph &g = glyph(font, *c);
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.rows[row * g.width + col] == '#')
                    cairo_rectangle(cr, x + col, t.y + row, 1, 1);
        x += g.width + spacing;
    }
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
    const double cx = PIVOT_X + 0.5, cy = PIVOT_Y + 0.5;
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
    art::set_colour(cr, DISC);
    cairo_arc(cr, DISC_X + 0.5, DISC_Y + 0.5, DISC_R, 0, FULL_TURN);
    cairo_fill(cr);

    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    art::set_colour(cr, MARK);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const int ticks = (LONG_TICKS - 1) * (SHORT_PER_STEP + 1) + 1;
    for (int i = 0; i < ticks; ++i) {
        const bool long_tick = i % (SHORT_PER_STEP + 1) == 0;
        draw_tick(cr, tick_bearing(i), long_tick ? LONG_TICK_INNER_R : SHORT_TICK_INNER_R,
                  long_tick ? LONG_TICK_WIDTH : SHORT_TICK_WIDTH);
    }

    for (const Text &t : NUMERALS)
        draw_text(cr, BIG, BIG_SPACING, t);
    for (const Text &t : TITLE)
        draw_text(cr, BIG, BIG_SPACING, t);
    for (const Text &t : UNIT)
        draw_text(cr, SMALL, SMALL_SPACING, t);
}

// ---------------------------------------------------------------- needle

constexpr int NEEDLE_W = 120, NEEDLE_H = 20;
constexpr int BAR_TAIL = 31;                    // first column of the bar

// The bar is 8 rows thick and ends in a point: each pair of rows, from the
// outside in, and the last column it reaches.
struct BarRows {
    int top, bottom, last_column;
};
constexpr BarRows BAR[] = {
    { 6, 13, 108 }, { 7, 12, 112 }, { 8, 11, 116 }, { 9, 10, 119 },
};

void draw_needle(cairo_t *cr)
{
    art::set_colour(cr, MARK);
    for (const BarRows &b : BAR) {
        cairo_rectangle(cr, BAR_TAIL, b.top, b.last_column + 1 - BAR_TAIL, 1);
        cairo_rectangle(cr, BAR_TAIL, b.bottom, b.last_column + 1 - BAR_TAIL, 1);
    }
    cairo_fill(cr);
}

// Entries 0 to 215: the colour cube, entry 36 g + 6 r + b holding level r of
// red, g of green and b of blue; 216 to 255 black.
std::vector<art::Rgb> colour_cube_table()
{
    constexpr int LEVELS = 6, STEP = 0x33, ENTRIES = 256;
    std::vector<art::Rgb> table(ENTRIES, art::hex(0x000000));
    for (int g = 0; g < LEVELS; ++g)
        for (int r = 0; r < LEVELS; ++r)
            for (int b = 0; b < LEVELS; ++b)
                table[size_t(36 * g + 6 * r + b)] = { uint8_t(r * STEP), uint8_t(g * STEP), uint8_t(b * STEP) };
    return table;
}

const art::Register face("gauges/hyd_press/hyd_press_face.bmp",
                         [] { return art::bmp24(art::paint(FACE_W, FACE_H, draw_face)); });
const art::Register needle("gauges/hyd_press/hyd_press_needle.bmp",
                           [] { return art::bmp8(art::paint(NEEDLE_W, NEEDLE_H, draw_needle), colour_cube_table()); });

} // namespace
