// The hydraulic pressure gauge: a dial from 0 to 4 thousand psi with one
// needle on the simulator's hydraulic pressure (token 732, pounds per square
// foot). On the host-default frame: the header leaves the lifecycle to the
// host, and the frame's service callback keeps the sound companion library
// loaded while the gauge exists. Ids, pivot and scale come from its
// description, hyd_press_dial.h.
#include "gauge_module.h"

#include "hyd_press_dial.h"

extern ELEMENT_NEEDLE hyd_press_needle;

static constinit FAILURE_RECORD hyd_press_face_fail[] = { FAILURE_LIST_END };
static constinit FAILURE_RECORD hyd_press_needle_fail[] = { FAILURE_LIST_END };
static constinit ELEMENT_HEADER *hyd_press_face_next[] = { &hyd_press_needle.header, nullptr };

// The root: the dial face, with the needle as its one child.
static constinit ELEMENT_STATIC_IMAGE hyd_press_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = hyd_press::FACE.id,
        .gauge_header = &gauge_header,
        .next_element = hyd_press_face_next,
        .failure_systems = hyd_press_face_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
};

// One entry on each long tick of the dial, in thousands of psi; every long
// tick has an entry of its own because the marks are not evenly spaced.
static constinit ScaleTable hyd_press_scale = scale_table(hyd_press::SCALE);

// Divide, then clamp to the dial, upper bound first. A value that is not a
// number fails the lower test and shows as 0, so the host is always handed a
// number on the scale.
static FLOAT64 FSAPI hyd_press_cb(ELEMENT_HEADER *element)
{
    FLOAT64 value = element_value(element) / hyd_press::PSF_PER_THOUSAND_PSI;
    if (value > hyd_press::VALUE_MAX)
        value = hyd_press::VALUE_MAX;
    if (!(value >= hyd_press::VALUE_MIN))
        value = hyd_press::VALUE_MIN;
    return value;
}

constinit ELEMENT_NEEDLE hyd_press_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = hyd_press::NEEDLE.id,
        .position = pixpoint(hyd_press::PIVOT),
        .ofs = pixpoint(hyd_press::NEEDLE_PIVOT),
        .gauge_header = &gauge_header,
        .failure_systems = hyd_press_needle_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = HYDRAULIC_PRESSURE },
    .update_cb = hyd_press_cb,
    .nonlinearity_table = hyd_press_scale.entry,
    .nonlinearity_table_size = gauge::count_of(hyd_press_scale.entry),
    .max_degrees_per_tick = 0.0,      // no turning-speed limit
};

// No clickable area: the pilot only reads this gauge.
static constinit MOUSERECT hyd_press_mouse[] = {
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

static constinit ELEMENT_HEADER *hyd_press_root = &hyd_press_face.header;

constinit GAUGEHDR gauge_header = on_frame<hyd_press::FRAME>({
    .gauge_header_version = GAUGE_HEADER_VERSION,
    .gauge_name = hyd_press::MODULE_NAME,
    .elements_list = &hyd_press_root,
    .size_x_mm = 100, // default size in millimetres
    .size_y_mm = 0,
    .mouse_rect = hyd_press_mouse,
    .gauge_callback = gauge_service,
});
