// Drawing elements into a gauge image: straight copies with the colour key,
// and turned needles, filtered in premultiplied colour so that the key colour
// counts as fully transparent and leaves no dark fringe at the needle's edge.
#include "panelhost.h"
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {

// The needle bitmap points to +x, that is at bearing 90.
constexpr double NEEDLE_BITMAP_BEARING = 90.0;

bool keyed(uint32_t pixel, bool key) { return key && (pixel & RGB_MASK) == KEY_COLOUR; }

// Source positions in the needle bitmap: 16 fraction bits.
constexpr int FIXED_BITS = 16;
// Rounded half away from zero, as llround does: in 32 bits where it fits,
// since on a 32-bit processor llround and 64-bit division are library calls
// and these run for every row of every needle.
int64_t fixed(double v)
{
    const double x = v * double(int64_t(1) << FIXED_BITS);
    if (!(x > -2147483647.0 && x < 2147483647.0))
        return int64_t(std::llround(x));
    int32_t t = int32_t(x);           // toward zero; x - t is exact
    const double f = x - t;
    if (f >= 0.5)
        ++t;
    else if (f <= -0.5)
        --t;
    return t;
}

template <typename I> I floor_div(I a, I b)   // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Small enough that floor_div works on it in 32 bits, whatever it adds.
bool small(int64_t v) { return v > -(int64_t(1) << 30) && v < (int64_t(1) << 30); }

// Narrows [first, last] to the steps k at which lo <= v + d * k < hi.
void keep_within(int64_t v, int64_t d, int64_t lo, int64_t hi, int64_t &first, int64_t &last)
{
    if (d != 0 && small(d) && small(v - lo) && small(hi - 1 - v)) {
        const int32_t below = int32_t(v - lo), above = int32_t(hi - 1 - v), step = int32_t(d);
        if (step > 0) {
            first = std::max<int64_t>(first, -floor_div<int32_t>(below, step));
            last = std::min<int64_t>(last, floor_div<int32_t>(above, step));
        } else {
            first = std::max<int64_t>(first, -floor_div<int32_t>(above, -step));
            last = std::min<int64_t>(last, floor_div<int32_t>(below, -step));
        }
        return;
    }
    if (d == 0) {
        if (v < lo || v >= hi)
            last = first - 1;
        return;
    }
    if (d > 0) {
        first = std::max(first, -floor_div(v - lo, d));
        last = std::min(last, floor_div(hi - 1 - v, d));
    } else {
        first = std::max(first, -floor_div(hi - 1 - v, -d));
        last = std::min(last, floor_div(v - lo, -d));
    }
}

uint32_t div255(uint32_t v) { return (v + 127) / 255; }

// 0xAARRGGBB with every colour channel multiplied by alpha.
uint32_t premultiplied(uint32_t p)
{
    const uint32_t a = p >> 24;
    return a << 24 | div255((p >> 16 & 0xFF) * a) << 16 | div255((p >> 8 & 0xFF) * a) << 8 | div255((p & 0xFF) * a);
}

// A premultiplied source over a straight destination pixel, giving a straight one.
uint32_t over(uint32_t src, uint32_t dst)
{
    const uint32_t sa = src >> 24, keep = 255 - sa, da = dst >> 24;
    if (sa == 255)
        return src;
    if (da == 255) {
        // Red and blue side by side in one word, green in another: each
        // channel's (v + 127) / 255 as (v' + (v' >> 8) + 1) >> 8 with
        // v' = v + 127, exact for every v a channel can reach.
        uint32_t rb = (dst & 0x00FF00FFu) * keep + 0x007F007Fu, g = (dst >> 8 & 0xFFu) * keep + 0x7Fu;
        rb = ((rb + (rb >> 8 & 0x00FF00FFu) + 0x00010001u) >> 8 & 0x00FF00FFu) + (src & 0x00FF00FFu);
        g = ((g + (g >> 8) + 1u) >> 8 & 0xFFu) + (src >> 8 & 0xFFu);
        if (!((rb | g) & 0x01000100u))
            return 0xFF000000u | rb | g << 8;
        uint32_t out = 0xFF000000u;   // a channel above its alpha: held to 255
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min(255u, (src >> shift & 0xFF) + div255((dst >> shift & 0xFF) * keep)) << shift;
        return out;
    }
    const uint32_t oa = sa + div255(da * keep);
    if (oa == 0)
        return 0;
    uint32_t out = oa << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t under = div255((dst >> shift & 0xFF) * da);
        const uint32_t premul = (src >> shift & 0xFF) + div255(under * keep);
        out |= std::min(255u, (premul * 255 + oa / 2) / oa) << shift;
    }
    return out;
}

// The stretch [first, end) of a source row or column placed at at that lands
// on [lo, hi) of the destination, worked out in 64 bits so that no position
// overflows.
void span(int at, int source, int64_t lo, int64_t hi, int &first, int &end)
{
    first = int(std::clamp<int64_t>(lo - at, 0, source));
    end = int(std::clamp<int64_t>(hi - at, first, source));
}

// The part of dst that drawing may touch, [left, right) x [top, bottom): all
// of it, or the clip box held to it.
struct Window {
    int64_t left, top, right, bottom;
};

Window window(const Image &dst, const Box *clip)
{
    if (!clip)
        return { 0, 0, dst.width, dst.height };
    return { std::max<int64_t>(0, clip->x), std::max<int64_t>(0, clip->y),
             std::min<int64_t>(dst.width, int64_t(clip->x) + clip->width),
             std::min<int64_t>(dst.height, int64_t(clip->y) + clip->height) };
}

// A coordinate worked out in doubles, as a pixel index held to [lo, hi]; a
// value that is not a number gives lo.
int held(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    return v >= hi ? hi : int(v);
}

} // namespace

void blit(Image &dst, const Image &src, int x0, int y0, bool key, const Box *clip)
{
    const Window win = window(dst, clip);
    int xs, xe, ys, ye;
    span(x0, src.width, win.left, win.right, xs, xe);
    span(y0, src.height, win.top, win.bottom, ys, ye);
    for (int y = ys; y < ye; ++y) {
        const uint32_t *in = &src.pixels[size_t(y) * size_t(src.width)];
        uint32_t *out = &dst.pixels[size_t(y + y0) * size_t(dst.width) + size_t(x0)];
        if (!key) {
            std::copy(in + xs, in + xe, out + xs);
            continue;
        }
        for (int x = xs; x < xe; ++x)
            if (!keyed(in[x], key))
                out[x] = in[x];
    }
}

// A gauge picture over a panel: the gauge's transparent surround lets the panel show.
void composite(Image &dst, const Image &src, int x0, int y0)
{
    int xs, xe, ys, ye;
    span(x0, src.width, 0, dst.width, xs, xe);
    span(y0, src.height, 0, dst.height, ys, ye);
    for (int y = ys; y < ye; ++y) {
        const uint32_t *in = &src.pixels[size_t(y) * size_t(src.width)];
        uint32_t *out = &dst.pixels[size_t(y + y0) * size_t(dst.width) + size_t(x0)];
        for (int x = xs; x < xe; ++x) {
            const uint32_t s = in[x], a = s >> 24;
            if (a == 255) {
                out[x] = s;
                continue;
            }
            if (!a)
                continue;
            const uint32_t d = out[x];
            uint32_t blended = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                blended |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            out[x] = blended;
        }
    }
}

void blend(Image &dst, const Image &src, int x0, int y0, const Box *clip)
{
    const Window win = window(dst, clip);
    int xs, xe, ys, ye;
    span(x0, src.width, win.left, win.right, xs, xe);
    span(y0, src.height, win.top, win.bottom, ys, ye);
    for (int y = ys; y < ye; ++y) {
        const uint32_t *in = &src.pixels[size_t(y) * size_t(src.width)];
        uint32_t *out = &dst.pixels[size_t(y + y0) * size_t(dst.width) + size_t(x0)];
        for (int x = xs; x < xe; ++x) {
            const uint32_t p = in[x], a = p >> 24;
            if (a == 255)
                out[x] = p;
            else if (a)
                out[x] = over(premultiplied(p), out[x]);
        }
    }
}

Box united(const Box &a, const Box &b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return { x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y };
}

Box common(const Box &a, const Box &b)
{
    const int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= x || bottom <= y)
        return {};
    return { x, y, right - x, bottom - y };
}

NeedleMatrix needle_turn(double degrees)
{
    // Turned clockwise on screen (y down) by theta: (1, 0) goes to (cos, sin).
    const double theta = (degrees - NEEDLE_BITMAP_BEARING) * PI / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    return { c, -s, s, c };
}

void draw_needle(Image &dst, const Image &needle, Point pivot, Point ofs, double degrees, bool key)
{
    // Pivots are pixels; the needle turns about their centres.
    draw_needle(dst, needle, pivot.x + 0.5, pivot.y + 0.5, ofs.x + 0.5, ofs.y + 0.5, needle_turn(degrees), key);
}

NeedleImage prepare_needle(const Image &needle, bool key)
{
    // Premultiplied colour with a transparent border of one pixel, so the
    // filter reads its four texels without bounds checks.
    NeedleImage n;
    n.width = needle.width;
    n.height = needle.height;
    const int pw = n.width + 2;
    n.texels.assign(size_t(pw) * size_t(n.height + 2), 0u);
    for (int y = 0; y < n.height; ++y)
        for (int x = 0; x < n.width; ++x) {
            const uint32_t p = needle.at(x, y);
            if (!keyed(p, key))
                n.texels[size_t(y + 1) * size_t(pw) + size_t(x + 1)] = premultiplied(p);
        }
    return n;
}

void draw_needle(Image &dst, const Image &needle, double px, double py, double ox, double oy, const NeedleMatrix &m,
                 bool key)
{
    draw_needle(dst, prepare_needle(needle, key), px, py, ox, oy, m);
}

namespace {

// One row of a needle: pixels from..to of out, the bitmap position (sx, sy)
// in fixed point at the first, stepped along; each stays within the
// bitmap's transparent border. I holds every position of the row.
template <typename I>
void needle_row(uint32_t *out, int from, int to, I sx, I sy, I step_x, I step_y, const uint32_t *texels, int pw)
{
    for (int x = from; x <= to; ++x, sx += step_x, sy += step_y) {
        const I ix = sx >> FIXED_BITS, iy = sy >> FIXED_BITS;
        const uint32_t *t = &texels[size_t(iy + 1) * size_t(pw) + size_t(ix + 1)];
        const uint32_t t00 = t[0], t10 = t[1], t01 = t[pw], t11 = t[pw + 1];
        if (!(t00 | t10 | t01 | t11))
            continue;
        uint32_t src = t00;
        // Inside the needle, or all in one colour, there is nothing to filter.
        if (t00 != t10 || t00 != t01 || t00 != t11) {
            // Bilinear weights of 8 bits each; the four sum to 1 << 16.
            const uint32_t fx = uint32_t(sx >> (FIXED_BITS - 8)) & 0xFF, fy = uint32_t(sy >> (FIXED_BITS - 8)) & 0xFF;
            const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
            src = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t v = ((t00 >> shift & 0xFF) * w00 + (t10 >> shift & 0xFF) * w10 +
                                    (t01 >> shift & 0xFF) * w01 + (t11 >> shift & 0xFF) * w11 + 0x8000) >> 16;
                src |= v << shift;
            }
        }
        if (src >> 24)
            out[x] = over(src, out[x]);
    }
}

// The pixels of win that a needle drawn through m can touch, one wider all
// round for the filter: columns x0..x1 and rows y0..y1; none when x0 > x1 or
// y0 > y1. Worked out in doubles and held to the window before they become
// pixel indices: pivot and offset may lie anywhere an int reaches.
struct Reach {
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

Reach needle_reach(int w, int h, double px, double py, double ox, double oy, const NeedleMatrix &m, const Window &win)
{
    double minx = 1e30, maxx = -1e30, miny = 1e30, maxy = -1e30;
    const double corners[4][2] = { { 0, 0 }, { double(w), 0 }, { 0, double(h) }, { double(w), double(h) } };
    for (const auto &k : corners) {
        const double vx = k[0] - ox, vy = k[1] - oy;
        const double x = px + m.xx * vx + m.xy * vy, y = py + m.yx * vx + m.yy * vy;
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    return { held(std::floor(minx) - 1, int(win.left), int(win.right)),
             held(std::ceil(maxx) + 1, int(win.left) - 1, int(win.right) - 1),
             held(std::floor(miny) - 1, int(win.top), int(win.bottom)),
             held(std::ceil(maxy) + 1, int(win.top) - 1, int(win.bottom) - 1) };
}

bool drawable(const NeedleImage &needle, const NeedleMatrix &m)
{
    return needle.width > 0 && needle.height > 0 && std::fabs(m.xx * m.yy - m.xy * m.yx) > 1e-9;
}

} // namespace

Box needle_box(const Image &dst, const NeedleImage &needle, double px, double py, double ox, double oy,
               const NeedleMatrix &m, const Box *clip)
{
    if (!drawable(needle, m))
        return {};
    const Reach r = needle_reach(needle.width, needle.height, px, py, ox, oy, m, window(dst, clip));
    if (r.x0 > r.x1 || r.y0 > r.y1)
        return {};
    return { r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1 };
}

void draw_needle(Image &dst, const NeedleImage &needle, double px, double py, double ox, double oy,
                 const NeedleMatrix &m, const Box *clip, const Box *only)
{
    if (!drawable(needle, m))
        return;
    const Window win = window(dst, clip);
    const int w = needle.width, h = needle.height, pw = w + 2;
    const double det = m.xx * m.yy - m.xy * m.yx;
    // From the picture back into the bitmap.
    const double ixx = m.yy / det, ixy = -m.xy / det, iyx = -m.yx / det, iyy = m.xx / det;
    const Reach r = needle_reach(w, h, px, py, ox, oy, m, win);
    const int x0 = r.x0, x1 = r.x1;
    if (x0 > x1 || r.y0 > r.y1)
        return;
    // Rows and columns outside only are skipped, not moved: each row still
    // starts from x0, so every pixel drawn comes out as in a whole draw.
    const Window part = only ? window(dst, only) : win;
    const int y0 = std::max<int>(r.y0, int(part.top)), y1 = std::min<int>(r.y1, int(part.bottom) - 1);

    // Source positions in fixed point, stepped along each row; in 32 bits
    // when every position a row reaches fits, much cheaper on the 32-bit
    // processor the host runs on.
    const int64_t step_x = fixed(ixx), step_y = fixed(iyx);
    const int64_t limit = int64_t(1) << 30;
    const bool narrow = w < 16384 && h < 16384 && std::abs(step_x) < limit && std::abs(step_y) < limit;
    for (int y = y0; y <= y1; ++y) {
        const double dx = x0 + 0.5 - px, dy = y + 0.5 - py;
        int64_t sx = fixed(ox + ixx * dx + ixy * dy - 0.5), sy = fixed(oy + iyx * dx + iyy * dy - 0.5);
        // Only the stretch of the row whose texels can touch the needle.
        const int64_t one = int64_t(1) << FIXED_BITS;
        int64_t first = std::max<int64_t>(0, part.left - x0), last = std::min<int64_t>(x1, part.right - 1) - x0;
        keep_within(sx, step_x, -one, int64_t(w) * one, first, last);
        keep_within(sy, step_y, -one, int64_t(h) * one, first, last);
        sx += step_x * first;
        sy += step_y * first;
        uint32_t *out = &dst.pixels[size_t(y) * size_t(dst.width)];
        if (narrow)
            needle_row<int32_t>(out, x0 + int(first), x0 + int(last), int32_t(sx), int32_t(sy), int32_t(step_x),
                                int32_t(step_y), needle.texels.data(), pw);
        else
            needle_row<int64_t>(out, x0 + int(first), x0 + int(last), sx, sy, step_x, step_y, needle.texels.data(), pw);
    }
}

} // namespace panelhost
