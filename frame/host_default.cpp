// Host default variant: the header leaves the lifecycle to the host, and the
// service callback keeps the sound companion library loaded while the gauge
// exists, from pre-initialize to pre-kill.
//
// The library is loaded by its bare name from the application's and the
// system's directories only: never the current directory or PATH, where a
// planted DLL would run inside the simulator. A pre-kill gives back only a
// reference this gauge holds, so an unmatched pre-kill cannot unload the
// library under somebody else.
#include "gauge_module.h"

static const char SOUND_LIBRARY_NAME[] = "Chimebox";

static HMODULE sound_library;   // handle of the loaded library, NULL until loaded
static UINT32 sound_references; // references this gauge holds on it

void FSAPI gauge_service(GAUGEHDR *, SINT32 service_id, UINT32)
{
    switch (service_id) {
    case PANEL_SERVICE_PRE_INITIALIZE: {
        HMODULE library = LoadLibraryExA(SOUND_LIBRARY_NAME, nullptr,
                                         LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library) {
            sound_library = library;
            ++sound_references;
        }
        break;
    }
    case PANEL_SERVICE_PRE_KILL:
        if (sound_references) {
            --sound_references;
            FreeLibrary(sound_library);
        }
        break;
    default:
        break;
    }
}
