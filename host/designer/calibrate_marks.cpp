// Finding the printed marks of a dial on its face alone: the face read on
// rings about the needle's pivot, the face behind the marks taken away,
// narrow bumps that line up ring after ring joined into marks, and the band
// of rings near the needle's tip where most of them stand side by side kept
// as the scale.
#include "calibrate_geometry.h"

#include <string.h>

#include <algorithm>
#include <deque>

namespace panelhost {

using namespace calibration;

namespace {

// ---------------------------------------------------------------- the face in polar form

// The face is read on rings about the pivot, a quarter degree apart along each.
constexpr int BINS = 1440;
constexpr double BIN_DEGREES = 360.0 / BINS;
// The face behind the marks is the median along a stretch of each ring this
// many pixels either side: marks are narrow and cover less than half of it.
constexpr double BEHIND_HALF_WIDTH = 24.0;
constexpr int TRACK_RINGS_MIN = 3;        // a mark is at least this many pixels long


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

} // namespace panelhost
