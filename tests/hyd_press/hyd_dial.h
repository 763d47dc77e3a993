// What the hydraulic pressure dial prints, as a pilot reads it: the pivot, the
// bearings of the nine long ticks (0 to 4 thousand psi in halves), the
// unmarked arc between the 4 and the 0 tick, and the unit conversion.
#ifndef TESTS_HYD_PRESS_HYD_DIAL_H
#define TESTS_HYD_PRESS_HYD_DIAL_H

#include "gauge_records.h"

#include <cmath>

namespace hyd {

constexpr const char MODULE_FILE[] = "jorm_hydr.gau";
constexpr UINT32 FACE_ID = 0x100;
constexpr UINT32 NEEDLE_ID = 0x1100;
constexpr PIXPOINT PIVOT = { 99, 99 };
constexpr FLOAT64 PSF_PER_THOUSAND_PSI = 144000.0;

constexpr int LONG_TICKS = 9;
constexpr double LONG_TICK_VALUE_STEP = 0.5;
constexpr double LONG_TICK_BEARING[LONG_TICKS] = {
    121.5, 157.1, 194.5, 229.6, 269.3, 310.3, 353.0, 35.5, 80.2,
};
constexpr double MAX_VALUE = 4.0;
constexpr double RADIANS_PER_DEGREE = 3.14159265358979323846 / 180;

// Clockwise from the 4 tick to the 0 tick; nothing is printed there.
constexpr double UNMARKED_FROM = 80.2, UNMARKED_TO = 121.5;

// Smallest difference between two bearings, in degrees (0 to 180).
inline double bearing_gap(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// Clockwise arc from one bearing to another, 0 to 360.
inline double clockwise(double from, double to)
{
    double d = std::fmod(to - from, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

inline bool in_unmarked_arc(double bearing, double margin)
{
    return clockwise(UNMARKED_FROM + margin, bearing) < clockwise(UNMARKED_FROM + margin, UNMARKED_TO - margin);
}

} // namespace hyd

#endif
