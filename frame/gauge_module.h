// The module side of the frame: what every gauge module defines and may use,
// on top of the records it shares with the host (gauge_records.h). A gauge's
// source includes this header and nothing else of the frame.
#ifndef FRAME_GAUGE_MODULE_H
#define FRAME_GAUGE_MODULE_H

#include "gauge_records.h"
#include "gauge_geometry.h"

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

// The host's service table, read at call time (the host writes it after loading).
#define GAUGE_PANELS (ImportTable.entry[0].panels)

// A value callback reads its element's current value; every element with one
// starts with the header and then its source variable.
inline FLOAT64 element_value(ELEMENT_HEADER *element)
{
    return reinterpret_cast<ELEMENT_NEEDLE *>(element)->source_var.var_value;
}

// ---------------------------------------------------------------- writing records
// A gauge's records are static data written with designated initialisers, and
// declared constinit so that the compiler proves no code has to run to set
// them up. What a gauge's description states in the plain types of
// gauge_geometry.h is turned into the host's types here.

constexpr PIXPOINT pixpoint(gauge::Point p) { return { .x = p.x, .y = p.y }; }

// A box as a mouse area holds it: its first column and row, width and height.
constexpr PIXBOX pixbox(gauge::Rect r) { return { .x = r.left, .y = r.top, .width = r.width(), .height = r.height() }; }

// A gauge header on the frame variant its description names: the forwarding
// frame puts its seven lifecycle routines in, the host-default frame leaves
// them out and the host runs the element list itself. A template, so that a
// host-default gauge never names routines its module does not link.
template <gauge::Frame FRAME>
constexpr GAUGEHDR on_frame(GAUGEHDR header)
{
    if constexpr (FRAME == gauge::Frame::forwarding) {
        header.query_routine = gauge_query;
        header.install_routine = gauge_install;
        header.initialize_routine = gauge_initialize;
        header.update_routine = gauge_update;
        header.generate_routine = gauge_generate;
        header.draw_routine = gauge_draw;
        header.kill_routine = gauge_kill;
    }
    return header;
}

// A needle's scale table from a description's scale: each entry's point and
// value, the angle left to the host. Entries come in a record of their own
// because a function cannot return a bare array; the needle points at .entry.
template <unsigned N>
struct ScaleTable {
    NONLINEARITY entry[N];
};

template <typename ScalePoint, unsigned N>
constexpr ScaleTable<N> scale_table(const ScalePoint (&scale)[N])
{
    ScaleTable<N> table = {};
    for (unsigned i = 0; i < N; ++i)
        table.entry[i] = { .pt = pixpoint(scale[i].point), .value = scale[i].value };
    return table;
}

// The end of a failure list; an element that no failure affects has this alone.
constexpr FAILURE_RECORD FAILURE_LIST_END = { .failure_key = 0, .failure_action = 0 };

// A mouse area list is a parent record, the child areas, the parent's end and
// the list's end. The three framing records are all zero but the cursor, which
// they leave unchanged.
constexpr MOUSERECT MOUSE_PARENT_BEGIN = { .rect_type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE };
constexpr MOUSERECT MOUSE_PARENT_END = { .rect_type = MOUSE_RECT_END_PARENT, .cursor = CURSOR_NONE };
constexpr MOUSERECT MOUSE_LIST_END = { .rect_type = MOUSE_RECT_EOL, .cursor = CURSOR_NONE };

#endif
