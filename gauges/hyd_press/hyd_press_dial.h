// The hydraulic pressure gauge described once: who it is, its bitmaps, the
// needle's pivot and scale, the unit conversion, and what the dial prints
// where. Its records (hyd_press.cpp), resource script (hyd_press.rc), the
// artwork generator (tools/artgen/hyd_press.cpp) and the tests
// (tests/hyd_press) all read it; the build reads the module name and frame
// variant. The pixel font, which only the drawing needs, stays with the
// artwork generator.
//
// Pixels count from the top-left corner of their bitmap; bearings are degrees
// clockwise from 12 o'clock about the needle's pivot.
#ifndef GAUGES_HYD_PRESS_HYD_PRESS_DIAL_H
#define GAUGES_HYD_PRESS_HYD_PRESS_DIAL_H

// The resource script and the build read these lines too (windres understands
// nothing but the preprocessor's lines of a header).
#define HYD_PRESS_MODULE_NAME "jorm_hydr" // the gauge's name and its module's file name
#define HYD_PRESS_FRAME host_default
#define HYD_PRESS_LANGUAGE 0x09    // English,
#define HYD_PRESS_SUBLANGUAGE 0x01 // United States
// Its bitmaps (see gauge_geometry.h): the face, and the needle drawn pointing
// right, in 8 bits on the colour cube (below).
#define HYD_PRESS_BITMAPS(BITMAP)                                                                                      \
    BITMAP(FACE, 0x100, "hyd_press_face.bmp", 200, 200, 24)                                                            \
    BITMAP(NEEDLE, 0x1100, "hyd_press_needle.bmp", 120, 20, 8)

#include "gauge_geometry.h"

#ifndef RC_INVOKED

#include "variables.h"

namespace hyd_press {

constexpr char MODULE_NAME[] = HYD_PRESS_MODULE_NAME;
constexpr char MODULE_FILE[] = HYD_PRESS_MODULE_NAME ".gau";
constexpr char FOLDER[] = "gauges/hyd_press"; // from the project's root: where its bitmaps lie
constexpr gauge::Frame FRAME = gauge::Frame::HYD_PRESS_FRAME;
constexpr unsigned BITMAP_LANGUAGE = gauge::language_id(HYD_PRESS_LANGUAGE, HYD_PRESS_SUBLANGUAGE);

HYD_PRESS_BITMAPS(GAUGE_BITMAP)
constexpr gauge::Bitmap BITMAPS[] = { HYD_PRESS_BITMAPS(GAUGE_BITMAP_ENTRY) };

// ---------------------------------------------------------------- needle and scale

constexpr gauge::Point PIVOT = { 99, 99 };
constexpr gauge::Point NEEDLE_PIVOT = { 49, 9 }; // inside the needle bitmap

// The simulator gives pounds per square foot; the dial reads thousands of
// pounds per square inch.
constexpr double PSF_PER_THOUSAND_PSI = 1000.0 * PSF_PER_PSI;

// The printed scale, 0 to 4 thousand psi: a long tick every half unit, at
// these bearings. The marks are not evenly spaced (a half unit is about 35
// degrees near 0 and 45 near 4).
constexpr int LONG_TICKS = 9;
constexpr double LONG_TICK_STEP = 0.5;
constexpr double LONG_TICK_BEARING[LONG_TICKS] = {
    121.5, 157.1, 194.5, 229.6, 269.3, 310.3, 353.0, 35.5, 80.2,
};

// One entry on each long tick, in thousands of psi: the first lit pixel of the
// tick from the inside, 69 to 70 pixels from the pivot and within half a
// degree of the tick's bearing, so the needle's tip stops on every printed
// long mark. Between two entries the needle turns clockwise by less than half
// a turn, and the unmarked arc from the 4 tick round to the 0 tick is never
// crossed.
struct ScalePoint {
    gauge::Point point;
    double value;
};
constexpr ScalePoint SCALE[LONG_TICKS] = {
    { { 158, 135 }, 0.0 }, { { 126, 163 }, 0.5 }, { { 82, 166 }, 1.0 }, { { 46, 144 }, 1.5 }, { { 30, 100 }, 2.0 },
    { { 46, 54 }, 2.5 },   { { 91, 30 }, 3.0 },   { { 140, 42 }, 3.5 }, { { 167, 87 }, 4.0 },
};
// Each entry's value and point follow its tick: checked here, so that a tick
// moved without its entry, or the other way round, does not build.
constexpr bool entries_on_ticks()
{
    for (int i = 0; i < LONG_TICKS; ++i)
        if (SCALE[i].value != i * LONG_TICK_STEP ||
            !gauge::on_bearing(PIVOT, SCALE[i].point, LONG_TICK_BEARING[i], 0.5))
            return false;
    return true;
}
static_assert(entries_on_ticks(),
              "an entry of SCALE is not at i * LONG_TICK_STEP, or its point stands more than half "
              "a degree off LONG_TICK_BEARING[i]");
// The printed range: the needle is held to it.
constexpr double VALUE_MIN = SCALE[0].value;
constexpr double VALUE_MAX = SCALE[LONG_TICKS - 1].value;

// Clockwise from the 4 tick to the 0 tick nothing is printed.
constexpr double UNMARKED_FROM = LONG_TICK_BEARING[LONG_TICKS - 1], UNMARKED_TO = LONG_TICK_BEARING[0];

// The needle: a white bar BAR_TAIL columns from the bitmap's left edge,
// 8 rows thick, ending in a point. Each pair of rows, from the outside in,
// and the last column it reaches.
constexpr int BAR_TAIL = 31;
struct BarRows {
    int top, bottom, last_column;
};
constexpr BarRows BAR[] = {
    { 6, 13, 108 },
    { 7, 12, 112 },
    { 8, 11, 116 },
    { 9, 10, 119 },
};

// The needle's colour table: entries 0 to 215 the colour cube, entry
// 36 g + 6 r + b holding level r of red, g of green and b of blue, each level
// CUBE_STEP apart; 216 to 255 black. Black (0) and white (215) are all the
// needle uses.
constexpr int CUBE_LEVELS = 6, CUBE_STEP = 0x33, CUBE_ENTRIES = 216, TABLE_ENTRIES = 256;
constexpr int WHITE_INDEX = CUBE_ENTRIES - 1;

// ---------------------------------------------------------------- face

// The disc, centred half a row below the pivot, with a hard edge: its radius
// reaches the middle of its outermost pixels, columns 13 to 185, rows 14 to 185.
constexpr double DISC_X = 99, DISC_Y = 99.5, DISC_R = 86.25;
constexpr gauge::Rect DISC_PIXELS = { 13, 14, 185, 185 };
constexpr gauge::Colour DISC = 0x040404; // near black: opaque
constexpr gauge::Colour MARK = 0xFFFFFF; // ticks, type and needle

// Ticks run in from TICK_OUTER_R: the long ones to LONG_TICK_INNER_R (where the
// scale points lie), the short ones, SHORT_PER_STEP between two long ones
// dividing the arc evenly, to SHORT_TICK_INNER_R.
constexpr int SHORT_PER_STEP = 4;
constexpr double TICK_OUTER_R = 80;
constexpr double LONG_TICK_INNER_R = 69;
constexpr double SHORT_TICK_INNER_R = 75;
constexpr double LONG_TICK_WIDTH = 2;
constexpr double SHORT_TICK_WIDTH = 1.5;
constexpr int TICKS = (LONG_TICKS - 1) * (SHORT_PER_STEP + 1) + 1;

// The type, in a pixel font of our own: each text's ink fills its box exactly,
// with a pixel of dark disc round it. Numerals and title are 10 pixels tall
// (the 4 is 11), the unit 5.
struct Type {
    const char *text;
    gauge::Rect ink;
};
constexpr Type NUMERALS[] = {
    { "0", { 144, 124, 150, 133 } }, { "1", { 85, 156, 86, 165 } }, { "2", { 33, 96, 39, 105 } },
    { "3", { 90, 35, 96, 44 } },     { "4", { 149, 85, 156, 95 } },
};
constexpr Type TITLE[] = { { "HYD", { 84, 51, 111, 60 } }, { "PRESS", { 77, 65, 118, 74 } } };
constexpr Type UNIT[] = { { "PSI", { 95, 131, 105, 135 } }, { "X1000", { 90, 138, 111, 142 } } };

} // namespace hyd_press

#endif

#endif
