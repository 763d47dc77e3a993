// Forwarding variant: each lifecycle routine hands the gauge's root element to
// the host's element-list service of the same stage. Root and service table
// are looked up at call time, the way the host reaches them.
#include "gauge_module.h"

static ELEMENT_HEADER *root_element(void) { return *Linkage.gauge_table[0]->elements_list; }

void FSAPI gauge_query(void) { GAUGE_PANELS->element_list_query(root_element()); }
void FSAPI gauge_install(HINSTANCE resource_file_handle)
{
    GAUGE_PANELS->element_list_install(root_element(), resource_file_handle);
}
void FSAPI gauge_initialize(void) { GAUGE_PANELS->element_list_initialize(root_element()); }
void FSAPI gauge_update(void) { GAUGE_PANELS->element_list_update(root_element()); }
void FSAPI gauge_generate(UINT32 phase) { GAUGE_PANELS->element_list_generate(root_element(), phase); }
void FSAPI gauge_draw(void) { GAUGE_PANELS->element_list_plot(root_element()); }
void FSAPI gauge_kill(void) { GAUGE_PANELS->element_list_kill(root_element()); }

// The forwarding gauges need to hear of no stage.
void FSAPI gauge_service(GAUGEHDR *, SINT32, UINT32) { }
