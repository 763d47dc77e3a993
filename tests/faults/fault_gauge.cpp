// A gauge whose code misbehaves on purpose, for the tests of fault
// containment: an icon on token 331 over a face, with one clickable area,
// where one routine or callback (FAULT_IN) does one wrong thing (FAULT_KIND)
// each time the host calls it (or, for the kinds that wait, from some call
// on). Everything else is a well-formed forwarding gauge, so the host meets
// the fault exactly where the test expects it. One that misbehaves in
// module_init brings its own Linkage, built with OWN_LINKAGE.
#include "gauge_module.h"
#include "variables.h"
#include "fixture_ids.h"

// Where the fault sits.
#define IN_VALUE_CALLBACK 1
#define IN_UPDATE 2
#define IN_GENERATE 3
#define IN_DRAW 4
#define IN_KILL 5
#define IN_SERVICE 6
#define IN_MOUSE 7
#define IN_MODULE_INIT 8

// What goes wrong.
#define READS_NOWHERE 1  // access violation reading
#define WRITES_NOWHERE 2 // access violation writing
#define ILLEGAL_INSTRUCTION 3
#define STACK_OVERFLOW 4
#define DIVIDES_BY_ZERO 5
#define SYSTEM_CALL_FAULTS 6 // hands the system a buffer that is not there
#define NEVER_RETURNS 7 // waits for ever, as a gauge stuck on a lock does
#define RETURNS_PAST_ARGUMENTS 8 // takes two words more than it was given
#define NEVER_RETURNS_LATER 9    // returns the first LATER_AFTER times it is called, then loops for ever
#define READS_NOWHERE_LATER 10   // reads nowhere from call LATER_AFTER + 1 on

// Past the validator's probes, compare's states and the view's trial of a
// rebuild (the most of them, compare, calls the icon's callback 43 to 48
// times), and soon after a window's first updates, 18 a second: a watching
// window meets the fault about three seconds after it loads the module.
#define LATER_AFTER 60

#if !defined(FAULT_IN) || !defined(FAULT_KIND)
#error "FAULT_IN and FAULT_KIND choose the fault"
#endif

extern ELEMENT_ICON fault_icon;

// Each wrong step goes through a volatile, so that the compiler keeps it as written.
#if FAULT_KIND == RETURNS_PAST_ARGUMENTS
// Stands in for the routine itself, since it wrecks the stack of whoever calls
// it: takes no argument, and two words more than that on return.
extern "C" __attribute__((naked)) void fault_returns_past(void) { __asm__("addl $8, %esp\n\tret"); }
#if FAULT_IN != IN_KILL
#error "the routine that returns past its arguments stands in for the kill routine"
#endif
#define MISBEHAVE() (void)0
#define HEADER_KILL reinterpret_cast<KILL_ROUTINE>(fault_returns_past)
#else
#if FAULT_KIND == READS_NOWHERE || FAULT_KIND == WRITES_NOWHERE || FAULT_KIND == READS_NOWHERE_LATER
static int *volatile nowhere = nullptr;
static volatile unsigned calls = 0;
#elif FAULT_KIND == SYSTEM_CALL_FAULTS
static char *volatile no_buffer = reinterpret_cast<char *>(16);
#elif FAULT_KIND == DIVIDES_BY_ZERO
static volatile int one = 1, zero = 0;
#elif FAULT_KIND == NEVER_RETURNS_LATER
static volatile unsigned spins = 0, calls = 0;
#elif FAULT_KIND == STACK_OVERFLOW
static volatile int never = -1;

static int dive(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth == never)
        return 0;
    return dive(depth + 1) + frame[0];
}
#endif

static int misbehave()
{
#if FAULT_KIND == READS_NOWHERE
    return *nowhere;
#elif FAULT_KIND == WRITES_NOWHERE
    *nowhere = 1;
    return 0;
#elif FAULT_KIND == ILLEGAL_INSTRUCTION
    __builtin_trap();
#elif FAULT_KIND == STACK_OVERFLOW
    return dive(0);
#elif FAULT_KIND == DIVIDES_BY_ZERO
    return one / zero;
#elif FAULT_KIND == SYSTEM_CALL_FAULTS
    return int(GetModuleFileNameA(nullptr, no_buffer, 260));
#elif FAULT_KIND == NEVER_RETURNS
    // A hang that takes no processor: every command on these gauges waits out
    // the watchdog at once, and the runaway loop is NEVER_RETURNS_LATER's (and
    // the patched modules' jump to itself).
    for (;;)
        Sleep(INFINITE);
#elif FAULT_KIND == NEVER_RETURNS_LATER
    calls = calls + 1;
    while (calls > LATER_AFTER)
        spins = spins + 1;
    return 0;
#elif FAULT_KIND == READS_NOWHERE_LATER
    calls = calls + 1;
    return calls > LATER_AFTER ? *nowhere : 0;
#endif
}
// Kept, so that no step is dropped for a result nobody reads.
static volatile int sink;
#define MISBEHAVE() (sink = misbehave())
#endif
#ifndef HEADER_KILL
#define HEADER_KILL fault_kill
#endif

#if FAULT_IN == IN_VALUE_CALLBACK && FAULT_KIND == RETURNS_PAST_ARGUMENTS
#error "a value callback returns a number; choose another routine"
#endif

static constinit FAILURE_RECORD fault_face_fail[] = { FAILURE_LIST_END };
static constinit FAILURE_RECORD fault_icon_fail[] = { FAILURE_LIST_END };
static constinit ELEMENT_HEADER *fault_face_next[] = { &fault_icon.header, nullptr };

static constinit ELEMENT_STATIC_IMAGE fault_face = {
    .header = {
        .element_type = ELEMENT_TYPE_STATIC_IMAGE,
        .resource_id = fixture::ICON_FACE_ID,
        .gauge_header = &gauge_header,
        .next_element = fault_face_next,
        .failure_systems = fault_face_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
};

static FLOAT64 FSAPI fault_value(ELEMENT_HEADER *element)
{
#if FAULT_IN == IN_VALUE_CALLBACK
    MISBEHAVE();
#endif
    return element_value(element);
}

constinit ELEMENT_ICON fault_icon = {
    .header = {
        .element_type = ELEMENT_TYPE_ICON,
        .resource_id = fixture::ICON_IMAGE_ID,
        .gauge_header = &gauge_header,
        .failure_systems = fault_icon_fail,
        .image_flags = IMAGE_FLAGS_GAUGE,
    },
    .source_var = { .id = GEAR_HANDLE_POSITION },
    .update_cb = fault_value,
    .switch_type = ICON_SWITCH_TYPE_SET_CUR_ICON,
    .picture_count = 2,
};

static BOOL FSAPI fault_click(PIXPOINT *, UINT32)
{
#if FAULT_IN == IN_MOUSE
    MISBEHAVE();
#endif
    GAUGE_PANELS->trigger_key_event(KEY_GEAR_TOGGLE, 0);
    return FALSE;
}

static constinit MOUSERECT fault_mouse[] = {
    MOUSE_PARENT_BEGIN,
    {
        .rect_type = MOUSE_RECT_CHILD,
        .relative_box = fixture::TOGGLE_BOX,
        .cursor = CURSOR_HAND,
        .mouse_flags = MOUSE_LEFTSINGLE,
        .mouse_function = fault_click,
    },
    MOUSE_PARENT_END,
    MOUSE_LIST_END,
};

static void FSAPI fault_service(GAUGEHDR *, SINT32, UINT32)
{
#if FAULT_IN == IN_SERVICE
    MISBEHAVE();
#endif
}

// The forwarding routines, each with the fault put in front where it belongs.
static void FSAPI fault_update(void)
{
#if FAULT_IN == IN_UPDATE
    MISBEHAVE();
#endif
    gauge_update();
}

static void FSAPI fault_generate(UINT32 phase)
{
#if FAULT_IN == IN_GENERATE
    MISBEHAVE();
#endif
    gauge_generate(phase);
}

static void FSAPI fault_draw(void)
{
#if FAULT_IN == IN_DRAW
    MISBEHAVE();
#endif
    gauge_draw();
}

[[maybe_unused]] static void FSAPI fault_kill(void)
{
#if FAULT_IN == IN_KILL
    MISBEHAVE();
#endif
    gauge_kill();
}

static constinit ELEMENT_HEADER *fault_root = &fault_face.header;

#if FAULT_IN == IN_MODULE_INIT
// The module record of frame/module.cpp, with the fault in module_init.
static void FSAPI fault_module_init(void) { MISBEHAVE(); }
static void FSAPI fault_module_deinit(void) { }

constinit MODULE_LINKAGE Linkage = {
    .module_id = MODULE_ID,
    .module_init = fault_module_init,
    .module_deinit = fault_module_deinit,
    .module_version = MODULE_VERSION,
    .gauge_table = { &gauge_header, nullptr },
};

constinit MODULE_IMPORT ImportTable = {
    .entry = { { .import_id = IMPORT_ID_PANELS }, { .import_id = 0 } },
};

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

constinit GAUGEHDR gauge_header = {
    .gauge_header_version = GAUGE_HEADER_VERSION,
    .gauge_name = FAULT_NAME,
    .elements_list = &fault_root,
    .query_routine = gauge_query,
    .install_routine = gauge_install,
    .initialize_routine = gauge_initialize,
    .update_routine = fault_update,
    .generate_routine = fault_generate,
    .draw_routine = fault_draw,
    .kill_routine = HEADER_KILL,
    .size_x_mm = 100, // default size in millimetres
    .size_y_mm = 0,
    .mouse_rect = fault_mouse,
    .gauge_callback = fault_service,
};
