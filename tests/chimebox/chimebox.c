/* Stand-in for the sound companion library the hydraulic gauge keeps loaded.
 * The gauge never calls into it, so it only has to load and unload cleanly.
 * Built without a C runtime so that it needs nothing beside itself. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
