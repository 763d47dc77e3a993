// The calibration: does a needle read true against its printed dial? The
// radial marks are found on the face from the picture alone, each mark gets
// its value from the needle's scale table (or from the designer's marks
// file), and the host draws the needle at every mark's value, driven through
// the gauge's own variable, so that the value callback, the host's
// interpolation, the needle bitmap's pivot and the drawing are all part of
// what is measured on the picture.
#include "designer.h"

#include <toml.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace panelhost {

namespace {

constexpr double PI = 3.14159265358979323846;

double radians(double degrees) { return degrees * PI / 180.0; }
double degrees(double radians) { return radians * 180.0 / PI; }
double wrap360(double d)
{
    d = fmod(d, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}
// A turn in (-180, 180]: positive is clockwise.
double signed_turn(double d)
{
    d = wrap360(d);
    return d > 180.0 ? d - 360.0 : d;
}

struct Vec {
    double x = 0.0, y = 0.0;
};
// Pixels are unit squares; a pivot turns about its pixel's centre, as the host draws.
Vec centre_of(Point p) { return { p.x + 0.5, p.y + 0.5 }; }
double bearing_from(Vec o, double x, double y) { return wrap360(degrees(atan2(x - o.x, -(y - o.y)))); }
Vec at_bearing(Vec o, double r, double b) { return { o.x + r * sin(radians(b)), o.y - r * cos(radians(b)) }; }

// A straight line by weighted total least squares through points (x, y, weight).
struct Line {
    double x = 0.0, y = 0.0, dx = 1.0, dy = 0.0;
};
struct Weighted {
    double x, y, w;
};
std::optional<Line> fit_line(const std::vector<Weighted> &points)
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
double crossing_bearing(Vec o, const Line &l, double r, double side_x, double side_y)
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

// ---------------------------------------------------------------- the face in polar form

// The face is read on rings about the pivot, a quarter degree apart along each.
constexpr int BINS = 1440;
constexpr double BIN_DEGREES = 360.0 / BINS;
// The face behind the marks is the median along a stretch of each ring this
// many pixels either side: marks are narrow and cover less than half of it.
constexpr double BEHIND_HALF_WIDTH = 24.0;
constexpr int TRACK_RINGS_MIN = 3;        // a mark is at least this many pixels long

struct Rgb {
    float r = 0, g = 0, b = 0;
};
float distance(Rgb a, Rgb b)
{
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return sqrtf(dr * dr + dg * dg + db * db);
}

int wrap_bin(int k) { return ((k % BINS) + BINS) % BINS; }
double bin_gap(double a, double b)
{
    const double d = fabs(a - b);
    return std::min(d, BINS - d);
}

// The face sampled on rings r0..r1 (pixels from the pivot's centre), and the
// face behind its marks: per channel, the running median along each ring,
// which takes away narrow marks, darker or lighter than around them, and
// keeps wide shapes (a coloured arc, the disc's edge) with their edges.
struct Polar {
    Vec o;
    int r0 = 0, r1 = -1;
    std::vector<Rgb> sample, behind;
    std::vector<uint8_t> valid;

    int rings() const { return r1 - r0 + 1; }
    size_t at(int ring, int k) const { return size_t(ring) * BINS + size_t(k); }
};

// Bilinear colour at (x, y) of an opaque part of the picture.
bool sample_at(const Image &img, double x, double y, Rgb &out)
{
    const double u = x - 0.5, v = y - 0.5;
    const int i = int(floor(u)), j = int(floor(v));
    if (i < 0 || j < 0 || i + 1 >= img.width || j + 1 >= img.height)
        return false;
    const double fx = u - i, fy = v - j;
    const uint32_t p[4] = { img.at(i, j), img.at(i + 1, j), img.at(i, j + 1), img.at(i + 1, j + 1) };
    const double w[4] = { (1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy };
    double r = 0, g = 0, b = 0;
    for (int k = 0; k < 4; ++k) {
        if ((p[k] >> 24) != 0xFF)
            return false;
        r += w[k] * double(p[k] >> 16 & 0xFF), g += w[k] * double(p[k] >> 8 & 0xFF), b += w[k] * double(p[k] & 0xFF);
    }
    out = { float(r), float(g), float(b) };
    return true;
}

// The running median of one channel along a ring, over bins k - h .. k + h,
// skipping samples off the face; a histogram of the 256 levels keeps it
// cheap at every step.
void sliding_median(const float *in, const uint8_t *valid, int h, float *out)
{
    int hist[256] = {};
    int count = 0, m = 0, below = 0;    // median level, and samples below it
    auto level = [&](int k) { return std::clamp(int(lroundf(in[k])), 0, 255); };
    auto add = [&](int k, int sign) {
        if (!valid[k])
            return;
        const int v = level(k);
        hist[v] += sign;
        count += sign;
        if (v < m)
            below += sign;
    };
    for (int e = -h; e < h; ++e)
        add(wrap_bin(e), 1);
    for (int k = 0; k < BINS; ++k) {
        add(wrap_bin(k + h), 1);
        if (k > 0)
            add(wrap_bin(k - h - 1), -1);
        if (count == 0) {
            out[k] = in[k];
            continue;
        }
        const int target = (count - 1) / 2;
        while (below > target)
            below -= hist[--m];
        while (below + hist[m] <= target)
            below += hist[m++];
        out[k] = float(m);
    }
}

Polar polar_face(const Image &face, Vec o, int r0, int r1)
{
    Polar p;
    p.o = o;
    p.r0 = r0;
    p.r1 = r1;
    const size_t n = size_t(std::max(0, p.rings())) * BINS;
    p.sample.resize(n);
    p.behind.resize(n);
    p.valid.assign(n, 0);
    std::vector<float> channel(BINS), behind(BINS);
    for (int ring = 0; ring < p.rings(); ++ring) {
        const double r = r0 + ring;
        for (int k = 0; k < BINS; ++k) {
            const Vec q = at_bearing(o, r, k * BIN_DEGREES);
            p.valid[p.at(ring, k)] = sample_at(face, q.x, q.y, p.sample[p.at(ring, k)]);
        }
        const int h = std::clamp(int(ceil(BEHIND_HALF_WIDTH / (r * radians(BIN_DEGREES)))), 1, BINS / 8);
        const uint8_t *valid = &p.valid[p.at(ring, 0)];
        for (int c = 0; c < 3; ++c) {
            float Rgb::*field = c == 0 ? &Rgb::r : c == 1 ? &Rgb::g : &Rgb::b;
            for (int k = 0; k < BINS; ++k)
                channel[size_t(k)] = p.sample[p.at(ring, k)].*field;
            sliding_median(channel.data(), valid, h, behind.data());
            for (int k = 0; k < BINS; ++k)
                p.behind[p.at(ring, k)].*field = behind[size_t(k)];
        }
    }
    return p;
}

// ---------------------------------------------------------------- peaks and tracks

struct Peak {
    int ring = 0;
    double bin = 0.0;                 // contrast-weighted centre, in [0, BINS)
    float height = 0.0f;
    Rgb colour;                       // of the face at the peak's highest sample
    float width = 0.0f;               // bins at or above half its height
};

// The narrow bumps of one ring's contrast profile above tau. A bump with two
// tops is two peaks when the valley between them falls well below the lower.
std::vector<Peak> ring_peaks(const std::vector<float> &c, const Rgb *colour, int ring, float tau)
{
    std::vector<Peak> peaks;
    int start = -1;
    for (int k = 0; k < BINS && start < 0; ++k)
        if (c[size_t(k)] < tau)
            start = k;
    if (start < 0)
        return peaks;                 // the whole ring is one colour apart: no marks
    auto value = [&](int e) { return c[size_t(wrap_bin(e))]; };
    struct Segment {
        int begin, end, top;          // extended bins, end exclusive
    };
    for (int e = start; e < start + BINS;) {
        if (value(e) < tau) {
            ++e;
            continue;
        }
        const int begin = e;
        while (e < start + BINS && value(e) >= tau)
            ++e;
        const int end = e;
        // Split at every local minimum, then merge back across shallow valleys.
        std::vector<Segment> segments;
        int seg_begin = begin, top = begin;
        for (int k = begin; k < end; ++k) {
            if (value(k) > value(top))
                top = k;
            const bool valley = k > begin && k + 1 < end && value(k) < value(k - 1) && value(k) <= value(k + 1);
            if (valley) {
                segments.push_back({ seg_begin, k, top });
                seg_begin = k;
                top = k;
            }
        }
        segments.push_back({ seg_begin, end, top });
        std::vector<Segment> merged;
        for (const Segment &s : segments) {
            merged.push_back(s);
            while (merged.size() >= 2) {
                Segment &a = merged[merged.size() - 2];
                const Segment &b = merged.back();
                const float low = std::min(value(a.top), value(b.top));
                if (value(b.begin) < 0.7f * low)
                    break;
                a.end = b.end;
                if (value(b.top) > value(a.top))
                    a.top = b.top;
                merged.pop_back();
            }
        }
        for (const Segment &s : merged) {
            const float half = 0.5f * value(s.top);
            double sw = 0.0, sk = 0.0;
            int width = 0;
            for (int k = s.begin; k < s.end; ++k)
                if (value(k) >= half) {
                    sw += value(k);
                    sk += value(k) * k;
                    ++width;
                }
            Peak p;
            p.ring = ring;
            p.bin = fmod(sk / sw + BINS, double(BINS));
            p.height = value(s.top);
            p.colour = colour[wrap_bin(s.top)];
            p.width = float(width);
            peaks.push_back(p);
        }
    }
    return peaks;
}

struct Track {
    std::vector<Peak> peaks;          // one per ring, rings in order
    int first() const { return peaks.front().ring; }
    int last() const { return peaks.back().ring; }
    bool alive_at(int ring) const { return first() <= ring && ring <= last(); }
    const Peak &highest() const
    {
        return *std::max_element(peaks.begin(), peaks.end(),
                                 [](const Peak &a, const Peak &b) { return a.height < b.height; });
    }
};

// How outermost a mark's centre may wander from one ring to the next: marks are
// radial about the dial's centre, which need not be the pivot.
double link_bins(double r) { return std::max(3.0, 1.5 / (r * radians(BIN_DEGREES))); }

// Peaks of consecutive rings at nearly one bearing, joined into tracks.
std::vector<Track> tracks_of(const Polar &p, const std::vector<float> &contrast, float tau)
{
    std::vector<Track> tracks;
    std::vector<size_t> open;         // tracks that reached the previous ring
    std::vector<float> c(BINS);
    for (int ring = 0; ring < p.rings(); ++ring) {
        std::copy_n(&contrast[p.at(ring, 0)], BINS, c.begin());
        std::vector<Peak> peaks = ring_peaks(c, &p.sample[p.at(ring, 0)], ring, tau);
        const double tol = link_bins(p.r0 + ring);
        struct Pair {
            double gap;
            size_t peak, track;
        };
        std::vector<Pair> pairs;
        for (size_t i = 0; i < peaks.size(); ++i)
            for (size_t t : open) {
                const double gap = bin_gap(peaks[i].bin, tracks[t].peaks.back().bin);
                if (gap <= tol)
                    pairs.push_back({ gap, i, t });
            }
        std::sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.gap < b.gap; });
        std::vector<bool> peak_taken(peaks.size(), false);
        std::vector<size_t> next;
        for (const Pair &pr : pairs) {
            if (peak_taken[pr.peak] || tracks[pr.track].last() == ring)
                continue;
            peak_taken[pr.peak] = true;
            tracks[pr.track].peaks.push_back(peaks[pr.peak]);
            next.push_back(pr.track);
        }
        for (size_t i = 0; i < peaks.size(); ++i)
            if (!peak_taken[i]) {
                tracks.push_back({ { peaks[i] } });
                next.push_back(tracks.size() - 1);
            }
        open = next;
    }
    std::vector<Track> kept;
    for (Track &t : tracks)
        if (t.last() - t.first() + 1 >= TRACK_RINGS_MIN)
            kept.push_back(std::move(t));
    return kept;
}

// The tracks that make the ring of marks: those through the ring, near the
// needle's tip, that most tracks cross; a mark broken in two along its
// length is joined again.
std::vector<Track> ring_of_marks(const Polar &p, std::vector<Track> tracks, double tip_radius)
{
    const int lo = std::max(0, int(floor(tip_radius - std::max(3.0, 0.1 * tip_radius))) - p.r0);
    const int hi = std::min(p.rings() - 1, int(ceil(tip_radius + 0.3 * tip_radius)) - p.r0);
    int best = -1;
    size_t best_count = 0;
    for (int ring = lo; ring <= hi; ++ring) {
        const size_t count = size_t(std::count_if(tracks.begin(), tracks.end(),
                                                  [&](const Track &t) { return t.alive_at(ring); }));
        const double from_tip = fabs(p.r0 + ring - tip_radius);
        if (count > best_count || (count == best_count && best >= 0 && from_tip < fabs(p.r0 + best - tip_radius)))
            best = ring, best_count = count;
    }
    std::vector<Track> marks;
    if (best < 0)
        return marks;
    for (Track &t : tracks)
        if (t.first() <= best + 2 && t.last() >= best - 2)
            marks.push_back(std::move(t));
    auto bin_near = [&](const Track &t) {
        const Peak *nearest = &t.peaks.front();
        for (const Peak &k : t.peaks)
            if (abs(k.ring - best) < abs(nearest->ring - best))
                nearest = &k;
        return nearest->bin;
    };
    std::sort(marks.begin(), marks.end(), [&](const Track &a, const Track &b) { return bin_near(a) < bin_near(b); });
    for (size_t i = 0; i + 1 < marks.size();) {
        Track &a = marks[i], &b = marks[i + 1];
        const bool apart = a.last() < b.first() || b.last() < a.first();
        if (apart && bin_gap(bin_near(a), bin_near(b)) <= 2 * link_bins(p.r0 + best)) {
            Track joined;
            joined.peaks = a.peaks;
            joined.peaks.insert(joined.peaks.end(), b.peaks.begin(), b.peaks.end());
            std::sort(joined.peaks.begin(), joined.peaks.end(),
                      [](const Peak &x, const Peak &y) { return x.ring < y.ring; });
            a = std::move(joined);
            marks.erase(marks.begin() + long(i) + 1);
        } else {
            ++i;
        }
    }
    return marks;
}

float percentile(std::vector<float> v, double q)
{
    if (v.empty())
        return 0.0f;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// A pixel's colour weighed by its opacity: a transparent one is black.
Rgb seen(uint32_t p)
{
    const float a = float(p >> 24) / 255.0f;
    return { float(p >> 16 & 0xFF) * a, float(p >> 8 & 0xFF) * a, float(p & 0xFF) * a };
}

Rgb median_colour(const std::vector<Rgb> &colours)
{
    std::vector<float> r, g, b;
    for (const Rgb &c : colours)
        r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
    return { percentile(r, 0.5), percentile(g, 0.5), percentile(b, 0.5) };
}

} // namespace

// ---------------------------------------------------------------- finding the marks

std::vector<PrintedMark> find_marks(const Image &face, Point pivot, double tip_radius)
{
    const Vec o = centre_of(pivot);
    double reach = 0.0;
    for (const Vec corner : { Vec{ 0, 0 }, Vec{ double(face.width), 0 }, Vec{ 0, double(face.height) },
                              Vec{ double(face.width), double(face.height) } })
        reach = std::max(reach, hypot(corner.x - o.x, corner.y - o.y));
    const int r0 = std::max(3, int(0.5 * tip_radius)), r1 = int(std::min(1.5 * tip_radius + 2, reach));
    std::vector<PrintedMark> found;
    if (r1 - r0 < TRACK_RINGS_MIN)
        return found;
    const Polar p = polar_face(face, o, r0, r1);

    // First by plain contrast, to learn the colour the marks are printed in.
    std::vector<float> contrast(p.sample.size(), 0.0f);
    for (size_t i = 0; i < contrast.size(); ++i)
        if (p.valid[i])
            contrast[i] = distance(p.sample[i], p.behind[i]);
    const float tau = 0.35f * percentile(contrast, 0.99);
    if (!(tau > 8.0f))
        return found;
    std::vector<Track> first = ring_of_marks(p, tracks_of(p, contrast, tau), tip_radius);
    if (first.empty())
        return found;
    std::vector<Rgb> colours;
    for (const Track &t : first)
        colours.push_back(t.highest().colour);
    const Rgb ink = median_colour(colours);

    // Then by how outermost each sample stands from the face behind it towards that
    // colour, and how little it strays from the way there: a mark of another
    // colour (a red range mark beside a white tick) scores nothing.
    std::vector<float> apart;
    for (size_t i = 0; i < p.sample.size(); ++i)
        if (p.valid[i])
            apart.push_back(distance(ink, p.behind[i]));
    const float apart_min = 0.25f * percentile(apart, 0.5);
    for (size_t i = 0; i < contrast.size(); ++i) {
        contrast[i] = 0.0f;
        if (!p.valid[i])
            continue;
        const Rgb b = p.behind[i], s = p.sample[i];
        const float mx = ink.r - b.r, my = ink.g - b.g, mz = ink.b - b.b;
        const float mm = mx * mx + my * my + mz * mz;
        if (mm < apart_min * apart_min || mm <= 0.0f)
            continue;
        const float vx = s.r - b.r, vy = s.g - b.g, vz = s.b - b.b;
        const float t = std::clamp((vx * mx + vy * my + vz * mz) / mm, 0.0f, 1.0f);
        const float ox = vx - t * mx, oy = vy - t * my, oz = vz - t * mz;
        const float stray = sqrtf((ox * ox + oy * oy + oz * oz) / mm);
        contrast[i] = std::max(0.0f, t - 2.0f * stray);
    }
    const std::vector<Track> marks = ring_of_marks(p, tracks_of(p, contrast, 0.4f), tip_radius);

    for (const Track &t : marks) {
        std::vector<Weighted> points;
        std::vector<float> widths;
        for (const Peak &k : t.peaks) {
            const double r = p.r0 + k.ring;
            const Vec q = at_bearing(o, r, k.bin * BIN_DEGREES);
            points.push_back({ q.x, q.y, double(k.height) });
            widths.push_back(float(k.width * r * radians(BIN_DEGREES)));
        }
        std::optional<Line> line = fit_line(points);
        if (!line)
            continue;
        // The side of the pivot the mark stands on.
        double sx = 0.0, sy = 0.0;
        for (const Weighted &w : points)
            sx += w.x - o.x, sy += w.y - o.y;
        PrintedMark m;
        m.inner = p.r0 + t.first();
        m.outer = p.r0 + t.last();
        m.reading_radius = std::clamp(tip_radius, m.inner, m.outer);
        m.bearing = crossing_bearing(o, *line, m.reading_radius, sx, sy);
        m.inner_bearing = crossing_bearing(o, *line, m.inner, sx, sy);
        m.outer_bearing = crossing_bearing(o, *line, m.outer, sx, sy);
        m.width = percentile(widths, 0.5);
        found.push_back(m);
    }

    // Long and short marks: two lengths, told apart at the widest gap between
    // them; marks all of one length are all long.
    std::vector<double> lengths;
    for (const PrintedMark &m : found)
        lengths.push_back(m.outer - m.inner);
    std::sort(lengths.begin(), lengths.end());
    double cut = -1.0;
    if (lengths.size() >= 2 && lengths.back() - lengths.front() >= 2.0 && lengths.back() >= 1.15 * lengths.front()) {
        size_t at = 0;
        for (size_t i = 0; i + 1 < lengths.size(); ++i)
            if (lengths[i + 1] - lengths[i] > lengths[at + 1] - lengths[at])
                at = i;
        cut = 0.5 * (lengths[at] + lengths[at + 1]);
    }
    for (PrintedMark &m : found)
        m.long_mark = m.outer - m.inner > cut;
    std::sort(found.begin(), found.end(), [](const PrintedMark &a, const PrintedMark &b) { return a.bearing < b.bearing; });
    return found;
}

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

// ---------------------------------------------------------------- measuring the needle

namespace {

// The face as the gauge draws it without the needle being measured: the
// background, the static images, the icons and the other needles as they
// stand; without any needle when none is named.
Image face_without(const Model &m, const Gauge &gauge, const ElementModel *left_out)
{
    Image face(m.background().width, m.background().height);
    for (const ElementModel &e : m.elements) {
        if (&e == left_out || (!left_out && e.type == ELEMENT_TYPE_NEEDLE))
            continue;
        const bool key = (e.image_flags & IMAGE_USE_TRANSPARENCY) != 0;
        if (e.type == ELEMENT_TYPE_NEEDLE)
            draw_needle(face, m.image_of(e), e.position, e.offset, needle_bearing(e, gauge.displayed_value(e)), key);
        else if (e.type == ELEMENT_TYPE_ICON)
            blit(face, m.image_of(e, icon_picture(e, gauge.displayed_value(e))), e.position.x, e.position.y, key);
        else
            blit(face, m.image_of(e), e.position.x, e.position.y, key);
    }
    return face;
}

// The background bitmap alone, its surround transparent.
Image background_alone(const Model &m)
{
    Image face(m.background().width, m.background().height);
    blit(face, m.background(), 0, 0, (m.root().image_flags & IMAGE_USE_TRANSPARENCY) != 0);
    return face;
}

std::string number(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// ---------------------------------------------------------------- the marks file

struct FileMark {
    double value = 0.0;
    std::optional<double> bearing;
    std::optional<Point> point;
    std::optional<uint32_t> needle;   // resource id; none: the gauge's only needle
    std::string where;                // "FILE:LINE"
};

std::vector<FileMark> read_marks_file(const std::string &path)
{
    std::string source;
    if (!read_file(path, source))
        throw Error(path + ": cannot be read");
    toml::table doc;
    try {
        doc = toml::parse(source, path);
    } catch (const toml::parse_error &e) {
        const auto &at = e.source().begin;
        throw Error(path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                    std::string(e.description()));
    }
    auto fault = [&](const toml::node &n, const std::string &what) {
        return Error(path + ":" + std::to_string(n.source().begin.line) + ": " + what);
    };
    for (auto &&[key, node] : doc)
        if (key != "mark")
            throw fault(node, "unknown key '" + std::string(key.str()) + "'; marks are [[mark]] tables");
    const toml::array *list = doc["mark"].as_array();
    if (!list || list->empty())
        throw Error(path + ": no [[mark]] tables");
    std::vector<FileMark> marks;
    for (const toml::node &n : *list) {
        const toml::table *t = n.as_table();
        if (!t)
            throw fault(n, "a mark is a table of value and bearing, or value and point");
        FileMark m;
        m.where = path + ":" + std::to_string(n.source().begin.line);
        for (auto &&[key, v] : *t) {
            if (key == "value" || key == "bearing") {
                std::optional<double> d = v.value<double>();
                if (!d || !std::isfinite(*d))
                    throw fault(v, std::string(key.str()) + " is not a number");
                (key == "value" ? m.value : m.bearing.emplace()) = *d;
            } else if (key == "point") {
                const toml::array *xy = v.as_array();
                std::optional<int64_t> x = xy && xy->size() == 2 ? (*xy)[0].value<int64_t>() : std::nullopt;
                std::optional<int64_t> y = xy && xy->size() == 2 ? (*xy)[1].value<int64_t>() : std::nullopt;
                if (!x || !y)
                    throw fault(v, "point is [x, y] in whole pixels of the face");
                m.point = Point{ int32_t(*x), int32_t(*y) };
            } else if (key == "needle") {
                std::optional<int64_t> id = v.value<int64_t>();
                if (!id || *id < 0 || *id > 0xFFFFFFFF)
                    throw fault(v, "needle is the needle's resource id, e.g. 0x1100");
                m.needle = uint32_t(*id);
            } else {
                throw fault(v, "unknown key '" + std::string(key.str()) + "' in a mark");
            }
        }
        if (!t->contains("value"))
            throw fault(n, "a mark needs a value");
        if (m.bearing.has_value() == m.point.has_value())
            throw fault(n, "a mark needs a bearing or a point, not both");
        marks.push_back(m);
    }
    return marks;
}

// ---------------------------------------------------------------- one needle

// Values for the found marks from the scale table: an entry's point names
// the mark nearest its bearing, when it is nearer to it than half the way to
// that mark's neighbour; the marks the needle passes between two named
// entries, turning clockwise, share the values between them evenly.
std::vector<MarkReading> readings_from_table(const ElementModel &needle, const std::vector<PrintedMark> &marks,
                                             const std::string &where)
{
    const size_t n = marks.size();
    auto gap = [](double a, double b) { return fabs(signed_turn(a - b)); };
    struct Named {
        size_t entry, mark;
    };
    std::vector<Named> named;
    for (size_t i = 0; i < needle.scale.size(); ++i) {
        const double b = bearing(needle.position, needle.scale[i].point);
        size_t j = 0;
        for (size_t k = 1; k < n; ++k)
            if (gap(marks[k].bearing, b) < gap(marks[j].bearing, b))
                j = k;
        double neighbour = 360.0;
        for (size_t k = 0; k < n; ++k)
            if (k != j)
                neighbour = std::min(neighbour, gap(marks[k].bearing, marks[j].bearing));
        if (gap(marks[j].bearing, b) >= neighbour / 2)
            continue;
        if (!named.empty() && named.back().mark == j)
            throw Error(where + ": scale entries " + std::to_string(named.back().entry) + " and " + std::to_string(i) +
                        " both stand on the mark at " + number(marks[j].bearing) + " degrees");
        named.push_back({ i, j });
    }
    if (named.size() < 2)
        throw Error(where + ": fewer than two scale entries stand on a printed mark, so the marks have no values");
    std::vector<MarkReading> out;
    auto reading = [&](size_t j, double value, bool from_table) {
        MarkReading r;
        r.value = value;
        r.printed = marks[j].bearing;
        r.radius = marks[j].reading_radius;
        r.long_mark = marks[j].long_mark;
        r.from_table = from_table;
        out.push_back(r);
    };
    reading(named[0].mark, needle.scale[named[0].entry].value, true);
    for (size_t k = 0; k + 1 < named.size(); ++k) {
        const size_t ja = named[k].mark, jb = named[k + 1].mark;
        const double va = needle.scale[named[k].entry].value, vb = needle.scale[named[k + 1].entry].value;
        const double arc = wrap360(marks[jb].bearing - marks[ja].bearing);
        std::vector<std::pair<double, size_t>> between;
        for (size_t j = 0; j < n; ++j) {
            const double along = wrap360(marks[j].bearing - marks[ja].bearing);
            if (j != ja && j != jb && along < arc)
                between.push_back({ along, j });
        }
        std::sort(between.begin(), between.end());
        for (size_t m = 0; m < between.size(); ++m)
            reading(between[m].second, va + (vb - va) * double(m + 1) / double(between.size() + 1), false);
        reading(jb, vb, true);
    }
    return out;
}

std::vector<MarkReading> readings_from_file(const ElementModel &needle, const std::vector<FileMark> &file,
                                            const std::vector<PrintedMark> &marks, double tip_radius)
{
    const Vec o = centre_of(needle.position);
    const double lo = needle.scale.front().value, hi = needle.scale.back().value;
    std::vector<MarkReading> out;
    for (const FileMark &f : file) {
        if (f.needle && *f.needle != needle.resource_id)
            continue;
        if (!(f.value >= lo && f.value <= hi))
            throw Error(f.where + ": value " + number(f.value) + " lies outside the needle's table, " + number(lo) +
                        " to " + number(hi));
        MarkReading r;
        r.value = f.value;
        if (f.point) {
            r.printed = bearing(needle.position, *f.point);
            r.radius = hypot(f.point->x + 0.5 - o.x, f.point->y + 0.5 - o.y);
        } else {
            r.printed = wrap360(*f.bearing);
            r.radius = tip_radius;
        }
        for (const PrintedMark &m : marks)
            if (fabs(signed_turn(m.bearing - r.printed)) < 1.5)
                r.long_mark = m.long_mark;
        for (const ScaleEntry &s : needle.scale)
            r.from_table = r.from_table || s.value == f.value;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const MarkReading &a, const MarkReading &b) { return a.value < b.value; });
    return out;
}

NeedleCalibration calibrate_needle(Module &module, Gauge &gauge, Simulator &sim, const ElementModel &e,
                                   const std::vector<FileMark> *file, double tolerance)
{
    const Model &m = module.model();
    const std::string where = module.path() + ": element " + hex(e.resource_id);
    NeedleCalibration c;
    c.needle = &e;
    c.pivot = e.position;
    if (e.scale.size() < 2)
        throw Error(where + ": a needle with a scale table of " + std::to_string(e.scale.size()) +
                    " entries does not turn");
    ValueDriver driver(gauge, sim, e);
    // With no other needle or icon the face stays as it is: drawn once.
    const bool alone = std::count_if(m.elements.begin(), m.elements.end(),
                                     [](const ElementModel &k) { return k.dynamic(); }) == 1;
    const Image still = face_without(m, gauge, &e);
    auto needle_now = [&]() {
        const Image picture = gauge.draw();
        return measure_needle(picture, alone ? still : face_without(m, gauge, &e), e.position);
    };
    auto needle_at = [&](double value) {
        try {
            driver.show(value);
            return needle_now();
        } catch (const Error &x) {
            throw Error(module.path() + ": " + x.what());
        }
    };

    const double lo = e.scale.front().value, hi = e.scale.back().value;
    c.tip_radius = needle_at(lo).tip_radius;
    c.marks = find_marks(background_alone(m), e.position, c.tip_radius);
    if (file) {
        c.readings = readings_from_file(e, *file, c.marks, c.tip_radius);
        if (c.readings.empty())
            throw Error(file->front().where.substr(0, file->front().where.rfind(':')) + ": no mark for element " +
                        hex(e.resource_id));
    } else {
        if (c.marks.size() < 2)
            throw Error(where + ": no printed marks found around the pivot (" + std::to_string(e.position.x) + ", " +
                        std::to_string(e.position.y) + ")");
        c.readings = readings_from_table(e, c.marks, where);
    }

    for (MarkReading &r : c.readings) {
        const NeedleLine line = needle_at(r.value);
        r.needle = line.bearing_at(e.position, r.radius);
        r.error = signed_turn(r.needle - r.printed);
        c.lines.push_back(line);
    }
    for (size_t i = 1; i < c.readings.size(); ++i)
        if (fabs(c.readings[i].error) > fabs(c.readings[c.worst].error))
            c.worst = i;

    // One way through the whole table, at the tip: at the table's ends, at
    // every mark (measured above) and halfway between.
    std::vector<std::pair<double, const NeedleLine *>> known = { { lo, nullptr }, { hi, nullptr } };
    for (size_t i = 0; i < c.readings.size(); ++i)
        known.push_back({ c.readings[i].value, &c.lines[i] });
    std::sort(known.begin(), known.end(), [](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && a.second && !b.second);
    });
    known.erase(std::unique(known.begin(), known.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
                known.end());
    std::vector<double> travel, bearings;
    for (size_t i = 0; i < known.size(); ++i) {
        travel.push_back(known[i].first);
        bearings.push_back((known[i].second ? *known[i].second : needle_at(known[i].first))
                               .bearing_at(e.position, c.tip_radius));
        if (i + 1 < known.size()) {
            const double half = 0.5 * (known[i].first + known[i + 1].first);
            travel.push_back(half);
            bearings.push_back(needle_at(half).bearing_at(e.position, c.tip_radius));
        }
    }
    for (size_t i = 0; i + 1 < bearings.size(); ++i)
        c.turn += signed_turn(bearings[i + 1] - bearings[i]);
    // Steps against the way the needle goes, beyond what measuring can tell.
    constexpr double BACK_NOISE = 0.2;
    for (size_t i = 0; i + 1 < bearings.size(); ++i) {
        const double step = signed_turn(bearings[i + 1] - bearings[i]);
        if (step * (c.turn >= 0 ? 1.0 : -1.0) < -BACK_NOISE)
            c.faults.push_back("the needle turns back by " + number(fabs(step)) + " degrees between " +
                               number(travel[i]) + " and " + number(travel[i + 1]));
    }
    if (fabs(c.turn) >= 360.0)
        c.faults.push_back("the needle turns more than a whole turn from " + number(lo) + " to " + number(hi));

    // Beyond either end it rests on the end mark (or, with no mark at the
    // end, where it stands at the end value).
    for (bool upper : { false, true }) {
        const double end = upper ? hi : lo;
        const MarkReading *mark = nullptr;
        for (const MarkReading &r : c.readings)
            if (r.value == end)
                mark = &r;
        const double radius = mark ? mark->radius : c.tip_radius;
        const double rest_target = mark ? mark->printed : needle_at(end).bearing_at(e.position, radius);
        double variable = 0.0;
        if (!driver.beyond(upper, variable))
            continue;
        const double rests = needle_now().bearing_at(e.position, radius);
        const double off = signed_turn(rests - rest_target);
        char line[160];
        snprintf(line, sizeof line, "%s %s (variable %s): rests at %.2f, %+.2f from %s", upper ? "above" : "below",
                 number(end).c_str(), number(variable).c_str(), rests, off,
                 mark ? "the end mark" : "where it stands at the end");
        c.rests.push_back(line);
        if (fabs(off) > tolerance)
            c.faults.push_back(std::string(upper ? "above " : "below ") + number(end) + " (variable " +
                               number(variable) + ") the needle rests at " + number(rests) + " degrees, " +
                               number(off) + " from " + (mark ? "the end mark" : "where it stands at the end"));
    }
    return c;
}

} // namespace

bool Calibration::within_tolerance() const
{
    for (const NeedleCalibration &n : needles) {
        if (!n.faults.empty())
            return false;
        for (const MarkReading &r : n.readings)
            if (fabs(r.error) > tolerance)
                return false;
    }
    return true;
}

Calibration calibrate(Module &module, const CalibrateOptions &options)
{
    Calibration c;
    c.path = module.path();
    c.tolerance = options.tolerance;
    const Model &m = module.model();
    std::vector<const ElementModel *> needles;
    for (const ElementModel &e : m.elements)
        if (e.type == ELEMENT_TYPE_NEEDLE)
            needles.push_back(&e);
    if (needles.empty())
        throw Error(c.path + ": the gauge has no needle to calibrate");
    std::optional<std::vector<FileMark>> file;
    if (!options.marks_file.empty()) {
        file = read_marks_file(options.marks_file);
        for (const FileMark &f : *file) {
            if (!f.needle && needles.size() > 1)
                throw Error(f.where + ": the gauge has " + std::to_string(needles.size()) +
                            " needles; say which with needle = <resource id>");
            if (f.needle && std::none_of(needles.begin(), needles.end(),
                                         [&](const ElementModel *e) { return e->resource_id == *f.needle; }))
                throw Error(f.where + ": the gauge has no needle " + hex(*f.needle));
        }
    }
    Simulator sim;
    Gauge gauge(module, sim);
    for (const ElementModel *e : needles)
        c.needles.push_back(calibrate_needle(module, gauge, sim, *e, file ? &*file : nullptr, options.tolerance));
    c.face = face_without(m, gauge, nullptr);
    gauge.close();
    return c;
}

// ---------------------------------------------------------------- the report

void print_calibration(const Calibration &c, FILE *out)
{
    for (const NeedleCalibration &n : c.needles) {
        const ElementModel &e = *n.needle;
        size_t longs = 0;
        for (const PrintedMark &m : n.marks)
            longs += m.long_mark;
        fprintf(out, "%s: element %s on variable %u, pivot (%d, %d), tip %.1f pixels from it\n", c.path.c_str(),
                hex(e.resource_id).c_str(), unsigned(e.token), int(n.pivot.x), int(n.pivot.y), n.tip_radius);
        fprintf(out, "%zu marks found on the face (%zu long, %zu short); %zu read\n", n.marks.size(), longs,
                n.marks.size() - longs, n.readings.size());
        fprintf(out, "bearings in degrees clockwise from 12 o'clock about the pivot; error = needle - printed\n");
        fprintf(out, "%10s  %-5s  %8s  %8s  %7s\n", "value", "mark", "printed", "needle", "error");
        for (const MarkReading &r : n.readings)
            fprintf(out, "%10s  %-5s  %8.2f  %8.2f  %+7.2f%s\n", number(r.value).c_str(), r.long_mark ? "long" : "short",
                    r.printed, r.needle, r.error, fabs(r.error) > c.tolerance ? "  beyond tolerance" : "");
        if (!n.readings.empty()) {
            const MarkReading &w = n.readings[n.worst];
            fprintf(out, "worst: %+.2f degrees at %s (printed %.2f, needle %.2f)\n", w.error, number(w.value).c_str(),
                    w.printed, w.needle);
        }
        fprintf(out, "travel: %s through %.1f degrees from %s to %s\n", n.turn >= 0 ? "clockwise" : "counter-clockwise",
                fabs(n.turn), number(e.scale.front().value).c_str(), number(e.scale.back().value).c_str());
        for (const std::string &r : n.rests)
            fprintf(out, "%s\n", r.c_str());
        for (const std::string &f : n.faults)
            fprintf(out, "fault: %s\n", f.c_str());
    }
    size_t beyond = 0;
    for (const NeedleCalibration &n : c.needles)
        for (const MarkReading &r : n.readings)
            beyond += fabs(r.error) > c.tolerance;
    if (c.within_tolerance())
        fprintf(out, "%s: every mark within %s degrees\n", c.path.c_str(), number(c.tolerance).c_str());
    else
        fprintf(out, "%s: %zu marks beyond %s degrees\n", c.path.c_str(), beyond, number(c.tolerance).c_str());
}

// ---------------------------------------------------------------- the sheet

namespace {

constexpr uint32_t SHEET_GREY = 0xFF2A2D31;
constexpr uint32_t SHEET_TEXT = 0xFFE8E8E8;
constexpr uint32_t MARK_OUTLINE = 0xFF20C8FF;
constexpr uint32_t READS_TRUE = 0xFF40E060;
constexpr uint32_t READS_FALSE = 0xFFFF3838;
constexpr uint32_t LINE_HALO = 0x90000000;
constexpr float SHEET_TEXT_PIXELS = 14.0f;
constexpr int SHEET_LINE = 17;
constexpr int SHEET_MARGIN = 10;
constexpr int FACE_MARGIN = 64;       // room about the face for the worst mark's label
constexpr int SHEET_COLUMN = 230;     // the table beside the face
constexpr int SMALL_FACE = 300;       // faces smaller than this are shown twice as large

void fill_box(Image &img, int x0, int y0, int w, int h, uint32_t colour)
{
    for (int y = std::max(0, y0); y < std::min(img.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x0 + w); ++x)
            img.at(x, y) = colour;
}

} // namespace

Image calibration_sheet(const Calibration &c, const Font &font)
{
    const int scale = std::max(c.face.width, c.face.height) < SMALL_FACE ? 2 : 1;
    const int face_w = c.face.width * scale, face_h = c.face.height * scale;
    size_t lines = 3;
    for (const NeedleCalibration &n : c.needles)
        lines += n.readings.size() + 2;
    const int height = std::max(face_h + 2 * FACE_MARGIN, int(lines) * SHEET_LINE + 2 * SHEET_MARGIN);
    Image sheet(face_w + 2 * FACE_MARGIN + SHEET_COLUMN + SHEET_MARGIN, height, SHEET_GREY);

    Image face(face_w, face_h);
    for (int y = 0; y < face_h; ++y)
        for (int x = 0; x < face_w; ++x)
            face.at(x, y) = c.face.at(x / scale, y / scale);
    composite(sheet, face, FACE_MARGIN, FACE_MARGIN);
    // Continuous pixels of the face to the sheet's.
    auto to_sheet = [&](Vec v) { return Vec{ FACE_MARGIN + v.x * scale, FACE_MARGIN + v.y * scale }; };

    int row = SHEET_MARGIN;
    auto text = [&](const std::string &s, uint32_t colour) {
        font.draw(sheet, s, face_w + 2 * FACE_MARGIN, row, SHEET_TEXT_PIXELS, colour);
        row += SHEET_LINE;
    };
    text(c.path.substr(c.path.find_last_of("/\\") + 1), SHEET_TEXT);
    text("tolerance " + number(c.tolerance) + " degrees", SHEET_TEXT);
    for (const NeedleCalibration &n : c.needles) {
        const Vec o = centre_of(n.pivot);
        for (const PrintedMark &m : n.marks) {
            // The mark's outline: its two long sides and its ends.
            const Vec a = at_bearing(o, m.inner, m.inner_bearing), b = at_bearing(o, m.outer, m.outer_bearing);
            const double len = hypot(b.x - a.x, b.y - a.y);
            if (!(len > 0.0))
                continue;
            const double half = m.width / 2 + 1.0, nx = -(b.y - a.y) / len * half, ny = (b.x - a.x) / len * half;
            const double ex = (b.x - a.x) / len, ey = (b.y - a.y) / len;
            const Vec corners[4] = { to_sheet({ a.x + nx - ex, a.y + ny - ey }), to_sheet({ b.x + nx + ex, b.y + ny + ey }),
                                     to_sheet({ b.x - nx + ex, b.y - ny + ey }), to_sheet({ a.x - nx - ex, a.y - ny - ey }) };
            for (int k = 0; k < 4; ++k)
                stroke(sheet, corners[k].x, corners[k].y, corners[(k + 1) % 4].x, corners[(k + 1) % 4].y, 1.0,
                       MARK_OUTLINE);
        }
        // The needle's axis at every mark, from halfway out to past the
        // marks' outer ends, so that it can be seen against them.
        double outer = n.tip_radius;
        for (const PrintedMark &m : n.marks)
            outer = std::max(outer, m.outer + 2.0);
        for (size_t i = 0; i < n.readings.size(); ++i) {
            const MarkReading &r = n.readings[i];
            const NeedleLine &l = n.lines[i];
            const bool off = fabs(r.error) > c.tolerance;
            const Vec from = to_sheet(at_bearing(o, 0.55 * n.tip_radius, l.bearing_at(n.pivot, 0.55 * n.tip_radius)));
            const Vec to = to_sheet(at_bearing(o, outer, l.bearing_at(n.pivot, outer)));
            stroke(sheet, from.x, from.y, to.x, to.y, 3.5, LINE_HALO);
            stroke(sheet, from.x, from.y, to.x, to.y, 1.5, off ? READS_FALSE : READS_TRUE);
        }
        if (!n.readings.empty()) {
            const MarkReading &w = n.readings[n.worst];
            char label[96];
            snprintf(label, sizeof label, "%s: %+.1f deg", number(w.value).c_str(), w.error);
            const Vec at = to_sheet(at_bearing(o, outer + 4.0 + 18.0 / scale, w.printed));
            const int tw = font.text_width(label, SHEET_TEXT_PIXELS), th = int(SHEET_TEXT_PIXELS) + 4;
            const int lx = std::clamp(int(at.x) - tw / 2, 0, sheet.width - tw - 4);
            const int ly = std::clamp(int(at.y) - th / 2, 0, sheet.height - th);
            fill_box(sheet, lx - 3, ly - 1, tw + 6, th, 0xFF000000u);
            font.draw(sheet, label, lx, ly, SHEET_TEXT_PIXELS,
                      fabs(w.error) > c.tolerance ? READS_FALSE : READS_TRUE);
        }
        row += SHEET_LINE / 2;
        text("element " + hex(n.needle->resource_id) + ": value, error", SHEET_TEXT);
        for (size_t i = 0; i < n.readings.size(); ++i) {
            const MarkReading &r = n.readings[i];
            char line[96];
            snprintf(line, sizeof line, "%s%s  %+.2f", number(r.value).c_str(), i == n.worst ? " (worst)" : "",
                     r.error);
            text(line, fabs(r.error) > c.tolerance ? READS_FALSE : READS_TRUE);
        }
    }
    return sheet;
}

} // namespace panelhost
