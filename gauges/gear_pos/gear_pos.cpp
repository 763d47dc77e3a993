// The gear position indicator: a round lamp that shows the simulator's gear
// selection (token 331), a red bar while it is up (0) and three green arrows
// while it is down (1). It only draws: no clickable area, no command.
#include "gauge_module.h"

#include "gear_pos_res.h"

extern ELEMENT_ICON gear_pos_icon;

static FAILURE_RECORD gear_pos_face_fail[] = { { 0, 0 } };
static FAILURE_RECORD gear_pos_icon_fail[] = { { 0, 0 } };
static ELEMENT_HEADER *gear_pos_face_next[] = { &gear_pos_icon.header, nullptr };

// The face with every lamp dark; only its transparent corners ever show.
static ELEMENT_STATIC_IMAGE gear_pos_face = {
    { ELEMENT_TYPE_STATIC_IMAGE, GEAR_POS_FACE, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, gear_pos_face_next, gear_pos_face_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    nullptr, nullptr,                 // host: decoded bitmap, working data
};

// The value picks the image as it stands: an odd value is the host's to place.
static FLOAT64 FSAPI gear_pos_cb(ELEMENT_HEADER *element)
{
    return element_value(element);
}

// Red bar (first image) or green arrows (second), over the whole face.
ELEMENT_ICON gear_pos_icon = {
    { ELEMENT_TYPE_ICON, GEAR_POS_UP, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, nullptr, gear_pos_icon_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    { GEAR_HANDLE_POSITION, nullptr, 0, 0.0, 0.0 },   // token; the rest is the host's
    gear_pos_cb,
    ICON_SWITCH_TYPE_SET_CUR_ICON,
    2,                                // images: up, down
    0, 0,                             // no scroll
    0, 0.0, nullptr, nullptr,         // host: image shown, value shown, images, working data
};

static MOUSERECT gear_pos_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_END,
};

static ELEMENT_HEADER *gear_pos_root = &gear_pos_face.header;

GAUGEHDR gauge_header = {
    GAUGE_HEADER_VERSION,
    "OrvikGear_POS_Indicator",
    &gear_pos_root,
    GAUGE_FORWARDING_ROUTINES,
    100, 0,                           // default size in millimetres
    0.0, 0.0,                         // x and y adjustment
    { 0, 0 },                         // position
    gear_pos_mouse,
    gauge_service,
    nullptr,
};
