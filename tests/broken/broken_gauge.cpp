// A small needle gauge that breaks one rule at a time, for the checker's
// tests. Built once per fault: BROKEN_NAME is the module's name and at most
// one BROKEN_<fault> macro is set; with none it is a clean gauge.
#include "gauge_module.h"

#include "broken_res.h"

extern ELEMENT_NEEDLE broken_needle;
extern ELEMENT_ICON broken_icon;

#ifdef BROKEN_UNENDED_FAILURES
// Longer than any failure list a host would walk, and never ended.
#define BROKEN_FAILURE_4 { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }
static FAILURE_RECORD broken_face_fail[] = { BROKEN_FAILURE_4, BROKEN_FAILURE_4, BROKEN_FAILURE_4,
                                             BROKEN_FAILURE_4, BROKEN_FAILURE_4 };
#else
static FAILURE_RECORD broken_face_fail[] = { { 0, 0 } };
#endif
static FAILURE_RECORD broken_needle_fail[] = { { 0, 0 } };

#if defined(BROKEN_ICON_SIZE)
static ELEMENT_HEADER *broken_face_next[] = { &broken_icon.header, nullptr };
#elif defined(BROKEN_TWICE)
static ELEMENT_HEADER *broken_face_next[] = { &broken_needle.header, &broken_needle.header, nullptr };
#elif defined(BROKEN_UNENDED_NEXT)
// More children than a host would walk, and no NULL after them.
#define BROKEN_NEXT_4 &broken_needle.header, &broken_needle.header, &broken_needle.header, &broken_needle.header
static ELEMENT_HEADER *broken_face_next[] = { BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                              BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                              BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                              BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4, BROKEN_NEXT_4,
                                              BROKEN_NEXT_4, BROKEN_NEXT_4 };
#else
static ELEMENT_HEADER *broken_face_next[] = { &broken_needle.header, nullptr };
#endif

ELEMENT_STATIC_IMAGE broken_face = {
    { ELEMENT_TYPE_STATIC_IMAGE, BROKEN_FACE, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, broken_face_next, broken_face_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    nullptr, nullptr,
};

enum : SINT32 {
    PIVOT_X = 20,
    PIVOT_Y = 20,
};

static NONLINEARITY broken_scale[] = {
#if defined(BROKEN_SCALE_ORDER)
    { { 20, 6 }, 0.0, 0.0 },
    { { 34, 20 }, 20.0, 0.0 },
    { { 20, 34 }, 10.0, 0.0 },
#elif defined(BROKEN_SCALE_PIVOT)
    { { 20, 6 }, 0.0, 0.0 },
    { { PIVOT_X, PIVOT_Y }, 10.0, 0.0 },
    { { 20, 34 }, 20.0, 0.0 },
#elif defined(BROKEN_SCALE_OFF_FACE)
    { { 20, 6 }, 0.0, 0.0 },
    { { 40, 40 }, 10.0, 0.0 },        // the corner: the transparent surround
    { { 20, 34 }, 20.0, 0.0 },
#else
    { { 20, 6 }, 0.0, 0.0 },
    { { 34, 20 }, 10.0, 0.0 },
    { { 20, 34 }, 20.0, 0.0 },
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
static GAUGEHDR broken_other_header = {};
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

ELEMENT_NEEDLE broken_needle = {
    { ELEMENT_TYPE_NEEDLE, BROKEN_NEEDLE_ID, { PIVOT_X, PIVOT_Y }, { 0, 0 }, { 2, 2 },
      BROKEN_NEEDLE_HEADER, nullptr, nullptr, broken_needle_fail, BROKEN_NEEDLE_FLAGS, 0, 0 },
    { AIRSPEED, nullptr, 0, 0.0, 0.0 },
    broken_cb,
    broken_scale, sizeof broken_scale / sizeof broken_scale[0],
    0.0, 0.0, 0.0, nullptr, nullptr,
};

#ifdef BROKEN_ICON_SIZE
// An icon whose second image is smaller than the face.
static FAILURE_RECORD broken_icon_fail[] = { { 0, 0 } };
static FLOAT64 FSAPI broken_icon_cb(ELEMENT_HEADER *element)
{
    return element_value(element);
}
ELEMENT_ICON broken_icon = {
    { ELEMENT_TYPE_ICON, BROKEN_FACE, { 0, 0 }, { 0, 0 }, { 0, 0 },
      &gauge_header, nullptr, nullptr, broken_icon_fail, IMAGE_FLAGS_GAUGE, 0, 0 },
    { GEAR_HANDLE_POSITION, nullptr, 0, 0.0, 0.0 },
    broken_icon_cb, ICON_SWITCH_TYPE_SET_CUR_ICON, 2, 0, 0, 0, 0.0, nullptr, nullptr,
};
#endif

BOOL FSAPI broken_click(PIXPOINT *, UINT32)
{
    return FALSE;
}

static MOUSERECT broken_mouse[] = {
#if defined(BROKEN_MOUSE_ORDER)
    MOUSE_PARENT_BEGIN,
    MOUSE_PARENT_END,
    MOUSE_CHILD_FUNCT(4, 4, 10, 10, broken_click),
#elif defined(BROKEN_MOUSE_BOX)
    MOUSE_PARENT_BEGIN,
    MOUSE_CHILD_FUNCT(30, 4, 20, 10, broken_click),   // reaches past the face's right edge
    MOUSE_PARENT_END,
#elif defined(BROKEN_MOUSE_FUNCTION)
    MOUSE_PARENT_BEGIN,
    MOUSE_CHILD_FUNCT(4, 4, 10, 10, nullptr),
    MOUSE_PARENT_END,
#elif defined(BROKEN_MOUSE_CLOSING)
    { MOUSE_RECT_PARENT, { 0, 0, 0, 0 }, CURSOR_NORMAL, 0, MOUSE_NONE, 0, nullptr, nullptr },
    MOUSE_CHILD_FUNCT(4, 4, 10, 10, broken_click),
    MOUSE_PARENT_END,
#else
    MOUSE_PARENT_BEGIN,
    MOUSE_CHILD_FUNCT(4, 4, 10, 10, broken_click),
    MOUSE_PARENT_END,
#endif
    MOUSE_END,
};

#if defined(BROKEN_ROOT_NEEDLE)
static ELEMENT_HEADER *broken_root = &broken_needle.header;
#else
static ELEMENT_HEADER *broken_root = &broken_face.header;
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

GAUGEHDR gauge_header = {
    BROKEN_VERSION,
    BROKEN_GAUGE_NAME,
    &broken_root,
    GAUGE_FORWARDING_ROUTINES,
    100, 0,
    0.0, 0.0,
    { 0, 0 },
    broken_mouse,
    gauge_service,
    nullptr,
};
