// The landing-gear lever: a two-position lever in a dark gate. The picture
// follows the simulator's gear selection (token 331, 0 up, 1 down); a left
// click on the lever asks the simulator to toggle the gear. Ids and the click
// area come from its description, gear_lever_art.h.
#include "gauge_module.h"
#include "variables.h"

#include "gear_lever_art.h"

extern ELEMENT_ICON gear_lever_icon;

static constinit FAILURE_RECORD gear_lever_face_fail[] = { FAILURE_LIST_END };
static constinit FAILURE_RECORD gear_lever_icon_fail[] = { FAILURE_LIST_END };
static constinit ELEMENT_HEADER *gear_lever_face_next[] = { &gear_lever_icon.header, nullptr };

// The root: the empty gate, with the lever icon as its one child.
static constinit ELEMENT_STATIC_IMAGE gear_lever_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = gear_lever::FACE.id,
        .gauge_header = &gauge_header,
        .next_element = gear_lever_face_next,
        .failure_systems = gear_lever_face_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
};

// The value picks the image as it stands: an odd value is the host's to place.
static FLOAT64 FSAPI gear_lever_cb(ELEMENT_HEADER *element) { return element_value(element); }

// The lever, up (first image) or down (second), over the whole face.
constinit ELEMENT_ICON gear_lever_icon = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = gear_lever::UP.id,
        .gauge_header = &gauge_header,
        .failure_systems = gear_lever_icon_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = GEAR_HANDLE_POSITION },
    .update_cb = gear_lever_cb,
    .switch_type = ICON_SWITCH_TYPE_SET_CUR_ICON,
    .picture_count = gear_lever::ICON_IMAGES,
};

// The picture changes only once the simulator has toggled the gear and the
// host has updated us, so the click neither remembers nor draws anything.
static BOOL FSAPI gear_lever_click(PIXPOINT *, UINT32)
{
    GAUGE_PANELS->trigger_key_event(KEY_GEAR_TOGGLE, 0);
    return FALSE;
}

// One area holds the lever in both positions.
static constinit MOUSERECT gear_lever_mouse[] = {
    MOUSE_PARENT_BEGIN,
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = pixbox(gear_lever::CLICK_AREA),
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = gear_lever_click,
    },
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

static constinit ELEMENT_HEADER *gear_lever_root = &gear_lever_face.header;

constinit GAUGEHDR gauge_header = on_frame<gear_lever::FRAME>({
    .gauge_header_version = GAUGE_HEADER_VERSION,
    .gauge_name = gear_lever::MODULE_NAME,
    .elements_list = &gear_lever_root,
    .size_x_mm = 100, // default size in millimetres
    .size_y_mm = 0,
    .mouse_rect = gear_lever_mouse,
    .gauge_callback = gauge_service,
});
