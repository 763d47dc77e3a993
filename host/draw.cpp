// Drawing elements into a gauge image: straight copies with the colour key,
// and turned needles, filtered in premultiplied colour so that the key colour
// counts as fully transparent and leaves no dark fringe at the needle's edge.
#include "panelhost.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {

constexpr uint32_t KEY_COLOUR = 0x000000;   // pure black
constexpr uint32_t RGB_MASK = 0x00FFFFFF;
constexpr double PI = 3.14159265358979323846;
// The needle bitmap points to +x, that is at bearing 90.
constexpr double NEEDLE_BITMAP_BEARING = 90.0;

bool keyed(uint32_t pixel, bool key) { return key && (pixel & RGB_MASK) == KEY_COLOUR; }

// A premultiplied colour with channels in [0, 1].
struct Premul {
    double r = 0, g = 0, b = 0, a = 0;
};

Premul premul(uint32_t p)
{
    const double a = double(p >> 24) / 255.0;
    return { a * double((p >> 16) & 0xFF) / 255.0, a * double((p >> 8) & 0xFF) / 255.0, a * double(p & 0xFF) / 255.0,
             a };
}

uint8_t channel(double v)
{
    return uint8_t(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
}

uint32_t straight(const Premul &c)
{
    if (channel(c.a) == 0)
        return 0;
    return uint32_t(channel(c.a)) << 24 | uint32_t(channel(c.r / c.a)) << 16 | uint32_t(channel(c.g / c.a)) << 8 |
           uint32_t(channel(c.b / c.a));
}

// One needle texel in premultiplied colour; outside the bitmap is transparent.
Premul texel(const Image &src, int x, int y, bool key)
{
    if (x < 0 || y < 0 || x >= src.width || y >= src.height)
        return {};
    const uint32_t p = src.at(x, y);
    if (keyed(p, key))
        return {};
    return premul(p);
}

} // namespace

void blit(Image &dst, const Image &src, int x0, int y0, bool key)
{
    const int xs = std::max(0, -x0), ys = std::max(0, -y0);
    const int xe = std::min(src.width, dst.width - x0), ye = std::min(src.height, dst.height - y0);
    for (int y = ys; y < ye; ++y) {
        const uint32_t *in = &src.pixels[size_t(y) * size_t(src.width)];
        uint32_t *out = &dst.pixels[size_t(y + y0) * size_t(dst.width) + size_t(x0)];
        for (int x = xs; x < xe; ++x)
            if (!keyed(in[x], key))
                out[x] = in[x];
    }
}

void draw_needle(Image &dst, const Image &needle, PIXPOINT pivot, PIXPOINT ofs, double degrees, bool key)
{
    if (needle.width <= 0 || needle.height <= 0)
        return;
    // Turned clockwise on screen (y down) by theta: (1, 0) goes to (cos, sin).
    const double theta = (degrees - NEEDLE_BITMAP_BEARING) * PI / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // Pivots are pixels; the needle turns about their centres.
    const double px = pivot.x + 0.5, py = pivot.y + 0.5;
    const double ox = ofs.x + 0.5, oy = ofs.y + 0.5;

    // Where the turned bitmap can land, one pixel wider for the filter.
    double minx = 1e30, maxx = -1e30, miny = 1e30, maxy = -1e30;
    const double corners[4][2] = { { 0, 0 }, { double(needle.width), 0 }, { 0, double(needle.height) },
                                   { double(needle.width), double(needle.height) } };
    for (const auto &k : corners) {
        const double vx = k[0] - ox, vy = k[1] - oy;
        const double x = px + c * vx - s * vy, y = py + s * vx + c * vy;
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    const int x0 = std::max(0, int(std::floor(minx)) - 1), x1 = std::min(dst.width - 1, int(std::ceil(maxx)) + 1);
    const int y0 = std::max(0, int(std::floor(miny)) - 1), y1 = std::min(dst.height - 1, int(std::ceil(maxy)) + 1);

    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Back from the destination pixel's centre into the needle bitmap.
            const double dx = x + 0.5 - px, dy = y + 0.5 - py;
            const double sx = ox + c * dx + s * dy - 0.5;
            const double sy = oy - s * dx + c * dy - 0.5;
            const double fx = std::floor(sx), fy = std::floor(sy);
            if (fx < -1 || fy < -1 || fx >= needle.width || fy >= needle.height)
                continue;
            const int ix = int(fx), iy = int(fy);
            const double wx = sx - fx, wy = sy - fy;
            const Premul t00 = texel(needle, ix, iy, key), t10 = texel(needle, ix + 1, iy, key);
            const Premul t01 = texel(needle, ix, iy + 1, key), t11 = texel(needle, ix + 1, iy + 1, key);
            const double w00 = (1 - wx) * (1 - wy), w10 = wx * (1 - wy), w01 = (1 - wx) * wy, w11 = wx * wy;
            Premul src;
            src.r = t00.r * w00 + t10.r * w10 + t01.r * w01 + t11.r * w11;
            src.g = t00.g * w00 + t10.g * w10 + t01.g * w01 + t11.g * w11;
            src.b = t00.b * w00 + t10.b * w10 + t01.b * w01 + t11.b * w11;
            src.a = t00.a * w00 + t10.a * w10 + t01.a * w01 + t11.a * w11;
            if (src.a <= 0.0)
                continue;
            uint32_t &out = dst.at(x, y);
            const Premul under = premul(out);
            const double keep = 1.0 - src.a;
            out = straight({ src.r + under.r * keep, src.g + under.g * keep, src.b + under.b * keep,
                             src.a + under.a * keep });
        }
    }
}

} // namespace panelhost
