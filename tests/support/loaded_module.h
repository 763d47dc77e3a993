// A gauge module loaded through LoadLibrary, as the simulator loads it, for
// the length of a scope, with its two exported records found by name.
#ifndef TESTS_SUPPORT_LOADED_MODULE_H
#define TESTS_SUPPORT_LOADED_MODULE_H

#include "gauge_records.h"

#include <string>

namespace support {

class LoadedModule {
public:
    explicit LoadedModule(const std::string &file) : handle_(LoadLibraryA(file.c_str())) { }
    ~LoadedModule()
    {
        if (handle_)
            FreeLibrary(handle_);
    }
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    HMODULE handle() const { return handle_; }
    MODULE_LINKAGE *linkage() const { return reinterpret_cast<MODULE_LINKAGE *>(GetProcAddress(handle_, "Linkage")); }
    MODULE_IMPORT *imports() const { return reinterpret_cast<MODULE_IMPORT *>(GetProcAddress(handle_, "ImportTable")); }
    GAUGEHDR *header() const { return linkage()->gauge_table[0]; }
    ELEMENT_HEADER *root() const { return *header()->elements_list; }
    ELEMENT_HEADER *dynamic_element() const { return root()->next_element[0]; }

private:
    HMODULE handle_;
};

} // namespace support

#endif
