// The recording service table of the gear tests. The host's services are
// plain FSAPI routines without a context argument, so the one live table is
// reached through a variable of this file.
#include "gear_support.h"

namespace geartest {

namespace {

RecordingPanels *live;
std::vector<ServiceCall> *journal;

ERR record(const char *service, ELEMENT_HEADER *root, UINT32 first = 0, UINT32 second = 0)
{
    journal->push_back({ service, root, first, second });
    return live->answer;
}

ERR FSAPI query(ELEMENT_HEADER *root) { return record("query", root); }
ERR FSAPI install(ELEMENT_HEADER *root, HINSTANCE resources)
{
    return record("install", root, UINT32(reinterpret_cast<uintptr_t>(resources)));
}
ERR FSAPI initialize(ELEMENT_HEADER *root) { return record("initialize", root); }
ERR FSAPI update(ELEMENT_HEADER *root) { return record("update", root); }
ERR FSAPI generate(ELEMENT_HEADER *root, UINT32 phase) { return record("generate", root, phase); }
ERR FSAPI plot(ELEMENT_HEADER *root) { return record("plot", root); }
ERR FSAPI kill(ELEMENT_HEADER *root) { return record("kill", root); }
ERR FSAPI trigger_key_event(UINT32 event, UINT32 value) { return record("trigger_key_event", nullptr, event, value); }

} // namespace

RecordingPanels::RecordingPanels()
    : table_{ query, install, initialize, update, generate, plot, kill, trigger_key_event }
{
    live = this;
    journal = &calls_;
}

RecordingPanels::~RecordingPanels()
{
    live = nullptr;
    journal = nullptr;
}

} // namespace geartest
