// Resampling a picture to another size, once, when a gauge is shown at a size
// other than its bitmaps' own. The colour key becomes coverage first and the
// work is done in premultiplied colour, so that the transparent black round a
// needle or a face never bleeds into its edges as a dark fringe. Shrinking
// averages the area each new pixel covers, so a thin line fades rather than
// vanishing; enlarging uses a Catmull-Rom cubic. Each axis is done on its
// own, with the filter its own factor needs; the cubic is held to the
// pixels it draws on, so it sharpens without ringing.
//
// Integer arithmetic throughout: the host runs under an emulator on some
// machines, where floating point in an inner loop costs far more than here.
#include "panelhost.h"
#include "internal.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace panelhost {

namespace {

constexpr int WEIGHT_BITS = 12;                   // a weight of 1.0 is 4096
constexpr int32_t WEIGHT_ONE = 1 << WEIGHT_BITS;
// Premultiplied channels count in 255ths of 255ths: alpha 1.0 is 255 * 255.
constexpr int64_t ONE = 255 * 255;

// The source pixels one destination pixel draws on, and their weights.
struct Taps {
    int first = 0;
    std::vector<int32_t> weights;                 // summing to WEIGHT_ONE
};

double catmull_rom(double t)
{
    t = std::fabs(t);
    if (t < 1.0)
        return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0)
        return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

// Weights in fixed point that sum exactly to one: what rounding leaves over
// goes to the heaviest tap.
Taps fixed_taps(int first, const std::vector<double> &w, int from)
{
    double sum = 0.0;
    for (double v : w)
        sum += v;
    Taps t;
    // Taps that fall off the picture lean on its edge pixel.
    std::vector<double> folded(size_t(from), 0.0);
    int lo = from, hi = -1;
    for (size_t k = 0; k < w.size(); ++k) {
        const int i = std::clamp(first + int(k), 0, from - 1);
        folded[size_t(i)] += w[k] / sum;
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    }
    t.first = lo;
    int32_t total = 0;
    size_t heaviest = 0;
    for (int i = lo; i <= hi; ++i) {
        t.weights.push_back(int32_t(std::lround(folded[size_t(i)] * WEIGHT_ONE)));
        total += t.weights.back();
        if (std::abs(t.weights.back()) > std::abs(t.weights[heaviest]))
            heaviest = t.weights.size() - 1;
    }
    t.weights[heaviest] += WEIGHT_ONE - total;
    return t;
}

// The taps of every destination pixel along one axis of from pixels made to.
std::vector<Taps> axis_taps(int from, int to)
{
    std::vector<Taps> taps(static_cast<size_t>(to));
    const double ratio = double(from) / double(to);
    for (int d = 0; d < to; ++d) {
        std::vector<double> w;
        int first = 0;
        if (to < from) {
            // The span [d, d + 1) of the new pixel, in source pixels: each
            // source pixel weighs as much as it lies inside it.
            const double a = d * ratio, b = (d + 1) * ratio;
            first = int(std::floor(a));
            for (int s = first; s < b; ++s)
                w.push_back(std::min(b, s + 1.0) - std::max(a, double(s)));
        } else {
            // The new pixel's centre in source pixels, and the four nearest.
            const double centre = (d + 0.5) * ratio - 0.5;
            first = int(std::floor(centre)) - 1;
            for (int s = first; s < first + 4; ++s)
                w.push_back(catmull_rom(centre - s));
        }
        taps[size_t(d)] = fixed_taps(first, w, from);
    }
    return taps;
}

// A premultiplied pixel, one int per channel, in units of 1 / ONE.
struct Wide {
    int32_t a, r, g, b;
};

// A weighted sum of pixels, its coverage held to the least and the most
// coverage among them and its colour (straight, not premultiplied) to the
// least and the most of each colour channel among them: the cubic's lobes
// sharpen an edge but would otherwise ring past it, a dark halo beside a
// bright line, and a pixel of one colour would change colour at an edge.
struct Sum {
    int64_t a = 0, c[3] = { 0, 0, 0 };
    int32_t lo_a = INT32_MAX, hi_a = INT32_MIN;
    int64_t lo[3] = { ONE, ONE, ONE }, hi[3] = { 0, 0, 0 };   // straight colour, in 1 / ONE

    void add(const Wide &p, int64_t w)
    {
        const int32_t channels[3] = { p.r, p.g, p.b };
        a += p.a * w;
        lo_a = std::min(lo_a, p.a);
        hi_a = std::max(hi_a, p.a);
        for (int k = 0; k < 3; ++k) {
            c[k] += channels[k] * w;
            if (p.a > 0) {
                const int64_t straight = int64_t(channels[k]) * ONE / p.a;
                lo[k] = std::min(lo[k], straight);
                hi[k] = std::max(hi[k], straight);
            }
        }
    }
    Wide result() const
    {
        const int32_t alpha = int32_t(std::clamp<int64_t>((a + WEIGHT_ONE / 2) >> WEIGHT_BITS, lo_a, hi_a));
        if (alpha <= 0)
            return { 0, 0, 0, 0 };
        int32_t out[3];
        for (int k = 0; k < 3; ++k) {
            const int64_t straight = a > 0 ? std::clamp<int64_t>(c[k] * ONE / a, lo[k], hi[k]) : (lo[k] + hi[k]) / 2;
            out[k] = int32_t((straight * alpha + ONE / 2) / ONE);
        }
        return { alpha, out[0], out[1], out[2] };
    }
};

} // namespace

Image resample(const Image &src, int width, int height, bool key)
{
    if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0)
        return Image(std::max(width, 0), std::max(height, 0));

    // Premultiplied, the key colour fully transparent.
    std::vector<Wide> in(src.pixels.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const uint32_t p = src.pixels[i];
        const int32_t a = key && (p & RGB_MASK) == KEY_COLOUR ? 0 : int32_t(p >> 24);
        in[i] = { a * 255, int32_t(p >> 16 & 0xFF) * a, int32_t(p >> 8 & 0xFF) * a, int32_t(p & 0xFF) * a };
    }

    // Rows first, into width x src.height.
    const std::vector<Taps> across = axis_taps(src.width, width);
    std::vector<Wide> middle(size_t(width) * size_t(src.height));
    for (int y = 0; y < src.height; ++y) {
        const Wide *row = &in[size_t(y) * size_t(src.width)];
        Wide *out = &middle[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            const Taps &t = across[size_t(x)];
            Sum sum;
            for (size_t k = 0; k < t.weights.size(); ++k)
                sum.add(row[t.first + int(k)], t.weights[k]);
            out[x] = sum.result();
        }
    }

    // Then columns, into the picture, back to straight colour.
    const std::vector<Taps> down = axis_taps(src.height, height);
    Image result(width, height);
    for (int y = 0; y < height; ++y) {
        const Taps &t = down[size_t(y)];
        uint32_t *out = &result.pixels[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x) {
            Sum sum;
            for (size_t k = 0; k < t.weights.size(); ++k)
                sum.add(middle[size_t(t.first + int(k)) * size_t(width) + size_t(x)], t.weights[k]);
            const Wide p = sum.result();
            const int64_t a = p.a;
            const int64_t alpha8 = (a * 255 + ONE / 2) / ONE;
            if (alpha8 == 0) {
                out[x] = 0;
                continue;
            }
            uint32_t pixel = uint32_t(alpha8) << 24;
            int shift = 16;
            for (const int64_t c : { p.r, p.g, p.b }) {
                pixel |= uint32_t(std::min<int64_t>((c * 255 + a / 2) / a, 255)) << shift;
                shift -= 8;
            }
            out[x] = pixel;
        }
    }
    return result;
}

namespace {

// The pixel that holds the centre of pixel v once scaled by f.
int32_t scaled_pixel(int32_t v, double f) { return int32_t(std::floor((v + 0.5) * f)); }
// The first pixel from which edge v (between pixels) starts once scaled by f.
int32_t scaled_edge(int32_t v, double f) { return int32_t(std::lround(v * f)); }

} // namespace

Model scaled_model(const Model &model, int width, int height)
{
    Model m = model;
    const Image &background = model.background();
    const double fx = double(width) / background.width, fy = double(height) / background.height;
    const double even = std::min(fx, fy);
    m.bitmaps.clear();
    for (ElementModel &e : m.elements) {
        const bool key = (e.image_flags & IMAGE_USE_TRANSPARENCY) != 0;
        for (uint32_t k = 0; k < e.image_count(); ++k) {
            const uint32_t id = e.resource_id + k;
            const Image &own = model.bitmaps.at(id);
            if (m.bitmaps.count(id))
                continue;                 // a bitmap two elements share is made for the first
            int w = 0, h = 0;
            if (e.type == ELEMENT_TYPE_NEEDLE) {
                w = int(std::lround(own.width * even)), h = int(std::lround(own.height * even));
            } else {
                w = scaled_edge(e.position.x + own.width, fx) - scaled_edge(e.position.x, fx);
                h = scaled_edge(e.position.y + own.height, fy) - scaled_edge(e.position.y, fy);
            }
            m.bitmaps[id] = resample(own, std::max(w, 1), std::max(h, 1), key);
        }
        if (e.type == ELEMENT_TYPE_NEEDLE) {
            const Image &own = model.bitmaps.at(e.resource_id), &made = m.bitmaps.at(e.resource_id);
            e.position = { scaled_pixel(e.position.x, fx), scaled_pixel(e.position.y, fy) };
            e.offset = { scaled_pixel(e.offset.x, double(made.width) / own.width),
                         scaled_pixel(e.offset.y, double(made.height) / own.height) };
            for (ScaleEntry &entry : e.scale)
                entry.point = { scaled_pixel(entry.point.x, fx), scaled_pixel(entry.point.y, fy) };
        } else {
            e.position = { scaled_edge(e.position.x, fx), scaled_edge(e.position.y, fy) };
        }
    }
    for (MouseArea &a : m.mouse) {
        if (a.kind != MOUSE_RECT_CHILD)
            continue;
        const Box own = a.box;
        a.box.x = scaled_edge(own.x, fx);
        a.box.y = scaled_edge(own.y, fy);
        a.box.width = std::max(1, scaled_edge(int32_t(int64_t(own.x) + own.width), fx) - a.box.x);
        a.box.height = std::max(1, scaled_edge(int32_t(int64_t(own.y) + own.height), fy) - a.box.y);
    }
    return m;
}

} // namespace panelhost
