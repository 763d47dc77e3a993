// The host's records, services and codes, as gauge modules and the panel host
// both see them. Laid out by us from the host's field lists; a module includes
// them through gauge_module.h, the host directly.
//
// All records are plain aggregates so that a gauge can describe itself in
// static, constant-initialised data: no constructor runs at load time. A gauge
// writes its records with designated initialisers; a field with a default
// here (the host's own fields, and those whose zero means "none") may be left
// out, every other field must be named, or the build warns.
#ifndef FRAME_GAUGE_RECORDS_H
#define FRAME_GAUGE_RECORDS_H

#include <windows.h>
#include <stdint.h>

// Calling convention of every routine and callback the host calls, and of the
// host's own services: the callee removes its arguments.
#define FSAPI __stdcall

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

// Simulator variables (tokens) and events our gauges use.
enum : MODULE_VAR_TOKEN {
    AIRSPEED = 61,              // knots
    GEAR_HANDLE_POSITION = 331, // 0 up, 1 down
    HYDRAULIC_PRESSURE = 732,   // pounds per square foot
};

enum : UINT32 {
    KEY_GEAR_TOGGLE = 0x10022, // 65570
};

// ---------------------------------------------------------------- records

struct PIXPOINT {
    SINT32 x, y;
};

struct PIXBOX {
    SINT32 x, y, width, height;
};

struct GAUGEHDR;
struct ELEMENT_HEADER;

// A simulator variable as an element carries it. The module stores the token;
// the host resolves it and stores the current value before each value callback.
struct MODULE_VAR {
    MODULE_VAR_TOKEN id;     // token
    void *var_ptr = nullptr; // host: where the variable lives
    UINT32 var_type = 0;     // host: the variable's type
    FLOAT64 var_value = 0.0; // host: current value
    FLOAT64 var_old = 0.0;   // host: value at the previous update
};

// One entry of a simulated-failure list; a list ends with an all-zero record.
struct FAILURE_RECORD {
    UINT32 failure_key;
    UINT32 failure_action;
};

// One entry of a needle's scale table.
struct NONLINEARITY {
    PIXPOINT pt;           // background pixel the needle points at for this value
    FLOAT64 value;         // displayed value, as the value callback returns it
    FLOAT64 degrees = 0.0; // 0 in the module; the host works the angle out from pt
};

// Value callback: given the element that holds it, returns the value to display.
typedef FLOAT64(FSAPI *MODULE_VAR_CB)(struct ELEMENT_HEADER *element);

// The header every element record starts with.
struct ELEMENT_HEADER {
    UINT32 element_type;                               // ELEMENT_TYPE_*
    UINT32 resource_id;                                // bitmap; for an icon, its first image
    PIXPOINT position = {};                            // needle: the pivot on the background
    PIXPOINT previous_position = {};                   // host
    PIXPOINT ofs = {};                                 // needle: the pivot inside the needle bitmap
    struct GAUGEHDR *gauge_header;                     // the gauge the element belongs to
    struct ELEMENT_HEADER *previous_element = nullptr; // host
    struct ELEMENT_HEADER **next_element = nullptr;    // NULL-ended list of children, or NULL
    FAILURE_RECORD *failure_systems;                   // ended by an all-zero record
    UINT32 image_flags;                                // IMAGE_*
    UINT32 aircraft_special_instrumentation = 0;
    UINT32 reserved = 0;
};

// Static image: the header, then host working fields only.
struct ELEMENT_STATIC_IMAGE {
    ELEMENT_HEADER header;
    void *image_data = nullptr; // host: the decoded bitmap
    void *host_data = nullptr;  // host
};

struct ELEMENT_NEEDLE {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    MODULE_VAR_CB update_cb;          // value callback
    NONLINEARITY *nonlinearity_table; // scale table, no end record
    UINT32 nonlinearity_table_size;   // its entry count
    FLOAT64 max_degrees_per_tick;     // turning-speed limit; 0 = none
    FLOAT64 needle_value = 0.0;       // host: displayed value at the last update
    FLOAT64 needle_degrees = 0.0;     // host: angle drawn at the last update
    void *image_data = nullptr;       // host: the decoded needle bitmap
    void *host_data = nullptr;        // host
};

struct ELEMENT_ICON {
    ELEMENT_HEADER header;
    MODULE_VAR source_var;
    MODULE_VAR_CB update_cb;           // value callback
    UINT32 switch_type;                // ICON_SWITCH_TYPE_*
    UINT32 picture_count;              // images at resource_id + k
    SINT32 scroll_x = 0, scroll_y = 0; // horizontal and vertical scroll; 0 in our gauges
    UINT32 current_picture = 0;        // host: image shown at the last update
    FLOAT64 icon_value = 0.0;          // host: displayed value at the last update
    void *image_data = nullptr;        // host: the decoded images
    void *host_data = nullptr;         // host
};

// Mouse function: called when a child area's action happens inside its box.
typedef BOOL(FSAPI *PMOUSE_FUNCTION)(PIXPOINT *relative_point, UINT32 mouse_flags);

struct MOUSERECT {
    UINT32 rect_type;                // MOUSE_RECT_*
    PIXBOX relative_box = {};        // pixels of the background bitmap
    SINT32 cursor;                   // CURSOR_*
    UINT32 help_id = 0;              // 0: no help text
    UINT32 mouse_flags = MOUSE_NONE; // MOUSE_* actions that fire the area
    UINT32 event_id = 0;             // host event sent for the area; 0 in our gauges
    PMOUSE_FUNCTION mouse_function = nullptr;
    void *api_data = nullptr;
};

// Lifecycle routines and the service callback.
typedef void(FSAPI *QUERY_ROUTINE)(void);
typedef void(FSAPI *INSTALL_ROUTINE)(HINSTANCE resource_file_handle);
typedef void(FSAPI *INITIALIZE_ROUTINE)(void);
typedef void(FSAPI *UPDATE_ROUTINE)(void);
typedef void(FSAPI *GENERATE_ROUTINE)(UINT32 phase);
typedef void(FSAPI *DRAW_ROUTINE)(void);
typedef void(FSAPI *KILL_ROUTINE)(void);
typedef void(FSAPI *PGAUGE_CALLBACK)(struct GAUGEHDR *gauge, SINT32 service_id, UINT32 extra_data);

struct GAUGEHDR {
    UINT32 gauge_header_version;    // GAUGE_HEADER_VERSION
    const char *gauge_name;         // equals the module file name without extension
    ELEMENT_HEADER **elements_list; // one variable holding the root element
    // Lifecycle routines; NULL: the host runs the element list itself.
    QUERY_ROUTINE query_routine = nullptr;
    INSTALL_ROUTINE install_routine = nullptr;
    INITIALIZE_ROUTINE initialize_routine = nullptr;
    UPDATE_ROUTINE update_routine = nullptr;
    GENERATE_ROUTINE generate_routine = nullptr;
    DRAW_ROUTINE draw_routine = nullptr;
    KILL_ROUTINE kill_routine = nullptr;
    UINT32 size_x_mm; // default size in millimetres
    UINT32 size_y_mm;
    FLOAT64 x_adjust = 0.0;
    FLOAT64 y_adjust = 0.0;
    PIXPOINT position = {};
    MOUSERECT *mouse_rect;
    PGAUGE_CALLBACK gauge_callback;
    void *host_data = nullptr; // host
};

// The host's service table, written into ImportTable by the host.
struct PANELS {
    ERR(FSAPI *element_list_query)(ELEMENT_HEADER *root);
    ERR(FSAPI *element_list_install)(ELEMENT_HEADER *root, HINSTANCE resource_file_handle);
    ERR(FSAPI *element_list_initialize)(ELEMENT_HEADER *root);
    ERR(FSAPI *element_list_update)(ELEMENT_HEADER *root);
    ERR(FSAPI *element_list_generate)(ELEMENT_HEADER *root, UINT32 phase);
    ERR(FSAPI *element_list_plot)(ELEMENT_HEADER *root);
    ERR(FSAPI *element_list_kill)(ELEMENT_HEADER *root);
    ERR(FSAPI *trigger_key_event)(UINT32 event_id, UINT32 value);
};

typedef void(FSAPI *MODULE_ROUTINE)(void);

struct MODULE_LINKAGE {
    UINT32 module_id; // MODULE_ID
    MODULE_ROUTINE module_init;
    MODULE_ROUTINE module_deinit;
    UINT32 flags = 0;
    UINT32 module_priority = 0;
    UINT32 module_version;    // MODULE_VERSION
    GAUGEHDR *gauge_table[2]; // one gauge header, then NULL
};

struct MODULE_IMPORT {
    struct {
        UINT32 import_id;         // IMPORT_ID_PANELS, then 0
        PANELS *panels = nullptr; // written by the host
    } entry[2];
};

#endif
