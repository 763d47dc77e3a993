// The host's records and services, as gauge modules and the panel host both
// see them. Laid out by us from the host's field lists; a module includes them
// through gauge_module.h, the host directly. The codes they hold are in
// gauge_codes.h.
//
// All records are plain aggregates so that a gauge can describe itself in
// static, constant-initialised data: no constructor runs at load time. A gauge
// writes its records with designated initialisers; a field with a default
// here (the host's own fields, and those whose zero means "none") may be left
// out, every other field must be named, or the build warns.
#ifndef FRAME_GAUGE_RECORDS_H
#define FRAME_GAUGE_RECORDS_H

#include "gauge_codes.h"

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

// Calling convention of every routine and callback the host calls, and of the
// host's own services: the callee removes its arguments.
#define FSAPI __stdcall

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

// ---------------------------------------------------------------- layout

// Host and modules meet only in these bytes, and each side may come from a
// different compiler (MinGW-w64's GCC, Visual Studio, clang in MSVC's ABI):
// every size and offset the host reads, as 32-bit Windows lays them out, so
// that a compiler or a change that moves one fails to build.
static_assert(sizeof(void *) == 4, "the records are those of 32-bit Windows");

#define GAUGE_RECORD_SIZE(record, size) static_assert(sizeof(record) == size, #record " is not " #size " bytes")
#define GAUGE_RECORD_FIELD(record, field, offset)                                                                      \
    static_assert(offsetof(record, field) == offset, #record "." #field " is not at byte " #offset)

GAUGE_RECORD_SIZE(PIXPOINT, 8);
GAUGE_RECORD_FIELD(PIXPOINT, x, 0);
GAUGE_RECORD_FIELD(PIXPOINT, y, 4);

GAUGE_RECORD_SIZE(PIXBOX, 16);
GAUGE_RECORD_FIELD(PIXBOX, x, 0);
GAUGE_RECORD_FIELD(PIXBOX, y, 4);
GAUGE_RECORD_FIELD(PIXBOX, width, 8);
GAUGE_RECORD_FIELD(PIXBOX, height, 12);

GAUGE_RECORD_SIZE(MODULE_VAR, 32);
GAUGE_RECORD_FIELD(MODULE_VAR, id, 0);
GAUGE_RECORD_FIELD(MODULE_VAR, var_ptr, 4);
GAUGE_RECORD_FIELD(MODULE_VAR, var_type, 8);
GAUGE_RECORD_FIELD(MODULE_VAR, var_value, 16);
GAUGE_RECORD_FIELD(MODULE_VAR, var_old, 24);

GAUGE_RECORD_SIZE(FAILURE_RECORD, 8);
GAUGE_RECORD_FIELD(FAILURE_RECORD, failure_key, 0);
GAUGE_RECORD_FIELD(FAILURE_RECORD, failure_action, 4);

GAUGE_RECORD_SIZE(NONLINEARITY, 24);
GAUGE_RECORD_FIELD(NONLINEARITY, pt, 0);
GAUGE_RECORD_FIELD(NONLINEARITY, value, 8);
GAUGE_RECORD_FIELD(NONLINEARITY, degrees, 16);

GAUGE_RECORD_SIZE(ELEMENT_HEADER, 60);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, element_type, 0);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, resource_id, 4);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, position, 8);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, previous_position, 16);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, ofs, 24);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, gauge_header, 32);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, previous_element, 36);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, next_element, 40);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, failure_systems, 44);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, image_flags, 48);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, aircraft_special_instrumentation, 52);
GAUGE_RECORD_FIELD(ELEMENT_HEADER, reserved, 56);

GAUGE_RECORD_SIZE(ELEMENT_STATIC_IMAGE, 68);
GAUGE_RECORD_FIELD(ELEMENT_STATIC_IMAGE, header, 0);
GAUGE_RECORD_FIELD(ELEMENT_STATIC_IMAGE, image_data, 60);
GAUGE_RECORD_FIELD(ELEMENT_STATIC_IMAGE, host_data, 64);

GAUGE_RECORD_SIZE(ELEMENT_NEEDLE, 144);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, header, 0);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, source_var, 64);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, update_cb, 96);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, nonlinearity_table, 100);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, nonlinearity_table_size, 104);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, max_degrees_per_tick, 112);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, needle_value, 120);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, needle_degrees, 128);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, image_data, 136);
GAUGE_RECORD_FIELD(ELEMENT_NEEDLE, host_data, 140);

GAUGE_RECORD_SIZE(ELEMENT_ICON, 136);
GAUGE_RECORD_FIELD(ELEMENT_ICON, header, 0);
GAUGE_RECORD_FIELD(ELEMENT_ICON, source_var, 64);
GAUGE_RECORD_FIELD(ELEMENT_ICON, update_cb, 96);
GAUGE_RECORD_FIELD(ELEMENT_ICON, switch_type, 100);
GAUGE_RECORD_FIELD(ELEMENT_ICON, picture_count, 104);
GAUGE_RECORD_FIELD(ELEMENT_ICON, scroll_x, 108);
GAUGE_RECORD_FIELD(ELEMENT_ICON, scroll_y, 112);
GAUGE_RECORD_FIELD(ELEMENT_ICON, current_picture, 116);
GAUGE_RECORD_FIELD(ELEMENT_ICON, icon_value, 120);
GAUGE_RECORD_FIELD(ELEMENT_ICON, image_data, 128);
GAUGE_RECORD_FIELD(ELEMENT_ICON, host_data, 132);

GAUGE_RECORD_SIZE(MOUSERECT, 44);
GAUGE_RECORD_FIELD(MOUSERECT, rect_type, 0);
GAUGE_RECORD_FIELD(MOUSERECT, relative_box, 4);
GAUGE_RECORD_FIELD(MOUSERECT, cursor, 20);
GAUGE_RECORD_FIELD(MOUSERECT, help_id, 24);
GAUGE_RECORD_FIELD(MOUSERECT, mouse_flags, 28);
GAUGE_RECORD_FIELD(MOUSERECT, event_id, 32);
GAUGE_RECORD_FIELD(MOUSERECT, mouse_function, 36);
GAUGE_RECORD_FIELD(MOUSERECT, api_data, 40);

GAUGE_RECORD_SIZE(GAUGEHDR, 88);
GAUGE_RECORD_FIELD(GAUGEHDR, gauge_header_version, 0);
GAUGE_RECORD_FIELD(GAUGEHDR, gauge_name, 4);
GAUGE_RECORD_FIELD(GAUGEHDR, elements_list, 8);
GAUGE_RECORD_FIELD(GAUGEHDR, query_routine, 12);
GAUGE_RECORD_FIELD(GAUGEHDR, install_routine, 16);
GAUGE_RECORD_FIELD(GAUGEHDR, initialize_routine, 20);
GAUGE_RECORD_FIELD(GAUGEHDR, update_routine, 24);
GAUGE_RECORD_FIELD(GAUGEHDR, generate_routine, 28);
GAUGE_RECORD_FIELD(GAUGEHDR, draw_routine, 32);
GAUGE_RECORD_FIELD(GAUGEHDR, kill_routine, 36);
GAUGE_RECORD_FIELD(GAUGEHDR, size_x_mm, 40);
GAUGE_RECORD_FIELD(GAUGEHDR, size_y_mm, 44);
GAUGE_RECORD_FIELD(GAUGEHDR, x_adjust, 48);
GAUGE_RECORD_FIELD(GAUGEHDR, y_adjust, 56);
GAUGE_RECORD_FIELD(GAUGEHDR, position, 64);
GAUGE_RECORD_FIELD(GAUGEHDR, mouse_rect, 72);
GAUGE_RECORD_FIELD(GAUGEHDR, gauge_callback, 76);
GAUGE_RECORD_FIELD(GAUGEHDR, host_data, 80);

GAUGE_RECORD_SIZE(PANELS, 32);
GAUGE_RECORD_FIELD(PANELS, element_list_query, 0);
GAUGE_RECORD_FIELD(PANELS, element_list_install, 4);
GAUGE_RECORD_FIELD(PANELS, element_list_initialize, 8);
GAUGE_RECORD_FIELD(PANELS, element_list_update, 12);
GAUGE_RECORD_FIELD(PANELS, element_list_generate, 16);
GAUGE_RECORD_FIELD(PANELS, element_list_plot, 20);
GAUGE_RECORD_FIELD(PANELS, element_list_kill, 24);
GAUGE_RECORD_FIELD(PANELS, trigger_key_event, 28);

GAUGE_RECORD_SIZE(MODULE_LINKAGE, 32);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, module_id, 0);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, module_init, 4);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, module_deinit, 8);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, flags, 12);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, module_priority, 16);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, module_version, 20);
GAUGE_RECORD_FIELD(MODULE_LINKAGE, gauge_table, 24);

GAUGE_RECORD_SIZE(MODULE_IMPORT, 16);
GAUGE_RECORD_FIELD(MODULE_IMPORT, entry[0].import_id, 0);
GAUGE_RECORD_FIELD(MODULE_IMPORT, entry[0].panels, 4);
GAUGE_RECORD_FIELD(MODULE_IMPORT, entry[1].import_id, 8);
GAUGE_RECORD_FIELD(MODULE_IMPORT, entry[1].panels, 12);

#undef GAUGE_RECORD_SIZE
#undef GAUGE_RECORD_FIELD

#endif
