// The simulator's variables the panel host knows, one row each: the token a
// gauge binds a needle or icon to, the readable name that layout files,
// --set, traces and messages use, the unit the simulator keeps it in, the
// host's starting value and the range its values keep to in flight.
//
// The host's simulator is built from this table, and a gauge that binds a
// variable includes it for the token's name. Nothing else does, so adding a
// variable (a token constant and a row) rebuilds the host and those gauges,
// not every module and test. Plain C++ without any system header, like the
// codes beside it.
#ifndef FRAME_VARIABLES_H
#define FRAME_VARIABLES_H

#include "gauge_codes.h"

// The tokens, as gauges name them in their records.
enum : MODULE_VAR_TOKEN {
    AIRSPEED = 61,              // knots
    GEAR_HANDLE_POSITION = 331, // 0 up, 1 down
    HYDRAULIC_PRESSURE = 732,   // pounds per square foot
};

// The hydraulic pressure variable is in pounds per square foot, 144 square
// inches to the square foot.
constexpr FLOAT64 PSF_PER_PSI = 144.0;

namespace simulator {

struct Variable {
    MODULE_VAR_TOKEN token;
    const char *name;                 // lower case and underscores; unit-bearing where a unit could be mistaken
    const char *unit;                 // of the values the simulator stores
    FLOAT64 start;                    // the host's value before anything sets it
    FLOAT64 low, high;                // what it holds in flight; gauges must read sensibly beyond, too
};

inline constexpr Variable VARIABLES[] = {
    { .token = AIRSPEED, .name = "airspeed_knots", .unit = "knots",
      .start = 120.0, .low = 0.0, .high = 400.0 },
    { .token = GEAR_HANDLE_POSITION, .name = "gear_handle", .unit = "0 up, 1 down",
      .start = 1.0, .low = 0.0, .high = 1.0 },
    { .token = HYDRAULIC_PRESSURE, .name = "hydraulic_psf", .unit = "pounds per square foot",
      .start = 3000.0 * PSF_PER_PSI, .low = 0.0, .high = 5000.0 * PSF_PER_PSI },
};

} // namespace simulator

#endif
