// The airspeed indicator described once: who it is, its bitmaps, the needle's
// pivot and scale, and what the dial prints where. Its records
// (airspeed.cpp), resource script (airspeed.rc), the artwork generator
// (tools/artgen/airspeed.cpp) and the tests (tests/airspeed) all read it; the
// build reads the module name and frame variant. Shading and fonts, which only
// the drawing needs, stay with the artwork generator.
//
// Pixels count from the top-left corner of their bitmap; bearings are degrees
// clockwise from 12 o'clock.
#ifndef GAUGES_AIRSPEED_AIRSPEED_DIAL_H
#define GAUGES_AIRSPEED_AIRSPEED_DIAL_H

// The resource script and the build read these lines too (windres understands
// nothing but the preprocessor's lines of a header).
#define AIRSPEED_MODULE_NAME "VellorOrvik_Airspeed" // the gauge's name and its module's file name
#define AIRSPEED_FRAME forwarding
#define AIRSPEED_LANGUAGE 0x09    // English,
#define AIRSPEED_SUBLANGUAGE 0x06 // Ireland
// Its bitmaps (see gauge_geometry.h): the face, and the needle drawn pointing right.
#define AIRSPEED_BITMAPS(BITMAP)                                                                                       \
    BITMAP(FACE, 0x100, "airspeed_face.bmp", 413, 426, 24)                                                             \
    BITMAP(NEEDLE, 0x1100, "airspeed_needle.bmp", 149, 25, 24)

#include "gauge_geometry.h"

#ifndef RC_INVOKED

namespace airspeed {

constexpr char MODULE_NAME[] = AIRSPEED_MODULE_NAME;
constexpr char MODULE_FILE[] = AIRSPEED_MODULE_NAME ".gau";
constexpr char FOLDER[] = "gauges/airspeed"; // from the project's root: where its bitmaps lie
constexpr gauge::Frame FRAME = gauge::Frame::AIRSPEED_FRAME;
constexpr unsigned BITMAP_LANGUAGE = gauge::language_id(AIRSPEED_LANGUAGE, AIRSPEED_SUBLANGUAGE);

AIRSPEED_BITMAPS(GAUGE_BITMAP)
constexpr gauge::Bitmap BITMAPS[] = { AIRSPEED_BITMAPS(GAUGE_BITMAP_ENTRY) };

// ---------------------------------------------------------------- needle

// The needle turns about PIVOT on the face, a few pixels off the centre of the
// printed scale (DIAL_X, DIAL_Y); the scale points make up for it.
constexpr gauge::Point PIVOT = { 200, 200 };
constexpr gauge::Point NEEDLE_PIVOT = { 11, 12 }; // inside the needle bitmap: the hub's centre
constexpr int NEEDLE_LENGTH = 137;                // pivot to the tip's last pixel column

// Hub: an ellipse over columns 0..22 and rows 0..24 about the needle's pivot
// pixel, its radii reaching the outer edges of those pixels.
constexpr double HUB_RX = 11.5, HUB_RY = 12.5;

// Pointer: rows 7..17 from under the hub to its tip, the last POINTER_TAPER
// columns narrowing to a point in the pivot's row. A dark outline a pixel wide
// runs round it.
constexpr int POINTER_TOP = 7, POINTER_BOTTOM = 17;
constexpr double POINTER_START = 16; // first column, under the hub
constexpr double POINTER_TAPER = 6;
constexpr gauge::Colour POINTER_WHITE = 0xFFFFFF;
constexpr gauge::Colour POINTER_EDGE = 0xE4E4E4; // its top and bottom rows
constexpr gauge::Colour OUTLINE_TOP = 0x2E2E2E;  // the outline, shaded top to bottom
constexpr gauge::Colour OUTLINE_BOTTOM = 0x1B1B1B;
constexpr gauge::Colour HUB_CENTRE = 0x686868; // lit in its middle
constexpr gauge::Colour HUB_RIM = 0x1B1B1B;

// The scale table: one point on each labelled tick, near its outer end, and
// one on the square start of the green arc, which has no tick. The scale is
// not even (0 to 20 knots is squeezed into 16 degrees, 20 to 60 is the most
// open, above 60 it closes), and the pivot is off the printed centre, so every
// labelled figure needs an entry of its own to read true.
struct ScalePoint {
    gauge::Point point; // pixel of the face the needle points at
    double value;       // knots
    double bearing;     // of the point from the pivot, as the host works it out
    int tick;           // knots of the tick under the point; 0: the arc's start
};
constexpr ScalePoint SCALE[] = {
    { { 205, 47 }, 0.0, 1.9, 0 },       { { 247, 53 }, 20.0, 17.7, 20 },    { { 346, 142 }, 40.0, 68.3, 40 },
    { { 339, 283 }, 60.0, 120.8, 60 },  { { 242, 354 }, 80.0, 164.7, 80 },  { { 143, 347 }, 100.0, 201.2, 100 },
    { { 53, 177 }, 150.0, 278.9, 150 }, { { 154, 64 }, 200.0, 341.3, 200 },
};
// The printed range: the needle is held to it.
constexpr double KNOTS_BOTTOM = SCALE[0].value;
constexpr double KNOTS_TOP = SCALE[gauge::count_of(SCALE) - 1].value;

// ---------------------------------------------------------------- face

// Octagonal bezel: columns 20..392 and rows 19..404; its straight sides run
// down columns 20 and 392 from row 79 to 343 and along rows 19 and 404 from
// column 77 to 335. Shaded grey, lightest at the upper right and darkest at
// the lower right.
constexpr gauge::Rect BEZEL = { 20, 19, 392, 404 };
constexpr int BEZEL_SIDE_TOP = 79, BEZEL_SIDE_BOTTOM = 343;
constexpr int BEZEL_EDGE_LEFT = 77, BEZEL_EDGE_RIGHT = 335;
constexpr gauge::Colour BEZEL_UPPER_RIGHT = 0x686868;
constexpr gauge::Colour BEZEL_LOWER_RIGHT = 0x0D0D0D;
constexpr gauge::Colour BEZEL_UPPER_LEFT = 0x343434;
constexpr gauge::Colour BEZEL_LOWER_LEFT = 0x1A1A1A;

// Four cross-slotted screw heads on the bezel, lit from the upper right.
constexpr double SCREW_DIAMETER = 26;
struct Screw {
    gauge::Point centre;
    double slot_bearing; // of one slot; the other crosses it
};
constexpr Screw SCREWS[] = { { { 62, 69 }, 20 }, { { 357, 69 }, 65 }, { { 62, 349 }, 110 }, { { 357, 349 }, 35 } };

// The dial: a near-black disc about the centre of the printed scale,
// darkening downwards.
constexpr double DIAL_X = 206, DIAL_Y = 203;
constexpr double DIAL_RADIUS = 165;
constexpr gauge::Colour DIAL_TOP = 0x191919;
constexpr gauge::Colour DIAL_BOTTOM = 0x0F0F0F;

// Green arc: the normal operating range, from 0 knots (12 o'clock, a square
// start on column DIAL_X) to just short of the red mark; lit from the top.
constexpr double ARC_INNER = 144, ARC_OUTER = 157;
constexpr double ARC_START = 0.0, ARC_END = 298.8;
constexpr gauge::Colour ARC_TOP = 0x52E630;
constexpr gauge::Colour ARC_MIDDLE = 0x4CD52D;
constexpr gauge::Colour ARC_LOWER_LEFT = 0x4BD12C;

// Red mark against the 170-knot tick, on its 160 side: it spans bearings 300.2
// to 303.4, and whole pixels from RED_INNER to RED_OUTER from the dial centre.
constexpr double RED_BEARING = 301.8;
constexpr double RED_WIDTH = 7, RED_INNER = 121, RED_OUTER = 157;
constexpr gauge::Colour RED = 0xFF4E4E;

// White ticks every 10 knots from 20 to 200, each given by its bearing about
// the dial centre and the pixel of its outer end; a tick runs from there
// towards the dial centre. Labelled ticks reach in far enough for the needle's
// tip to end well over them at every scale point (TICK_INNER_LABELLED, or
// short of a wide numeral), the others are all TICK_LENGTH long.
constexpr gauge::Colour WHITE = 0xFFFFFF;
constexpr double TICK_WIDTH = 5;
constexpr double TICK_INNER_LABELLED = 120;
constexpr double TICK_LENGTH = 30;
struct Tick {
    int knots;
    double bearing;
    gauge::Point outer;
    const char *label; // its numeral; nullptr: none
};
constexpr Tick TICKS[] = {
    { 20, 15.1, { 247, 51 }, "20" },       { 30, 39.4, { 307, 81 }, nullptr },   { 40, 66.8, { 351, 140 }, "40" },
    { 50, 95.0, { 363, 215 }, nullptr },   { 60, 121.2, { 342, 284 }, "60" },    { 70, 145.5, { 297, 333 }, nullptr },
    { 80, 166.7, { 243, 357 }, "80" },     { 90, 185.5, { 193, 362 }, nullptr }, { 100, 203.3, { 144, 349 }, "100" },
    { 110, 220.7, { 103, 323 }, nullptr }, { 120, 237.0, { 73, 288 }, nullptr }, { 130, 252.4, { 55, 250 }, nullptr },
    { 140, 266.4, { 49, 212 }, nullptr },  { 150, 279.7, { 50, 176 }, "150" },   { 160, 292.2, { 59, 143 }, nullptr },
    { 170, 304.9, { 77, 114 }, nullptr },  { 180, 316.6, { 100, 91 }, nullptr }, { 190, 328.3, { 125, 71 }, nullptr },
    { 200, 339.4, { 152, 58 }, "200" },
};

// The tick of a number of knots (the first tick for one that is not printed).
constexpr const Tick &tick(int knots)
{
    for (const Tick &t : TICKS)
        if (t.knots == knots)
            return t;
    return TICKS[0];
}

// The scale table's own notes agree with it: each entry's bearing is its
// point's, and its tick is its value's (or 0, the arc's start). A change to
// one that leaves the other behind does not build.
constexpr bool scale_notes_agree()
{
    for (const ScalePoint &s : SCALE)
        if (!gauge::on_bearing(PIVOT, s.point, s.bearing, 0.1) ||
            (s.tick != 0 && (tick(s.tick).knots != s.tick || s.tick != s.value)))
            return false;
    return true;
}
static_assert(scale_notes_agree(),
              "an entry of SCALE has a bearing that is not its point's (within 0.1 degrees), or "
              "a tick that is not its value's");

// Numerals stand inside their ticks on the tick's bearing, their ink
// NUMERAL_HEIGHT tall and centred as far out as NUMERAL_RADIUS_MAX, keeping
// NUMERAL_CLEARANCE from a labelled tick's inner end, and no further in than
// NUMERAL_RADIUS_MIN; where a wide numeral still reaches its tick (150, whose
// width lies along its bearing), the tick stops short of it instead.
constexpr double NUMERAL_HEIGHT = 27;
constexpr double NUMERAL_RADIUS_MIN = 95, NUMERAL_RADIUS_MAX = 104;
constexpr double NUMERAL_CLEARANCE = 2;

// Title and unit, each filling its pixel box with its ink.
struct Legend {
    const char *text;
    gauge::Rect ink;
};
constexpr Legend TITLE = { "AIRSPEED", { 170, 178, 233, 186 } };
constexpr Legend UNIT = { "KNOTS", { 169, 222, 233, 238 } };

} // namespace airspeed

#endif

#endif
