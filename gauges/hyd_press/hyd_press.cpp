// Hydraulic pressure gauge (jorm_hydr): a dial from 0 to 4 thousand psi with
// one needle on the simulator's hydraulic pressure. Host default variant: the
// header leaves the lifecycle to the host, and the frame's service callback
// keeps the sound companion library loaded while the gauge exists.
#include "gauge_module.h"

#include "hyd_press_res.h"

extern ELEMENT_NEEDLE hyd_press_needle;

static FAILURE_RECORD hyd_press_face_fail[] = { { 0, 0 } };
static FAILURE_RECORD hyd_press_needle_fail[] = { { 0, 0 } };
static ELEMENT_HEADER *hyd_press_face_next[] = { &hyd_press_needle.header, nullptr };

static ELEMENT_STATIC_IMAGE hyd_press_face = {
    { ELEMENT_TYPE_STATIC_IMAGE, HYD_PRESS_FACE,
      { 0, 0 },                       // position
      { 0, 0 },                       // previous position
      { 0, 0 },                       // offset
      &gauge_header, nullptr, hyd_press_face_next, hyd_press_face_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    nullptr, nullptr,
};

// One entry on each long tick of the dial, in thousands of psi. Each point is
// the first lit pixel of its tick from the inside, 69 to 70 pixels from the
// pivot and within half a degree of the tick's bearing, so the needle's tip
// stops on every printed long mark. The marks are not evenly spaced (a half
// unit is about 35 degrees near 0 and 45 near 4), which is why every long
// tick has an entry of its own; between two entries the needle turns
// clockwise by less than half a turn, and the unmarked arc from the 4 tick
// round to the 0 tick is never crossed.
static NONLINEARITY hyd_press_scale[] = {
    { { 158, 135 }, 0.0, 0.0 },       // bearing 121.5
    { { 126, 163 }, 0.5, 0.0 },       // 157.1
    { { 82, 166 }, 1.0, 0.0 },        // 194.5
    { { 46, 144 }, 1.5, 0.0 },        // 229.6
    { { 30, 100 }, 2.0, 0.0 },        // 269.3
    { { 46, 54 }, 2.5, 0.0 },         // 310.3
    { { 91, 30 }, 3.0, 0.0 },         // 353.0
    { { 140, 42 }, 3.5, 0.0 },        // 35.5
    { { 167, 87 }, 4.0, 0.0 },        // 80.2
};

// The simulator gives pounds per square foot; the dial reads thousands of
// pounds per square inch (144 square inches to the foot, then x1000).
static const FLOAT64 PSF_PER_THOUSAND_PSI = 144000.0;
static const FLOAT64 HYD_PRESS_MIN = 0.0;
static const FLOAT64 HYD_PRESS_MAX = 4.0;

// Divide, then clamp to the dial, upper bound first. A value that is not a
// number fails the lower test and shows as 0, so the host is always handed a
// number on the scale.
static FLOAT64 FSAPI hyd_press_cb(ELEMENT_HEADER *element)
{
    FLOAT64 value = element_value(element) / PSF_PER_THOUSAND_PSI;
    if (value > HYD_PRESS_MAX)
        value = HYD_PRESS_MAX;
    if (!(value >= HYD_PRESS_MIN))
        value = HYD_PRESS_MIN;
    return value;
}

ELEMENT_NEEDLE hyd_press_needle = {
    { ELEMENT_TYPE_NEEDLE, HYD_PRESS_NEEDLE,
      { 99, 99 },                     // position: the pivot on the face
      { 0, 0 },                       // previous position
      { 49, 9 },                      // offset: the pivot inside the needle bitmap
      &gauge_header, nullptr, nullptr, hyd_press_needle_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    { HYDRAULIC_PRESSURE, nullptr, 0, 0.0, 0.0 },
    hyd_press_cb,
    hyd_press_scale, sizeof hyd_press_scale / sizeof hyd_press_scale[0],
    0.0,                              // no turning-speed limit
    0.0, 0.0, nullptr, nullptr,
};

// No clickable area: the pilot only reads this gauge.
static MOUSERECT hyd_press_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_END,
};

static ELEMENT_HEADER *hyd_press_root = &hyd_press_face.header;

GAUGEHDR gauge_header = {
    GAUGE_HEADER_VERSION,
    "jorm_hydr",
    &hyd_press_root,
    GAUGE_HOST_DEFAULT_ROUTINES,
    100, 0,                           // default size in millimetres
    0.0, 0.0,                         // x and y adjustment
    { 0, 0 },                         // position
    hyd_press_mouse,
    gauge_service,
    nullptr,
};
