// Bringing a needle or an icon to a displayed value through its own variable,
// as the simulator would: the gauge's value callback stands between the two
// and is never inverted, so the variable is searched for. The calibration
// drives needles to printed marks this way, and compare its states.
#include "designer.h"

#include <math.h>

#include <algorithm>

namespace panelhost {

ValueDriver::ValueDriver(Gauge &gauge, Simulator &sim, const ElementModel &element)
    : gauge_(gauge), sim_(sim), element_(element)
{
    // What a value looks like on this element: its table's values, or an
    // icon's image numbers.
    std::vector<double> shown;
    if (element.type == ELEMENT_TYPE_ICON)
        for (uint32_t k = 0; k < element.picture_count; ++k)
            shown.push_back(double(k));
    for (const ScaleEntry &s : element.scale)
        shown.push_back(s.value);
    span_ = shown.empty() ? 1.0 : *std::max_element(shown.begin(), shown.end()) -
                                      *std::min_element(shown.begin(), shown.end());

    std::vector<double> tries = { 0.0 };
    for (int e = -3; e <= 9; ++e)
        tries.push_back(pow(10.0, e)), tries.push_back(-pow(10.0, e));
    for (double v : shown)
        tries.push_back(v), tries.push_back(-v);
    for (double &v : tries)
        v += 0.0;                     // 0, never -0
    std::sort(tries.begin(), tries.end());
    tries.erase(std::unique(tries.begin(), tries.end()), tries.end());
    for (double v : tries)
        probes_.push_back({ v, shown_at(v) });
}

double ValueDriver::shown_at(double variable)
{
    sim_.set(element_.token, variable);
    gauge_.update();
    return gauge_.displayed_value(element_);
}

double ValueDriver::show(double value)
{
    if (const std::optional<double> variable = reach(value))
        return *variable;
    char shown[32];
    snprintf(shown, sizeof shown, "%.6g", value);
    throw Error("element " + hex(element_.resource_id) + ": no value of variable " +
                Simulator::name_of(element_.token) + " (" + std::to_string(element_.token) + ") brings it to " + shown);
}

std::optional<double> ValueDriver::reach(double value)
{
    const double eps = 1e-9 * std::max(1.0, fabs(span_));
    auto shows = [&](double variable) { return fabs(shown_at(variable) - value) <= eps; };
    // Of the values tried that show it, the one nearest 0: the value itself
    // where the callback passes it through.
    const Probe *showing = nullptr;
    for (const Probe &p : probes_)
        if (fabs(p.shown - value) <= eps && (!showing || fabs(p.variable) < fabs(showing->variable)))
            showing = &p;
    if (showing) {
        // Where the callback holds a range of the variable to the value (the
        // end of its table), the end of that range nearer 0, found by halving.
        const double v = showing->variable;
        const Probe *inner = v > 0.0 && showing != &probes_.front() ? showing - 1
                             : v < 0.0 && showing != &probes_.back() ? showing + 1
                                                                       : nullptr;
        if (inner && shows(v - 1e-6 * v)) {
            double out = v, in = inner->variable;
            for (int k = 0; k < 64 && out != in; ++k) {
                const double mid = 0.5 * (out + in);
                if (mid == out || mid == in)
                    break;
                (shows(mid) ? out : in) = mid;
            }
            shown_at(out);
            return out;
        }
        shown_at(v);
        return v;
    }
    for (size_t i = 0; i + 1 < probes_.size(); ++i) {
        double a = probes_[i].variable, fa = probes_[i].shown - value;
        double b = probes_[i + 1].variable, fb = probes_[i + 1].shown - value;
        if (!(fa * fb < 0.0))
            continue;
        // False position, halving the weight of an end that stays (Illinois).
        int side = 0;
        for (int k = 0; k < 200; ++k) {
            const double v = (a * fb - b * fa) / (fb - fa);
            const double fv = shown_at(v) - value;
            if (fabs(fv) <= eps)
                return v;
            if (!(fv == fv))
                break;
            if (fv * fb < 0.0) {
                a = b, fa = fb;
                if (side == -1)
                    fa /= 2;
                side = -1;
            } else {
                if (side == 1)
                    fa /= 2;
                side = 1;
            }
            b = v, fb = fv;
        }
    }
    return std::nullopt;
}

bool ValueDriver::beyond(bool upper, double &variable)
{
    if (element_.scale.empty())
        return false;
    const double end = upper ? element_.scale.back().value : element_.scale.front().value;
    const Probe *outermost = nullptr;
    // The value furthest beyond the end, and of those the variable furthest out.
    for (const Probe &p : probes_)
        if (p.shown == p.shown && (upper ? p.shown >= end : p.shown <= end) &&
            (!outermost || (upper ? p.shown > outermost->shown : p.shown < outermost->shown) ||
             (p.shown == outermost->shown && fabs(p.variable) > fabs(outermost->variable))))
            outermost = &p;
    if (!outermost)
        return false;
    variable = outermost->variable;
    shown_at(variable);
    return true;
}

} // namespace panelhost
