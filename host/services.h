// The host's service table as modules receive it in their ImportTable.
#ifndef HOST_SERVICES_H
#define HOST_SERVICES_H

#include "gauge.h"

namespace panelhost {

PANELS *host_services();

} // namespace panelhost

#endif
