// The host's one clock: seconds on the performance counter, which never jumps.
#include "panelhost.h"

namespace panelhost {

double seconds_now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

} // namespace panelhost
