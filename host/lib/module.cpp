// Loading a module file: everything the host relies on in Linkage and
// ImportTable is checked, and every record the host reads must lie inside the
// loaded image, so a file that is not a gauge module gives one clear error.
#include "panelhost.h"
#include "internal.h"

#include <stdio.h>

namespace panelhost {

namespace {

std::string system_message(DWORD code)
{
    char buf[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                             sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == ' ' || buf[n - 1] == '.'))
        buf[--n] = 0;
    std::string text(buf, n);
    // Some messages leave a slot for the file name, which our line already leads with.
    const size_t slot = text.find("%1");
    if (slot != std::string::npos)
        text.replace(slot, 2, "the file");
    return n ? text + " (error " + std::to_string(code) + ")" : "error " + std::to_string(code);
}

} // namespace

Module::Module(const std::string &path) : path_(path)
{
    // A broken file must not raise a system dialog box under the host.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryA(path.c_str());
    if (!handle_)
        throw Error(path + ": cannot be loaded as a module: " + system_message(GetLastError()));
    try {
        check();
    } catch (const Error &e) {
        FreeLibrary(handle_);
        throw Error(path + ": " + e.what());
    }
    imports_->entry[0].panels = host_services();
    if (linkage_->module_init) {
        try {
            call_fsapi("module_init", reinterpret_cast<const void *>(linkage_->module_init), {});
        } catch (const Error &e) {
            FreeLibrary(handle_);
            throw Error(path + ": " + e.what());
        }
    }
}

Module::~Module()
{
    if (linkage_->module_deinit) {
        try {
            call_fsapi("module_deinit", reinterpret_cast<const void *>(linkage_->module_deinit), {});
        } catch (const Error &e) {
            fprintf(stderr, "%s: %s\n", path_.c_str(), e.what());
        }
    }
    FreeLibrary(handle_);
}

bool Module::holds(const void *address, size_t size) const
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(handle_);
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return a >= base && a - base <= image_size_ && size <= image_size_ - (a - base);
}

void Module::check()
{
    // The image's extent, from its own PE headers, bounds every record we read.
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(handle_);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(reinterpret_cast<const uint8_t *>(handle_) +
                                                                  dos->e_lfanew);
    image_size_ = nt->OptionalHeader.SizeOfImage;

    linkage_ = reinterpret_cast<MODULE_LINKAGE *>(reinterpret_cast<void *>(GetProcAddress(handle_, "Linkage")));
    if (!linkage_)
        throw Error("not a gauge module: it exports no Linkage record");
    imports_ = reinterpret_cast<MODULE_IMPORT *>(reinterpret_cast<void *>(GetProcAddress(handle_, "ImportTable")));
    if (!imports_)
        throw Error("not a gauge module: it exports no ImportTable record");
    if (!holds(linkage_, sizeof *linkage_) || !holds(imports_, sizeof *imports_))
        throw Error("Linkage or ImportTable lies outside the module");
    if (linkage_->module_id != MODULE_ID)
        throw Error("module id " + hex(linkage_->module_id) + ", expected " + hex(MODULE_ID));
    if (linkage_->module_version != MODULE_VERSION)
        throw Error("module version " + hex(linkage_->module_version) + ", expected " + hex(MODULE_VERSION));
    if (imports_->entry[0].import_id != IMPORT_ID_PANELS)
        throw Error("first import entry " + hex(imports_->entry[0].import_id) + ", expected " + hex(IMPORT_ID_PANELS));
    for (MODULE_ROUTINE r : { linkage_->module_init, linkage_->module_deinit })
        if (r && !holds(reinterpret_cast<const void *>(r), 1))
            throw Error("module_init or module_deinit lies outside the module");

    GAUGEHDR *header = linkage_->gauge_table[0];
    if (!header)
        throw Error("the gauge table holds no gauge header");
    if (linkage_->gauge_table[1])
        throw Error("the gauge table holds more than one gauge header");
    if (!holds(header, sizeof *header))
        throw Error("the gauge header lies outside the module");
    if (header->gauge_header_version != GAUGE_HEADER_VERSION)
        throw Error("gauge header version " + std::to_string(header->gauge_header_version) + ", expected " +
                    std::to_string(GAUGE_HEADER_VERSION));
    if (!header->elements_list)
        throw Error("the gauge header has no element list");
    if (!holds(header->elements_list, sizeof *header->elements_list))
        throw Error("the gauge header's element list lies outside the module");
    if (!*header->elements_list)
        throw Error("the gauge header's element list holds no root element");
    const void *routines[] = {
        reinterpret_cast<const void *>(header->query_routine),
        reinterpret_cast<const void *>(header->install_routine),
        reinterpret_cast<const void *>(header->initialize_routine),
        reinterpret_cast<const void *>(header->update_routine),
        reinterpret_cast<const void *>(header->generate_routine),
        reinterpret_cast<const void *>(header->draw_routine),
        reinterpret_cast<const void *>(header->kill_routine),
        reinterpret_cast<const void *>(header->gauge_callback),
    };
    for (const void *r : routines)
        if (r && !holds(r, 1))
            throw Error("a lifecycle routine or the service callback lies outside the module");
}

} // namespace panelhost
