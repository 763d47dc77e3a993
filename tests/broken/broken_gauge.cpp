// A small needle gauge (and an icon) that breaks the validator's rules one at a
// time, for the checker's and the loader's tests. It is built once per module
// of tests/broken/CMakeLists.txt: BROKEN_MODULE names the module, a rule id or
// "<rule id>.<variant>", and each field below shows which module changes it;
// "unbroken" changes none. Where a module needs a declaration of its own, the
// build also defines BROKEN_<MODULE> (upper case, '-' and '.' as '_').
#include "gauge_module.h"
#include "variables.h"

#include "broken_res.h"

// Whether this build is the module named.
consteval bool breaks(const char *module)
{
    const char *built = BROKEN_MODULE;
    while (*built && *built == *module)
        ++built, ++module;
    return *built == *module;
}

extern ELEMENT_NEEDLE broken_needle;
extern ELEMENT_ICON broken_icon;

// ---------------------------------------------------------------- the face

#ifdef BROKEN_ELEMENT_FAILURES
// Longer than any failure list a host would walk, and never ended.
#define BROKEN_FAILURE { .failure_key = 1, .failure_action = 1 }
#define BROKEN_FAILURE_4 BROKEN_FAILURE, BROKEN_FAILURE, BROKEN_FAILURE, BROKEN_FAILURE
static constinit FAILURE_RECORD broken_face_fail[] = { BROKEN_FAILURE_4, BROKEN_FAILURE_4, BROKEN_FAILURE_4,
                                                       BROKEN_FAILURE_4, BROKEN_FAILURE_4 };
#else
static constinit FAILURE_RECORD broken_face_fail[] = { FAILURE_LIST_END };
#endif
static constinit FAILURE_RECORD broken_needle_fail[] = { FAILURE_LIST_END };
static constinit FAILURE_RECORD broken_icon_fail[] = { FAILURE_LIST_END };

// The face's one child: the needle, or for the icon's modules the icon.
constexpr ELEMENT_HEADER *BROKEN_CHILD =
    breaks("icon-switch-type") || breaks("icon-images") || breaks("icon-image-size") ? &broken_icon.header
                                                                                     : &broken_needle.header;
#if defined(BROKEN_ELEMENT_TREE_TWICE)
static constinit ELEMENT_HEADER *broken_face_next[] = { BROKEN_CHILD, BROKEN_CHILD, nullptr };
#elif defined(BROKEN_ELEMENT_TREE_UNENDED)
// More children than a host would walk, and no NULL after them.
#define BROKEN_NEXT_4 BROKEN_CHILD, BROKEN_CHILD, BROKEN_CHILD, BROKEN_CHILD
static constinit ELEMENT_HEADER *broken_face_next[] = { BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                                        BROKEN_NEXT_4, BROKEN_NEXT_4 };
#else
static constinit ELEMENT_HEADER *broken_face_next[] = { BROKEN_CHILD, nullptr };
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

// ---------------------------------------------------------------- the needle

constexpr PIXPOINT PIVOT = { .x = 20, .y = 20 };
constexpr double BROKEN_INFINITY = __builtin_inf();

#ifdef BROKEN_RECORD_PLACEMENT
// Laid into the code section, where a host reads no table.
__attribute__((section(".text")))
#endif
static constinit NONLINEARITY broken_scale[] = {
    { .pt = { .x = 20, .y = 6 }, .value = 0.0 },
    { .pt = breaks("scale-point")       ? PIVOT                          // gives the needle no direction
          : breaks("scale-point.off")   ? PIXPOINT{ .x = 500, .y = 20 }  // off the 41 x 41 face
          : breaks("scale-point-mark")  ? PIXPOINT{ .x = 40, .y = 40 }   // the face's transparent corner
                                        : PIXPOINT{ .x = 34, .y = 20 },
      .value = breaks("scale-order.infinite") ? BROKEN_INFINITY : 10.0 },
    { .pt = { .x = 20, .y = 34 }, .value = breaks("scale-order") ? 5.0 : 20.0 },
};

// Clamps to the table, as every needle's callback must.
[[maybe_unused]] static FLOAT64 FSAPI broken_cb(ELEMENT_HEADER *element)
{
    FLOAT64 value = element_value(element);
    if (breaks("callback-range.nan"))         // passes a NaN or an infinity on to the host
        return value;
    const FLOAT64 top = breaks("callback-range.clamp") ? 30.0 : 20.0;   // beyond the table's last entry
    if (value > top)
        value = top;
    if (!(value >= 0.0))
        value = 0.0;
    return value;
}
#if defined(BROKEN_CALLBACK_CONVENTION)
// The caller removes the argument of this one; the record names it as FSAPI.
extern "C" FLOAT64 __cdecl broken_cdecl_cb(ELEMENT_HEADER *element) { return element_value(element); }
FLOAT64 FSAPI broken_named_cb(ELEMENT_HEADER *element) __asm__("_broken_cdecl_cb");
#elif defined(BROKEN_ROUTINE_CODE)
// A value callback that is data: the record names a table as the routine.
extern "C" UINT32 broken_not_code[4];
constinit UINT32 broken_not_code[4] = { 1, 2, 3, 4 };
FLOAT64 FSAPI broken_named_cb(ELEMENT_HEADER *element) __asm__("_broken_not_code");
#else
constexpr MODULE_VAR_CB broken_named_cb = broken_cb;
#endif

static constinit GAUGEHDR broken_other_header = {};

constinit ELEMENT_NEEDLE broken_needle = {
    .header = {
        .element_type = breaks("element-type") ? 7u : ELEMENT_TYPE_NEEDLE,
        .resource_id = breaks("bitmap-missing")        ? BROKEN_ABSENT
                       : breaks("element-resource-id") ? 0x11000u
                                                       : BROKEN_NEEDLE,
        .position = breaks("element-position") ? PIXPOINT{ .x = 0x7FFFFFFF, .y = 20 } : PIVOT,
        .ofs = { .x = 2, .y = 2 },
        .gauge_header = breaks("element-gauge-link") ? &broken_other_header : &gauge_header,
        // For record-overlap an empty next-element list that lies inside the
        // needle record itself, which the host writes into.
        .next_element = breaks("record-overlap") ? &broken_needle.header.previous_element : nullptr,
        .failure_systems = broken_needle_fail,
        .image_flags = breaks("element-image-flags") ? IMAGE_USE_TRANSPARENCY | IMAGE_USE_BRIGHT : IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = breaks("variable-token") ? 9999u : AIRSPEED },
    .update_cb = breaks("callback-missing") ? nullptr : broken_named_cb,
    .nonlinearity_table = broken_scale,
    .nonlinearity_table_size = breaks("scale-table") ? 0u : gauge::count_of(broken_scale),
    .max_degrees_per_tick = 0.0,
};

// ---------------------------------------------------------------- the icon

static FLOAT64 FSAPI broken_icon_cb(ELEMENT_HEADER *element)
{
    return element_value(element);
}

constinit ELEMENT_ICON broken_icon = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        // Two images of the face's size, or for icon-image-size the face and a smaller picture.
        .resource_id = breaks("icon-image-size") ? BROKEN_FACE : BROKEN_ICON,
        .gauge_header = &gauge_header,
        .failure_systems = broken_icon_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = GEAR_HANDLE_POSITION },
    .update_cb = broken_icon_cb,
    .switch_type = breaks("icon-switch-type") ? 2u : ICON_SWITCH_TYPE_SET_CUR_ICON,
    .picture_count = breaks("icon-images") ? 0u : 2u,
};

// ---------------------------------------------------------------- the mouse area list

BOOL FSAPI broken_click(PIXPOINT *, UINT32)
{
    return FALSE;
}

// A clickable box, hand cursor, fired by a left single click.
constexpr MOUSERECT broken_area(PIXBOX box, PMOUSE_FUNCTION function)
{
    return { .rect_type = MOUSE_RECT_CHILD,
             .relative_box = box,
             .cursor = CURSOR_HAND,
             .mouse_flags = MOUSE_LEFTSINGLE,
             .mouse_function = function };
}
constexpr PIXBOX BOX = { .x = 4, .y = 4, .width = 10, .height = 10 };

static constinit MOUSERECT broken_mouse[] = {
    breaks("mouse-closing") ? MOUSERECT{ .rect_type = MOUSE_RECT_PARENT, .cursor = CURSOR_NORMAL } : MOUSE_PARENT_BEGIN,
    breaks("mouse-order")      ? MOUSE_PARENT_END
    : breaks("mouse-list")     ? MOUSERECT{ .rect_type = 7, .cursor = CURSOR_NONE }
    : breaks("mouse-box")      ? broken_area({ .x = 30, .y = 4, .width = 20, .height = 10 }, broken_click)   // past the right edge
    : breaks("mouse-box.huge") ? broken_area({ .x = 0, .y = 0, .width = 0x7FFFFFFF, .height = 0x7FFFFFFF }, broken_click)
    : breaks("mouse-function") ? broken_area(BOX, nullptr)
                               : broken_area(BOX, broken_click),
    breaks("mouse-order") ? broken_area(BOX, broken_click) : MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

// ---------------------------------------------------------------- the gauge header

static constinit ELEMENT_HEADER *broken_root = breaks("element-root") ? &broken_needle.header : &broken_face.header;

constinit GAUGEHDR gauge_header = on_frame<gauge::Frame::forwarding>({
    .gauge_header_version = breaks("header-version") ? 700u : GAUGE_HEADER_VERSION,
    .gauge_name = breaks("header-name") ? "some_other_gauge" : BROKEN_MODULE,
    .elements_list = breaks("header-element-list") ? nullptr : &broken_root,
    .size_x_mm = 100,
    .size_y_mm = 0,
    .mouse_rect = breaks("header-mouse-list") ? nullptr : broken_mouse,
    .gauge_callback = gauge_service,
});
