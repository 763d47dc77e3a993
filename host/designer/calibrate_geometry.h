// What the calibration's parts share: bearings and turns in degrees
// clockwise from 12 o'clock, points in continuous pixels, and straight lines
// fitted through weighted points.
#ifndef HOST_DESIGNER_CALIBRATE_GEOMETRY_H
#define HOST_DESIGNER_CALIBRATE_GEOMETRY_H

#include "designer.h"

#include <math.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace panelhost::calibration {

constexpr double PI = 3.14159265358979323846;

inline double radians(double degrees) { return degrees * PI / 180.0; }
inline double degrees(double radians) { return radians * 180.0 / PI; }
inline double wrap360(double d)
{
    d = fmod(d, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}
// A turn in (-180, 180]: positive is clockwise.
inline double signed_turn(double d)
{
    d = wrap360(d);
    return d > 180.0 ? d - 360.0 : d;
}

struct Vec {
    double x = 0.0, y = 0.0;
};
// Pixels are unit squares; a pivot turns about its pixel's centre, as the host draws.
inline Vec centre_of(Point p) { return { p.x + 0.5, p.y + 0.5 }; }
inline double bearing_from(Vec o, double x, double y) { return wrap360(degrees(atan2(x - o.x, -(y - o.y)))); }
inline Vec at_bearing(Vec o, double r, double b) { return { o.x + r * sin(radians(b)), o.y - r * cos(radians(b)) }; }

// A straight line by weighted total least squares through points (x, y, weight).
struct Line {
    double x = 0.0, y = 0.0, dx = 1.0, dy = 0.0;
};
struct Weighted {
    double x, y, w;
};
inline std::optional<Line> fit_line(const std::vector<Weighted> &points)
{
    double sw = 0.0, mx = 0.0, my = 0.0;
    for (const Weighted &p : points)
        sw += p.w, mx += p.w * p.x, my += p.w * p.y;
    if (points.size() < 2 || !(sw > 0.0))
        return std::nullopt;
    mx /= sw, my /= sw;
    double cxx = 0.0, cxy = 0.0, cyy = 0.0;
    for (const Weighted &p : points) {
        const double ux = p.x - mx, uy = p.y - my;
        cxx += p.w * ux * ux, cxy += p.w * ux * uy, cyy += p.w * uy * uy;
    }
    const double angle = 0.5 * atan2(2.0 * cxy, cxx - cyy);
    return Line{ mx, my, cos(angle), sin(angle) };
}

// Bearing from o of the point where a line crosses the circle of radius r on
// the side of o that `side` points to; where the line passes inside the
// circle's reach no more, its nearest point.
inline double crossing_bearing(Vec o, const Line &l, double r, double side_x, double side_y)
{
    const double px = l.x - o.x, py = l.y - o.y;
    const double b = l.dx * px + l.dy * py, c = px * px + py * py - r * r;
    const double disc = b * b - c;
    double t = -b;
    if (disc > 0.0) {
        const double t1 = -b - sqrt(disc), t2 = -b + sqrt(disc);
        const double s1 = (px + t1 * l.dx) * side_x + (py + t1 * l.dy) * side_y;
        const double s2 = (px + t2 * l.dx) * side_x + (py + t2 * l.dy) * side_y;
        t = s1 > s2 ? t1 : t2;
    }
    return bearing_from(o, l.x + t * l.dx, l.y + t * l.dy);
}

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline float distance(Rgb a, Rgb b)
{
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return sqrtf(dr * dr + dg * dg + db * db);
}

// A pixel's colour weighed by its opacity: a transparent one is black.
inline Rgb seen(uint32_t p)
{
    const float a = float(p >> 24) / 255.0f;
    return { float(p >> 16 & 0xFF) * a, float(p >> 8 & 0xFF) * a, float(p & 0xFF) * a };
}

inline float percentile(std::vector<float> v, double q)
{
    if (v.empty())
        return 0.0f;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

inline Rgb median_colour(const std::vector<Rgb> &colours)
{
    std::vector<float> r, g, b;
    for (const Rgb &c : colours)
        r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
    return { percentile(r, 0.5), percentile(g, 0.5), percentile(b, 0.5) };
}

} // namespace panelhost::calibration

#endif
