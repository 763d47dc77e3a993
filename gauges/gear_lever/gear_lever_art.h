// The landing-gear lever described once: who it is, its three bitmaps, the
// click area, and where the gate and the knob stand in the pictures. Its
// records (gear_lever.cpp), resource script (gear_lever.rc), the artwork
// generator (tools/artgen/gear_lever.cpp) and the tests (tests/gear) all read
// it; the build reads the module name and frame variant. Shading that only the
// drawing needs stays with the artwork generator.
//
// A box is given by its first and last column and row, both included.
#ifndef GAUGES_GEAR_LEVER_GEAR_LEVER_ART_H
#define GAUGES_GEAR_LEVER_GEAR_LEVER_ART_H

// The resource script and the build read these lines too (windres understands
// nothing but the preprocessor's lines of a header).
#define GEAR_LEVER_MODULE_NAME "OrvikGear_LeverXXX" // the gauge's name and its module's file name
#define GEAR_LEVER_FRAME forwarding
#define GEAR_LEVER_LANGUAGE 0x09    // English,
#define GEAR_LEVER_SUBLANGUAGE 0x06 // Ireland
// Its bitmaps (see gauge_geometry.h): the face, then the icon's two images at
// consecutive ids, the first one first (resource compilers take no sums here).
#define GEAR_LEVER_BITMAPS(BITMAP)                                                        \
    BITMAP(FACE, 0x1500, "gear_lever_face.bmp", WIDTH, HEIGHT, 24) /* the empty gate */   \
    BITMAP(UP, 0x1200, "gear_lever_up.bmp", WIDTH, HEIGHT, 24)     /* icon image 0 */     \
    BITMAP(DOWN, 0x1201, "gear_lever_down.bmp", WIDTH, HEIGHT, 24) /* icon image 1 */

#include "gauge_geometry.h"

#ifndef RC_INVOKED

namespace gear_lever {

constexpr char MODULE_NAME[] = GEAR_LEVER_MODULE_NAME;
constexpr char MODULE_FILE[] = GEAR_LEVER_MODULE_NAME ".gau";
constexpr char FOLDER[] = "gauges/gear_lever"; // from the project's root: where its bitmaps lie
constexpr gauge::Frame FRAME = gauge::Frame::GEAR_LEVER_FRAME;
constexpr unsigned BITMAP_LANGUAGE = gauge::language_id(GEAR_LEVER_LANGUAGE, GEAR_LEVER_SUBLANGUAGE);

constexpr int WIDTH = 54, HEIGHT = 101;
GEAR_LEVER_BITMAPS(GAUGE_BITMAP)
constexpr gauge::Bitmap BITMAPS[] = { GEAR_LEVER_BITMAPS(GAUGE_BITMAP_ENTRY) };
static_assert(DOWN.id == UP.id + 1, "an icon's images stand at consecutive ids");
constexpr unsigned ICON_IMAGES = 2;

// The one click area: a left click anywhere on it asks the simulator to toggle
// the gear. It holds the lever in both positions with at least CLICK_MARGIN
// pixels to spare on every side.
constexpr gauge::Rect CLICK_AREA = { 2, 3, 49, 99 };
constexpr int CLICK_MARGIN = 9;

// The gate: a vertical slot. With the lever down its outline starts one
// column further left and one row lower. A three-pixel rim, lit from the top
// left, surrounds a dark interior; its tones are near-black blue-greys, none
// above GATE_TONE_MAX in any channel.
constexpr gauge::Rect GATE = { 12, 18, 34, 77 };
constexpr gauge::Rect GATE_DOWN = { 11, 19, 34, 77 };
constexpr int GATE_RIM = 3;
constexpr int GATE_TONE_MAX = 0x2A;
constexpr gauge::Colour GATE_INTERIOR = 0x0F0F12;

// With the lever down, the uncovered upper slot shows its lighter inside,
// brightening from SLOT_TOP towards the knob to SLOT_BOTTOM, with a pale gleam
// just above the knob's right.
constexpr gauge::Colour SLOT_TOP = 0x212129;
constexpr gauge::Colour SLOT_BOTTOM = 0x52525A;
constexpr gauge::Rect GLEAM = { 30, 36, 32, 37 };
constexpr gauge::Colour GLEAM_COLOUR = 0xB5BDB2;

// The knob: columns KNOB_LEFT..KNOB_RIGHT, KNOB_BODY_ROWS rows of body from its
// top row, then one row of outline; rounded at the bottom. Pure yellow (blue 0)
// throughout, mostly KNOB, never lighter than KNOB_HIGHLIGHT, edged with
// KNOB_OUTLINE. Lever down, it is the same knob twelve rows lower, reaching
// below the gate.
constexpr int KNOB_LEFT = 12, KNOB_RIGHT = 34;
constexpr int KNOB_TOP_UP = 26, KNOB_TOP_DOWN = 38;
constexpr int KNOB_BODY_ROWS = 52;
constexpr int KNOB_LAST_ROW_DOWN = KNOB_TOP_DOWN + KNOB_BODY_ROWS; // its outline
constexpr double KNOB_CORNER = 6.0;                                // radius of the rounded bottom corners
constexpr gauge::Colour KNOB = 0xBDB600;
constexpr gauge::Colour KNOB_HIGHLIGHT = 0xE0D900;
constexpr gauge::Colour KNOB_OUTLINE = 0x413F00;

// A darker patch on the row above the knob's top edge, where the lever's shaft
// enters it: centred on column PATCH_CENTRE, rust-brown in the middle.
constexpr int PATCH_CENTRE = 24;
constexpr gauge::Colour PATCH[4] = { 0x7E390B, 0x70400B, 0x64420A, 0x4A3C08 }; // from the centre outwards

} // namespace gear_lever

#endif

#endif
