// A small needle gauge that breaks one rule at a time, for the checker's
// tests. Built once per fault: BROKEN_NAME is the module's name and at most
// one BROKEN_<fault> macro is set; with none it is a clean gauge.
#include "gauge_module.h"

#include "broken_res.h"

extern ELEMENT_NEEDLE broken_needle;
extern ELEMENT_ICON broken_icon;

#ifdef BROKEN_UNENDED_FAILURES
// Longer than any failure list a host would walk, and never ended.
#define BROKEN_FAILURE { .failure_key = 1, .failure_action = 1 }
#define BROKEN_FAILURE_4 BROKEN_FAILURE, BROKEN_FAILURE, BROKEN_FAILURE, BROKEN_FAILURE
static constinit FAILURE_RECORD broken_face_fail[] = { BROKEN_FAILURE_4, BROKEN_FAILURE_4, BROKEN_FAILURE_4,
                                                       BROKEN_FAILURE_4, BROKEN_FAILURE_4 };
#else
static constinit FAILURE_RECORD broken_face_fail[] = { FAILURE_LIST_END };
#endif
static constinit FAILURE_RECORD broken_needle_fail[] = { FAILURE_LIST_END };

#if defined(BROKEN_ICON_SIZE)
static constinit ELEMENT_HEADER *broken_face_next[] = { &broken_icon.header, nullptr };
#elif defined(BROKEN_TWICE)
static constinit ELEMENT_HEADER *broken_face_next[] = { &broken_needle.header, &broken_needle.header, nullptr };
#elif defined(BROKEN_UNENDED_NEXT)
// More children than a host would walk, and no NULL after them.
#define BROKEN_NEXT_4 &broken_needle.header, &broken_needle.header, &broken_needle.header, &broken_needle.header
static constinit ELEMENT_HEADER *broken_face_next[] = { BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4 };
#else
static constinit ELEMENT_HEADER *broken_face_next[] = { &broken_needle.header, nullptr };
#endif

constinit ELEMENT_STATIC_IMAGE broken_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = BROKEN_FACE,
        .gauge_header = &gauge_header,
        .next_element = broken_face_next,
        .failure_systems = broken_face_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
};

enum : SINT32 {
    PIVOT_X = 20,
    PIVOT_Y = 20,
};

static constinit NONLINEARITY broken_scale[] = {
#if defined(BROKEN_SCALE_ORDER)
    { .pt = { .x = 20, .y = 6 }, .value = 0.0 },
    { .pt = { .x = 34, .y = 20 }, .value = 20.0 },
    { .pt = { .x = 20, .y = 34 }, .value = 10.0 },
#elif defined(BROKEN_SCALE_PIVOT)
    { .pt = { .x = 20, .y = 6 }, .value = 0.0 },
    { .pt = { .x = PIVOT_X, .y = PIVOT_Y }, .value = 10.0 },
    { .pt = { .x = 20, .y = 34 }, .value = 20.0 },
#elif defined(BROKEN_SCALE_OFF_FACE)
    { .pt = { .x = 20, .y = 6 }, .value = 0.0 },
    { .pt = { .x = 40, .y = 40 }, .value = 10.0 },   // the corner: the transparent surround
    { .pt = { .x = 20, .y = 34 }, .value = 20.0 },
#else
    { .pt = { .x = 20, .y = 6 }, .value = 0.0 },
    { .pt = { .x = 34, .y = 20 }, .value = 10.0 },
    { .pt = { .x = 20, .y = 34 }, .value = 20.0 },
#endif
};

#if defined(BROKEN_CB_NAN)
// Passes everything through, so a NaN or an infinity reaches the host.
static FLOAT64 FSAPI broken_cb(ELEMENT_HEADER *element)
{
    return element_value(element);
}
#elif defined(BROKEN_CB_RANGE)
// Clamps to a top beyond the table's last entry.
static FLOAT64 FSAPI broken_cb(ELEMENT_HEADER *element)
{
    FLOAT64 value = element_value(element);
    if (value > 30.0)
        value = 30.0;
    if (!(value >= 0.0))
        value = 0.0;
    return value;
}
#else
static FLOAT64 FSAPI broken_cb(ELEMENT_HEADER *element)
{
    FLOAT64 value = element_value(element);
    if (value > 20.0)
        value = 20.0;
    if (!(value >= 0.0))
        value = 0.0;
    return value;
}
#endif

#ifdef BROKEN_FOREIGN_HEADER
static constinit GAUGEHDR broken_other_header = {};
#define BROKEN_NEEDLE_HEADER &broken_other_header
#else
#define BROKEN_NEEDLE_HEADER &gauge_header
#endif

#if defined(BROKEN_IMAGE_FLAGS)
#define BROKEN_NEEDLE_FLAGS (IMAGE_USE_TRANSPARENCY | IMAGE_USE_BRIGHT)
#else
#define BROKEN_NEEDLE_FLAGS IMAGE_FLAGS_GAUGE
#endif

#if defined(BROKEN_MISSING_BITMAP)
#define BROKEN_NEEDLE_ID BROKEN_ABSENT
#else
#define BROKEN_NEEDLE_ID BROKEN_NEEDLE
#endif

constinit ELEMENT_NEEDLE broken_needle = {
    .header = {
        .element_type = ELEMENT_TYPE_NEEDLE,
        .resource_id = BROKEN_NEEDLE_ID,
        .position = { .x = PIVOT_X, .y = PIVOT_Y },
        .ofs = { .x = 2, .y = 2 },
        .gauge_header = BROKEN_NEEDLE_HEADER,
        .failure_systems = broken_needle_fail,
        .image_flags = BROKEN_NEEDLE_FLAGS,
    },
    .source_var = { .id = AIRSPEED },
    .update_cb = broken_cb,
    .nonlinearity_table = broken_scale,
    .nonlinearity_table_size = gauge::count_of(broken_scale),
    .max_degrees_per_tick = 0.0,
};

#ifdef BROKEN_ICON_SIZE
// An icon whose second image is smaller than the face.
static constinit FAILURE_RECORD broken_icon_fail[] = { FAILURE_LIST_END };
static FLOAT64 FSAPI broken_icon_cb(ELEMENT_HEADER *element)
{
    return element_value(element);
}
constinit ELEMENT_ICON broken_icon = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = BROKEN_FACE,
        .gauge_header = &gauge_header,
        .failure_systems = broken_icon_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = GEAR_HANDLE_POSITION },
    .update_cb = broken_icon_cb,
    .switch_type = ICON_SWITCH_TYPE_SET_CUR_ICON,
    .picture_count = 2,
};
#endif

BOOL FSAPI broken_click(PIXPOINT *, UINT32)
{
    return FALSE;
}

// Each child area: a box, hand cursor, fired by a left single click.
static constinit MOUSERECT broken_mouse[] = {
#if defined(BROKEN_MOUSE_ORDER)
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = { .x = 4, .y = 4, .width = 10, .height = 10 },
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = broken_click,
    },
#elif defined(BROKEN_MOUSE_BOX)
    MOUSE_PARENT_BEGIN,
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = { .x = 30, .y = 4, .width = 20, .height = 10 },   // reaches past the face's right edge
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = broken_click,
    },
    MOUSE_PARENT_END,
#elif defined(BROKEN_MOUSE_FUNCTION)
    MOUSE_PARENT_BEGIN,
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = { .x = 4, .y = 4, .width = 10, .height = 10 },
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = nullptr,
    },
    MOUSE_PARENT_END,
#elif defined(BROKEN_MOUSE_CLOSING)
    { .rect_type = MOUSE_RECT_PARENT, .cursor = CURSOR_NORMAL },
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = { .x = 4, .y = 4, .width = 10, .height = 10 },
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = broken_click,
    },
    MOUSE_PARENT_END,
#else
    MOUSE_PARENT_BEGIN,
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = { .x = 4, .y = 4, .width = 10, .height = 10 },
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = broken_click,
    },
    MOUSE_PARENT_END,
#endif
    MOUSE_LIST_END,
};

#if defined(BROKEN_ROOT_NEEDLE)
static constinit ELEMENT_HEADER *broken_root = &broken_needle.header;
#else
static constinit ELEMENT_HEADER *broken_root = &broken_face.header;
#endif

#ifdef BROKEN_HEADER_VERSION
#define BROKEN_VERSION 700
#else
#define BROKEN_VERSION GAUGE_HEADER_VERSION
#endif

#ifdef BROKEN_NAME_MISMATCH
#define BROKEN_GAUGE_NAME "some_other_gauge"
#else
#define BROKEN_GAUGE_NAME BROKEN_NAME
#endif

constinit GAUGEHDR gauge_header = on_frame<gauge::Frame::forwarding>({
    .gauge_header_version = BROKEN_VERSION,
    .gauge_name = BROKEN_GAUGE_NAME,
    .elements_list = &broken_root,
    .size_x_mm = 100,
    .size_y_mm = 0,
    .mouse_rect = broken_mouse,
    .gauge_callback = gauge_service,
});
