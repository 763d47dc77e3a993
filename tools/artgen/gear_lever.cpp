// Artwork of the landing-gear lever: the empty gate (face) and the yellow
// knob up and down (icon images), drawn from the lever's description
// (gauges/gear_lever/gear_lever_art.h). A box given as first..last pixel is
// drawn as the cairo rectangle from first to last + 1, so every straight edge
// is crisp.
#include "artkit.h"

#include "gear_lever/gear_lever_art.h"

#include <cmath>

namespace {

using gauge::Rect;
using namespace gear_lever;

// Gate tones: rim rings lit on their top and left edges, the outline and the
// interior's shadow under the rim's top edge.
constexpr art::Rgb GATE_OUTLINE = art::hex(0x141417);
constexpr art::Rgb GATE_RIM_LIT[2] = { art::hex(0x29292A), art::hex(0x202024) };
constexpr art::Rgb GATE_RIM_SHADE[2] = { art::hex(0x1C1C20), art::hex(0x18181B) };
constexpr art::Rgb GATE_INTERIOR_SHADOW = art::hex(0x0B0B0E);

// The gleam is softened on its left by a dimmer column.
constexpr art::Rgb GLEAM_EDGE = art::hex(0x8E948C);

// The knob's cylinder: its turned-away sides, and the shade along its lower edge.
constexpr art::Rgb KNOB_FLANK = art::hex(0x8E8900);
constexpr art::Rgb KNOB_LOW = art::hex(0x545100);

void fill_box(cairo_t *cr, Rect b, art::Rgb c)
{
    art::set_colour(cr, c);
    cairo_rectangle(cr, b.left, b.top, b.right + 1 - b.left, b.bottom + 1 - b.top);
    cairo_fill(cr);
}

Rect inset(Rect b, int k) { return { b.left + k, b.top + k, b.right - k, b.bottom - k }; }

// The gate with its rim; `lit` gives the lighter inside of the lever-down picture.
void draw_gate(cairo_t *cr, Rect gate, bool lit)
{
    fill_box(cr, gate, GATE_OUTLINE);
    for (int k = 0; k < GATE_RIM - 1; ++k) {
        const Rect ring = inset(gate, k + 1);
        fill_box(cr, ring, GATE_RIM_SHADE[k]);
        fill_box(cr, { ring.left, ring.top, ring.right - 1, ring.top }, GATE_RIM_LIT[k]);
        fill_box(cr, { ring.left, ring.top, ring.left, ring.bottom - 1 }, GATE_RIM_LIT[k]);
    }
    const Rect inside = inset(gate, GATE_RIM);
    if (!lit) {
        fill_box(cr, inside, art::hex(GATE_INTERIOR));
        fill_box(cr, { inside.left, inside.top, inside.right, inside.top }, GATE_INTERIOR_SHADOW);
        return;
    }
    cairo_pattern_t *light = cairo_pattern_create_linear(0, inside.top, 0, KNOB_TOP_DOWN);
    art::colour_stop(light, 0, art::hex(SLOT_TOP));
    art::colour_stop(light, 1, art::hex(SLOT_BOTTOM));
    cairo_set_source(cr, light);
    cairo_rectangle(cr, inside.left, inside.top, inside.right + 1 - inside.left, inside.bottom + 1 - inside.top);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    fill_box(cr, { GLEAM.left - 1, GLEAM.top, GLEAM.left - 1, GLEAM.bottom }, GLEAM_EDGE);
    fill_box(cr, GLEAM, art::hex(GLEAM_COLOUR));
}

// Outline of the knob from its top row: square top, rounded bottom corners;
// `by` pixels in from the sides and the bottom.
void knob_path(cairo_t *cr, int top, double by)
{
    const double l = KNOB_LEFT + by, r = KNOB_RIGHT + 1 - by;
    const double t = top, b = top + KNOB_BODY_ROWS + 1 - by;
    const double rad = KNOB_CORNER - by;
    cairo_new_path(cr);
    cairo_move_to(cr, l, t);
    cairo_line_to(cr, r, t);
    cairo_arc(cr, r - rad, b - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, l + rad, b - rad, rad, M_PI / 2, M_PI);
    cairo_close_path(cr);
}

void add_stop(cairo_pattern_t *p, double at, art::Rgb c, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(p, at, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// The knob with its top row at `top`, cut off below `last_row`.
void draw_knob(cairo_t *cr, int top, int last_row)
{
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, WIDTH, last_row + 1);
    cairo_clip(cr);

    // Outline, then the body one pixel inside it on the sides and bottom.
    knob_path(cr, top, 0.0);
    art::set_colour(cr, art::hex(KNOB_OUTLINE));
    cairo_fill(cr);
    knob_path(cr, top, 1.0);
    cairo_clip(cr);

    // A cylinder lit from the left: flanks, a highlight band, then the body colour.
    const double l = KNOB_LEFT, r = KNOB_RIGHT + 1;
    cairo_pattern_t *across = cairo_pattern_create_linear(l, 0, r, 0);
    add_stop(across, 0.0, KNOB_FLANK);
    add_stop(across, 2.0 / 23, art::hex(KNOB_HIGHLIGHT));
    add_stop(across, 5.0 / 23, art::hex(KNOB_HIGHLIGHT));
    add_stop(across, 7.0 / 23, art::hex(KNOB));
    add_stop(across, 18.0 / 23, art::hex(KNOB));
    add_stop(across, 1.0, KNOB_FLANK);
    cairo_set_source(cr, across);
    cairo_paint(cr);
    cairo_pattern_destroy(across);

    // The lower half falls into shade.
    const double half = top + KNOB_BODY_ROWS / 2.0;
    cairo_pattern_t *down = cairo_pattern_create_linear(0, half, 0, top + KNOB_BODY_ROWS);
    add_stop(down, 0.0, KNOB_LOW, 0.0);
    add_stop(down, 1.0, KNOB_LOW, 0.9);
    cairo_set_source(cr, down);
    cairo_rectangle(cr, 0, half, WIDTH, KNOB_BODY_ROWS);
    cairo_fill(cr);
    cairo_pattern_destroy(down);
    cairo_restore(cr);

    // The patch on the row above the top edge.
    for (int d = 0; d < 4; ++d) {
        fill_box(cr, { PATCH_CENTRE - d, top - 1, PATCH_CENTRE - d, top - 1 }, art::hex(PATCH[d]));
        fill_box(cr, { PATCH_CENTRE + d, top - 1, PATCH_CENTRE + d, top - 1 }, art::hex(PATCH[d]));
    }
}

// The knob's edge pixels are blended with the gate beneath; they belong to the
// knob, so they keep its pure yellow: blue 0 wherever the knob covers a pixel.
art::Picture with_knob(bool down)
{
    const int top = down ? KNOB_TOP_DOWN : KNOB_TOP_UP;
    const int last_row = down ? top + KNOB_BODY_ROWS : GATE.bottom;
    art::Picture p = art::paint(WIDTH, HEIGHT, [&](cairo_t *cr) {
        draw_gate(cr, down ? GATE_DOWN : GATE, down);
        draw_knob(cr, top, last_row);
    });
    const art::Picture cover = art::paint(WIDTH, HEIGHT, [&](cairo_t *cr) {
        cairo_rectangle(cr, 0, top, WIDTH, last_row + 1 - top);
        cairo_clip(cr);
        knob_path(cr, top, 0.0);
        art::set_colour(cr, art::hex(0xFFFFFF));
        cairo_fill(cr);
    });
    for (size_t i = 0; i < p.pixels.size(); ++i)
        if (cover.pixels[i].r != 0)
            p.pixels[i].b = 0;
    return p;
}

const art::Register bitmaps(FOLDER, BITMAPS, [](const gauge::Bitmap &b) {
    if (b.id == FACE.id)
        return art::bmp24(art::paint(WIDTH, HEIGHT, [](cairo_t *cr) { draw_gate(cr, GATE, false); }));
    if (b.id == UP.id || b.id == DOWN.id)
        return art::bmp24(with_knob(b.id == DOWN.id));
    return std::vector<uint8_t>();
});

} // namespace
