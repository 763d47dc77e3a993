// The airspeed indicator: a 0 to 200 knot dial with one needle on the
// simulator's airspeed (token 61, knots). The needle turns about (200, 200),
// a few pixels off the centre of the printed scale, (206, 203); every scale
// point below is a pixel on its printed mark, so the host's angles follow
// the print, not a circle about the pivot.
#include "gauge_module.h"

#include "airspeed_res.h"

// The printed range; the value callback keeps the host on it.
constexpr FLOAT64 AIRSPEED_BOTTOM_KNOTS = 0.0;
constexpr FLOAT64 AIRSPEED_TOP_KNOTS = 200.0;

extern ELEMENT_NEEDLE airspeed_needle;

static FAILURE_RECORD airspeed_face_fail[] = { { 0, 0 } };
static FAILURE_RECORD airspeed_needle_fail[] = { { 0, 0 } };
static ELEMENT_HEADER *airspeed_face_next[] = { &airspeed_needle.header, nullptr };

static ELEMENT_STATIC_IMAGE airspeed_face = {
    { ELEMENT_TYPE_STATIC_IMAGE, AIRSPEED_FACE, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, airspeed_face_next, airspeed_face_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    nullptr, nullptr,                 // host: decoded bitmap, working data
};

// Knots on the print, clockwise. The scale is not uniform: 0 to 20 knots is
// squeezed into 16 degrees, 20 to 60 is the most open, and above 60 it closes.
// Each entry: point on the face, knots, degrees (0: the host works the angle
// out from the point).
static NONLINEARITY airspeed_scale[] = {
    { { 205, 47 }, AIRSPEED_BOTTOM_KNOTS, 0.0 },   // square start of the green arc; no tick
    { { 247, 53 }, 20.0, 0.0 },       // each further point: near the outer end of the labelled tick
    { { 346, 142 }, 40.0, 0.0 },
    { { 339, 283 }, 60.0, 0.0 },
    { { 242, 354 }, 80.0, 0.0 },
    { { 143, 347 }, 100.0, 0.0 },
    { { 53, 177 }, 150.0, 0.0 },
    { { 154, 64 }, AIRSPEED_TOP_KNOTS, 0.0 },
};

// Keeps the host on the printed range. The lower test is written as "not at
// least 0" so that a NaN (which no comparison holds for) also reads 0; -0.0
// passes it untouched.
static FLOAT64 FSAPI airspeed_cb(ELEMENT_HEADER *element)
{
    FLOAT64 knots = element_value(element);
    if (knots > AIRSPEED_TOP_KNOTS)
        knots = AIRSPEED_TOP_KNOTS;
    if (!(knots >= AIRSPEED_BOTTOM_KNOTS))
        knots = AIRSPEED_BOTTOM_KNOTS;
    return knots;
}

ELEMENT_NEEDLE airspeed_needle = {
    { ELEMENT_TYPE_NEEDLE, AIRSPEED_NEEDLE,
      { 200, 200 },                   // pivot on the face
      { 0, 0 },
      { 11, 12 },                     // pivot inside the needle bitmap: the hub's centre
      &gauge_header, nullptr, nullptr, airspeed_needle_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    { AIRSPEED, nullptr, 0, 0.0, 0.0 },   // token; the rest is the host's
    airspeed_cb,
    airspeed_scale, sizeof airspeed_scale / sizeof airspeed_scale[0],
    0.0,                              // no turning-speed limit
    0.0, 0.0, nullptr, nullptr,       // host: value shown, angle drawn, bitmap, working data
};

// No clickable area.
static MOUSERECT airspeed_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_END,
};

static ELEMENT_HEADER *airspeed_root = &airspeed_face.header;

GAUGEHDR gauge_header = {
    GAUGE_HEADER_VERSION,
    "VellorOrvik_Airspeed",
    &airspeed_root,
    GAUGE_FORWARDING_ROUTINES,
    100, 0,                           // default size in millimetres
    0.0, 0.0,                         // x and y adjustment
    { 0, 0 },                         // position
    airspeed_mouse,
    gauge_service,
    nullptr,
};
