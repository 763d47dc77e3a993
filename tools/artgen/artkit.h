// The artwork toolkit: what every gauge's picture description draws with.
// A picture is a cairo drawing on a transparent canvas; it is written as an
// uncompressed bottom-up BMP in which everything left transparent becomes
// pure black, the gauges' transparent colour.
#ifndef ARTGEN_ARTKIT_H
#define ARTGEN_ARTKIT_H

#include "gauge_geometry.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb hex(uint32_t rrggbb) { return { uint8_t(rrggbb >> 16), uint8_t(rrggbb >> 8), uint8_t(rrggbb) }; }

void set_colour(cairo_t *cr, Rgb c, double alpha = 1.0);
// A gradient stop of colour c at offset (0 to 1) along the pattern.
void colour_stop(cairo_pattern_t *pattern, double offset, Rgb c, double alpha = 1.0);

// Bearing in degrees clockwise from 12 o'clock about centre (cx, cy), at radius r.
double bearing_x(double cx, double r, double bearing_deg);
double bearing_y(double cy, double r, double bearing_deg);

// A finished picture: 24-bit RGB pixels, rows top down.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Draws on a transparent width x height canvas, then flattens it over pure
// black: every pixel left fully transparent becomes 000000.
Picture paint(int width, int height, const std::function<void(cairo_t *)> &draw);

// BMP encodings the gauges embed: uncompressed, bottom-up rows padded to 4 bytes.
std::vector<uint8_t> bmp24(const Picture &p, int pixels_per_metre = 2834);
// 8 bits per pixel with a colour table; each pixel is the index of its exact colour.
std::vector<uint8_t> bmp8(const Picture &p, const std::vector<Rgb> &palette, int pixels_per_metre = 2834);

// ---------------------------------------------------------------- shapes
// Paths only (nothing is filled or stroked); bearings are degrees clockwise
// from 12 o'clock about (cx, cy), in cairo's continuous coordinates.

// A band between two radii from bearing b0 clockwise to b1, with square
// (radial) ends.
void annular_sector(cairo_t *cr, double cx, double cy, double r_in, double r_out, double b0, double b1);
// A straight bar of the given width from point (x0, y0) to (x1, y1), square ends.
void bar(cairo_t *cr, double x0, double y0, double x1, double y1, double width);

// Paints a cross-slotted screw head of the given diameter, lit from the upper
// right, its slots turned by slot_deg.
void screw_head(cairo_t *cr, double cx, double cy, double diameter, double slot_deg);

// ---------------------------------------------------------------- text
// Text in the current source colour, laid out from its ink (the drawn pixels),
// not from the font's advance box, so that it lands where a picture says.
struct Font {
    const char *family; // e.g. "DejaVu Sans", "DejaVu Sans Condensed"
    bool bold;
};
// Width and height of the ink of text drawn ink_height tall.
void text_ink_size(cairo_t *cr, const std::string &text, Font font, double ink_height, double *width, double *height);
// Ink ink_height tall, its ink box centred on (cx, cy).
void text_centred(cairo_t *cr, const std::string &text, Font font, double ink_height, double cx, double cy);
// Ink filling the box [x0, x1] x [y0, y1]: the height by the font size, the
// width by letter spacing (or, for text too wide, by narrowing the glyphs).
void text_in_box(cairo_t *cr, const std::string &text, Font font, double x0, double y0, double x1, double y1);

// Each gauge registers its bitmaps: a path relative to the project root and
// the function that produces its bytes.
struct Artwork {
    std::string path;
    std::function<std::vector<uint8_t>()> make;
    int width = 0, height = 0; // a described bitmap's; 0 for a picture no description sizes
};
std::vector<Artwork> &registry();
// The project's root, as artgen was given it; a picture drawn from one of the
// project's files (an example panel from its layout) reads it from there.
std::string &project_root();
struct Register {
    // A picture no description sizes (an example panel's background), at its
    // path from the project's root.
    Register(const char *path, std::function<std::vector<uint8_t>()> make);
    // A described bitmap, into its folder (from the project's root: the
    // gauge's "gauges/<gauge>", or a fixture's); making it fails unless the
    // bytes are a BMP of the described size and depth.
    Register(const char *folder, const gauge::Bitmap &bitmap, std::function<std::vector<uint8_t>()> make);
    // A gauge's bitmaps, its description's BITMAPS table, into its FOLDER:
    // draw makes each one's bytes, and none for a bitmap it has no drawing of,
    // which fails.
    Register(const char *folder, std::span<const gauge::Bitmap> bitmaps,
             std::function<std::vector<uint8_t>(const gauge::Bitmap &)> draw);
};

} // namespace art

#endif
