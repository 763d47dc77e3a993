// Measuring where a needle stands on one picture of the gauge: its axis
// fitted through the pixels in which the picture differs from the face drawn
// without it.
#include "calibrate_geometry.h"

#include <algorithm>

namespace panelhost {

using namespace calibration;

// ---------------------------------------------------------------- measuring the needle

double NeedleLine::bearing_at(Point pivot, double r) const
{
    return crossing_bearing(centre_of(pivot), Line{ x, y, dx, dy }, r, dx, dy);
}

NeedleLine measure_needle(const Image &picture, const Image &face, Point pivot)
{
    if (picture.width != face.width || picture.height != face.height)
        throw Error("the needle's picture and the face differ in size");
    const Vec o = centre_of(pivot);
    struct Changed {
        double x, y, w;
    };
    std::vector<Changed> changed;
    double sum_x = 0.0, sum_y = 0.0, w_max = 0.0;
    const size_t row_bytes = size_t(face.width) * sizeof(uint32_t);
    for (int y = 0; y < face.height; ++y) {
        const size_t row = size_t(y) * size_t(face.width);
        if (!memcmp(picture.pixels.data() + row, face.pixels.data() + row, row_bytes))
            continue;
        for (int x = 0; x < face.width; ++x) {
            const uint32_t a = picture.at(x, y), b = face.at(x, y);
            if (a == b)
                continue;
            // Colour weighed by opacity, so a needle over the transparent
            // surround counts as much as one over the face.
            double d2 = 0.0;
            for (int shift = 0; shift < 24; shift += 8) {
                const double ca = double(a >> shift & 0xFF) * double(a >> 24) / 255.0;
                const double cb = double(b >> shift & 0xFF) * double(b >> 24) / 255.0;
                d2 += (ca - cb) * (ca - cb);
            }
            const double da = double(a >> 24) - double(b >> 24);
            const double w = sqrt(d2 + da * da);
            if (w < 8.0)
                continue;
            changed.push_back({ x + 0.5, y + 0.5, w });
            sum_x += w * (x + 0.5 - o.x);
            sum_y += w * (y + 0.5 - o.y);
            w_max = std::max(w_max, w);
        }
    }
    const double sum = hypot(sum_x, sum_y);
    if (changed.empty() || !(sum > 0.0))
        throw Error("the needle cannot be seen on the face");
    // The longer arm, the one from the pivot to the tip, outweighs any tail.
    const double ux = sum_x / sum, uy = sum_y / sum;
    const double cone = cos(radians(30.0));
    auto along = [&](const Changed &c, double &r) {
        const double vx = c.x - o.x, vy = c.y - o.y;
        r = hypot(vx, vy);
        return r > 0.0 && (vx * ux + vy * uy) >= cone * r;
    };
    double tip = 0.0;
    for (const Changed &c : changed) {
        double r;
        if (c.w >= 0.1 * w_max && along(c, r))
            tip = std::max(tip, r);
    }
    // Centres of the needle's cross-section ring by ring over its outer half,
    // where neither hub nor tail lies, then the axis through them.
    const int first = int(0.45 * tip), last = int(tip - 1.5);
    if (last - first < 3)
        throw Error("the needle is too short to measure (" + std::to_string(int(tip)) + " pixels)");
    const size_t ring_count = size_t(last - first + 1);
    std::vector<Weighted> rings(ring_count, { 0.0, 0.0, 0.0 });
    for (const Changed &c : changed) {
        double r;
        if (!along(c, r) || r < first || r >= last + 1)
            continue;
        Weighted &ring = rings[size_t(int(r) - first)];
        ring.x += c.w * c.x, ring.y += c.w * c.y, ring.w += c.w;
    }
    // The axis through the ring centres, once more without those far off it.
    auto axis_through = [&](const std::vector<bool> &shadowed) -> std::optional<Line> {
        std::vector<Weighted> centres;
        for (size_t i = 0; i < ring_count; ++i)
            if (rings[i].w > 0.0 && !shadowed[i])
                centres.push_back({ rings[i].x / rings[i].w, rings[i].y / rings[i].w, rings[i].w });
        std::optional<Line> axis = fit_line(centres);
        if (!axis || centres.size() < 3)
            return axis;
        std::vector<double> residuals;
        for (const Weighted &c : centres)
            residuals.push_back(fabs((c.x - axis->x) * axis->dy - (c.y - axis->y) * axis->dx));
        std::vector<double> sorted = residuals;
        std::sort(sorted.begin(), sorted.end());
        const double limit = std::max(0.2, 3.0 * sorted[sorted.size() / 2]);
        std::vector<Weighted> kept;
        for (size_t i = 0; i < centres.size(); ++i)
            if (residuals[i] <= limit)
                kept.push_back(centres[i]);
        return kept.size() >= 3 ? fit_line(kept) : axis;
    };
    std::vector<bool> shadowed(ring_count, false);
    std::optional<Line> axis = axis_through(shadowed);
    if (!axis)
        throw Error("the needle cannot be seen on the face");

    // Where the face under the needle has the needle's own colour (a white
    // numeral under a white needle), part of the needle cannot be seen and
    // its ring's centre is pulled aside: those rings are left out.
    std::vector<Rgb> needle_colours, under_colours;
    double half_width = 0.0;
    for (const Changed &c : changed) {
        double r;
        if (!along(c, r) || r < first || r >= last + 1)
            continue;
        const double lateral = fabs((c.x - axis->x) * axis->dy - (c.y - axis->y) * axis->dx);
        if (c.w >= 0.3 * w_max)
            half_width = std::max(half_width, lateral);
        if (c.w >= 0.7 * w_max) {
            needle_colours.push_back(seen(picture.at(int(c.x), int(c.y))));
            under_colours.push_back(seen(face.at(int(c.x), int(c.y))));
        }
    }
    if (!needle_colours.empty()) {
        const Rgb ink = median_colour(needle_colours);
        const float alike = 0.35f * distance(ink, median_colour(under_colours));
        // Half-pixel steps along the strip the needle covers.
        const double reach = half_width + 1.5;
        const double ax = axis->dx * (axis->dx * ux + axis->dy * uy >= 0.0 ? 1.0 : -1.0);
        const double ay = axis->dy * (axis->dx * ux + axis->dy * uy >= 0.0 ? 1.0 : -1.0);
        const double t0 = (o.x - axis->x) * ax + (o.y - axis->y) * ay;   // the pivot's place along the axis
        for (double t = first; t < last + 1; t += 0.5)
            for (double lateral = -reach; lateral <= reach; lateral += 0.5) {
                const double qx = axis->x + (t0 + t) * ax - lateral * ay, qy = axis->y + (t0 + t) * ay + lateral * ax;
                const int x = int(floor(qx)), y = int(floor(qy));
                if (x < 0 || y < 0 || x >= face.width || y >= face.height)
                    continue;
                const double r = hypot(x + 0.5 - o.x, y + 0.5 - o.y);
                if (r >= first && r < last + 1 && distance(seen(face.at(x, y)), ink) < alike)
                    shadowed[size_t(int(r) - first)] = true;
            }
        const size_t clear = size_t(std::count(shadowed.begin(), shadowed.end(), false));
        if (clear >= std::max<size_t>(5, ring_count / 4))
            axis = axis_through(shadowed);
    }
    NeedleLine n;
    n.x = axis->x;
    n.y = axis->y;
    const bool outward = axis->dx * ux + axis->dy * uy >= 0.0;
    n.dx = outward ? axis->dx : -axis->dx;
    n.dy = outward ? axis->dy : -axis->dy;
    n.tip_radius = tip;
    return n;
}

} // namespace panelhost
