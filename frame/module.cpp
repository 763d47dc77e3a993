// Module linkage: the two exported records through which the host finds the
// gauge and hands over its service table, the DLL entry point, and module
// start and stop. The same in every module.
#include "gauge_module.h"

static void FSAPI module_init(void) {}
static void FSAPI module_deinit(void) {}

MODULE_LINKAGE Linkage = {
    MODULE_ID,
    module_init,
    module_deinit,
    0,                                // flags
    0,                                // priority
    MODULE_VERSION,
    { &gauge_header, nullptr },
};

// The host writes its service table into the first entry after loading us.
MODULE_IMPORT ImportTable = { {
    { IMPORT_ID_PANELS, nullptr },
    { 0, nullptr },
} };

// Entry point of the DLL (no C runtime is linked): nothing to set up or tear
// down for any reason.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

#if defined(_MSC_VER)
// In MSVC's ABI every object that uses floating point refers to this symbol,
// which the C runtime would define; a module links none.
extern "C" int _fltused = 0;
#endif
