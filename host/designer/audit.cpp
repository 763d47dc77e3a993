// The panel audit: a panel as the pilot will use it, its gauges at the sizes
// it shows them over its background, held to the panel's rules (rules.h):
// click areas too small to hit, lying under a later gauge or over nothing the
// pilot can see, fringes round colour-keyed artwork, and the layout's own
// findings (gauges off the panel or overlapping). Every measure is taken on
// the pixels as shown, in time linear in them.
#include "designer.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {

// What the findings call a gauge: by its line in a layout, or by its module
// for gauges side by side.
struct Naming {
    const std::vector<std::string> &names;
    const std::vector<int> &lines;
    std::string operator()(size_t k) const
    {
        return lines[k] ? "the gauge at line " + std::to_string(lines[k]) : "the gauge " + names[k];
    }
};

Box on_panel(const Box &b, Point place) { return { b.x + place.x, b.y + place.y, b.width, b.height }; }

std::string percent(size_t part, size_t whole)
{
    const long p = std::lround(100.0 * double(part) / double(whole));
    return p == 0 && part ? "under 1%" : std::to_string(p) + "%";
}

// ---------------------------------------------------------------- click areas

// Which gauge a click at each pixel of the panel reaches (-1: none): the
// last placed that holds it, as Panel::at finds it.
std::vector<int32_t> click_owners(const Panel &panel, int width, int height)
{
    std::vector<int32_t> owner(size_t(width) * size_t(height), -1);
    for (size_t k = 0; k < panel.size(); ++k) {
        const Gauge &g = panel.gauge(k);
        const Point at = panel.place(k);
        const int right = std::min(width, at.x + g.width()), bottom = std::min(height, at.y + g.height());
        for (int y = std::max(0, at.y); y < bottom; ++y)
            for (int x = std::max(0, at.x); x < right; ++x)
                if (g.holds(x - at.x, y - at.y))
                    owner[size_t(y) * size_t(width) + size_t(x)] = int32_t(k);
    }
    return owner;
}

// Every child area of every gauge: too small, covered, or over nothing.
void audit_areas(const Panel &panel, const Image &picture, const Naming &named, const AuditOptions &options,
                 PanelAudit &audit)
{
    const std::vector<int32_t> owner = click_owners(panel, picture.width, picture.height);
    // Pixels lost to each later gauge, counted for one area at a time.
    std::vector<size_t> lost_to(panel.size(), 0);
    std::vector<int32_t> winners;
    for (size_t k = 0; k < panel.size(); ++k) {
        const Gauge &g = panel.gauge(k);
        const Point place = panel.place(k);
        const std::vector<MouseArea> &mouse = g.shown_model().mouse;
        for (size_t i = 0; i < mouse.size(); ++i) {
            if (mouse[i].kind != MOUSE_RECT_CHILD)
                continue;
            const Box &b = mouse[i].box;
            const Box shown = on_panel(b, place);
            const std::string area = "mouse area " + std::to_string(i);
            audit.areas.push_back(shown);
            auto found = [&](const Rule &r, const std::string &what, const Box &where) {
                audit.findings.push_back({ k, named.lines[k], { &r, named.names[k], area + " " + what }, where });
            };

            if (b.width < options.min_target || b.height < options.min_target)
                found(rule("panel-target"),
                      "is shown " + std::to_string(b.width) + " x " + std::to_string(b.height) +
                          " pixels, under the minimum target of " + std::to_string(options.min_target) + " x " +
                          std::to_string(options.min_target),
                      shown);

            size_t on = 0, lost = 0;
            int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;   // of the pixels lost
            for (int y = std::max(0, shown.y); y < std::min(picture.height, shown.y + shown.height); ++y)
                for (int x = std::max(0, shown.x); x < std::min(picture.width, shown.x + shown.width); ++x) {
                    ++on;
                    const int32_t o = owner[size_t(y) * size_t(picture.width) + size_t(x)];
                    if (o <= int32_t(k))
                        continue;
                    ++lost;
                    if (!lost_to[size_t(o)]++)
                        winners.push_back(o);
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
            if (lost) {
                const int32_t most = *std::max_element(winners.begin(), winners.end(), [&](int32_t a, int32_t b) {
                    return lost_to[size_t(a)] < lost_to[size_t(b)] || (lost_to[size_t(a)] == lost_to[size_t(b)] && a > b);
                });
                std::string what = "has " + std::to_string(lost) + " of its " + std::to_string(on) + " pixels (" +
                                   percent(lost, on) + ") under ";
                if (winners.size() == 1)
                    what += named(size_t(most)) + ", which takes the clicks there";
                else
                    what += std::to_string(winners.size()) + " later gauges, which take the clicks there; " +
                            std::to_string(lost_to[size_t(most)]) + " under " + named(size_t(most));
                found(rule("panel-covered"), what, { left, top, right - left + 1, bottom - top + 1 });
                for (const int32_t w : winners)
                    lost_to[size_t(w)] = 0;
                winners.clear();
            }

            bool covers = false;
            for (int y = b.y; y < b.y + b.height && !covers; ++y)
                for (int x = b.x; x < b.x + b.width && !covers; ++x)
                    covers = g.opaque_at(x, y);
            if (!covers)
                found(rule("panel-empty"), "covers no opaque pixel of its gauge as shown: a click there finds nothing to see",
                      shown);
        }
    }
}

// ---------------------------------------------------------------- fringes

// CIE 1976 lightness of an sRGB colour in hundredths (0 black, 10000 white),
// from two tables made once: each channel's luminance in 65536ths, and the
// lightness of every luminance so counted (within 0.02 L*). Integers only:
// a panel's worth of pixels is measured, under an emulator on some machines,
// where floating point in an inner loop costs far more than here.
int32_t lightness(uint32_t rgb)
{
    constexpr int ONE = 65535;
    static const std::vector<int32_t> linear = [] {
        std::vector<int32_t> l(256);
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            l[size_t(v)] = int32_t(std::lround(ONE * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4))));
        }
        return l;
    }();
    static const std::vector<int16_t> curve = [] {
        std::vector<int16_t> l(ONE + 1);
        for (int k = 0; k <= ONE; ++k) {
            const double y = double(k) / ONE;
            const double lstar = y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
            l[size_t(k)] = int16_t(std::lround(100.0 * lstar));
        }
        return l;
    }();
    // The weights 0.2126, 0.7152 and 0.0722 in 65536ths, summing to one.
    const uint32_t y = (13933u * uint32_t(linear[rgb >> 16 & 0xFF]) + 46871u * uint32_t(linear[rgb >> 8 & 0xFF]) +
                        4732u * uint32_t(linear[rgb & 0xFF])) >> 16;
    return curve[y];
}

// A straight-alpha pixel over an opaque one, as the panel draws it.
uint32_t over(uint32_t top, uint32_t under)
{
    const uint32_t a = top >> 24;
    if (a == 255 || a == 0)
        return (a ? top : under) & RGB_MASK;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= (((top >> shift & 0xFF) * a + (under >> shift & 0xFF) * (255 - a) + 127) / 255) << shift;
    return out;
}

// The fringe measure. A gauge's pixels with any coverage are its picture,
// the others its transparent surround; each picture pixel has a depth, its
// distance (in steps to any of its eight neighbours) from the surround, and
// each surround pixel one from the picture. At every edge pixel (depth 1),
// within RADIUS of it: the ring is the picture pixels of depth up to W, the
// gauge within them those of depth W + 1 to W + 2, and the panel beside them
// the surround pixels of depth 1 and 2; each is the mean lightness of its
// pixels as drawn over the layout's background. A ring darker than both of
// its neighbours (or lighter than both) is a fringe, its contrast the smaller
// of the two differences; W is the ring width, 1 or 2 pixels, that gives the
// larger. The worst place of a gauge is its edge pixel of most contrast.
// These are the widths at a gauge's own size; shown larger, a ring of its
// bitmap grows with it, and so does every width measured (at twice the size
// the ring is 1 to 4 pixels, the bands beside it 4).
constexpr int RADIUS = 3;
constexpr int RING_WIDTH_MAX = 2;
constexpr int BAND = 2;               // of the gauge within and of the panel beside

struct Widths {
    int radius, ring_max, band, depth_max;
    explicit Widths(double scale)
    {
        const double k = std::max(1.0, scale);
        radius = int(std::ceil(RADIUS * k - 1e-9));
        ring_max = int(std::ceil(RING_WIDTH_MAX * k - 1e-9));
        band = int(std::ceil(BAND * k - 1e-9));
        depth_max = ring_max + band;
    }
};

struct Fringe {
    double contrast = 0.0;            // L*; 0 where no ring stands out from both sides
    int width = 0;                    // of the ring, in pixels
    Point at;                         // on the panel
    bool dark = false;
    double from_panel = 0.0, from_within = 0.0;   // the two differences
    size_t beyond = 0, edge = 0;      // edge pixels of the threshold's contrast or more, and all of them
};

// Chessboard distance, up to depth_max, of every pixel of a kind from the
// nearest present pixel not of it, in a grid with a border of one pixel that
// is not present; two passes, each taking the least of the neighbours seen.
std::vector<uint8_t> depths(const std::vector<uint8_t> &kind, const std::vector<uint8_t> &present, int stride,
                            int depth_max)
{
    std::vector<uint8_t> d(kind.size());
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = present[i] && !kind[i] ? 0 : uint8_t(depth_max + 1);
    const ptrdiff_t s = stride;
    const ptrdiff_t before[4] = { -s - 1, -s, -s + 1, -1 };
    const ptrdiff_t n = ptrdiff_t(d.size());
    for (ptrdiff_t i = s + 1; i < n - s - 1; ++i)
        for (const ptrdiff_t o : before)
            d[size_t(i)] = std::min<uint8_t>(d[size_t(i)], uint8_t(d[size_t(i + o)] + 1));
    for (ptrdiff_t i = n - s - 2; i > s; --i)
        for (const ptrdiff_t o : before)
            d[size_t(i)] = std::min<uint8_t>(d[size_t(i)], uint8_t(d[size_t(i - o)] + 1));
    return d;
}

Fringe fringe_of(const Image &gauge, const Image &background, Point place, const Widths &wide)
{
    // The gauge's pixels in a grid one pixel larger all round.
    const int w = gauge.width + 2, h = gauge.height + 2;
    const size_t n = size_t(w) * size_t(h);
    std::vector<uint8_t> present(n), picture(n), surround(n);
    std::vector<int32_t> seen(n);     // lightness as drawn, the gauge over the background, in hundredths
    bool any_surround = false;
    uint32_t last_colour = ~0u;
    int32_t last_lightness = 0;
    for (int y = 0; y < gauge.height; ++y)
        for (int x = 0; x < gauge.width; ++x) {
            const int px = x + place.x, py = y + place.y;
            const size_t i = size_t(y + 1) * size_t(w) + size_t(x + 1);
            if (px < 0 || py < 0 || px >= background.width || py >= background.height)
                continue;             // off the panel: no part of what is seen
            const uint32_t p = gauge.at(x, y);
            present[i] = 1;
            picture[i] = (p >> 24) != 0;
            surround[i] = !picture[i];
            any_surround = any_surround || surround[i];
            // Most neighbours have one colour: each new one is looked up.
            const uint32_t colour = over(p, background.at(px, py));
            if (colour != last_colour)
                last_colour = colour, last_lightness = lightness(colour);
            seen[i] = last_lightness;
        }
    Fringe worst;
    if (!any_surround)
        return worst;
    const std::vector<uint8_t> in = depths(picture, present, w, wide.depth_max),
                               out = depths(surround, present, w, wide.depth_max);
    std::vector<int64_t> sum(size_t(wide.depth_max) + 1), count(size_t(wide.depth_max) + 1);

    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!picture[i] || in[i] != 1)
                continue;
            ++worst.edge;
            // Lightness summed by depth into the picture (1 to depth_max), and
            // over the surround's first rows (0).
            std::fill(sum.begin(), sum.end(), 0);
            std::fill(count.begin(), count.end(), 0);
            for (int y1 = std::max(1, y - wide.radius); y1 <= std::min(h - 2, y + wide.radius); ++y1)
                for (int x1 = std::max(1, x - wide.radius); x1 <= std::min(w - 2, x + wide.radius); ++x1) {
                    const size_t j = size_t(y1) * size_t(w) + size_t(x1);
                    const int band = picture[j]                             ? in[j]
                                     : surround[j] && out[j] <= wide.band ? 0
                                                                          : wide.depth_max + 1;
                    if (band <= wide.depth_max) {
                        sum[band] += seen[j];
                        count[band] += 1;
                    }
                }
            Fringe here;
            for (int width = 1; width <= wide.ring_max; ++width) {
                int64_t ring[2] = {}, within[2] = {};
                for (int d = 1; d <= width + wide.band; ++d) {
                    int64_t *into = d <= width ? ring : within;
                    into[0] += sum[d];
                    into[1] += count[d];
                }
                if (!ring[1] || !within[1] || !count[0])
                    continue;
                // Means in L*, worked out only here, once per edge pixel and width.
                const double r = double(ring[0]) / double(ring[1]) / 100.0,
                             inside = double(within[0]) / double(within[1]) / 100.0,
                             panel = double(sum[0]) / double(count[0]) / 100.0;
                const bool dark = r < inside && r < panel;
                if (!dark && !(r > inside && r > panel))
                    continue;
                const double from_panel = std::fabs(r - panel), from_within = std::fabs(r - inside);
                const double contrast = std::min(from_panel, from_within);
                if (contrast > here.contrast)
                    here = { contrast, width, { x - 1 + place.x, y - 1 + place.y }, dark, from_panel, from_within, 0, 0 };
            }
            worst.beyond += here.contrast >= FRINGE_LIGHTNESS;
            if (here.contrast > worst.contrast) {
                const size_t beyond = worst.beyond, edge = worst.edge;
                worst = here;
                worst.beyond = beyond, worst.edge = edge;
            }
        }
    return worst;
}


void audit_fringes(Panel &panel, const Image &background, const Naming &named, PanelAudit &audit)
{
    for (size_t k = 0; k < panel.size(); ++k) {
        Gauge &g = panel.gauge(k);
        const Image &own = g.model().background();
        const double scale = std::max(double(g.width()) / own.width, double(g.height()) / own.height);
        const Fringe f = fringe_of(g.draw(), background, panel.place(k), Widths(scale));
        if (f.contrast < FRINGE_LIGHTNESS)
            continue;
        const std::string what = std::string(f.dark ? "a dark" : "a light") +
                                 " fringe round its transparent surround, contrast " + fixed(f.contrast, 1) +
                                 " L* (limit " + fixed(FRINGE_LIGHTNESS, 1) + "), worst at " + std::to_string(f.at.x) +
                                 ", " + std::to_string(f.at.y) + ": a ring " + std::to_string(f.width) +
                                 (f.width == 1 ? " pixel" : " pixels") + " wide, " + fixed(f.from_within, 1) + " " +
                                 (f.dark ? "darker" : "lighter") + " than the gauge within and " +
                                 fixed(f.from_panel, 1) + " than the panel beside it; " + std::to_string(f.beyond) +
                                 " of its " + std::to_string(f.edge) + " edge pixels beyond";
        constexpr int MARK = 6;       // the sheet marks the worst place with a box this far round it
        audit.findings.push_back({ k, named.lines[k], { &rule("panel-fringe"), named.names[k], what },
                                   { f.at.x - MARK, f.at.y - MARK, 2 * MARK + 1, 2 * MARK + 1 } });
    }
}

// Where a rule stands in the table, to list each gauge's findings in its order.
size_t rule_order(const Rule *r) { return size_t(r - RULES); }

} // namespace

PanelAudit audit_panel(LayoutPanel &shown, const std::vector<std::string> &names, const std::vector<int> &lines,
                       const AuditOptions &options)
{
    Panel &panel = *shown.panel;
    PanelAudit audit;
    audit.picture = Image(shown.background.width, shown.background.height);
    draw_layout(shown, audit.picture, 0, 0);
    const Naming named{ names, lines };
    audit.findings = shown.placement;
    audit_areas(panel, audit.picture, named, options, audit);
    audit_fringes(panel, shown.background, named, audit);
    std::stable_sort(audit.findings.begin(), audit.findings.end(), [](const PanelFinding &a, const PanelFinding &b) {
        return a.gauge != b.gauge ? a.gauge < b.gauge : rule_order(a.finding.rule) < rule_order(b.finding.rule);
    });
    return audit;
}

// ---------------------------------------------------------------- the sheet

namespace {

constexpr uint32_t SHEET_GREY = 0xFF2A2D31;
constexpr uint32_t SHEET_TEXT = 0xFFE8E8E8;
constexpr uint32_t SHEET_DIM = 0xFFB4B8BE;
constexpr uint32_t PANEL_EDGE = 0xFF6A6E76;        // round the panel, whatever its colour
constexpr uint32_t AREA_OUTLINE = 0xFFFF00FF;      // magenta, as --hotspots draws them
constexpr uint32_t LABEL_BACK = 0xE0000000;
constexpr float TITLE_PIXELS = 15.0f;
constexpr float TEXT_PIXELS = 13.0f;
constexpr int LINE = 16;
constexpr int MARGIN = 12;
constexpr int COLUMN = 560;           // the list beside the panel
constexpr int SMALL_PANEL = 480;      // panels smaller than this are shown larger, up to ZOOM_MAX times
constexpr int ZOOM_MAX = 4;
constexpr size_t LISTED_MAX = 60;     // findings numbered and listed; the rest are counted

uint32_t colour_of(Severity s)
{
    return s == Severity::unusable ? 0xFFFF4040u : s == Severity::advisory ? 0xFFFFA030u : 0xFF50C8FFu;
}

// Straight alpha over what is there.
void paint(Image &img, int x, int y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return;
    uint32_t &p = img.at(x, y);
    p = 0xFF000000u | over(colour, p);
}

void fill(Image &img, int x0, int y0, int w, int h, uint32_t colour)
{
    for (int y = std::max(0, y0); y < std::min(img.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x0 + w); ++x)
            paint(img, x, y, colour);
}

void outline(Image &img, int x0, int y0, int w, int h, int thick, uint32_t colour)
{
    fill(img, x0, y0, w, thick, colour);
    fill(img, x0, y0 + h - thick, w, thick, colour);
    fill(img, x0, y0 + thick, thick, h - 2 * thick, colour);
    fill(img, x0 + w - thick, y0 + thick, thick, h - 2 * thick, colour);
}

// Text broken into lines no wider than width, at spaces.
std::vector<std::string> wrapped(const std::string &text, int width, const Font &font, float pixels)
{
    std::vector<std::string> lines;
    std::string line;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(' ', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(from, end - from);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && font.text_width(longer, pixels) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        from = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

Image audit_sheet(const PanelAudit &audit, const std::string &title, const Font &font)
{
    const Image &picture = audit.picture;
    const int zoom = std::clamp(SMALL_PANEL / std::max({ picture.width, picture.height, 1 }), 1, ZOOM_MAX);
    const int pw = picture.width * zoom, ph = picture.height * zoom;
    const size_t listed = std::min(audit.findings.size(), LISTED_MAX);

    // The list first, to know how tall the sheet must be.
    struct Entry {
        std::vector<std::string> head, body;
        uint32_t colour;
    };
    std::vector<Entry> entries;
    int rows = 2;
    for (size_t i = 0; i < listed; ++i) {
        const PanelFinding &f = audit.findings[i];
        std::string head = std::to_string(i + 1) + "  " + f.finding.rule->id;
        if (f.line)
            head += "  line " + std::to_string(f.line);
        head += "  " + f.finding.record;
        entries.push_back({ wrapped(head, COLUMN, font, TEXT_PIXELS),
                            wrapped(f.finding.message, COLUMN - 24, font, TEXT_PIXELS),
                            colour_of(f.finding.rule->severity) });
        rows += int(entries.back().head.size() + entries.back().body.size());
    }
    if (listed < audit.findings.size())
        ++rows;
    const int list_h = MARGIN + rows * LINE + int(entries.size()) * 4 + MARGIN;
    Image sheet(MARGIN + pw + MARGIN + COLUMN + MARGIN, std::max(MARGIN + ph + MARGIN, list_h), SHEET_GREY);

    outline(sheet, MARGIN - 1, MARGIN - 1, pw + 2, ph + 2, 1, PANEL_EDGE);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            sheet.at(MARGIN + x, MARGIN + y) = 0xFF000000u | picture.at(x / zoom, y / zoom);
    // Shapes on the panel, in the sheet's pixels, clipped to the panel.
    auto on_sheet = [&](const Box &b, int grow) {
        const int x0 = std::clamp(b.x * zoom - grow, -grow, pw + grow), y0 = std::clamp(b.y * zoom - grow, -grow, ph + grow);
        const int x1 = std::clamp((b.x + b.width) * zoom + grow, -grow, pw + grow),
                  y1 = std::clamp((b.y + b.height) * zoom + grow, -grow, ph + grow);
        return Box{ MARGIN + x0, MARGIN + y0, x1 - x0, y1 - y0 };
    };
    for (const Box &a : audit.areas) {
        const Box s = on_sheet(a, 0);
        if (s.width > 0 && s.height > 0)
            outline(sheet, s.x, s.y, s.width, s.height, 1, AREA_OUTLINE);
    }
    // Each finding's place outlined in its severity's colour, and its number
    // beside it, moved down past the numbers placed before it.
    std::vector<Box> labels;
    for (size_t i = 0; i < listed; ++i) {
        const PanelFinding &f = audit.findings[i];
        const uint32_t colour = colour_of(f.finding.rule->severity);
        const Box s = on_sheet(f.where, 2);
        if (s.width > 0 && s.height > 0)
            outline(sheet, s.x, s.y, s.width, s.height, 2, colour);
        const std::string number = std::to_string(i + 1);
        Box label = { s.x, s.y - LINE - 2, font.text_width(number, TEXT_PIXELS) + 8, LINE + 2 };
        label.x = std::clamp(label.x, 0, MARGIN + pw + MARGIN - label.width);
        label.y = std::clamp(label.y, 0, sheet.height - label.height);
        for (bool moved = true; moved;) {
            moved = false;
            for (const Box &o : labels)
                if (label.x < o.x + o.width && o.x < label.x + label.width && label.y < o.y + o.height &&
                    o.y < label.y + label.height && label.y + label.height + o.height < sheet.height) {
                    label.y = o.y + o.height;
                    moved = true;
                }
        }
        labels.push_back(label);
        fill(sheet, label.x, label.y, label.width, label.height, LABEL_BACK);
        font.draw(sheet, number, label.x + 4, label.y + 1, TEXT_PIXELS, colour);
    }

    const int x = MARGIN + pw + MARGIN;
    int y = MARGIN;
    font.draw(sheet, title, x, y, TITLE_PIXELS, SHEET_TEXT);
    y += LINE + 4;
    if (audit.findings.empty())
        font.draw(sheet, "no findings", x, y, TEXT_PIXELS, SHEET_TEXT);
    for (const Entry &e : entries) {
        for (const std::string &line : e.head) {
            font.draw(sheet, line, x, y, TEXT_PIXELS, e.colour);
            y += LINE;
        }
        for (const std::string &line : e.body) {
            font.draw(sheet, line, x + 24, y, TEXT_PIXELS, SHEET_DIM);
            y += LINE;
        }
        y += 4;
    }
    if (listed < audit.findings.size())
        font.draw(sheet, "... and " + std::to_string(audit.findings.size() - listed) + " more", x, y, TEXT_PIXELS,
                  SHEET_TEXT);
    return sheet;
}

} // namespace panelhost
