// What the airspeed dial prints, as a pilot reads it: the needle's pivot, the
// centre of the printed scale, the scale points, and the 19 ticks with their
// bearings and outer ends. The artwork and the host tests measure against it.
#ifndef TESTS_AIRSPEED_DIAL_H
#define TESTS_AIRSPEED_DIAL_H

#include "gauge_records.h"

#include <cmath>

namespace asi {

constexpr const char MODULE_FILE[] = "VellorOrvik_Airspeed.gau";
constexpr UINT32 FACE_ID = 0x100;
constexpr UINT32 NEEDLE_ID = 0x1100;
constexpr LANGID BITMAP_LANGUAGE = 0x1809;
constexpr int FACE_WIDTH = 413, FACE_HEIGHT = 426;
constexpr int NEEDLE_WIDTH = 149, NEEDLE_HEIGHT = 25;

constexpr PIXPOINT PIVOT = { 200, 200 };
constexpr PIXPOINT NEEDLE_PIVOT = { 11, 12 };       // inside the needle bitmap
constexpr double NEEDLE_LENGTH = 137;               // pivot to tip
constexpr double DIAL_X = 206, DIAL_Y = 203;        // centre of the printed scale

// Scale table: value, point on its mark, bearing of that point from the pivot.
struct ScalePoint {
    FLOAT64 value;
    PIXPOINT point;
    double bearing;
    int tick;                         // knots of the tick under it; 0: the arc's start
};
constexpr ScalePoint SCALE[] = {
    { 0.0, { 205, 47 }, 1.9, 0 },     { 20.0, { 247, 53 }, 17.7, 20 },  { 40.0, { 346, 142 }, 68.3, 40 },
    { 60.0, { 339, 283 }, 120.8, 60 }, { 80.0, { 242, 354 }, 164.7, 80 }, { 100.0, { 143, 347 }, 201.2, 100 },
    { 150.0, { 53, 177 }, 278.9, 150 }, { 200.0, { 154, 64 }, 341.3, 200 },
};

struct Tick {
    int knots;
    double bearing;                   // about the dial centre
    int outer_x, outer_y;
    bool labelled;
};
constexpr Tick TICKS[] = {
    { 20, 15.1, 247, 51, true },    { 30, 39.4, 307, 81, false },   { 40, 66.8, 351, 140, true },
    { 50, 95.0, 363, 215, false },  { 60, 121.2, 342, 284, true },  { 70, 145.5, 297, 333, false },
    { 80, 166.7, 243, 357, true },  { 90, 185.5, 193, 362, false }, { 100, 203.3, 144, 349, true },
    { 110, 220.7, 103, 323, false }, { 120, 237.0, 73, 288, false }, { 130, 252.4, 55, 250, false },
    { 140, 266.4, 49, 212, false }, { 150, 279.7, 50, 176, true },  { 160, 292.2, 59, 143, false },
    { 170, 304.9, 77, 114, false }, { 180, 316.6, 100, 91, false }, { 190, 328.3, 125, 71, false },
    { 200, 339.4, 152, 58, true },
};
constexpr int TICK_COUNT = sizeof TICKS / sizeof TICKS[0];
constexpr double TICK_INNER_MIN = 119, TICK_INNER_MAX = 131;

inline const Tick &tick(int knots)
{
    for (const Tick &t : TICKS)
        if (t.knots == knots)
            return t;
    return TICKS[0];
}

constexpr double PI = 3.14159265358979323846;

// Bearing of (x, y) about (cx, cy): degrees clockwise from 12 o'clock, in [0, 360).
inline double bearing_of(double cx, double cy, double x, double y)
{
    double b = std::atan2(x - cx, cy - y) * 180.0 / PI;
    return b < 0.0 ? b + 360.0 : b;
}

// Smallest difference between two bearings, in degrees (0 to 180).
inline double bearing_gap(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

inline double dial_radius(double x, double y) { return std::hypot(x - DIAL_X, y - DIAL_Y); }

} // namespace asi

#endif
