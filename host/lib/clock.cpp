// The host's one clock: seconds on the performance counter, which never jumps;
// and the processor's tick counter, cheap enough to time each stage of a frame.
#include "panelhost.h"

#include <x86intrin.h>

namespace panelhost {

double seconds_now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

DrawProfile *draw_profile = nullptr;

uint64_t processor_ticks() { return __rdtsc(); }

} // namespace panelhost
