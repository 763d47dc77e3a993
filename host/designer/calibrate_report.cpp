// The calibration's printers: the report's lines and the sheet.
#include "calibrate_geometry.h"

#include <algorithm>

namespace panelhost {

using namespace calibration;

// ---------------------------------------------------------------- the report

void print_calibration(const Calibration &c, FILE *out)
{
    for (const NeedleCalibration &n : c.needles) {
        const ElementModel &e = *n.needle;
        size_t longs = 0;
        // A bool adds as 0 or 1, so this counts the long marks, and the short ones are the rest.
        for (const PrintedMark &m : n.marks)
            longs += m.long_mark;
        fprintf(out, "%s: element %s on variable %u, pivot (%d, %d), tip %.1f pixels from it\n", c.path.c_str(),
                hex(e.resource_id).c_str(), unsigned(e.token), int(n.pivot.x), int(n.pivot.y), n.tip_radius);
        fprintf(out, "%zu marks found on the face (%zu long, %zu short); %zu read\n", n.marks.size(), longs,
                n.marks.size() - longs, n.readings.size());
        fprintf(out, "bearings in degrees clockwise from 12 o'clock about the pivot; error = needle - printed\n");
        fprintf(out, "%10s  %-5s  %8s  %8s  %7s\n", "value", "mark", "printed", "needle", "error");
        for (const MarkReading &r : n.readings)
            fprintf(out, "%10s  %-5s  %8s  %8s  %7s%s\n", number(r.value).c_str(), r.long_mark ? "long" : "short",
                    fixed(r.printed, 2).c_str(), fixed(r.needle, 2).c_str(), fixed(r.error, 2, true).c_str(),
                    fabs(r.error) > c.tolerance ? "  beyond tolerance" : "");
        if (!n.readings.empty()) {
            // n.worst is an index into n.readings and means something only when there are
            // readings, hence the check around it.
            const MarkReading &w = n.readings[n.worst];
            fprintf(out, "worst: %s degrees at %s (printed %s, needle %s)\n", fixed(w.error, 2, true).c_str(),
                    number(w.value).c_str(), fixed(w.printed, 2).c_str(), fixed(w.needle, 2).c_str());
        }
        // The sign of n.turn gives the direction and its size the degrees. The two end values are
        // the first and last entries of the element's scale, so the scale must not be empty here.
        fprintf(out, "travel: %s through %s degrees from %s to %s\n", n.turn >= 0 ? "clockwise" : "counter-clockwise",
                fixed(fabs(n.turn), 1).c_str(), number(e.scale.front().value).c_str(), number(e.scale.back().value).c_str());
        for (const std::string &r : n.rests)
            fprintf(out, "%s\n", r.c_str());
        for (const std::string &f : n.faults)
            fprintf(out, "fault: %s\n", f.c_str());
    }
    // Counted over the needles together with the same strict comparison as the table's remark: an
    // error of exactly the tolerance is not beyond it.
    size_t beyond = 0;
    for (const NeedleCalibration &n : c.needles)
        for (const MarkReading &r : n.readings)
            beyond += fabs(r.error) > c.tolerance;
    if (c.within_tolerance())
        fprintf(out, "%s: every mark within %s degrees\n", c.path.c_str(), number(c.tolerance).c_str());
    else
        fprintf(out, "%s: %zu marks beyond %s degrees\n", c.path.c_str(), beyond, number(c.tolerance).c_str());
}

// ---------------------------------------------------------------- the fitted table

namespace {

// A value as C++ writes a double: with a point.
std::string source_double(double v)
{
    // "12" becomes "12.0", while "0.5" and a number with an exponent, such as "1e+06", stay as
    // they are, since C++ already reads those as doubles.
    const std::string text = number(v);
    return text.find_first_of(".eEN") == std::string::npos ? text + ".0" : text;
}

} // namespace

void print_fit(const ScaleFit &f, FILE *out)
{
    for (const NeedleFit &n : f.needles) {
        const ElementModel &e = *n.needle;
        fprintf(out, "%s: element %s: %zu scale entries put the needle on its %zu marks; %s:\n", f.path.c_str(),
                hex(e.resource_id).c_str(), n.entries.size(), n.marks.size(), n.advice.c_str());
        // Each entry is printed as an initialiser that can be pasted into a C++ table, with what
        // is known about it in a trailing comment. The initialiser is padded to 44 characters so
        // that those comments line up.
        for (const FittedEntry &x : n.entries) {
            const std::string entry = "{ .point = { " + std::to_string(x.point.x) + ", " + std::to_string(x.point.y) +
                                      " }, .value = " + source_double(x.value) + " },";
            // The missing mark is tested first: x.kept is looked at only for an entry that has a
            // mark, so the two remarks never appear together.
            fprintf(out, "    %-44s // bearing %s%s\n", entry.c_str(), fixed(x.bearing, 2).c_str(),
                    !x.on_mark ? ", no mark at this value: kept" : x.kept ? ", on its mark already: kept" : "");
        }
        fprintf(out, "errors in degrees, needle - printed: with the table as it is, and fitted\n");
        fprintf(out, "%10s  %8s  %7s  %7s\n", "value", "printed", "now", "fitted");
        for (const FittedMark &m : n.marks)
            fprintf(out, "%10s  %8s  %7s  %7s%s\n", number(m.value).c_str(), fixed(m.printed, 2).c_str(),
                    fixed(m.error_now, 2, true).c_str(), fixed(m.residual, 2, true).c_str(),
                    m.has_entry ? "  entry" : "");
        if (!n.marks.empty()) {
            const FittedMark &w = n.marks[n.worst];
            fprintf(out, "worst fitted: %s degrees at %s\n", fixed(w.residual, 2, true).c_str(), number(w.value).c_str());
        }
    }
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

// Clips to the picture on all four sides, so a box partly or wholly outside it is allowed. The
// label's box starts 3 pixels left of its text and can so begin at -3.
void fill_box(Image &img, int x0, int y0, int w, int h, uint32_t colour)
{
    for (int y = std::max(0, y0); y < std::min(img.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x0 + w); ++x)
            img.at(x, y) = colour;
}

} // namespace

Image calibration_sheet(const Calibration &c, const Font &font)
{
    // A 250 by 200 face is shown at 500 by 400; one with a side of 300 or more keeps its size. The
    // scale is a whole number, which keeps the copying below a plain division.
    const int scale = std::max(c.face.width, c.face.height) < SMALL_FACE ? 2 : 1;
    const int face_w = c.face.width * scale, face_h = c.face.height * scale;
    // Room for the text column: the file's name, the tolerance and one spare line, then for each
    // needle its readings, its heading and a line for the gap above it. One needle with 10
    // readings makes 15 lines, 275 pixels with the margins. Text added below needs its lines added
    // here.
    size_t lines = 3;
    for (const NeedleCalibration &n : c.needles)
        lines += n.readings.size() + 2;
    const int height = std::max(face_h + 2 * FACE_MARGIN, int(lines) * SHEET_LINE + 2 * SHEET_MARGIN);
    Image sheet(face_w + 2 * FACE_MARGIN + SHEET_COLUMN + SHEET_MARGIN, height, SHEET_GREY);

    Image face(face_w, face_h);
    // Each sheet pixel takes the face pixel it falls in: at scale 2, columns 6 and 7 both show
    // column 3.
    for (int y = 0; y < face_h; ++y)
        for (int x = 0; x < face_w; ++x)
            face.at(x, y) = c.face.at(x / scale, y / scale);
    composite(sheet, face, FACE_MARGIN, FACE_MARGIN);
    // Continuous pixels of the face to the sheet's.
    auto to_sheet = [&](Vec v) { return Vec{ FACE_MARGIN + v.x * scale, FACE_MARGIN + v.y * scale }; };

    // The top of the next line in the text column. The lambda below moves it on after each line,
    // so the order of the calls is the order on the sheet.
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
            // A mark without length has no direction, and the divisions by len below would spoil
            // its corners. Written this way round, the test drops a NaN length as well.
            if (!(len > 0.0))
                continue;
            // (nx, ny) is the mark's direction turned a quarter and scaled to half its width plus
            // one pixel: a mark 4 pixels wide is outlined 3 pixels to either side of its middle.
            // (ex, ey) moves the ends out by one pixel too, so the outline runs around the mark
            // and not over it.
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
        // n.lines runs parallel to n.readings: line i is the needle as measured for reading i, so
        // both must keep the same order and length.
        for (size_t i = 0; i < n.readings.size(); ++i) {
            const MarkReading &r = n.readings[i];
            const NeedleLine &l = n.lines[i];
            const bool off = fabs(r.error) > c.tolerance;
            // The bearing is worked out separately at each radius because the axis was fitted
            // without holding it to the pivot. One bearing used for both ends would draw a line
            // through the pivot and hide such an offset.
            const Vec from = to_sheet(at_bearing(o, 0.55 * n.tip_radius, l.bearing_at(n.pivot, 0.55 * n.tip_radius)));
            const Vec to = to_sheet(at_bearing(o, outer, l.bearing_at(n.pivot, outer)));
            // The wide dark stroke goes first, so the thin coloured one lies over it and stands
            // out on a light face as well as a dark one.
            stroke(sheet, from.x, from.y, to.x, to.y, 3.5, LINE_HALO);
            stroke(sheet, from.x, from.y, to.x, to.y, 1.5, off ? READS_FALSE : READS_TRUE);
        }
        if (!n.readings.empty()) {
            const MarkReading &w = n.readings[n.worst];
            char label[96];
            snprintf(label, sizeof label, "%s: %s deg", number(w.value).c_str(), fixed(w.error, 1, true).c_str());
            // The distance is in face pixels, which to_sheet multiplies by scale. Dividing 18 by
            // scale keeps that part at 18 sheet pixels: the label's middle lies 22 pixels beyond
            // the needle's drawn end at scale 1 and 26 at scale 2.
            const Vec at = to_sheet(at_bearing(o, outer + 4.0 + 18.0 / scale, w.printed));
            const int tw = font.text_width(label, SHEET_TEXT_PIXELS), th = int(SHEET_TEXT_PIXELS) + 4;
            // Centred on the point, then pushed back inside the sheet. std::clamp needs a lower
            // bound no greater than the upper, so the label must be at least 4 pixels narrower
            // than the sheet.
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
            snprintf(line, sizeof line, "%s%s  %s", number(r.value).c_str(), i == n.worst ? " (worst)" : "",
                     fixed(r.error, 2, true).c_str());
            text(line, fabs(r.error) > c.tolerance ? READS_FALSE : READS_TRUE);
        }
    }
    return sheet;
}

} // namespace panelhost
