// The module frame done wrong, in place of the frame's own: Linkage with
// flags and a priority, an ImportTable that comes with a service table
// already set and no end entry, and a third export.
#include "gauge_module.h"

static void FSAPI broken_module_init(void) {}
static void FSAPI broken_module_deinit(void) {}

constinit MODULE_LINKAGE Linkage = {
    .module_id = MODULE_ID,
    .module_init = broken_module_init,
    .module_deinit = broken_module_deinit,
    .flags = 1,
    .module_priority = 2,
    .module_version = MODULE_VERSION,
    .gauge_table = { &gauge_header, nullptr },
};

static constinit PANELS broken_panels = {};

constinit MODULE_IMPORT ImportTable = {
    .entry = { { .import_id = IMPORT_ID_PANELS, .panels = &broken_panels }, { .import_id = IMPORT_ID_PANELS } },
};

extern "C" __declspec(dllexport) UINT32 broken_extra_export;
UINT32 broken_extra_export = 0;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
