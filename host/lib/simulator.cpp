// The simulator's variables and the events gauges send it.
#include "panelhost.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {
// 3000 psi in the pounds per square foot the hydraulic variable carries.
constexpr FLOAT64 DEFAULT_HYDRAULIC_PSF = 3000.0 * PSF_PER_PSI;
constexpr FLOAT64 DEFAULT_AIRSPEED_KNOTS = 120.0;
constexpr FLOAT64 GEAR_DOWN = 1.0;
constexpr FLOAT64 GEAR_UP = 0.0;
}

Simulator::Simulator()
    : variables_{ { AIRSPEED, DEFAULT_AIRSPEED_KNOTS },
                  { GEAR_HANDLE_POSITION, GEAR_DOWN },
                  { HYDRAULIC_PRESSURE, DEFAULT_HYDRAULIC_PSF } }
{
}

bool Simulator::has(MODULE_VAR_TOKEN token) const
{
    return std::any_of(variables_.begin(), variables_.end(), [token](const Variable &v) { return v.token == token; });
}

FLOAT64 Simulator::get(MODULE_VAR_TOKEN token) const
{
    for (const Variable &v : variables_)
        if (v.token == token)
            return v.value;
    throw Error("unknown variable token " + std::to_string(token));
}

void Simulator::set(MODULE_VAR_TOKEN token, FLOAT64 value)
{
    for (Variable &v : variables_)
        if (v.token == token) {
            v.value = value;
            return;
        }
    throw Error("unknown variable token " + std::to_string(token));
}

void Simulator::trigger_key_event(UINT32 id, UINT32 value)
{
    events_.push_back({ id, value });
    // The toggle goes to up from anything but up, as a lever would.
    if (id == KEY_GEAR_TOGGLE)
        set(GEAR_HANDLE_POSITION, get(GEAR_HANDLE_POSITION) == GEAR_UP ? GEAR_DOWN : GEAR_UP);
}

std::vector<MODULE_VAR_TOKEN> Simulator::tokens() const
{
    std::vector<MODULE_VAR_TOKEN> out;
    for (const Variable &v : variables_)
        out.push_back(v.token);
    return out;
}

std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>> Simulator::variables() const
{
    std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>> out;
    for (const Variable &v : variables_)
        out.emplace_back(v.token, v.value);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace panelhost
