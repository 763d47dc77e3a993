// Module linkage: the two exported records through which the host finds the
// gauge and hands over its service table, the DLL entry point, and module
// start and stop. The same in every module.
#include "gauge_module.h"

static void FSAPI module_init(void) { }
static void FSAPI module_deinit(void) { }

// The module record: one gauge, the host's module id and version. Flags and
// priority stay zero.
constinit MODULE_LINKAGE Linkage = {
    .module_id = MODULE_ID,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .module_version = MODULE_VERSION,
    .gauge_table = { &gauge_header, nullptr },
};

// The host writes its service table into the first entry after loading us;
// the second, zero, ends the table.
constinit MODULE_IMPORT ImportTable = {
    .entry = { { .import_id = IMPORT_ID_PANELS }, { .import_id = 0 } },
};

// Entry point of the DLL (no C runtime is linked): nothing to set up or tear
// down for any reason.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#if defined(_MSC_VER)
// In MSVC's ABI every object that uses floating point refers to this symbol,
// which the C runtime would define; a module links none.
extern "C" int _fltused = 0;
#endif
