// The module side of the frame: what every gauge module defines and may use,
// on top of the records it shares with the host (gauge_records.h). A gauge's
// source includes this header and nothing else of the frame.
#ifndef FRAME_GAUGE_MODULE_H
#define FRAME_GAUGE_MODULE_H

#include "gauge_records.h"

// The two records a module exports, undecorated, for the host to find by name.
#define GAUGE_EXPORT extern "C" __declspec(dllexport)

extern "C" {

// Each gauge defines its one header under this name; the frame lists it in Linkage.
extern GAUGEHDR gauge_header;

GAUGE_EXPORT MODULE_LINKAGE Linkage;
GAUGE_EXPORT MODULE_IMPORT ImportTable;

// Forwarding variant (frame/forwarding.cpp): each hands the root element to the
// host's element-list service of the same stage.
void FSAPI gauge_query(void);
void FSAPI gauge_install(HINSTANCE resource_file_handle);
void FSAPI gauge_initialize(void);
void FSAPI gauge_update(void);
void FSAPI gauge_generate(UINT32 phase);
void FSAPI gauge_draw(void);
void FSAPI gauge_kill(void);

// Service callback: forwarding.cpp's takes no action; host_default.cpp's keeps
// the sound companion library loaded while the gauge exists.
void FSAPI gauge_service(GAUGEHDR *gauge, SINT32 service_id, UINT32 extra_data);

}

// The seven routine fields of a gauge header, for each variant.
#define GAUGE_FORWARDING_ROUTINES \
    gauge_query, gauge_install, gauge_initialize, gauge_update, gauge_generate, gauge_draw, gauge_kill
#define GAUGE_HOST_DEFAULT_ROUTINES nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr

// The host's service table, read at call time (the host writes it after loading).
#define GAUGE_PANELS (ImportTable.entry[0].panels)

// A value callback reads its element's current value; every element with one
// starts with the header and then its source variable.
inline FLOAT64 element_value(ELEMENT_HEADER *element)
{
    return reinterpret_cast<ELEMENT_NEEDLE *>(element)->source_var.var_value;
}

// Closing records of a mouse area list and its parent: all zero but the cursor.
#define MOUSE_PARENT_BEGIN { MOUSE_RECT_PARENT, { 0, 0, 0, 0 }, CURSOR_NONE, 0, MOUSE_NONE, 0, nullptr, nullptr }
#define MOUSE_PARENT_END { MOUSE_RECT_END_PARENT, { 0, 0, 0, 0 }, CURSOR_NONE, 0, MOUSE_NONE, 0, nullptr, nullptr }
#define MOUSE_END { MOUSE_RECT_EOL, { 0, 0, 0, 0 }, CURSOR_NONE, 0, MOUSE_NONE, 0, nullptr, nullptr }
// A clickable box, hand cursor, fired by a left single click.
#define MOUSE_CHILD_FUNCT(x, y, w, h, function) \
    { MOUSE_RECT_CHILD, { x, y, w, h }, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, function, nullptr }

#endif
