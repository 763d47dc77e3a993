// The landing-gear lever: a two-position lever in a dark gate. The picture
// follows the simulator's gear selection (token 331, 0 up, 1 down); a left
// click on the lever asks the simulator to toggle the gear.
#include "gauge_module.h"

#include "gear_lever_res.h"

extern ELEMENT_ICON gear_lever_icon;

static FAILURE_RECORD gear_lever_face_fail[] = { { 0, 0 } };
static FAILURE_RECORD gear_lever_icon_fail[] = { { 0, 0 } };
static ELEMENT_HEADER *gear_lever_face_next[] = { &gear_lever_icon.header, nullptr };

// The empty gate.
static ELEMENT_STATIC_IMAGE gear_lever_face = {
    { ELEMENT_TYPE_STATIC_IMAGE, GEAR_LEVER_FACE, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, gear_lever_face_next, gear_lever_face_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    nullptr, nullptr,                 // host: decoded bitmap, working data
};

// The value picks the image as it stands: an odd value is the host's to place.
static FLOAT64 FSAPI gear_lever_cb(ELEMENT_HEADER *element)
{
    return element_value(element);
}

// The lever, up (first image) or down (second), over the whole face.
ELEMENT_ICON gear_lever_icon = {
    { ELEMENT_TYPE_ICON, GEAR_LEVER_UP, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, nullptr, gear_lever_icon_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    { GEAR_HANDLE_POSITION, nullptr, 0, 0.0, 0.0 },   // token; the rest is the host's
    gear_lever_cb,
    ICON_SWITCH_TYPE_SET_CUR_ICON,
    2,                                // images: up, down
    0, 0,                             // no scroll
    0, 0.0, nullptr, nullptr,         // host: image shown, value shown, images, working data
};

// The picture changes only once the simulator has toggled the gear and the
// host has updated us, so the click neither remembers nor draws anything.
static BOOL FSAPI gear_lever_click(PIXPOINT *, UINT32)
{
    GAUGE_PANELS->trigger_key_event(KEY_GEAR_TOGGLE, 0);
    return FALSE;
}

// One box (x, y, width, height) holds the lever in both positions, with
// room to spare on every side.
static MOUSERECT gear_lever_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_CHILD_FUNCT(2, 3, 48, 97, gear_lever_click),
    MOUSE_PARENT_END,
    MOUSE_END,
};

static ELEMENT_HEADER *gear_lever_root = &gear_lever_face.header;

GAUGEHDR gauge_header = {
    GAUGE_HEADER_VERSION,
    "OrvikGear_LeverXXX",
    &gear_lever_root,
    GAUGE_FORWARDING_ROUTINES,
    100, 0,                           // default size in millimetres
    0.0, 0.0,                         // x and y adjustment
    { 0, 0 },                         // position
    gear_lever_mouse,
    gauge_service,
    nullptr,
};
