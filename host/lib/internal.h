// Small pieces the host library's own sources share; not part of its interface.
#ifndef HOST_LIB_INTERNAL_H
#define HOST_LIB_INTERNAL_H

#include "panelhost.h"

namespace panelhost {

constexpr double PI = 3.14159265358979323846;
constexpr uint32_t KEY_COLOUR = 0x000000;   // pure black, transparent under image flag bit 0

// The host's service table, as modules receive it in their ImportTable.
PANELS *host_services();

} // namespace panelhost

#endif
