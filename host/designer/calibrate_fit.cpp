// Fitting a needle's scale table to its printed marks: from what the
// calibration measured, the entries whose points put the needle on each mark,
// and what error each mark is left with.
#include "calibrate_geometry.h"
#include "gauge_geometry.h"

#include <algorithm>

namespace panelhost {

using namespace calibration;

namespace {

// How far out from the pivot a fitted point may lie, either side of the
// needle's tip: where the tip passes over the mark, and wide enough that
// some pixel there lies within a tenth of a degree of any bearing.
constexpr double POINT_BAND = 8.0;

bool same_value(double a, double b) { return fabs(a - b) <= 1e-9 * std::max(1.0, fabs(a)); }

NeedleFit fit_needle(const NeedleCalibration &n, const gauge::Rect &box, const std::string &path)
{
    const ElementModel &e = *n.needle;
    NeedleFit fit;
    fit.needle = &e;
    const std::vector<MarkReading> &reads = n.readings;
    // What the needle adds at each mark to the bearing the host turns it to.
    std::vector<double> adds;
    for (const MarkReading &r : reads)
        adds.push_back(signed_turn(r.needle - needle_bearing(e, r.value)));

    std::vector<bool> entered(reads.size(), false);
    auto enter = [&](size_t i, const ScaleEntry *own) {
        const MarkReading &r = reads[i];
        FittedEntry f;
        f.value = r.value;
        f.on_mark = true;
        if (own && fabs(r.error) <= FIT_KEEP) {
            f.point = own->point;
            f.kept = true;
        } else {
            const double target = wrap360(r.printed - adds[i]);
            const gauge::Point p = gauge::point_at_bearing({ n.pivot.x, n.pivot.y }, target,
                                                           n.tip_radius - POINT_BAND, n.tip_radius + POINT_BAND, box);
            f.point = Point{ p.x, p.y };
            if (p.x == n.pivot.x && p.y == n.pivot.y)
                throw Error(path + ": element " + hex(e.resource_id) + ": no pixel of the face " +
                            number(n.tip_radius) + " pixels from the pivot at bearing " + fixed(target, 2) +
                            " for the mark at " + number(r.value));
        }
        f.bearing = bearing(n.pivot, f.point);
        fit.entries.push_back(f);
        entered[i] = true;
    };
    for (const ScaleEntry &s : e.scale) {
        auto at = std::find_if(reads.begin(), reads.end(), [&](const MarkReading &r) { return same_value(r.value, s.value); });
        if (at == reads.end()) {
            FittedEntry f;
            f.point = s.point;
            f.value = s.value;
            f.bearing = bearing(n.pivot, s.point);
            fit.entries.push_back(f);
        } else {
            enter(size_t(at - reads.begin()), &s);
        }
    }
    for (size_t i = 0; i < reads.size(); ++i)
        if (reads[i].from_table && !entered[i])
            enter(i, nullptr);

    // Where the host puts the needle with the entries so far; the mark it
    // misses most, beyond FIT_WITHIN, gets an entry, until none does.
    ElementModel fitted = e;
    std::vector<double> residual(reads.size());
    for (;;) {
        std::sort(fit.entries.begin(), fit.entries.end(),
                  [](const FittedEntry &a, const FittedEntry &b) { return a.value < b.value; });
        fitted.scale.clear();
        for (const FittedEntry &f : fit.entries)
            fitted.scale.push_back({ f.point, f.value });
        size_t worst = reads.size();
        for (size_t i = 0; i < reads.size(); ++i) {
            residual[i] = signed_turn(needle_bearing(fitted, reads[i].value) + adds[i] - reads[i].printed);
            if (!entered[i] && fabs(residual[i]) > FIT_WITHIN &&
                (worst == reads.size() || fabs(residual[i]) > fabs(residual[worst])))
                worst = i;
        }
        if (worst == reads.size())
            break;
        enter(worst, nullptr);
    }
    for (size_t i = 0; i < reads.size(); ++i) {
        fit.marks.push_back({ reads[i].value, reads[i].printed, reads[i].error, residual[i], bool(entered[i]) });
        if (fabs(residual[i]) > fabs(residual[fit.worst]))
            fit.worst = i;
    }
    fit.advice = "paste these " + std::to_string(fit.entries.size()) +
                 " entries over the needle's scale table in the gauge's description, rebuild, and calibrate again";
    return fit;
}

} // namespace

ScaleFit fit_scale(const Calibration &c)
{
    ScaleFit f;
    f.path = c.path;
    const gauge::Rect box = { 0, 0, c.face.width - 1, c.face.height - 1 };
    for (const NeedleCalibration &n : c.needles)
        f.needles.push_back(fit_needle(n, box, c.path));
    return f;
}

} // namespace panelhost
