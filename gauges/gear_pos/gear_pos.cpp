// The gear position indicator: a round lamp that shows the simulator's gear
// selection (token 331), a red bar while it is up (0) and three green arrows
// while it is down (1). It only draws: no clickable area, no command. Ids come
// from its description, gear_pos_lamp.h.
#include "gauge_module.h"
#include "variables.h"

#include "gear_pos_lamp.h"

extern ELEMENT_ICON gear_pos_icon;

static constinit FAILURE_RECORD gear_pos_face_fail[] = { FAILURE_LIST_END };
static constinit FAILURE_RECORD gear_pos_icon_fail[] = { FAILURE_LIST_END };
static constinit ELEMENT_HEADER *gear_pos_face_next[] = { &gear_pos_icon.header, nullptr };

// The root: the face with every lamp dark, with the lamp icon as its one
// child; only its transparent corners ever show.
static constinit ELEMENT_STATIC_IMAGE gear_pos_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = gear_pos::FACE.id,
        .gauge_header = &gauge_header,
        .next_element = gear_pos_face_next,
        .failure_systems = gear_pos_face_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
};

// The value picks the image as it stands: an odd value is the host's to place.
static FLOAT64 FSAPI gear_pos_cb(ELEMENT_HEADER *element) { return element_value(element); }

// Red bar (first image) or green arrows (second), over the whole face.
constinit ELEMENT_ICON gear_pos_icon = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = gear_pos::UP.id,
        .gauge_header = &gauge_header,
        .failure_systems = gear_pos_icon_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = GEAR_HANDLE_POSITION },
    .update_cb = gear_pos_cb,
    .switch_type = ICON_SWITCH_TYPE_SET_CUR_ICON,
    .picture_count = gear_pos::ICON_IMAGES,
};

// No clickable area.
static constinit MOUSERECT gear_pos_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

static constinit ELEMENT_HEADER *gear_pos_root = &gear_pos_face.header;

constinit GAUGEHDR gauge_header = on_frame<gear_pos::FRAME>({
    .gauge_header_version = GAUGE_HEADER_VERSION,
    .gauge_name = gear_pos::MODULE_NAME,
    .elements_list = &gear_pos_root,
    .size_x_mm = 100, // default size in millimetres
    .size_y_mm = 0,
    .mouse_rect = gear_pos_mouse,
    .gauge_callback = gauge_service,
});
