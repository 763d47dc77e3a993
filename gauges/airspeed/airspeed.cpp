// The airspeed indicator: a 0 to 200 knot dial face with one needle on the
// simulator's airspeed (token 61, knots). Ids, pivot and scale points come
// from its description, airspeed_dial.h; each scale point is a pixel on its
// printed mark, so the host's angles follow the print, not a circle about the
// pivot.
#include "gauge_module.h"
#include "variables.h"

#include "airspeed_dial.h"

extern ELEMENT_NEEDLE airspeed_needle;

static constinit FAILURE_RECORD airspeed_face_fail[] = { FAILURE_LIST_END };
static constinit FAILURE_RECORD airspeed_needle_fail[] = { FAILURE_LIST_END };
static constinit ELEMENT_HEADER *airspeed_face_next[] = { &airspeed_needle.header, nullptr };

// The root: the dial face, with the needle as its one child.
static constinit ELEMENT_STATIC_IMAGE airspeed_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = airspeed::FACE.id,
        .gauge_header = &gauge_header,
        .next_element = airspeed_face_next,
        .failure_systems = airspeed_face_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
};

// Knots on the print, clockwise, each entry a point on its mark.
static constinit ScaleTable airspeed_scale = scale_table(airspeed::SCALE);

// Keeps the host on the printed range. The lower test is written as "not at
// least the bottom" so that a NaN (which no comparison holds for) also reads
// 0; -0.0 passes it untouched.
static FLOAT64 FSAPI airspeed_cb(ELEMENT_HEADER *element)
{
    FLOAT64 knots = element_value(element);
    if (knots > airspeed::KNOTS_TOP)
        knots = airspeed::KNOTS_TOP;
    if (!(knots >= airspeed::KNOTS_BOTTOM))
        knots = airspeed::KNOTS_BOTTOM;
    return knots;
}

constinit ELEMENT_NEEDLE airspeed_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = airspeed::NEEDLE.id,
        .position = pixpoint(airspeed::PIVOT),
        .ofs = pixpoint(airspeed::NEEDLE_PIVOT),
        .gauge_header = &gauge_header,
        .failure_systems = airspeed_needle_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = AIRSPEED },
    .update_cb = airspeed_cb,
    .nonlinearity_table = airspeed_scale.entry,
    .nonlinearity_table_size = gauge::count_of(airspeed_scale.entry),
    .max_degrees_per_tick = 0.0,      // no turning-speed limit
};

// No clickable area.
static constinit MOUSERECT airspeed_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

static constinit ELEMENT_HEADER *airspeed_root = &airspeed_face.header;

constinit GAUGEHDR gauge_header = on_frame<airspeed::FRAME>({
    .gauge_header_version = GAUGE_HEADER_VERSION,
    .gauge_name = airspeed::MODULE_NAME,
    .elements_list = &airspeed_root,
    .size_x_mm = 100, // default size in millimetres
    .size_y_mm = 0,
    .mouse_rect = airspeed_mouse,
    .gauge_callback = gauge_service,
});
