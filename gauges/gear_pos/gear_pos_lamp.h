// The gear position indicator described once: who it is, its three bitmaps,
// and where its lamps stand in what colours. Its records (gear_pos.cpp),
// resource script (gear_pos.rc), the artwork generator
// (tools/artgen/gear_pos.cpp) and the tests (tests/gear) all read it; the
// build reads the module name and frame variant. Shading that only the drawing
// needs stays with the artwork generator.
//
// A box is given by its first and last column and row, both included.
#ifndef GAUGES_GEAR_POS_GEAR_POS_LAMP_H
#define GAUGES_GEAR_POS_GEAR_POS_LAMP_H

// The resource script and the build read these lines too (windres understands
// nothing but the preprocessor's lines of a header).
#define GEAR_POS_MODULE_NAME "OrvikGear_POS_Indicator" // the gauge's name and its module's file name
#define GEAR_POS_FRAME forwarding
#define GEAR_POS_LANGUAGE 0x09    // English,
#define GEAR_POS_SUBLANGUAGE 0x06 // Ireland
// Its bitmaps (see gauge_geometry.h): the face, then the icon's two images at
// consecutive ids, the first one first (resource compilers take no sums here).
#define GEAR_POS_BITMAPS(BITMAP)                                                          \
    BITMAP(FACE, 0x1600, "gear_pos_face.bmp", WIDTH, HEIGHT, 24) /* every lamp dark */    \
    BITMAP(UP, 0x1300, "gear_pos_up.bmp", WIDTH, HEIGHT, 24)     /* icon image 0 */       \
    BITMAP(DOWN, 0x1301, "gear_pos_down.bmp", WIDTH, HEIGHT, 24) /* icon image 1 */

#include "gauge_geometry.h"

#ifndef RC_INVOKED

namespace gear_pos {

constexpr char MODULE_NAME[] = GEAR_POS_MODULE_NAME;
constexpr char MODULE_FILE[] = GEAR_POS_MODULE_NAME ".gau";
constexpr char FOLDER[] = "gauges/gear_pos"; // from the project's root: where its bitmaps lie
constexpr gauge::Frame FRAME = gauge::Frame::GEAR_POS_FRAME;
constexpr unsigned BITMAP_LANGUAGE = gauge::language_id(GEAR_POS_LANGUAGE, GEAR_POS_SUBLANGUAGE);

// The face has every lamp dark; the two icon images light the red bar (gear
// up) or the green arrows (gear down) and are otherwise the face, pixel for pixel.
constexpr int WIDTH = 60, HEIGHT = 61;
GEAR_POS_BITMAPS(GAUGE_BITMAP)
constexpr gauge::Bitmap BITMAPS[] = { GEAR_POS_BITMAPS(GAUGE_BITMAP_ENTRY) };
static_assert(DOWN.id == UP.id + 1, "an icon's images stand at consecutive ids");
constexpr unsigned ICON_IMAGES = 2;

// The round instrument, centred on pixel (29.5, 29.5): a light grey face of
// FACE_RADIUS inside a shaded rim.
constexpr double CENTRE = 29.5;
constexpr double FACE_RADIUS = 23.0;
constexpr gauge::Colour FACE_TOP = 0x807F87; // the face, shaded from top to bottom
constexpr gauge::Colour FACE_BOTTOM = 0x7F7F87;

// The lamps, each a set of whole pixels with a one-pixel dark outline: a bar,
// and three down-pointing arrows whose rows are centred in their boxes (a
// shaft SHAFT_WIDTH wide, then a head of HEAD_WIDTHS rows that opens and
// closes to a point).
constexpr gauge::Rect BAR = { 23, 11, 37, 16 };
constexpr gauge::Rect ARROWS[] = { { 12, 21, 20, 38 }, { 26, 21, 34, 34 }, { 40, 21, 48, 38 } };
constexpr int SHAFT_WIDTH = 7;
constexpr int HEAD_WIDTHS[] = { 9, 9, 7, 5, 3 };

constexpr gauge::Colour UNLIT = 0x232323;
constexpr gauge::Colour RED = 0xE91818;
constexpr gauge::Colour GREEN = 0x18FF00;
constexpr gauge::Colour LAMP_OUTLINE = 0x2C2C2C;        // along a straight side
constexpr gauge::Colour LAMP_OUTLINE_CORNER = 0x343434; // where the shape steps inwards

} // namespace gear_pos

#endif

#endif
