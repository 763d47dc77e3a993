// The records of gauge_records.h as they lie in a 32-bit module, with every
// pointer as the 32-bit address it holds. The validator copies records out of
// the mapped module into these, on whatever machine it runs; module.cpp
// asserts, where the real records compile, that both have the same layout.
#ifndef HOST_LIB_RECORDS32_H
#define HOST_LIB_RECORDS32_H

#include <stdint.h>

namespace panelhost::r32 {

using Address = uint32_t;

struct Point {
    int32_t x, y;
};
struct Box {
    int32_t x, y, width, height;
};

struct Linkage {
    uint32_t module_id;
    Address module_init, module_deinit;
    uint32_t flags, module_priority, module_version;
    Address gauge_table[2];
};

struct ImportTable {
    struct {
        uint32_t import_id;
        Address panels;
    } entry[2];
};

struct GaugeHeader {
    uint32_t gauge_header_version;
    Address gauge_name, elements_list;
    Address routines[7];              // query, install, initialize, update, generate, draw, kill
    uint32_t size_x_mm, size_y_mm;
    double x_adjust, y_adjust;
    Point position;
    Address mouse_rect, gauge_callback, host_data;
};

struct ElementHeader {
    uint32_t element_type, resource_id;
    Point position, previous_position, ofs;
    Address gauge_header, previous_element, next_element, failure_systems;
    uint32_t image_flags, aircraft_special_instrumentation, reserved;
};

struct ModuleVar {
    uint32_t id;
    Address var_ptr;
    uint32_t var_type;
    double var_value, var_old;
};

struct StaticImage {
    ElementHeader header;
    Address image_data, host_data;
};

struct Needle {
    ElementHeader header;
    ModuleVar source_var;
    Address update_cb, nonlinearity_table;
    uint32_t nonlinearity_table_size;
    double max_degrees_per_tick, needle_value, needle_degrees;
    Address image_data, host_data;
};

struct Icon {
    ElementHeader header;
    ModuleVar source_var;
    Address update_cb;
    uint32_t switch_type, picture_count;
    int32_t scroll_x, scroll_y;
    uint32_t current_picture;
    double icon_value;
    Address image_data, host_data;
};

struct Nonlinearity {
    Point pt;
    double value, degrees;
};

struct FailureRecord {
    uint32_t failure_key, failure_action;
};

struct MouseRect {
    uint32_t rect_type;
    Box relative_box;
    int32_t cursor;
    uint32_t help_id, mouse_flags, event_id;
    Address mouse_function, api_data;
};

// The sizes a 32-bit module gives them; any machine lays these out alike.
static_assert(sizeof(Linkage) == 32 && sizeof(ImportTable) == 16 && sizeof(GaugeHeader) == 88);
static_assert(sizeof(ElementHeader) == 60 && sizeof(StaticImage) == 68 && sizeof(ModuleVar) == 32);
static_assert(sizeof(Needle) == 144 && sizeof(Icon) == 136 && sizeof(Nonlinearity) == 24);
static_assert(sizeof(FailureRecord) == 8 && sizeof(MouseRect) == 44);

} // namespace panelhost::r32

#endif
