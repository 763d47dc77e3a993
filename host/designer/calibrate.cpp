// The calibration: does a needle read true against its printed dial? The
// radial marks are found on the face from the picture alone, each mark gets
// its value from the needle's scale table (or from the designer's marks
// file), and the host draws the needle at every mark's value, driven through
// the gauge's own variable, so that the value callback, the host's
// interpolation, the needle bitmap's pivot and the drawing are all part of
// what is measured on the picture.
#include "calibrate_geometry.h"

#include <toml.h>

#include <algorithm>
#include <optional>

namespace panelhost {

using namespace calibration;

// ---------------------------------------------------------------- measuring the needle

namespace {

// The face as the gauge draws it without the needle being measured: the
// background, the static images, the icons and the other needles as they
// stand; without any needle when none is named.
Image face_without(const Model &m, const Gauge &gauge, const ElementModel *left_out)
{
    Image face(m.background().width, m.background().height);
    for (const ElementModel &e : m.elements) {
        // The element is matched by address, not by id, so left_out has to point into m.elements
        // itself; a copy of the element would be drawn along with the rest.
        if (&e == left_out || (!left_out && e.type == ELEMENT_TYPE_NEEDLE))
            continue;
        const bool key = (e.image_flags & IMAGE_USE_TRANSPARENCY) != 0;
        // Needles and icons are placed by the value the gauge displays at the moment of the call,
        // so the face matches a picture only if both are made with the gauge in the same state.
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
    // The marks are searched for on this picture, so a mark painted on a static image or an icon
    // is not found.
    blit(face, m.background(), 0, 0, (m.root().image_flags & IMAGE_USE_TRANSPARENCY) != 0);
    return face;
}

// ---------------------------------------------------------------- the marks file

struct FileMark {
    double value = 0.0;
    // After read_marks_file exactly one of bearing and point is set; readings_from_file relies on
    // it and reads the bearing without a check when there is no point.
    std::optional<double> bearing;
    std::optional<Point> point;
    std::optional<uint32_t> needle;   // resource id; none: the gauge's only needle
    std::string where;                // "FILE:LINE"
};

// Returns the marks in file order, at least one of them, and throws Error for a file that cannot
// be read or a mark that is malformed. It checks form only: calibrate checks that a named needle
// exists, and readings_from_file that the value lies within that needle's table.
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
    // Builds the error and leaves the throwing to the caller; the line comes from the node at
    // fault, not from the mark that holds it.
    auto fault = [&](const toml::node &n, const std::string &what) {
        return Error(path + ":" + std::to_string(n.source().begin.line) + ": " + what);
    };
    // Runs before the list is looked up, so a misspelt [[marks]] is reported as an unknown key
    // with its line, not as a file without marks.
    for (auto &&[key, node] : doc)
        if (key != "mark")
            throw fault(node, "unknown key '" + std::string(key.str()) + "'; marks are [[mark]] tables");
    const toml::array *list = doc["mark"].as_array();
    // Refusing an empty list here is what lets calibrate_needle take file->front() for its
    // message.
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
                // TOML has inf and nan as valid floats, so a value that parses still has to be
                // tested for being finite.
                if (!d || !std::isfinite(*d))
                    throw fault(v, std::string(key.str()) + " is not a number");
                (key == "value" ? m.value : m.bearing.emplace()) = *d;
            } else if (key == "point") {
                const toml::array *xy = v.as_array();
                // A node that is no array, or one of the wrong length, leaves both coordinates
                // empty, so a single test below covers every bad form.
                std::optional<int64_t> x = xy && xy->size() == 2 ? (*xy)[0].value<int64_t>() : std::nullopt;
                std::optional<int64_t> y = xy && xy->size() == 2 ? (*xy)[1].value<int64_t>() : std::nullopt;
                if (!x || !y)
                    throw fault(v, "point is [x, y] in whole pixels of the face");
                m.point = Point{ int32_t(*x), int32_t(*y) };
            } else if (key == "needle") {
                std::optional<int64_t> id = v.value<int64_t>();
                // The range is tested on the 64-bit number, because the cast to uint32_t would
                // otherwise fold a negative or too large id onto some other id.
                if (!id || *id < 0 || *id > 0xFFFFFFFF)
                    throw fault(v, "needle is the needle's resource id, e.g. 0x1100");
                m.needle = uint32_t(*id);
            } else {
                throw fault(v, "unknown key '" + std::string(key.str()) + "' in a mark");
            }
        }
        // FileMark's value starts as 0.0, which is also a proper reading, so a missing value can
        // be told only by asking the table for the key.
        if (!t->contains("value"))
            throw fault(n, "a mark needs a value");
        // Equal answers mean both or neither were given, and either case is refused.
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
    // There must be at least one mark, since the search below starts from mark 0; calibrate_needle
    // refuses fewer than two before it calls this.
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
        // With marks at 30 and 40 degrees and no others near, the limit is 5: an entry at 34 names
        // the mark at 30, while one at 35 or at 24 names none and is skipped. A skipped entry
        // gives no value to any mark.
        if (gap(marks[j].bearing, b) >= neighbour / 2)
            continue;
        // Only the entry named just before is compared, so a mark may be named again later, as
        // when a scale ends on the mark where it began.
        if (!named.empty() && named.back().mark == j)
            throw Error(where + ": scale entries " + std::to_string(named.back().entry) + " and " + std::to_string(i) +
                        " both stand on the mark at " + number(marks[j].bearing) + " degrees");
        named.push_back({ i, j });
    }
    // Values are shared out between one named entry and the next, so a single one gives nothing to
    // work from.
    if (named.size() < 2)
        throw Error(where + ": fewer than two scale entries stand on a printed mark, so the marks have no values");
    std::vector<MarkReading> out;
    // Fills in the printed side of a reading; the needle's bearing and the error are added by
    // calibrate_needle once the needle has been drawn there.
    auto reading = [&](size_t j, double value, bool from_table) {
        MarkReading r;
        r.value = value;
        r.printed = marks[j].bearing;
        r.radius = marks[j].reading_radius;
        r.long_mark = marks[j].long_mark;
        r.from_table = from_table;
        out.push_back(r);
    };
    // The first named mark is written here and each later one at the end of its section, so a mark
    // shared by two sections gets one reading.
    reading(named[0].mark, needle.scale[named[0].entry].value, true);
    for (size_t k = 0; k + 1 < named.size(); ++k) {
        const size_t ja = named[k].mark, jb = named[k + 1].mark;
        const double va = needle.scale[named[k].entry].value, vb = needle.scale[named[k + 1].entry].value;
        // Measured onward from ja, across north if need be: from 350 to 10 degrees the arc is 20,
        // and a mark at 0 lies 10 along it.
        const double arc = wrap360(marks[jb].bearing - marks[ja].bearing);
        std::vector<std::pair<double, size_t>> between;
        for (size_t j = 0; j < n; ++j) {
            const double along = wrap360(marks[j].bearing - marks[ja].bearing);
            if (j != ja && j != jb && along < arc)
                between.push_back({ along, j });
        }
        // The order of the marks list need not be the order in which the needle meets them, for
        // instance across north, and the values are dealt out by position in this list.
        std::sort(between.begin(), between.end());
        // Three marks between entries of 100 and 200 get 125, 150 and 175. The count of marks
        // decides, not their angles, so a mark missed or found in excess shifts the values of the
        // others in its section.
        for (size_t m = 0; m < between.size(); ++m)
            reading(between[m].second, va + (vb - va) * double(m + 1) / double(between.size() + 1), false);
        reading(jb, vb, true);
    }
    return out;
}

// Turns the file's marks for this needle into readings. The marks found on the face serve only to
// tell long marks from short, so this works with none found. The result is empty if no mark names
// this needle, which the caller reports.
std::vector<MarkReading> readings_from_file(const ElementModel &needle, const std::vector<FileMark> &file,
                                            const std::vector<PrintedMark> &marks, double tip_radius)
{
    const Vec o = centre_of(needle.position);
    // The first entry is taken as the lowest value and the last as the highest, so the table must
    // ascend; it must not be empty either, which the caller has checked.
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
            // A point carries its own distance from the pivot, measured to the middle of the
            // pixel, and the needle is read at that distance; a bare bearing has none and is read
            // at the needle's tip.
            r.printed = bearing(needle.position, *f.point);
            r.radius = hypot(f.point->x + 0.5 - o.x, f.point->y + 0.5 - o.y);
        } else {
            r.printed = wrap360(*f.bearing);
            r.radius = tip_radius;
        }
        // A printed mark within 1.5 degrees lends its length; if several are that near, the last
        // in the list decides.
        for (const PrintedMark &m : marks)
            if (fabs(signed_turn(m.bearing - r.printed)) < 1.5)
                r.long_mark = m.long_mark;
        // The values are compared exactly, so a mark counts as from the table only if the file
        // gives the very number of an entry.
        for (const ScaleEntry &s : needle.scale)
            r.from_table = r.from_table || s.value == f.value;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const MarkReading &a, const MarkReading &b) { return a.value < b.value; });
    return out;
}

// Measures in a fixed order: tip radius, marks, readings, the error at each reading, the travel
// through the whole table, and last the rest beyond each end. It moves the shared gauge and
// simulator and does not put them back, so the next needle starts from where this one leaves them.
NeedleCalibration calibrate_needle(Module &module, Gauge &gauge, Simulator &sim, const ElementModel &e,
                                   const std::vector<FileMark> *file, double tolerance)
{
    const Model &m = module.model();
    const std::string where = module.path() + ": element " + hex(e.resource_id);
    NeedleCalibration c;
    // Points into the module's model, so the module has to outlive the result.
    c.needle = &e;
    c.pivot = e.position;
    if (e.scale.size() < 2)
        throw Error(where + ": a needle with a scale table of " + std::to_string(e.scale.size()) +
                    " entries does not turn");
    ValueDriver driver(gauge, sim, e);
    // With no other needle or icon the face stays as it is: drawn once.
    const bool alone = std::count_if(m.elements.begin(), m.elements.end(),
                                     [](const ElementModel &k) { return k.dynamic(); }) == 1;
    // Used only if nothing else moves; otherwise needle_now builds the face anew for each
    // measurement, as other needles or icons may follow the same variable.
    const Image still = face_without(m, gauge, &e);
    // The gauge is drawn first and the bare face made after it without touching a variable in
    // between, so that the two pictures differ by this needle alone.
    auto needle_now = [&]() {
        const Image picture = gauge.draw();
        return measure_needle(picture, alone ? still : face_without(m, gauge, &e), e.position);
    };
    auto needle_at = [&](double value) {
        // Failures in driving and in measuring alike are thrown again with the module's path in
        // front.
        try {
            driver.show(value);
            return needle_now();
        } catch (const Error &x) {
            throw Error(module.path() + ": " + x.what());
        }
    };

    const double lo = e.scale.front().value, hi = e.scale.back().value;
    // Comes before the marks, because the search for them and the readings from a file both need
    // the tip radius.
    c.tip_radius = needle_at(lo).tip_radius;
    c.marks = find_marks(background_alone(m), e.position, c.tip_radius);
    if (file) {
        c.readings = readings_from_file(e, *file, c.marks, c.tip_radius);
        // Cuts the line number off "FILE:LINE". The search is for the last colon, as the path may
        // hold one too: "C:/dial.toml:12" gives "C:/dial.toml".
        if (c.readings.empty())
            throw Error(file->front().where.substr(0, file->front().where.rfind(':')) + ": no mark for element " +
                        hex(e.resource_id));
    } else {
        if (c.marks.size() < 2)
            throw Error(where + ": no printed marks found around the pivot (" + std::to_string(e.position.x) + ", " +
                        std::to_string(e.position.y) + ")");
        c.readings = readings_from_table(e, c.marks, where);
    }

    // Each reading is taken at its own mark's radius. The error is needle minus printed, so 91.5
    // against a mark at 90 gives +1.5. Lines are stored in step with the readings, and the code
    // below pairs them by index.
    for (MarkReading &r : c.readings) {
        const NeedleLine line = needle_at(r.value);
        r.needle = line.bearing_at(e.position, r.radius);
        r.error = signed_turn(r.needle - r.printed);
        c.lines.push_back(line);
    }
    // Among equal errors the first reading stays the worst.
    for (size_t i = 1; i < c.readings.size(); ++i)
        if (fabs(c.readings[i].error) > fabs(c.readings[c.worst].error))
            c.worst = i;

    // One way through the whole table, at the tip: at the table's ends, at
    // every mark (measured above) and halfway between.
    std::vector<std::pair<double, const NeedleLine *>> known = { { lo, nullptr }, { hi, nullptr } };
    // These pointers go into c.lines, so nothing may be added to it while known is in use.
    for (size_t i = 0; i < c.readings.size(); ++i)
        known.push_back({ c.readings[i].value, &c.lines[i] });
    // For equal values an entry with a measured line sorts before one without. The unique step
    // below keeps the first of each run, so an end that has a mark is not drawn and measured a
    // second time.
    std::sort(known.begin(), known.end(), [](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && a.second && !b.second);
    });
    known.erase(std::unique(known.begin(), known.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
                known.end());
    std::vector<double> travel, bearings;
    // Readings at 0, 50 and 100 give stops at 0, 25, 50, 75 and 100. All are read at the tip
    // radius, not at the marks' own radii, so that the steps can be compared with each other.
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
    // Adding up the steps keeps turns that the two ends alone would hide: a needle going clockwise
    // from 210 to 150 degrees adds up to 300, where the ends differ by just -60. It holds while
    // each step is less than half a turn.
    for (size_t i = 0; i + 1 < bearings.size(); ++i)
        c.turn += signed_turn(bearings[i + 1] - bearings[i]);
    // Steps against the way the needle goes, beyond what measuring can tell.
    constexpr double BACK_NOISE = 0.2;
    for (size_t i = 0; i + 1 < bearings.size(); ++i) {
        const double step = signed_turn(bearings[i + 1] - bearings[i]);
        // The sign of the whole turn sets the direction, so dials that run either way are judged
        // alike. With a positive turn a step of -0.1 passes as noise and one of -0.3 is a fault.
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
        // Only a reading at exactly the end value counts as the end mark; a marks file need not
        // have one.
        for (const MarkReading &r : c.readings)
            if (r.value == end)
                mark = &r;
        const double radius = mark ? mark->radius : c.tip_radius;
        // Has to be measured before driver.beyond is called, since needle_at moves the variable to
        // the end value.
        const double rest_target = mark ? mark->printed : needle_at(end).bearing_at(e.position, radius);
        double variable = 0.0;
        // If the driver cannot go beyond this end, the end is left out: no rest line and no fault.
        if (!driver.beyond(upper, variable))
            continue;
        // Uses needle_now, because needle_at would first drive the needle back to a value on the
        // scale.
        const double rests = needle_now().bearing_at(e.position, radius);
        const double off = signed_turn(rests - rest_target);
        char line[160];
        snprintf(line, sizeof line, "%s %s (variable %s): rests at %s, %s from %s", upper ? "above" : "below",
                 number(end).c_str(), number(variable).c_str(), fixed(rests, 2).c_str(), fixed(off, 2, true).c_str(),
                 mark ? "the end mark" : "where it stands at the end");
        c.rests.push_back(line);
        // Each rest measured is listed, but it becomes a fault only when it is off by more than
        // the tolerance.
        if (fabs(off) > tolerance)
            c.faults.push_back(std::string(upper ? "above " : "below ") + number(end) + " (variable " +
                               number(variable) + ") the needle rests at " + number(rests) + " degrees, " +
                               number(off) + " from " + (mark ? "the end mark" : "where it stands at the end"));
    }
    return c;
}

} // namespace

// Any fault fails the calibration whatever the size of the errors. An error of exactly the
// tolerance still passes.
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

// Calibrates the needles one after another on a single gauge and simulator. An Error from any
// needle ends the whole run without a result, so one needle that cannot be measured also loses the
// others.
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
        // The marks are matched to the needles before the gauge is made, so a bad id is reported
        // before anything is drawn.
        for (const FileMark &f : *file) {
            if (!f.needle && needles.size() > 1)
                throw Error(f.where + ": the gauge has " + std::to_string(needles.size()) +
                            " needles; say which with needle = <resource id>");
            if (f.needle && std::none_of(needles.begin(), needles.end(),
                                         [&](const ElementModel *e) { return e->resource_id == *f.needle; }))
                throw Error(f.where + ": the gauge has no needle " + hex(*f.needle));
        }
    }
    // Declared before the gauge that is built on it, and so destroyed after it.
    Simulator sim;
    Gauge gauge(module, sim);
    for (const ElementModel *e : needles)
        c.needles.push_back(calibrate_needle(module, gauge, sim, *e, file ? &*file : nullptr, options.tolerance));
    // Taken after the last needle was measured, so icons appear as that run left them. It reads
    // the values the gauge displays and therefore comes before close.
    c.face = face_without(m, gauge, nullptr);
    gauge.close();
    return c;
}

} // namespace panelhost
