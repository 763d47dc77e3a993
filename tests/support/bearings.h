// Bearings as the gauges' descriptions give them: degrees clockwise from
// 12 o'clock about a centre, with y growing downwards. For the tests that
// measure where a dial's marks and needles stand.
#ifndef TESTS_SUPPORT_BEARINGS_H
#define TESTS_SUPPORT_BEARINGS_H

#include <cmath>

namespace support {

constexpr double PI = 3.14159265358979323846;
constexpr double RADIANS_PER_DEGREE = PI / 180;

// Bearing of (x, y) about (cx, cy), in [0, 360).
inline double bearing_of(double cx, double cy, double x, double y)
{
    double b = std::atan2(x - cx, cy - y) / RADIANS_PER_DEGREE;
    return b < 0.0 ? b + 360.0 : b;
}

// Smallest difference between two bearings (0 to 180).
inline double bearing_gap(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// Clockwise arc from one bearing to another (0 to 360).
inline double clockwise(double from, double to)
{
    double d = std::fmod(to - from, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

// Whether a bearing lies on the clockwise arc from one bearing to another.
inline bool in_arc(double bearing, double from, double to) { return clockwise(from, bearing) < clockwise(from, to); }

} // namespace support

#endif
