// What the gear tests share: the two gauges' descriptions, the icon of a
// loaded module, and a stand-in for the host's service table that records what
// a module asks of it.
#ifndef TESTS_GEAR_SUPPORT_H
#define TESTS_GEAR_SUPPORT_H

#include "gauge_records.h"
#include "gear_lever/gear_lever_art.h"
#include "gear_pos/gear_pos_lamp.h"
#include "loaded_module.h"

#include <string>
#include <vector>

namespace geartest {

// The icon over a module's face.
inline ELEMENT_ICON *icon_of(const support::LoadedModule &module)
{
    return reinterpret_cast<ELEMENT_ICON *>(module.dynamic_element());
}

// One call of a host service, as the recording table saw it.
struct ServiceCall {
    std::string service;
    ELEMENT_HEADER *root; // element-list services
    UINT32 first, second; // trigger_key_event: event and value; else the extra argument
};

// A host service table that records every call and answers each with
// `answer` (a failure code, to show that modules ignore it).
class RecordingPanels {
public:
    RecordingPanels();
    ~RecordingPanels();
    RecordingPanels(const RecordingPanels &) = delete;
    RecordingPanels &operator=(const RecordingPanels &) = delete;

    PANELS *table() { return &table_; }
    const std::vector<ServiceCall> &calls() const { return calls_; }
    void clear() { calls_.clear(); }
    ERR answer = 0;

private:
    PANELS table_;
    std::vector<ServiceCall> calls_;
};

} // namespace geartest

#endif
