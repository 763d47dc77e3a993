// Small pieces the host library's own sources share; not part of its interface.
#ifndef HOST_HOST_INTERNAL_H
#define HOST_HOST_INTERNAL_H

#include "gauge_records.h"

#include <stdio.h>
#include <string>

namespace panelhost {

constexpr double PI = 3.14159265358979323846;
constexpr uint32_t KEY_COLOUR = 0x000000;   // pure black, transparent under image flag bit 0

// Resource ids, codes and versions as people read them: 0x1100.
inline std::string hex(UINT32 v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%X", unsigned(v));
    return buf;
}

// The host's service table, as modules receive it in their ImportTable.
PANELS *host_services();

} // namespace panelhost

#endif
