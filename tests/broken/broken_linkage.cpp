// The module frame done wrong, in place of the frame's own: Linkage with
// flags and a priority, an ImportTable that comes with a service table
// already set and no end entry, and a third export.
#include "gauge_module.h"

static void FSAPI broken_module_init(void) {}
static void FSAPI broken_module_deinit(void) {}

MODULE_LINKAGE Linkage = {
    MODULE_ID,
    broken_module_init,
    broken_module_deinit,
    1,                                // flags
    2,                                // priority
    MODULE_VERSION,
    { &gauge_header, nullptr },
};

static PANELS broken_panels = {};

MODULE_IMPORT ImportTable = { {
    { IMPORT_ID_PANELS, &broken_panels },
    { IMPORT_ID_PANELS, nullptr },
} };

extern "C" __declspec(dllexport) UINT32 broken_extra_export;
UINT32 broken_extra_export = 0;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
