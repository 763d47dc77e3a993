// The numbers gauge modules and the host agree on: versions, element types,
// image flags, service ids, mouse record kinds, cursors, mouse actions and the
// simulator's events (its variables are in variables.h). Plain C++ without
// any system header, so that tools which only read modules (and never run on
// Windows) share them.
#ifndef FRAME_GAUGE_CODES_H
#define FRAME_GAUGE_CODES_H

#include <stdint.h>

typedef double FLOAT64;
typedef int32_t SINT32;
typedef uint32_t UINT32;
typedef UINT32 ERR;              // result of a host service; modules never inspect it
typedef UINT32 MODULE_VAR_TOKEN; // number by which the host knows a simulator variable

// ---------------------------------------------------------------- codes

// Module record (Linkage).
enum : UINT32 {
    MODULE_ID = 0x13,
    MODULE_VERSION = 0x0800,
    GAUGE_HEADER_VERSION = 800,
    IMPORT_ID_PANELS = 0x0F, // ImportTable entry that receives the service table
};

// Element types.
enum : UINT32 {
    ELEMENT_TYPE_STATIC_IMAGE = 0,
    ELEMENT_TYPE_NEEDLE = 1,
    ELEMENT_TYPE_ICON = 4,
};

// Image flags. Bit 0 makes pure black (000000) transparent; the other two are
// further drawing options that every element of ours sets alike.
enum : UINT32 {
    IMAGE_USE_TRANSPARENCY = 0x01,
    IMAGE_USE_ERASE = 0x02,
    IMAGE_USE_BRIGHT = 0x80,
    IMAGE_FLAGS_GAUGE = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE | IMAGE_USE_BRIGHT, // 0x83
};

// Icon switch type: the displayed value picks the image (0 the first, 1 the second).
enum : UINT32 {
    ICON_SWITCH_TYPE_SET_CUR_ICON = 3,
};

// Service ids given to a gauge's service callback: before and after each of the
// seven lifecycle stages, stage k giving 2k (before) and 2k + 1 (after).
enum : SINT32 {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_POST_INSTALL = 3,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,
    PANEL_SERVICE_POST_GENERATE = 9,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
};

// Mouse record kinds.
enum : UINT32 {
    MOUSE_RECT_EOL = 0,
    MOUSE_RECT_PARENT = 1,
    MOUSE_RECT_CHILD = 2,
    MOUSE_RECT_END_PARENT = 3,
};

// Cursors shown over a mouse area.
enum : SINT32 {
    CURSOR_NONE = -1, // the cursor does not change
    CURSOR_NORMAL = 0,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_LEFTARROW = 3,
    CURSOR_RIGHTARROW = 4,
    CURSOR_HAND = 5,
    CURSOR_CROSSHAIR = 6,
    CURSOR_GRAB = 7,
};

// Mouse actions, as a mask in a mouse area and as the flags a mouse function receives.
enum : UINT32 {
    MOUSE_NONE = 0,
    MOUSE_RIGHTSINGLE = 0x80000000,
    MOUSE_MIDDLESINGLE = 0x40000000,
    MOUSE_LEFTSINGLE = 0x20000000,
    MOUSE_LEFTDOUBLE = 0x10000000,
};

// Simulator events our gauges send. The variables they read are in variables.h.
enum : UINT32 {
    KEY_GEAR_TOGGLE = 0x10022, // 65570
};

#endif
