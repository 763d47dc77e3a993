// compare: two builds of a gauge drawn by the host at the same states, pixel
// against pixel, with their record listings field against field; and the
// sheet that shows a designer where the pictures differ. The golden frames
// (golden.cpp) are held against a build the same way.
#include "designer.h"

#include <math.h>

#include <algorithm>

namespace panelhost {

namespace {

std::string setting(MODULE_VAR_TOKEN token, double value) { return Simulator::name_of(token) + " = " + number(value); }

const char *action_name(MouseAction a)
{
    switch (a) {
    case MouseAction::Right: return "right click";
    case MouseAction::Middle: return "middle click";
    case MouseAction::LeftDouble: return "left double click";
    default: return "left click";
    }
}

void set_all(Simulator &sim, const VariableValues &values)
{
    for (const auto &[token, value] : values)
        sim.set(token, value);
}

// A needle's or an icon's states, the variable found by driving the element.
void element_states(Gauge &gauge, Simulator &sim, const VariableValues &start, const ElementModel &e,
                    const std::string &file, std::vector<CompareState> &states, std::vector<std::string> &notes)
{
    // The simulator is shared by the elements in turn, and driving the one before has left its
    // variable changed. Without this the values found here would depend on the order of the
    // elements.
    set_all(sim, start);
    ValueDriver driver(gauge, sim, e);
    const bool needle = e.type == ELEMENT_TYPE_NEEDLE;
    const std::string id = hex(e.resource_id);
    const std::string name = (needle ? "needle " : "icon ") + id;
    const std::string key = (needle ? "needle-" : "icon-") + id;
    // The state records the variable's value, not the element's: where the two differ, the label
    // names the element's value in its text and the variable's after the colon.
    auto add = [&](std::string k, std::string what, double variable) {
        states.push_back({ .key = key + "-" + k,
                           .label = name + " " + what + ": " + setting(e.token, variable),
                           .sets = { { e.token, variable } } });
    };
    // Asks the driver for a value of the variable that makes the element show the given value. If
    // there is none, a note takes the state's place, so that the gap is reported and not passed
    // over.
    auto reach = [&](std::string k, std::string what, double value) {
        if (const std::optional<double> variable = driver.reach(value))
            add(std::move(k), std::move(what), *variable);
        else
            notes.push_back(file + ": no value of " + Simulator::name_of(e.token) + " shows " + name + " " + what +
                            "; the state is left out");
    };
    auto beyond = [&](bool upper) {
        double variable = 0.0;
        const char *what = upper ? "above its last entry" : "below its first entry";
        if (driver.beyond(upper, variable))
            add(upper ? "above" : "below", what, variable);
        else
            notes.push_back(file + ": no value of " + Simulator::name_of(e.token) + " shows " + name + " " + what +
                            "; the state is left out");
    };
    // An icon has one state for each picture. The states beyond the scale's ends, between entries
    // and at NaN belong to needles.
    if (!needle) {
        for (uint32_t k = 0; k < e.picture_count; ++k)
            reach("image-" + std::to_string(k), "at image " + std::to_string(k), double(k));
        return;
    }
    beyond(false);
    // Each entry and the middle of each pair of neighbours: entries at 10, 20 and 40 give 10, 15,
    // 20, 30 and 40. The last entry has no neighbour after it, hence the inner check.
    for (size_t i = 0; i < e.scale.size(); ++i) {
        const std::string n = std::to_string(i);
        reach("entry-" + n, "at entry " + n + " (" + number(e.scale[i].value) + ")", e.scale[i].value);
        if (i + 1 < e.scale.size()) {
            const double half = 0.5 * (e.scale[i].value + e.scale[i + 1].value);
            reach("between-" + n + "-" + std::to_string(i + 1),
                  "halfway from entry " + n + " to " + std::to_string(i + 1) + " (" + number(half) + ")", half);
        }
    }
    beyond(true);
    // NaN is set on the variable directly, without asking the driver for a value that shows it.
    add("nan", "at NaN", NAN);
}

// The actions a pilot can make, in the order one is chosen for an area.
constexpr MouseAction ACTIONS[] = { MouseAction::Left, MouseAction::Right, MouseAction::Middle,
                                    MouseAction::LeftDouble };

// A fully transparent pixel shows nothing whatever its colour bits hold. Setting it to 0 keeps
// 0x00FFFFFF and 0x00000000 from counting as a difference.
void normalise(Image &image)
{
    for (uint32_t &p : image.pixels)
        if (!(p >> 24))
            p = 0;
}

// Lets pictures of two sizes be walked over their common extent, what one lacks counting as clear.
// Only the upper bounds are checked, so x and y must not be negative.
uint32_t pixel_or_clear(const Image &image, int x, int y)
{
    return x < image.width && y < image.height ? image.at(x, y) : 0;
}

// The largest difference in a single channel, opacity included, not their sum: 0xFF102030 against
// 0xFF152033 gives 5, from red, though blue differs by 3.
int channel_difference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// ---------------------------------------------------------------- record listings

struct ListedRecord {
    std::string header;               // "element 0x1100 (144 bytes)"
    std::string name;                 // "element 0x1100"
    std::string size;                 // "144 bytes"
    int seen = 0;                     // records of this name before it (a list and its end are two)
    std::vector<std::pair<std::string, std::string>> fields;
};

std::vector<ListedRecord> parse_listing(const std::string &listing)
{
    std::vector<ListedRecord> out;
    for (std::string line : lines_of(listing)) {
        if (line.empty())
            continue;
        // A line that is not indented opens a record, and the indented ones after it are its
        // fields. The very first line opens one even if indented, so that out.back() below has a
        // record to refer to.
        if (line[0] != ' ' || out.empty()) {
            const size_t open = line.rfind(" (");
            ListedRecord r;
            r.header = line;
            r.name = open == std::string::npos ? line : line.substr(0, open);
            // The length leaves out the " (" and the closing bracket: in "element 0x1100 (144
            // bytes)" open is 14 and the line has 26 characters, so 9 are taken from 16 on, "144
            // bytes".
            if (open != std::string::npos && line.back() == ')')
                r.size = line.substr(open + 2, line.size() - open - 3);
            // Counted before the record is added, so the first of a name gets 0 and the second 1.
            // Name and number together identify a record when two listings are matched.
            r.seen = int(std::count_if(out.begin(), out.end(),
                                       [&](const ListedRecord &o) { return o.name == r.name; }));
            out.push_back(std::move(r));
            continue;
        }
        line.erase(0, line.find_first_not_of(' '));
        const size_t eq = line.find(" = ");
        // A line without " = " is kept whole as a value under an empty name, so it is still
        // compared.
        if (eq == std::string::npos)
            out.back().fields.push_back({ "", line });
        else
            out.back().fields.push_back({ line.substr(0, eq), line.substr(eq + 3) });
    }
    return out;
}

// ---------------------------------------------------------------- the sheet

constexpr uint32_t SHEET_GREY = 0xFF2A2D31;
constexpr uint32_t SHEET_TEXT = 0xFFE8E8E8;
constexpr uint32_t SHEET_DIM_TEXT = 0xFFA8ACB0;
constexpr uint32_t OUTLINE = 0xFF00E5FF;   // cyan: around where the pictures differ
constexpr float TEXT_PIXELS = 15.0f;
constexpr int LINE = 20;
constexpr int MARGIN = 10;
constexpr int GAP = 10;
constexpr int SMALL_CELL = 160;           // smaller pictures are enlarged to about this
constexpr int ZOOM_MAX = 8;
constexpr size_t SHEET_ROWS_MAX = 40;

// A pixel that differs by d levels: yellow for one level, red for all 255.
uint32_t difference_colour(int d) { return 0xFFFF0000u | uint32_t(255 - d) << 8; }

// Repeats each pixel zoom times both ways without blending, so single differing pixels keep their
// exact colour. zoom must be at least 1, as it divides below.
Image enlarged(const Image &src, int zoom)
{
    Image out(src.width * zoom, src.height * zoom);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.at(x, y) = src.at(x / zoom, y / zoom);
    return out;
}

// The corners are inclusive, and further thickness grows outwards, so what is inside is never
// covered. Points outside the picture are dropped, which lets an outline run over its edge.
void outline(Image &image, int x0, int y0, int x1, int y1, int thickness, uint32_t colour)
{
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.at(x, y) = colour;
    };
    for (int t = 0; t < thickness; ++t) {
        for (int x = x0 - t; x <= x1 + t; ++x)
            put(x, y0 - t), put(x, y1 + t);
        for (int y = y0 - t; y <= y1 + t; ++y)
            put(x0 - t, y), put(x1 + t, y);
    }
}

} // namespace

// ---------------------------------------------------------------- states

std::vector<CompareState> compare_states(Module &module, const VariableValues &start, const SweepOptions *sweep,
                                         std::vector<std::string> &notes)
{
    const Model &m = module.model();
    // The start state has no sets and no click, so it is drawn from the starting values alone.
    std::vector<CompareState> states = { { .key = "start", .label = "start: every variable at its starting value" } };
    Simulator sim;
    Gauge gauge(module, sim);
    for (const ElementModel &e : m.elements)
        if (e.dynamic())
            element_states(gauge, sim, start, e, module.path(), states, notes);
    gauge.close();

    for (size_t k = 0; k < m.mouse.size(); ++k) {
        const MouseArea &a = m.mouse[k];
        if (a.kind != MOUSE_RECT_CHILD)
            continue;
        // Takes the first action in ACTIONS that the area's flags accept: an area that takes both
        // left and right clicks is tried with the left one only.
        const MouseAction *action = std::find_if(std::begin(ACTIONS), std::end(ACTIONS),
                                                 [&](MouseAction x) { return (a.flags & mouse_flags(x)) != 0; });
        const std::string area = "mouse area " + std::to_string(k);
        if (action == std::end(ACTIONS)) {
            notes.push_back(module.path() + ": " + area + " takes no mouse action and is not clicked");
            continue;
        }
        // The middle of the area in the background's own pixels, rounded down for odd sizes: x 10
        // and width 5 give 12. draw_state converts it to the size shown.
        const Point at = { a.box.x + a.box.width / 2, a.box.y + a.box.height / 2 };
        const std::string what = std::string(action_name(*action)) + " on " + area + " at (" + std::to_string(at.x) +
                                 ", " + std::to_string(at.y) + ")";
        // Two states for each area, one drawn straight after the click and one after a further
        // update, since a change may show only once the gauge has updated.
        for (bool after : { false, true })
            states.push_back({ .key = "click-" + std::to_string(k) + (after ? "-update" : ""),
                               .label = what + (after ? ", then an update" : ""),
                               .click = true,
                               .at = at,
                               .action = *action,
                               .after_update = after });
    }

    if (sweep)
        for (int k = 0; k < sweep->steps; ++k) {
            const double v = sweep_value(*sweep, k);
            states.push_back({ .key = "sweep-" + std::to_string(k),
                               .label = "sweep: " + setting(sweep->token, v),
                               .sets = { { sweep->token, v } } });
        }
    return states;
}

// Every state gets a simulator and a gauge of its own, so nothing a previous state set or clicked
// carries over, and the order in which states are drawn does not matter to them.
Image draw_state(Module &module, Size size, const VariableValues &start, const CompareState &s)
{
    const Image &own = module.model().background();
    Simulator sim;
    set_all(sim, start);
    // Comes after the starting values so that the state's own value is the one that stands for a
    // variable found in both.
    set_all(sim, s.sets);
    Gauge gauge(module, sim, size);
    gauge.update();
    if (s.click) {
        gauge.draw();
        // The pixel as shown whose own pixel is the click's.
        const int x = int(floor((s.at.x + 0.5) * gauge.width() / own.width));
        // The half aims at the pixel's middle: with a background 100 high shown at 200, row 12
        // becomes 12.5 * 2 = 25; shown at 50 it becomes 6.25, row 6.
        const int y = int(floor((s.at.y + 0.5) * gauge.height() / own.height));
        gauge.click(x, y, s.action);
        if (s.after_update)
            gauge.update();
    }
    Image frame = gauge.draw();
    gauge.close();
    // Both sides of a comparison come through here, so clear pixels are 0 in both, as the plain
    // equality test in difference() needs.
    normalise(frame);
    return frame;
}

Image shown_background(Module &module, Size size)
{
    Simulator sim;
    Gauge gauge(module, sim, size);
    Image background = gauge.background();
    gauge.close();
    normalise(background);
    return background;
}

Image difference_picture(const Image &a, const Image &b)
{
    // As wide and high as the larger of the two each way, so that a part found in only one picture
    // is shown as well.
    const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t pa = pixel_or_clear(a, x, y), pb = pixel_or_clear(b, x, y);
            const int d = channel_difference(pa, pb);
            if (d) {
                out.at(x, y) = difference_colour(d);
                continue;
            }
            // Unchanged pixels are dimmed to three tenths of their mean level so that the yellow
            // to red ones stand out: a mean of 200 gives 200 * 3 / 10 = 60. The old picture's
            // opacity is kept.
            const uint32_t grey = (((pa >> 16) & 0xFF) + ((pa >> 8) & 0xFF) + (pa & 0xFF)) / 3 * 3 / 10;
            out.at(x, y) = (pa & 0xFF000000u) | grey << 16 | grey << 8 | grey;
        }
    return out;
}

Difference difference(const Image &a, const Image &b)
{
    Difference d;
    d.sizes_differ = a.width != b.width || a.height != b.height;
    const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t pa = pixel_or_clear(a, x, y), pb = pixel_or_clear(b, x, y);
            if (pa == pb)
                continue;
            ++d.pixels;
            d.largest = std::max(d.largest, channel_difference(pa, pb));
            // A negative left means that nothing has differed yet. The first differing pixel
            // starts the box, and as rows are walked downwards, its row is already the top.
            if (d.box.left < 0)
                d.box = { x, y, x, y };
            d.box.left = std::min(d.box.left, x);
            d.box.right = std::max(d.box.right, x);
            // Rows only increase, so the latest differing row is the lowest and needs no
            // comparison.
            d.box.bottom = y;
        }
    return d;
}

std::vector<std::string> record_differences(const std::string &old_listing, const std::string &new_listing,
                                            size_t max, size_t &total)
{
    const std::vector<ListedRecord> a = parse_listing(old_listing), b = parse_listing(new_listing);
    std::vector<std::string> out;
    total = 0;
    auto say = [&](const std::string &line) {
        // total counts each difference while out stops at max lines, so the caller can say how
        // many there are beyond those listed.
        if (total++ < max)
            out.push_back(line);
    };
    auto find = [](const std::vector<ListedRecord> &list, const ListedRecord &like) {
        // Matching by name and number pairs the second record of a name with the second in the
        // other listing, wherever it stands there.
        return std::find_if(list.begin(), list.end(),
                            [&](const ListedRecord &r) { return r.name == like.name && r.seen == like.seen; });
    };
    for (const ListedRecord &r : a) {
        const auto other = find(b, r);
        if (other == b.end()) {
            say(r.name + ": only in the old module");
            continue;
        }
        if (r.header != other->header)
            say(r.name + ": " + r.size + ", now " + other->size);
        // Fields are compared by position, up to the longer record's count. If a field is put in
        // the middle, those after it are therefore reported as changed from one name to another.
        const size_t n = std::max(r.fields.size(), other->fields.size());
        for (size_t f = 0; f < n; ++f) {
            const auto *x = f < r.fields.size() ? &r.fields[f] : nullptr;
            const auto *y = f < other->fields.size() ? &other->fields[f] : nullptr;
            const std::string field = (x ? x->first : y->first);
            const std::string named = r.name + ": " + (field.empty() ? "" : field + " = ");
            if (!y)
                say(named + x->second + ", now no such field");
            else if (!x)
                say(named + "no such field, now " + y->second);
            else if (x->first != y->first)
                say(r.name + ": " + x->first + " = " + x->second + ", now " + y->first + " = " + y->second);
            else if (x->second != y->second)
                say(named + x->second + ", now " + y->second);
        }
    }
    // The walk above started from the old records, so what only the new listing has is still to be
    // found.
    for (const ListedRecord &r : b)
        if (find(a, r) == a.end())
            say(r.name + ": only in the new module");
    return out;
}

// ---------------------------------------------------------------- comparing two modules

namespace {

// Whether two states draw the same: the same variables set to the same
// values (NaN alike), the same click.
bool alike(const CompareState &a, const CompareState &b)
{
    // NaN is not equal to itself, so without the second half two NaN states would count as
    // different and the new module's would be added as a duplicate.
    auto same = [](double x, double y) { return x == y || (x != x && y != y); };
    if (a.sets.size() != b.sets.size() || a.click != b.click)
        return false;
    for (size_t k = 0; k < a.sets.size(); ++k)
        if (a.sets[k].first != b.sets[k].first || !same(a.sets[k].second, b.sets[k].second))
            return false;
    // Place, action and update matter only when there is a click; key and label are not compared,
    // as they do not affect the drawing.
    return !a.click || (a.at.x == b.at.x && a.at.y == b.at.y && a.action == b.action &&
                        a.after_update == b.after_update);
}

} // namespace

void keep_for_sheet(StateComparison &r, Image old_frame, Image new_frame, int tolerance, size_t &kept)
{
    // Frames within the tolerance are dropped here, and the empty pictures left in r are how the
    // sheet and the grouping know that nothing was kept.
    if (!r.difference.sizes_differ && r.difference.largest <= tolerance)
        return;
    // The first state beyond the tolerance is kept whatever its size.
    const size_t pixels = old_frame.pixels.size() + new_frame.pixels.size();
    // With kept at 0 the limit is not applied, so there is at least one pair to show. After that a
    // pair that would pass the limit is left out, though a smaller one later may still fit.
    if (kept && kept + pixels > KEPT_PIXELS_MAX)
        return;
    kept += pixels;
    r.old_frame = std::move(old_frame);
    r.new_frame = std::move(new_frame);
}

GaugeComparison compare_modules(Module &old_module, Module &new_module, const CompareOptions &o)
{
    GaugeComparison c;
    c.old_name = old_module.path();
    c.new_name = new_module.path();
    // Taken from a fresh simulator and used for both modules, so that they are drawn from the same
    // starting values.
    const VariableValues start = Simulator().variables();
    const SweepOptions *sweep = o.sweep ? &*o.sweep : nullptr;
    std::vector<CompareState> states = compare_states(old_module, start, sweep, c.notes);
    // The new module's own states where they draw something else: another
    // table's entries, a mouse area elsewhere.
    if (&new_module != &old_module)
        for (CompareState &s : compare_states(new_module, start, sweep, c.notes))
            if (std::none_of(states.begin(), states.end(), [&](const CompareState &k) { return alike(k, s); })) {
                // Both modules can have a state of the same key with different values, such as
                // "needle-...-entry-0". The prefix keeps the keys apart.
                s.key = "new-" + s.key;
                s.label = "the new module's " + s.label;
                states.push_back(std::move(s));
            }
    constexpr size_t RECORD_LINES = 8;
    c.records = record_differences(list_records(old_module.model()), list_records(new_module.model()), RECORD_LINES,
                                   c.records_differing);

    auto size_of = [](const Module &m, double scale) {
        const Image &own = m.model().background();
        // A width of 75 at scale 0.5 is 37.5, rounded to 38. The lower limit of 1 keeps a small
        // scale from giving an empty picture.
        return Size{ std::max(1, int(lround(own.width * scale))), std::max(1, int(lround(own.height * scale))) };
    };
    // Outside the loop over the scales because the limit on kept pixels holds for the whole
    // comparison, not for each size.
    size_t kept = 0;
    for (double scale : o.scales) {
        SizeComparison s{ size_of(old_module, scale), size_of(new_module, scale), {} };
        for (const CompareState &state : states) {
            Image a = draw_state(old_module, s.old_size, start, state);
            Image b = draw_state(new_module, s.new_size, start, state);
            // The difference is taken while a and b still hold their pictures; keep_for_sheet
            // below may move them away.
            s.states.push_back({ state, difference(a, b), {}, {} });
            if (o.keep_frames)
                keep_for_sheet(s.states.back(), std::move(a), std::move(b), o.tolerance, kept);
        }
        c.sizes.push_back(std::move(s));
    }
    return c;
}

namespace {

bool beyond_tolerance(const StateComparison &s, int tolerance)
{
    return s.difference.sizes_differ || s.difference.largest > tolerance;
}

// Whether one row of the sheet can stand for both states: wherever their old pictures agree the
// new ones must agree too, and enough of the change must lie there. States without kept frames, or
// with frames of unequal size, match nothing.
bool same_difference(const StateComparison &a, const StateComparison &b)
{
    const Image &ao = a.old_frame, &an = a.new_frame, &bo = b.old_frame, &bn = b.new_frame;
    auto same_size = [](const Image &x, const Image &y) { return x.width == y.width && x.height == y.height; };
    if (ao.pixels.empty() || bo.pixels.empty() || !same_size(ao, an) || !same_size(ao, bo) || !same_size(ao, bn))
        return false;
    size_t shared = 0;
    for (size_t i = 0; i < ao.pixels.size(); ++i) {
        if (ao.pixels[i] != bo.pixels[i])
            continue;   // a part that moves between the two states: either may change there
        if (an.pixels[i] != bn.pixels[i])
            return false;
        // Counts the pixels that changed alike in both states.
        shared += ao.pixels[i] != an.pixels[i];
    }
    // The shared part must be at least half of each state's own difference. If one differs in 100
    // pixels and the other in 150, at least 75 must be shared. Without this, two states that
    // change only in their moving parts would pass as the same.
    return 2 * shared >= a.difference.pixels && 2 * shared >= b.difference.pixels;
}

} // namespace

std::vector<DifferenceGroup> group_differences(const SizeComparison &s, int tolerance)
{
    std::vector<DifferenceGroup> groups;
    for (size_t k = 0; k < s.states.size(); ++k) {
        if (!beyond_tolerance(s.states[k], tolerance))
            continue;
        // A state is held against the group's first state only, which is also the one drawn on the
        // sheet. The groups therefore depend on the order of the states.
        auto g = std::find_if(groups.begin(), groups.end(), [&](const DifferenceGroup &g) {
            return same_difference(s.states[g.states.front()], s.states[k]);
        });
        if (g == groups.end())
            groups.push_back({ { k } });
        else
            g->states.push_back(k);
    }
    return groups;
}

size_t print_comparison(const GaugeComparison &c, int tolerance, FILE *out)
{
    fprintf(out, "old: %s\nnew: %s\n", c.old_name.c_str(), c.new_name.c_str());
    if (!c.records_differing)
        fprintf(out, "records: the same\n");
    else
        fprintf(out, "records: %zu field%s differ%s\n", c.records_differing, c.records_differing == 1 ? "" : "s",
                c.records.size() < c.records_differing ? ", the first:" : ":");
    for (const std::string &r : c.records)
        fprintf(out, "  %s\n", r.c_str());
    for (const std::string &n : c.notes)
        fprintf(out, "note: %s\n", n.c_str());
    size_t beyond_count = 0;
    for (const SizeComparison &s : c.sizes) {
        if (s.old_size.width == s.new_size.width && s.old_size.height == s.new_size.height)
            fprintf(out, "at %s:\n", size_text(s.old_size).c_str());
        else
            fprintf(out, "at %s, now %s:\n", size_text(s.old_size).c_str(), size_text(s.new_size).c_str());
        fprintf(out, "    pixels  largest  state\n");
        for (const StateComparison &r : s.states) {
            const bool over = beyond_tolerance(r, tolerance);
            // over adds as 0 or 1. The sum over all sizes is the return value, so a state drawn at
            // two sizes can count twice.
            beyond_count += over;
            fprintf(out, "  %8zu  %7d  %s%s\n", r.difference.pixels, r.difference.largest,
                    r.state.label.c_str(), over && tolerance > 0 ? "  (beyond the tolerance)" : "");
        }
    }
    return beyond_count;
}

Image difference_sheet(const std::vector<GaugeComparison> &comparisons, int tolerance, const Font &font)
{
    struct Row {
        std::string label;
        // Points into the comparisons passed in, which outlive the rows; no frames are copied.
        const StateComparison *state;
        int zoom;
    };
    std::vector<Row> rows;
    size_t left_out = 0;
    for (const GaugeComparison &c : comparisons)
        for (const SizeComparison &s : c.sizes)
            for (const DifferenceGroup &g : group_differences(s, tolerance)) {
                const StateComparison &r = s.states[g.states.front()];
                if (rows.size() == SHEET_ROWS_MAX || r.old_frame.pixels.empty()) {
                    // Counts the states of the group, not the group, since the heading speaks of
                    // states.
                    left_out += g.states.size();
                    continue;
                }
                const std::string file = c.new_name.substr(c.new_name.find_last_of("/\\") + 1);
                // The 1 keeps the zoom's division from meeting a zero side. The zoom is 160 over
                // the longest side, rounded: a side of 60 gives 190 / 60 = 3, one of 300 gives 1,
                // and one of 10 would give 16 but is held to 8.
                const int side = std::max({ r.old_frame.width, r.old_frame.height, r.new_frame.width,
                                            r.new_frame.height, 1 });
                const size_t n = r.difference.pixels;
                rows.push_back({ file + " at " + size_text(s.new_size) + ": " + r.state.label + "; " +
                                     counted(n, "pixel") + (n == 1 ? " differs" : " differ") + ", by up to " +
                                     counted(size_t(r.difference.largest), "level") +
                                     (g.states.size() > 1 ? "; the same difference in " + counted(g.states.size(), "state")
                                                          : ""),
                                 &r, std::clamp((SMALL_CELL + side / 2) / side, 1, ZOOM_MAX) });
            }
    // An empty picture tells the caller that there is nothing to show. If differences exist but
    // none could be drawn, a sheet with the heading alone is still made.
    if (rows.empty() && !left_out)
        return {};

    std::vector<std::string> heading;
    if (comparisons.size() == 1)
        heading = { "old: " + comparisons[0].old_name, "new: " + comparisons[0].new_name };
    heading.push_back(
        "each row: old, new, and where they differ (yellow: by one level, red: by 255; outlined in cyan)");
    if (left_out)
        heading.push_back(std::to_string(left_out) + " more states differ than are drawn here");

    // The sheet is measured before it is made, so this and the loops below must add up the same
    // heights as the drawing further down. A change to one needs the same change to the other.
    int width = 0, height = MARGIN + int(heading.size()) * LINE + GAP;
    for (const std::string &h : heading)
        width = std::max(width, font.text_width(h, TEXT_PIXELS));
    for (const Row &r : rows) {
        const StateComparison &s = *r.state;
        // The third picture is as wide as the wider of the two, as difference_picture makes it,
        // and two gaps separate the three.
        const int cells = (s.old_frame.width + s.new_frame.width +
                           std::max(s.old_frame.width, s.new_frame.width)) * r.zoom + 2 * GAP;
        width = std::max({ width, cells, font.text_width(r.label, TEXT_PIXELS) });
        height += LINE + std::max(s.old_frame.height, s.new_frame.height) * r.zoom + GAP;
    }
    Image sheet(width + 2 * MARGIN, height + MARGIN, SHEET_GREY);

    int y = MARGIN;
    for (size_t k = 0; k < heading.size(); ++k, y += LINE)
        font.draw(sheet, heading[k], MARGIN, y, TEXT_PIXELS, k + 1 == heading.size() ? SHEET_DIM_TEXT : SHEET_TEXT);
    y += GAP;
    for (const Row &r : rows) {
        const StateComparison &s = *r.state;
        font.draw(sheet, r.label, MARGIN, y, TEXT_PIXELS, SHEET_TEXT);
        y += LINE;
        const Image cells[3] = { enlarged(s.old_frame, r.zoom), enlarged(s.new_frame, r.zoom),
                                 enlarged(difference_picture(s.old_frame, s.new_frame), r.zoom) };
        int x = MARGIN;
        for (const Image &cell : cells) {
            composite(sheet, cell, x, y);
            // Thin over the pictures, so that what differs still shows inside.
            const Bounds &b = s.difference.box;
            // The box is inclusive, so its far edge is one pixel further on. At zoom 4, columns 5
            // to 10 cover 20 to 43, and the outline stands at 17 and 46, leaving two pixels free
            // on either side. A box without pixels has a negative left and gets none.
            if (b.left >= 0)
                outline(sheet, x + b.left * r.zoom - 3, y + b.top * r.zoom - 3, x + (b.right + 1) * r.zoom + 2,
                        y + (b.bottom + 1) * r.zoom + 2, &cell == &cells[2] ? 2 : 1, OUTLINE);
            x += cell.width + GAP;
        }
        // The difference picture is as high as the higher of the first two, so those two are
        // enough to find the row's height.
        y += std::max(cells[0].height, cells[1].height) + GAP;
    }
    return sheet;
}

} // namespace panelhost
