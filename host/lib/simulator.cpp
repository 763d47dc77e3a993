// The simulator's variables and the events gauges send it. The variables,
// their names and starting values come from the table in frame/variables.h.
#include "panelhost.h"

#include "variables.h"

#include <stdlib.h>

#include <algorithm>

namespace panelhost {

namespace {
constexpr FLOAT64 GEAR_DOWN = 1.0;
constexpr FLOAT64 GEAR_UP = 0.0;
}

// Copies each table row in table order. The other methods here never add a variable, so a token
// missing from the table stays unknown to this object.
Simulator::Simulator()
{
    for (const simulator::Variable &v : simulator::VARIABLES)
        variables_.push_back({ v.token, v.start });
}

// Tries an exact, case-sensitive name first, then a decimal token; 0 means neither matched.
MODULE_VAR_TOKEN Simulator::token_of(const std::string &name_or_token)
{
    for (const simulator::Variable &v : simulator::VARIABLES)
        if (name_or_token == v.name)
            return v.token;
    // Digits only, so strtoull never sees a sign, space or suffix, and ten at most, which cannot
    // overflow 64 bits.
    if (name_or_token.empty() || name_or_token.find_first_not_of("0123456789") != std::string::npos ||
        name_or_token.size() > 10)
        return 0;
    // Kept at full width for the comparison: 4294967297 must not be cut to 32 bits and pass for
    // token 1.
    const unsigned long long token = strtoull(name_or_token.c_str(), nullptr, 10);
    for (const simulator::Variable &v : simulator::VARIABLES)
        if (token == v.token)
            return v.token;
    return 0;
}

// An unknown token comes back as its decimal digits instead of failing, unlike get().
std::string Simulator::name_of(MODULE_VAR_TOKEN token)
{
    for (const simulator::Variable &v : simulator::VARIABLES)
        if (token == v.token)
            return v.name;
    return std::to_string(token);
}

std::string Simulator::known_variables()
{
    std::string names;
    for (const simulator::Variable &v : simulator::VARIABLES)
        names += (names.empty() ? "" : ", ") + std::string(v.name) + " (" + std::to_string(v.token) + ")";
    return names;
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

// Stores the value as given, with no range check; an unknown token throws and adds nothing.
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
    // Every event is recorded, whatever its id, and before the gear moves, so it stays recorded
    // even if get() or set() throws.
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
    // Ordered by token, whereas tokens() keeps the table's order.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace panelhost
