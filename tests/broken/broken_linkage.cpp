// The module frame of the broken gauges, in place of frame/module.cpp: the
// same Linkage and ImportTable, each field changed by the module named beside
// it (see broken_gauge.cpp for how a build is named).
#ifdef BROKEN_RECORD_WRITABLE
// ImportTable in read-only data, where the host cannot write its service
// table: declared here alone, not through the frame's writable one.
#include "gauge_records.h"
extern "C" {
__declspec(dllexport) extern MODULE_LINKAGE Linkage;
__declspec(dllexport) extern const MODULE_IMPORT ImportTable;
extern GAUGEHDR gauge_header;
}
#else
#include "gauge_module.h"
#endif

consteval bool breaks(const char *module)
{
    const char *built = BROKEN_MODULE;
    while (*built && *built == *module)
        ++built, ++module;
    return *built == *module;
}

static void FSAPI broken_module_init(void) {}
static void FSAPI broken_module_deinit(void) {}

constinit MODULE_LINKAGE Linkage = {
    .module_id = breaks("linkage-module-id") ? 0x12u : MODULE_ID,
    .module_init = breaks("linkage-routines") ? nullptr : broken_module_init,
    .module_deinit = broken_module_deinit,
    .flags = breaks("linkage-flags") ? 1u : 0u,
    .module_priority = breaks("linkage-flags") ? 2u : 0u,
    .module_version = breaks("linkage-version") ? 0x0700u : MODULE_VERSION,
    .gauge_table = { &gauge_header, breaks("linkage-gauge-table") ? &gauge_header : nullptr },
};

static constinit PANELS broken_panels = {};

#ifdef BROKEN_RECORD_WRITABLE
constinit const
#else
constinit
#endif
MODULE_IMPORT ImportTable = {
    .entry = {
        { .import_id = breaks("import-entry") ? 0x0Eu : IMPORT_ID_PANELS,
          .panels = breaks("import-preset") ? &broken_panels : nullptr },
        { .import_id = breaks("import-end") ? IMPORT_ID_PANELS : 0u },
    },
};

#ifdef BROKEN_EXPORTS_ONLY
extern "C" __declspec(dllexport) UINT32 broken_extra_export;
UINT32 broken_extra_export = 0;
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
