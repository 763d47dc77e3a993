// The plain types every gauge's description is written in: pixels, pixel
// boxes, bitmaps, colours and the frame variant, and the pixel a scale point
// stands on for a bearing. A description (the header in
// each gauge's folder) is read inside a module that links no C runtime, by the
// native artwork generator and by the Windows tests, so this holds types and
// constant data only: no Windows header, no library call.
#ifndef FRAME_GAUGE_GEOMETRY_H
#define FRAME_GAUGE_GEOMETRY_H

// A description lists its bitmaps once, as <GAUGE>_BITMAPS(BITMAP): one
// BITMAP(NAME, ID, FILE, WIDTH, HEIGHT, BITS) a bitmap. Given GAUGE_BITMAP it
// declares the gauge::Bitmap constants, given GAUGE_BITMAP_ENTRY it makes the
// BITMAPS table, and in the resource script, given GAUGE_RC_BITMAP, the
// BITMAP lines. The resource compilers read nothing but the preprocessor's
// lines, and take the statements one after another on one line alike.
#define GAUGE_BITMAP(NAME, ID, FILE, WIDTH, HEIGHT, BITS)                                                              \
    constexpr gauge::Bitmap NAME = { .id = ID, .file = FILE, .width = WIDTH, .height = HEIGHT, .bits = BITS };
#define GAUGE_BITMAP_ENTRY(NAME, ID, FILE, WIDTH, HEIGHT, BITS) NAME,
#define GAUGE_RC_BITMAP(NAME, ID, FILE, WIDTH, HEIGHT, BITS) ID BITMAP FILE

#ifndef RC_INVOKED

namespace gauge {

// A pixel of a bitmap: column x from the left, row y from the top.
struct Point {
    int x, y;
};

// The pixels from column left to column right and from row top to row
// bottom, both ends included.
struct Rect {
    int left, top, right, bottom;

    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    constexpr bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// A colour as 0xRRGGBB.
using Colour = unsigned;

// A bitmap as the module carries it: resource id, file in the gauge's folder
// (the resource script and the artwork generator both name it), size, and
// bits per pixel (24, or 8 with a colour table).
struct Bitmap {
    unsigned id;
    const char *file;
    int width, height;
    int bits;
};

// The language a resource stands under, from the primary and sub-language of
// the resource script's LANGUAGE statement.
constexpr unsigned language_id(unsigned primary, unsigned sub) { return sub << 10 | primary; }

// How a gauge's header runs its lifecycle: each stage handed on to the host's
// element-list services (frame/forwarding.cpp), or left to the host with the
// sound companion library kept loaded (frame/host_default.cpp). A description
// names its variant with these words, which are also the frame's file names.
enum class Frame { forwarding, host_default };

// ---------------------------------------------------------------- bearings

// Sine and cosine of an angle in degrees, in constant expressions too (the
// library's are not constant expressions with every compiler a description
// is built by): the angle brought to within 45 degrees of a quarter turn,
// then the series, whose terms fall below a double's precision by x^19.
constexpr double PI = 3.14159265358979323846;
constexpr double series(double x, bool cosine)
{
    double term = cosine ? 1.0 : x, sum = term;
    for (int k = cosine ? 1 : 2; k < 24; k += 2) {
        term *= -x * x / (double(k) * double(k + 1));
        sum += term;
    }
    return sum;
}
constexpr double sin_degrees(double degrees, bool cosine = false)
{
    const long long turns = (long long)(degrees / 360.0);
    double d = degrees - 360.0 * double(turns);
    if (d < 0.0)
        d += 360.0;
    const int quarter = int(d / 90.0 + 0.5);
    const double x = (d - 90.0 * quarter) * PI / 180.0;
    // sin(q 90 + x) for q = 0..4: sin x, cos x, -sin x, -cos x, sin x; cos is sin a quarter on.
    const int q = (quarter + (cosine ? 1 : 0)) % 4;
    const double s = series(x, q % 2 == 1);
    return q >= 2 ? -s : s;
}
constexpr double cos_degrees(double degrees) { return sin_degrees(degrees, true); }

// The pixel of a box, from within to out pixels from a needle's pivot, whose
// bearing from the pivot (degrees clockwise from 12 o'clock, as the host turns
// a needle towards a scale point) comes nearest a bearing; the pivot itself
// when the box has no pixel at that distance on that side. The scaffold's
// descriptions place their scale points with it, and panelhost calibrate
// --fit the points it proposes, so both put a point where the other would.
constexpr Point point_at_bearing(Point pivot, double bearing, double within, double out, Rect box)
{
    const double ux = sin_degrees(bearing), uy = -cos_degrees(bearing);
    const double middle = (within + out) / 2;
    Point best = pivot;
    double best_cos = -2.0, best_off = 0.0;
    // Only the pixels next to the ray can come nearest: walk it in half pixels.
    for (double t = within - 1.0; t <= out + 1.0; t += 0.5) {
        const int cx = pivot.x + int(t * ux + (t * ux < 0 ? -0.5 : 0.5));
        const int cy = pivot.y + int(t * uy + (t * uy < 0 ? -0.5 : 0.5));
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const double dx = x - pivot.x, dy = y - pivot.y, r2 = dx * dx + dy * dy;
                const double dot = dx * ux + dy * uy;
                if (!box.holds(x, y) || r2 < within * within || r2 > out * out || !(dot > 0.0))
                    continue;
                // cos of the gap, squared: dot^2 / r^2, compared without a
                // root; of pixels on one bearing, the one nearest the middle.
                const double c = dot * dot / r2, off = (r2 - middle * middle) * (r2 - middle * middle);
                if (c > best_cos + 1e-12 || (c > best_cos - 1e-12 && off < best_off)) {
                    best_cos = c;
                    best_off = off;
                    best = { x, y };
                }
            }
    }
    return best;
}

// Whether a point lies within some degrees of a bearing from a pivot.
constexpr bool on_bearing(Point pivot, Point p, double bearing, double within_degrees)
{
    const double dx = p.x - pivot.x, dy = p.y - pivot.y;
    const double dot = dx * sin_degrees(bearing) - dy * cos_degrees(bearing), c = cos_degrees(within_degrees);
    return dot > 0.0 && dot * dot >= c * c * (dx * dx + dy * dy);
}

// The number of entries of a table.
template <typename T, unsigned N>
constexpr unsigned count_of(const T (&)[N])
{
    return N;
}

} // namespace gauge

#endif

#endif
