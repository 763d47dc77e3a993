// What the gear tests share: the two modules loaded as the host loads them,
// and a stand-in for the host's service table that records what a module
// asks of it.
#ifndef TESTS_GEAR_SUPPORT_H
#define TESTS_GEAR_SUPPORT_H

#include "gauge.h"

#include <string>
#include <vector>

namespace geartest {

const char LEVER_FILE[] = "OrvikGear_LeverXXX.gau";
const char POS_FILE[] = "OrvikGear_POS_Indicator.gau";

// A module loaded through LoadLibrary until the end of scope.
class Loaded {
public:
    explicit Loaded(const char *file) : handle_(LoadLibraryA(file)) {}
    ~Loaded()
    {
        if (handle_)
            FreeLibrary(handle_);
    }
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;

    HMODULE handle() const { return handle_; }
    MODULE_LINKAGE *linkage() const
    {
        return reinterpret_cast<MODULE_LINKAGE *>(GetProcAddress(handle_, "Linkage"));
    }
    MODULE_IMPORT *imports() const
    {
        return reinterpret_cast<MODULE_IMPORT *>(GetProcAddress(handle_, "ImportTable"));
    }
    GAUGEHDR *header() const { return linkage()->gauge_table[0]; }
    ELEMENT_HEADER *root() const { return *header()->elements_list; }
    ELEMENT_ICON *icon() const { return reinterpret_cast<ELEMENT_ICON *>(root()->next_element[0]); }

private:
    HMODULE handle_;
};

// One call of a host service, as the recording table saw it.
struct ServiceCall {
    std::string service;
    ELEMENT_HEADER *root;             // element-list services
    UINT32 first, second;             // trigger_key_event: event and value; else the extra argument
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
