// Panel layout files: a panel described in TOML (its size, its background,
// where each gauge stands and at what size, the variables' starting values),
// read with toml++ and checked before anything is drawn. Every fault is one
// line naming the file and the line it stands on.
#include "designer.h"

// Has to be defined before the include below, because toml++ reads it there to decide whether its
// implementation is compiled into this file or expected from a separately built library.
#define TOML_HEADER_ONLY 1
#include <toml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace panelhost {

namespace {

// Bounds the panel's sides, a gauge's sides and how far its position may lie from the origin, in
// layout pixels. The checks against it run while the values are still 64 bits wide, which is what
// lets the later casts to int32_t lose nothing.
constexpr int64_t PANEL_SIDE_MAX = 8192;
// Length of the file header that stands before the DIB data in a BMP file; read_background skips
// this much before decoding.
constexpr size_t BMP_FILE_HEADER = 14;

// Turns toml++ nodes into plain values for one layout file. A node of the wrong kind never yields
// a default: the methods end in fail, so callers use what they get back without testing it.
class Reader {
public:
    explicit Reader(const std::string &file) : file_(file) {}

    // Being noreturn lets callers write the failing test first and then dereference the pointer or
    // optional it tested, with no else branch. A message comes out as "panel.toml:12: background
    // must be a string".
    [[noreturn]] void fail(int line, const std::string &what) const
    {
        throw LayoutError(file_ + ":" + std::to_string(line) + ": " + what);
    }
    static int line_of(const toml::node &n) { return int(n.source().begin.line); }

    // Every key of t is one of known.
    void only(const toml::table &t, std::initializer_list<const char *> known, const std::string &where) const
    {
        // Stops at the first key that is not in the list, so a misspelt optional key such as
        // "backgruond" is told to the user instead of being silently passed over.
        for (auto &&[key, value] : t) {
            (void)value;
            // key.str() is a string view, so this compares characters and not the addresses of the
            // literals.
            if (std::none_of(known.begin(), known.end(), [&](const char *k) { return key.str() == k; }))
                fail(int(key.source().begin.line), "unknown key '" + std::string(key.str()) + "' in " + where);
        }
    }

    // A pair of integers, [a, b].
    std::pair<int64_t, int64_t> pair(const toml::node &n, const std::string &what) const
    {
        // as_array gives null for any other kind of node, and the tests run left to right, so the
        // elements are looked at once there are known to be two. A float fails is_integer: [10.0,
        // 20] is refused. The name in what also picks the wording of the hint.
        const toml::array *a = n.as_array();
        if (!a || a->size() != 2 || !(*a)[0].is_integer() || !(*a)[1].is_integer())
            fail(line_of(n), what + " must be two whole numbers, [" +
                                 (what == "position" ? std::string("x, y") : std::string("width, height")) + "]");
        // Both optionals are certain to hold a value, since the two elements were just found to be
        // integers.
        return { *(*a)[0].value<int64_t>(), *(*a)[1].value<int64_t>() };
    }

    std::string text(const toml::node &n, const std::string &what) const
    {
        if (!n.is_string())
            fail(line_of(n), what + " must be a string");
        return *n.value<std::string>();
    }

private:
    std::string file_;
};

// A path in the layout file, taken from the layout file's folder.
std::string beside(const std::string &layout, const std::string &path)
{
    // A leading slash of either kind or a colon as the second character counts as absolute, on
    // whatever platform this runs: "/g/a.gau", "\g\a.gau" and "C:\g\a.gau" all come back
    // unchanged.
    const bool absolute = (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
                          (path.size() > 1 && path[1] == ':');
    // With no folder in the layout's own name, the path is left relative to the current directory.
    const size_t slash = layout.find_last_of("/\\");
    if (absolute || slash == std::string::npos)
        return path;
    // The separator is kept with the folder: "panels/a.toml" and "fuel.gau" give
    // "panels/fuel.gau".
    return layout.substr(0, slash + 1) + path;
}

} // namespace

// Takes '#' and exactly six hex digits, in either case. On false the caller's colour is left as it
// was, so a default set beforehand survives.
bool parse_colour(const std::string &s, uint32_t &colour)
{
    // The cast matters for bytes above 127: isxdigit is undefined for the negative values they
    // have where char is signed.
    auto hex_digit = [](char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (s.size() != 7 || s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), hex_digit))
        return false;
    // The digits were checked above, so stoul cannot throw here. The top byte is set to make the
    // colour opaque: "#102030" becomes 0xFF102030.
    colour = 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16));
    return true;
}

// Throws LayoutError at the first fault, so a returned layout has passed all the checks here.
// Gauge and background files are not opened, their paths are only worked out; what needs the files
// themselves is checked in place_layout. The line numbers kept along the way let that later step
// point back into the layout file.
PanelLayout read_panel_layout(const std::string &path)
{
    PanelLayout layout;
    layout.file = path;
    const Reader r(path);
    std::string source;
    if (!read_file(path, source))
        throw LayoutError(path + ": cannot read the layout file");
    toml::table doc;
    try {
        doc = toml::parse(source, path);
    } catch (const toml::parse_error &e) {
        // Syntax errors leave in the same "file:line: message" form as the faults found below.
        r.fail(int(e.source().begin.line), std::string(e.description()));
    }
    r.only(doc, { "panel", "variables", "gauge" }, "the layout");

    const toml::table *panel = doc["panel"].as_table();
    if (!panel)
        r.fail(1, "the layout has no [panel] table with the panel's size");
    r.only(*panel, { "size", "background" }, "[panel]");
    const toml::node *size = panel->get("size");
    if (!size)
        r.fail(Reader::line_of(*panel), "[panel] has no size = [width, height]");
    // w and h stay in scope to the end of the function, since the message about a gauge's position
    // quotes them.
    const auto [w, h] = r.pair(*size, "size");
    if (w < 1 || h < 1 || w > PANEL_SIDE_MAX || h > PANEL_SIDE_MAX)
        r.fail(Reader::line_of(*size), "the panel's size " + std::to_string(w) + "x" + std::to_string(h) +
                                           ": each side must be from 1 to " + std::to_string(PANEL_SIDE_MAX));
    layout.size = { int32_t(w), int32_t(h) };
    // Without this key layout.background stays empty, which place_layout takes as the sign to fill
    // the panel with layout.colour.
    if (const toml::node *bg = panel->get("background")) {
        const std::string b = r.text(*bg, "background");
        layout.background_line = Reader::line_of(*bg);
        // The first character decides: '#' means a colour, anything else a file name. Empty text
        // is sent the same way as a colour so that parse_colour refuses it, rather than being
        // joined to the folder as a path.
        if (b.empty() || b[0] == '#') {
            if (!parse_colour(b, layout.colour))
                r.fail(layout.background_line, "background '" + b + "' is neither a colour \"#RRGGBB\" nor a BMP file");
        } else {
            layout.background = beside(path, b);
        }
    }

    if (const toml::node *vars = doc.get("variables")) {
        const toml::table *t = vars->as_table();
        if (!t)
            r.fail(Reader::line_of(*vars), "variables must be a table: [variables] then NAME = VALUE lines");
        // toml++ keeps a table's keys sorted, so the variables are stored by name and not in the
        // order they were written. A key written twice has already been refused by the parser.
        for (auto &&[key, value] : *t) {
            const int line = int(key.source().begin.line);
            const std::string k(key.str());
            // A zero token means the simulator does not know the name.
            const MODULE_VAR_TOKEN token = Simulator::token_of(k);
            if (!token)
                r.fail(line, "unknown variable '" + k + "'; the simulator knows " + Simulator::known_variables());
            if (!value.is_number())
                r.fail(line, "variable " + k + " must be a number");
            // is_number lets both integers and floats through, so 5 and 5.5 are equally good and
            // both are stored as double.
            layout.variables.push_back({ token, *value.value<double>() });
        }
    }

    if (const toml::node *gauges = doc.get("gauge")) {
        const toml::array *list = gauges->as_array();
        if (!list || !list->is_array_of_tables())
            r.fail(Reader::line_of(*gauges), "gauges are [[gauge]] tables");
        // File order is kept, and it matters: a gauge's index here is its index in the boxes of
        // place_layout, where the later of two overlapping gauges gets the finding.
        for (const toml::node &n : *list) {
            const toml::table &t = *n.as_table();
            LayoutGauge g;
            g.line = Reader::line_of(t);
            r.only(t, { "module", "position", "size" }, "[[gauge]]");
            const toml::node *module = t.get("module");
            const toml::node *position = t.get("position");
            if (!module)
                r.fail(g.line, "the gauge has no module = \"FILE.gau\"");
            if (!position)
                r.fail(g.line, "the gauge has no position = [x, y]");
            // The name as written is kept for messages and the resolved path for loading.
            g.module = r.text(*module, "module");
            g.path = beside(path, g.module);
            g.module_line = Reader::line_of(*module);
            g.position_line = Reader::line_of(*position);
            const auto [x, y] = r.pair(*position, "position");
            // Stops the reading only for positions more than 8192 from the origin. A nearer one
            // that still misses the panel, such as -20, is kept and becomes a panel-off finding in
            // place_layout.
            if (std::abs(x) > PANEL_SIDE_MAX || std::abs(y) > PANEL_SIDE_MAX)
                r.fail(g.position_line, "the gauge at " + std::to_string(x) + ", " + std::to_string(y) +
                                            " lies outside the panel " + std::to_string(w) + "x" + std::to_string(h));
            g.position = { int32_t(x), int32_t(y) };
            // The size is optional: place_layout reads a width of 0 as "the bitmap's own size".
            // Refusing sides below 1 here keeps a written size from being taken for a missing one.
            if (const toml::node *s = t.get("size")) {
                g.size_line = Reader::line_of(*s);
                const auto [gw, gh] = r.pair(*s, "size");
                // The bitmap is not loaded yet, so this is just the outer limit; the limit
                // relative to the bitmap is tested by oversized once the module is there.
                if (gw < 1 || gh < 1 || gw > PANEL_SIDE_MAX || gh > PANEL_SIDE_MAX)
                    r.fail(g.size_line, "the gauge's size " + std::to_string(gw) + "x" + std::to_string(gh) +
                                            ": each side must be at least 1 and at most the bitmap's times " +
                                            std::to_string(GAUGE_SCALE_MAX));
                g.size = { int32_t(gw), int32_t(gh) };
            }
            layout.gauges.push_back(g);
        }
    }
    return layout;
}

namespace {

// Rounds to nearest, halves away from zero: 5 at scale 0.5 gives 3, and -5 gives -3.
int scaled(int v, double scale) { return int(std::lround(v * scale)); }

// Faults in the picture are raised as faults of the layout, at the line that names the background.
Image read_background(const PanelLayout &layout)
{
    const Reader r(layout.file);
    std::string bytes;
    if (!read_file(layout.background, bytes))
        r.fail(layout.background_line, layout.background + ": cannot read the background");
    // The length is tested first, so that the two signature bytes exist and the subtraction below
    // cannot wrap round.
    if (bytes.size() < BMP_FILE_HEADER || bytes[0] != 'B' || bytes[1] != 'M')
        r.fail(layout.background_line, layout.background + ": the background is not a BMP file");
    try {
        // decode_dib is handed the data from just after the file header. Nothing in that header
        // but its two signature letters is looked at.
        return decode_dib(reinterpret_cast<const uint8_t *>(bytes.data()) + BMP_FILE_HEADER,
                          bytes.size() - BMP_FILE_HEADER);
    } catch (const Error &e) {
        r.fail(layout.background_line, layout.background + ": " + e.what());
    }
}

} // namespace

namespace {

// A count as people read it: 4,999.
std::string count_text(size_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so the places still to come do not shift: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (size_t k = digits.size(); k > 3; k -= 3)
        digits.insert(k - 3, ",");
    return digits;
}

// The coordinates are 64 bits wide so that a box's far edge, and the negated edges used below,
// cannot overflow.
struct Corner {
    int64_t x, y;
};

// For each query, how many points lie at or below it on both axes: the points
// taken in order across, each counted into a Fenwick tree by its place down.
std::vector<size_t> dominated(std::vector<Corner> points, const std::vector<Corner> &queries)
{
    // The points are a copy because they are sorted here; the queries are sorted through an index
    // instead, so that the counts come back in the caller's order.
    std::sort(points.begin(), points.end(), [](const Corner &a, const Corner &b) { return a.x < b.x; });
    // The distinct y values in rising order. A point's place in this list, counted from 1, is its
    // slot in the tree, so the tree's size depends on the number of points and not on the size of
    // the coordinates.
    std::vector<int64_t> down;
    for (const Corner &p : points)
        down.push_back(p.y);
    std::sort(down.begin(), down.end());
    down.erase(std::unique(down.begin(), down.end()), down.end());
    // Slot 0 of the tree stays unused: the steps below move by the lowest set bit, and 0 has none.
    std::vector<size_t> tree(down.size() + 1, 0), order(queries.size()), counts(queries.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return queries[a].x < queries[b].x; });
    size_t next = 0;
    for (const size_t q : order) {
        // next never moves back, since the queries come in rising x, so each point enters the tree
        // at most once. The <= counts a point level with the query. i & (~i + 1) is the lowest set
        // bit of i, and adding it leads to the next slot whose range includes this one.
        for (; next < points.size() && points[next].x <= queries[q].x; ++next)
            for (size_t i = size_t(std::lower_bound(down.begin(), down.end(), points[next].y) - down.begin()) + 1;
                 i < tree.size(); i += i & (~i + 1))
                ++tree[i];
        size_t n = 0;
        // upper_bound gives how many distinct y values are at or below the query's. With 10, 20
        // and 30 and a query at 20 that is 2, and tree[2] holds the points of the first two
        // values; taking off the lowest set bit then ends the sum at 0.
        for (size_t i = size_t(std::upper_bound(down.begin(), down.end(), queries[q].y) - down.begin()); i > 0;
             i -= i & (~i + 1))
            n += tree[i];
        counts[q] = n;
    }
    return counts;
}

// The comparisons are strict, so boxes that merely share an edge do not meet: one from 0 to 10 and
// one starting at 10 are apart. This must agree with the <= in dominated, or the count and the
// first box found could contradict each other.
bool meet(const Box &a, const Box &b)
{
    return int64_t(a.x) < int64_t(b.x) + b.width && int64_t(b.x) < int64_t(a.x) + a.width &&
           int64_t(a.y) < int64_t(b.y) + b.height && int64_t(b.y) < int64_t(a.y) + a.height;
}

} // namespace

// Gives for each box how many others it overlaps, and the lowest index among those, or n when
// there is none. Both sides of every box must be at least 1, as place_layout's are: the counting
// relies on no box lying wholly to two opposite sides of another, or beside itself.
Overlaps overlaps(const std::vector<Box> &boxes)
{
    // Another box misses a box when it lies wholly to its left, right, above
    // or below it; no box lies both left and right of one, or above and below,
    // so the misses are four counts less the four corners' counted twice.
    const size_t n = boxes.size();
    // Edges on a single axis are kept in x with y at 0, so that dominated compares x alone. pairs
    // later reads just the x of two such lists to build true corners.
    std::vector<Corner> lefts, rights, tops, bottoms;
    for (const Box &b : boxes) {
        lefts.push_back({ b.x, 0 });
        rights.push_back({ int64_t(b.x) + b.width, 0 });
        tops.push_back({ b.y, 0 });
        bottoms.push_back({ int64_t(b.y) + b.height, 0 });
    }
    // A sign of -1 flips an axis, which turns "at or beyond" into the "at or below" that dominated
    // counts.
    auto pairs = [&](const std::vector<Corner> &across, const std::vector<Corner> &down, int sx, int sy) {
        std::vector<Corner> c;
        for (size_t k = 0; k < n; ++k)
            c.push_back({ sx * across[k].x, sy * down[k].x });
        return c;
    };
    auto negated = [](std::vector<Corner> c) {
        for (Corner &p : c)
            p.x = -p.x;
        return c;
    };
    // A box lies to the left when its right edge is at or before this one's left edge, hence
    // rights as points and lefts as queries. To the right is the mirror image: left >= right
    // becomes -left <= -right.
    const std::vector<size_t> left = dominated(rights, lefts), right = dominated(negated(lefts), negated(rights)),
                              above = dominated(bottoms, tops), below = dominated(negated(tops), negated(bottoms));
    // Boxes that miss on both axes were counted twice above, once for each axis; these four are
    // what is taken off again.
    const std::vector<size_t> left_above = dominated(pairs(rights, bottoms, 1, 1), pairs(lefts, tops, 1, 1)),
                              left_below = dominated(pairs(rights, tops, 1, -1), pairs(lefts, bottoms, 1, -1)),
                              right_above = dominated(pairs(lefts, bottoms, -1, 1), pairs(rights, tops, -1, 1)),
                              right_below = dominated(pairs(lefts, tops, -1, -1), pairs(rights, bottoms, -1, -1));
    // first starts at n, which is above any real index, so that it both means "none" and loses to
    // the first candidate found.
    Overlaps o{ std::vector<size_t>(n), std::vector<size_t>(n, n) };
    // Example with two boxes, the second wholly to the right of and below the first: for the first
    // box right, below and right_below are 1, so the count is 2 - 1 - (1 + 1 - 1) = 0.
    for (size_t k = 0; k < n; ++k)
        o.count[k] = n - 1 - (left[k] + right[k] + above[k] + below[k] - left_above[k] - left_below[k] -
                              right_above[k] - right_below[k]);

    // The first of them: each box is filed, in order, in the cells of a grid
    // that it covers, and looked for in its own cells up to the first that
    // meets it. Cells about as large as a typical box, and no more than 256
    // across or down, keep both the filing and the looking short.
    if (n == 0)
        return o;
    // The rectangle around all the boxes, with its far edges exclusive. The return above has dealt
    // with an empty list, for which there would be neither a rectangle nor a median.
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    std::vector<int64_t> sides;
    for (const Box &b : boxes) {
        x0 = std::min<int64_t>(x0, b.x), y0 = std::min<int64_t>(y0, b.y);
        x1 = std::max<int64_t>(x1, int64_t(b.x) + b.width), y1 = std::max<int64_t>(y1, int64_t(b.y) + b.height);
        sides.push_back(std::max(b.width, b.height));
    }
    constexpr int64_t CELLS_MAX = 256;
    // Puts the median of the longer sides at n / 2 without sorting the rest; a few huge boxes
    // hardly move it.
    std::nth_element(sides.begin(), sides.begin() + ptrdiff_t(n / 2), sides.end());
    // For boxes spread over 8192 pixels with a median side of 40, the extent asks for at least 32,
    // so the cell is 40 and there are 205 columns. The 1 guards the divisions below against zero.
    const int64_t cell = std::max({ sides[n / 2], (std::max(x1 - x0, y1 - y0) + CELLS_MAX - 1) / CELLS_MAX, int64_t(1) });
    const int64_t columns = (x1 - x0 + cell - 1) / cell, rows = (y1 - y0 + cell - 1) / cell;
    std::vector<std::vector<uint32_t>> grid(size_t(columns * rows));
    // Taking off x0 and y0 first keeps the dividends from going negative, where division would
    // round the wrong way. The far edge less 1 is the last pixel covered, so a box that ends on a
    // cell's border is not filed in the next cell.
    auto each_cell = [&](const Box &b, auto &&visit) {
        for (int64_t r = (b.y - y0) / cell; r <= (int64_t(b.y) + b.height - 1 - y0) / cell; ++r)
            for (int64_t c = (b.x - x0) / cell; c <= (int64_t(b.x) + b.width - 1 - x0) / cell; ++c)
                visit(grid[size_t(r * columns + c)]);
    };
    // Filing in rising k leaves each cell's list sorted, which the early break in the search
    // depends on. Boxes that meet share a pixel and so a cell, so none is missed.
    for (size_t k = 0; k < n; ++k)
        each_cell(boxes[k], [&](std::vector<uint32_t> &filed) { filed.push_back(uint32_t(k)); });
    for (size_t k = 0; k < n; ++k)
        if (o.count[k])
            each_cell(boxes[k], [&](const std::vector<uint32_t> &filed) {
                for (const uint32_t j : filed) {
                    // The list is sorted, so nothing further along in this cell can beat the index
                    // already found. The break leaves this cell only; the box's other cells are
                    // still searched.
                    if (j >= o.first[k])
                        break;
                    // Sharing a cell does not prove an overlap, so the boxes themselves are
                    // compared.
                    if (j != k && meet(boxes[j], boxes[k])) {
                        o.first[k] = j;
                        break;
                    }
                }
            });
    return o;
}

// A finding whose line is 0 has no place in the layout file and is printed without the "file:line:
// " in front.
std::string finding_line(const std::string &layout_file, const PanelFinding &f)
{
    const std::string at = f.line ? layout_file + ":" + std::to_string(f.line) + ": " : std::string();
    return at + f.finding.record + ": " + f.finding.message + " [" + f.finding.rule->id + "]";
}

// Loads and places every gauge. A file that cannot be used, or a gauge too large for its bitmap,
// throws; doubtful placement is collected in out.placement for the caller to judge.
// layout.variables is not applied here, so a caller that wants the starting values sets them on
// sim, as gather_report does beforehand.
LayoutPanel place_layout(const PanelLayout &layout, Simulator &sim, double scale,
                         const std::function<std::string(const std::string &)> &load_from)
{
    const Reader r(layout.file);
    // At least 1 pixel a side, as a small scale could otherwise round a side to 0.
    const Size panel = { std::max(1, scaled(layout.size.width, scale)), std::max(1, scaled(layout.size.height, scale)) };
    LayoutPanel out;
    if (layout.background.empty()) {
        out.background = Image(panel.width, panel.height, layout.colour);
    } else {
        const Image own = read_background(layout);
        // A picture of another shape than the panel's (one drawn before the
        // panel grew, say) is not stretched: it is scaled evenly until it
        // meets the panel's far side or bottom, at its top left, and the
        // rest of the panel has the panel's colour.
        const double k = std::min(double(layout.size.width) / own.width, double(layout.size.height) / own.height);
        // A shortfall of less than one pixel still counts as the same shape. 1001x750 on 800x600
        // comes to about 800x599.4 and is resampled to fill; the 800x400 above does not pass.
        const bool shaped = own.width * k > layout.size.width - 1.0 && own.height * k > layout.size.height - 1.0;
        // Compared with the scaled panel, so a picture that already has the size to be shown is
        // used pixel for pixel.
        if (own.width == panel.width && own.height == panel.height) {
            out.background = own;
        } else if (shaped) {
            out.background = resample(own, panel.width, panel.height, false);
        } else {
            out.background = Image(panel.width, panel.height, layout.colour);
            const Image part = resample(own, std::max(1, scaled(int(own.width * k + 0.5), scale)),
                                        std::max(1, scaled(int(own.height * k + 0.5), scale)), false);
            composite(out.background, part, 0, 0);
            // When the path has no separator, find_last_of gives npos, and npos + 1 wraps to 0,
            // which keeps the whole name.
            const std::string name = layout.background.substr(layout.background.find_last_of("/\\") + 1);
            out.placement.push_back(
                { 0, layout.background_line,
                  { &rule("panel-background"), name,
                    "the background picture is " + std::to_string(own.width) + "x" + std::to_string(own.height) +
                        ", the panel " + std::to_string(layout.size.width) + "x" +
                        std::to_string(layout.size.height) +
                        ": another shape, so it is not stretched but shown at the top left, the rest in the "
                        "panel's colour; draw it anew at the panel's size" },
                  { 0, 0, panel.width, panel.height } });
        }
    }
    out.panel = std::make_unique<Panel>(sim);
    Panel &p = *out.panel;
    std::vector<Box> boxes;
    for (const LayoutGauge &g : layout.gauges) {
        Module *module = nullptr;
        try {
            // load_from may send the loading to another file; without one the gauge's own path is
            // used. Messages and out.files keep the names from the layout either way.
            module = &p.load(g.module, load_from ? load_from(g.path) : g.path);
        } catch (const Error &e) {
            r.fail(g.module_line, e.what());
        }
        const Image &own = module->model().background();
        const Size size = g.size.width ? g.size : Size{ own.width, own.height };
        if (const std::string why = oversized(size, own); !why.empty())
            r.fail(g.size_line, why);
        // Boxes are kept unscaled and in step with layout.gauges; any failure in this loop throws,
        // so the indices cannot drift apart.
        const Box box = { g.position.x, g.position.y, size.width, size.height };
        boxes.push_back(box);
        // Two gauges 5 wide at x 0 and 5, at scale 0.5: the second starts at 3, so the first is
        // shown 3 wide and the second, ending at 5, is 2 wide. Scaling the widths alone would make
        // both 3 and the second end at 6.
        const Point at = { scaled(box.x, scale), scaled(box.y, scale) };
        // The gauge's far edges scaled, so that gauges side by side stay so.
        const Size shown = { std::max(1, scaled(box.x + box.width, scale) - at.x),
                             std::max(1, scaled(box.y + box.height, scale) - at.y) };
        try {
            p.place(*module, at, shown);
        } catch (const Error &e) {
            r.fail(g.module_line, e.what());
        }
        out.files.push_back(g.path);
    }
    p.set_extent(panel.width, panel.height);

    // Repeats the rounding used to place the gauges, so a finding's box falls exactly on what is
    // drawn.
    auto shown_box = [&](const Box &b) {
        const int x = scaled(b.x, scale), y = scaled(b.y, scale);
        return Box{ x, y, std::max(1, scaled(b.x + b.width, scale) - x), std::max(1, scaled(b.y + b.height, scale) - y) };
    };
    // Works on the unscaled boxes, so that the same layout gives the same overlaps at any scale.
    const Overlaps o = overlaps(boxes);
    for (size_t k = 0; k < boxes.size(); ++k) {
        const LayoutGauge &g = layout.gauges[k];
        const Box &b = boxes[k];
        // A gauge that ends exactly on the panel's edge is inside.
        if (b.x < 0 || b.y < 0 || b.x + b.width > layout.size.width || b.y + b.height > layout.size.height)
            out.placement.push_back(
                { k, g.position_line,
                  { &rule("panel-off"), g.module,
                    "the gauge at " + std::to_string(b.x) + ", " + std::to_string(b.y) + " size " +
                        std::to_string(b.width) + "x" + std::to_string(b.height) + " reaches outside the panel " +
                        std::to_string(layout.size.width) + "x" + std::to_string(layout.size.height) },
                  shown_box(b) });
        // Told once, on the later gauge of each first meeting.
        if (o.first[k] >= k)
            continue;
        // Here o.first[k] is below k. With three gauges all over one another, the first is skipped
        // because its first meeting is gauge 1, and the other two are told about gauge 0. The
        // count still takes in later gauges too.
        const Box &first = boxes[o.first[k]];
        const int first_line = layout.gauges[o.first[k]].line;
        // Where the two meet, for the audit's sheet.
        const Box met = common(b, first);
        const std::string what = o.count[k] == 1 ? "overlaps the gauge at line " + std::to_string(first_line)
                                                 : "overlaps " + count_text(o.count[k]) + " gauges, the first at line " +
                                                       std::to_string(first_line);
        out.placement.push_back({ k, g.line, { &rule("panel-overlap"), g.module, what }, shown_box(met) });
    }
    return out;
}

// For callers that want a usable panel or none. The whole list is searched for an unusable finding
// before anything is printed, so a call that throws here prints no warnings. A null warnings keeps
// the rest silent; they remain in out.placement.
LayoutPanel open_layout(const PanelLayout &layout, Simulator &sim, double scale, FILE *warnings,
                        const std::function<std::string(const std::string &)> &load_from)
{
    LayoutPanel out = place_layout(layout, sim, scale, load_from);
    for (const PanelFinding &f : out.placement)
        if (f.finding.rule->severity == Severity::unusable)
            throw LayoutError(finding_line(layout.file, f));
    if (warnings)
        for (const PanelFinding &f : out.placement)
            fprintf(warnings, "%s\n", finding_line(layout.file, f).c_str());
    return out;
}

// Gives an empty string when the size is acceptable, else the sentence to report. Each side is
// held to its own limit, and exactly at the limit passes. place_layout and the report's
// gather_module share it, so both refuse the same sizes in the same words.
std::string oversized(Size size, const Image &own)
{
    if (size.width <= GAUGE_SCALE_MAX * own.width && size.height <= GAUGE_SCALE_MAX * own.height)
        return {};
    return "the gauge's size " + size_text(size) + " is above " + std::to_string(GAUGE_SCALE_MAX) +
           " times its bitmap's " + size_text({ own.width, own.height });
}

// Both forms of draw_layout dereference layout.panel, so a LayoutPanel made by default has to be
// given a panel first.
void draw_layout(LayoutPanel &layout, Image &onto, int x, int y)
{
    layout.panel->draw_over(layout.background, onto, x, y);
}

void draw_layout(LayoutPanel &layout, Image &onto, int x, int y, std::vector<Box> &changed)
{
    layout.panel->draw_changes(layout.background, onto, x, y, changed);
}

} // namespace panelhost
