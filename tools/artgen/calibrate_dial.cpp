// Artwork of the calibration fixtures' light-faced dial (geometry in
// tests/fixtures/calibrate_dial.h): a cream face in a dark rim with dark
// marks, an amber band the marks cross, the figures inside the ring of marks,
// and a dark needle. Written into tests/fixtures/, beside the fixture modules.
#include "artkit.h"

#include "../../tests/fixtures/calibrate_dial.h"

#include <cmath>
#include <string>

namespace {

using namespace calibrate_dial;

constexpr art::Rgb FACE = art::hex(0xF2ECD8);
constexpr art::Rgb RIM = art::hex(0x3A3A3A);
constexpr art::Rgb INK = art::hex(0x202020);
constexpr art::Rgb BAND = art::hex(0xE0A030);
constexpr art::Rgb NEEDLE = art::hex(0x1E2A3A);
constexpr art::Font FIGURES = { "DejaVu Sans", true };

double bearing_of(double value) { return std::fmod(START_BEARING + DEGREES_PER_UNIT * value, 360.0); }

void draw_face(cairo_t *cr)
{
    const double c = PIVOT + 0.5;
    art::set_colour(cr, RIM);
    cairo_arc(cr, c, c, RIM_RADIUS, 0, 2 * M_PI);
    cairo_fill(cr);
    art::set_colour(cr, FACE);
    cairo_arc(cr, c, c, FACE_RADIUS, 0, 2 * M_PI);
    cairo_fill(cr);

    art::annular_sector(cr, c, c, BAND_INNER, MARK_OUTER, bearing_of(BAND_FROM), bearing_of(BAND_TO));
    art::set_colour(cr, BAND);
    cairo_fill(cr);

    art::set_colour(cr, INK);
    for (int v = 0; v <= int(TOP); v += SHORT_EVERY) {
        const bool long_mark = v % LONG_EVERY == 0;
        const double b = bearing_of(v), inner = long_mark ? LONG_INNER : SHORT_INNER;
        art::bar(cr, art::bearing_x(c, inner, b), art::bearing_y(c, inner, b), art::bearing_x(c, MARK_OUTER, b),
                 art::bearing_y(c, MARK_OUTER, b), long_mark ? LONG_WIDTH : SHORT_WIDTH);
        cairo_fill(cr);
    }
    for (int v = 0; v <= int(TOP); v += 2 * LONG_EVERY) {
        const double b = bearing_of(v);
        art::text_centred(cr, std::to_string(v), FIGURES, FIGURE_HEIGHT, art::bearing_x(c, FIGURE_RADIUS, b),
                          art::bearing_y(c, FIGURE_RADIUS, b));
    }
}

void draw_needle(cairo_t *cr)
{
    const double cx = NEEDLE_PIVOT_X + 0.5, cy = NEEDLE_PIVOT_Y + 0.5, apex = cx + NEEDLE_REACH;
    art::set_colour(cr, NEEDLE);
    // A bar three pixels thick from a short tail to a point, and a hub.
    cairo_move_to(cr, 1, cy - 1.5);
    cairo_line_to(cr, apex - 8, cy - 1.5);
    cairo_line_to(cr, apex, cy);
    cairo_line_to(cr, apex - 8, cy + 1.5);
    cairo_line_to(cr, 1, cy + 1.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 4.0, 0, 2 * M_PI);
    cairo_fill(cr);
}

const art::Register face("tests/fixtures", calibrate_dial::FACE,
                         [] { return art::bmp24(art::paint(FACE_SIZE, FACE_SIZE, draw_face)); });
const art::Register needle("tests/fixtures", calibrate_dial::NEEDLE,
                           [] { return art::bmp24(art::paint(NEEDLE_WIDTH, NEEDLE_HEIGHT, draw_needle)); });

} // namespace
