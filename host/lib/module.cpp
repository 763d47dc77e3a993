// Loading a module file as the simulator does, behind the validator: the
// loaded image is seen only through its own section table, checked against
// the pages the system actually mapped, and the module is refused at the
// first finding that makes it unusable, before the host writes anything into
// it or calls any of it but its value callbacks (probed). Then the host
// writes its service table and calls module_init, whose failure refuses the
// module the same way; the checker starts a module exactly so. Every call
// goes through the checked call, and once one faults no more of the module's
// code runs. Everything the host later needs comes from the validator's model.
#include "internal.h"
#include "records32.h"

#include <stddef.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

namespace panelhost {

// The records as compiled here and as the validator reads them out of a
// module must agree field for field.
#define SAME_FIELD(real, mirror, field) static_assert(offsetof(real, field) == offsetof(r32::mirror, field))
static_assert(sizeof(MODULE_LINKAGE) == sizeof(r32::Linkage) && sizeof(MODULE_IMPORT) == sizeof(r32::ImportTable));
SAME_FIELD(MODULE_LINKAGE, Linkage, module_version);
SAME_FIELD(MODULE_LINKAGE, Linkage, gauge_table);
static_assert(sizeof(GAUGEHDR) == sizeof(r32::GaugeHeader));
SAME_FIELD(GAUGEHDR, GaugeHeader, elements_list);
SAME_FIELD(GAUGEHDR, GaugeHeader, x_adjust);
SAME_FIELD(GAUGEHDR, GaugeHeader, mouse_rect);
SAME_FIELD(GAUGEHDR, GaugeHeader, gauge_callback);
static_assert(offsetof(GAUGEHDR, query_routine) == offsetof(r32::GaugeHeader, routines));
static_assert(offsetof(GAUGEHDR, kill_routine) == offsetof(r32::GaugeHeader, routines) + 6 * 4);
static_assert(sizeof(ELEMENT_HEADER) == sizeof(r32::ElementHeader));
SAME_FIELD(ELEMENT_HEADER, ElementHeader, ofs);
SAME_FIELD(ELEMENT_HEADER, ElementHeader, next_element);
SAME_FIELD(ELEMENT_HEADER, ElementHeader, image_flags);
static_assert(sizeof(ELEMENT_STATIC_IMAGE) == sizeof(r32::StaticImage));
static_assert(sizeof(ELEMENT_NEEDLE) == sizeof(r32::Needle) && sizeof(ELEMENT_ICON) == sizeof(r32::Icon));
SAME_FIELD(ELEMENT_NEEDLE, Needle, source_var);
SAME_FIELD(ELEMENT_NEEDLE, Needle, update_cb);
SAME_FIELD(ELEMENT_NEEDLE, Needle, nonlinearity_table);
SAME_FIELD(ELEMENT_NEEDLE, Needle, nonlinearity_table_size);
SAME_FIELD(ELEMENT_ICON, Icon, update_cb);
SAME_FIELD(ELEMENT_ICON, Icon, switch_type);
SAME_FIELD(ELEMENT_ICON, Icon, picture_count);
static_assert(sizeof(NONLINEARITY) == sizeof(r32::Nonlinearity) && sizeof(MOUSERECT) == sizeof(r32::MouseRect));
SAME_FIELD(MOUSERECT, MouseRect, relative_box);
SAME_FIELD(MOUSERECT, MouseRect, mouse_function);
static_assert(offsetof(MODULE_IMPORT, entry[0].panels) == IMPORT_PANELS_FIELD);
static_assert(offsetof(ELEMENT_NEEDLE, source_var.var_value) == SOURCE_VALUE_FIELD);
static_assert(offsetof(ELEMENT_ICON, source_var.var_value) == SOURCE_VALUE_FIELD);
static_assert(offsetof(ELEMENT_NEEDLE, source_var.var_old) == SOURCE_OLD_VALUE_FIELD);
#undef SAME_FIELD

namespace {

std::string system_message(DWORD code)
{
    wchar_t buf[256] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                             sizeof buf / sizeof buf[0], nullptr);
    while (n > 0 && (buf[n - 1] == L'\n' || buf[n - 1] == L'\r' || buf[n - 1] == L' ' || buf[n - 1] == L'.'))
        buf[--n] = 0;
    std::string text = narrow(std::wstring(buf, n));
    // Some messages leave a slot for the file name, which our line already leads with.
    const size_t slot = text.find("%1");
    if (slot != std::string::npos)
        text.replace(slot, 2, "the file");
    return n ? text + " (error " + std::to_string(code) + ")" : "error " + std::to_string(code);
}

std::string file_stem(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

template <typename T> T *at(uint32_t address) { return reinterpret_cast<T *>(uintptr_t(address)); }

// How far from address the pages the system mapped stay readable, within
// the allocation that holds the module.
size_t readable_extent(HMODULE module, uintptr_t address, size_t wanted)
{
    size_t extent = 0;
    while (extent < wanted) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<const void *>(address + extent), &info, sizeof info) ||
            info.AllocationBase != module || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(info.Protect & 0xEE))
            break;
        extent = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize - address;
    }
    return std::min(extent, wanted);
}

// What went wrong with a checked call, under its rule; nothing when it
// returned as an FSAPI routine does.
std::optional<std::pair<const Rule *, std::string>> call_failure(const CheckedResult &r)
{
    if (r.fault)
        return std::make_pair(&rule("module-fault"), fault_text(r));
    if (r.stack_delta)
        return std::make_pair(&rule("callback-convention"),
                              "not an FSAPI routine, stack off by " + std::to_string(r.stack_delta) + " bytes");
    return std::nullopt;
}

// Probes a value callback of the loaded module as the host would call it. A
// module that has faulted once runs no more of its code.
class LoadedProber : public Prober {
public:
    LoadedProber(const std::string &path, bool &faulted) : path_(path), faulted_(faulted) {}

    Probe value_callback(uint32_t callback, uint32_t element, double value, const std::string &record) override
    {
        if (faulted_)
            return { std::nullopt, &rule("module-fault"), "value callback: not called, the module faulted before" };
        double &slot = *at<double>(element + SOURCE_VALUE_FIELD);
        const double kept = slot;
        slot = value;
        const CheckedResult r =
            call_checked(at<const void>(callback), { element }, true, { path_.c_str(), record.c_str(), "value callback" });
        if (r.fault)
            faulted_ = true;
        else
            slot = kept;
        if (const auto failure = call_failure(r))
            return { std::nullopt, failure->first, "value callback: " + failure->second };
        return { r.st0, nullptr, "" };
    }

private:
    const std::string &path_;
    bool &faulted_;
};

Validation validate_with(HMODULE module, const std::string &path, bool stop_at_unusable, bool &faulted,
                         const std::function<void(const Finding &)> &found = nullptr)
{
    ValidateOptions options;
    options.file_stem = file_stem(path);
    options.known_tokens = Simulator().tokens();
    options.stop_at_unusable = stop_at_unusable;
    LoadedProber prober(path, faulted);
    options.prober = &prober;
    options.found = found;
    try {
        return validate(mapped_image(module), options);
    } catch (const Error &e) {
        Validation v;
        v.findings.push_back({ &rule("image-headers"), "module", e.what() });
        if (found)
            found(v.findings.back());
        return v;
    }
}

} // namespace

MappedImage mapped_image(HMODULE module)
{
    const auto base = reinterpret_cast<uintptr_t>(module);
    // The headers as far as the first mapped pages reach; the section table
    // inside them says where the rest lies.
    const size_t headers_extent = readable_extent(module, base, 0x10000);
    const ImageLayout l = read_layout(reinterpret_cast<const uint8_t *>(base), headers_extent);
    if (l.headers_size > headers_extent)
        throw Error("the headers reach past the pages mapped for them");
    std::vector<MappedSection> sections;
    sections.push_back({ "(headers)", uint32_t(base), l.headers_size, SECTION_READ, reinterpret_cast<const uint8_t *>(base) });
    for (const SectionHeader &s : l.sections) {
        MappedSection m{ s.name, uint32_t(base + s.rva), s.virtual_size, s.flags,
                         reinterpret_cast<const uint8_t *>(base + s.rva) };
        // What the section table claims counts only where pages back it.
        if (readable_extent(module, base + s.rva, s.virtual_size) < s.virtual_size)
            m.flags &= ~SECTION_READ;
        sections.push_back(m);
    }
    return MappedImage(uint32_t(base), l.image_size, std::move(sections));
}

Validation validate_loaded(HMODULE module, const std::string &path, bool stop_at_unusable)
{
    bool faulted = false;
    return validate_with(module, path, stop_at_unusable, faulted);
}

namespace {

// Where load_library copies module files first, when it does; see
// load_modules_from_copies.
std::string copies_dir;
unsigned copies_made = 0;

// A fresh copy of path in a folder of its own under copies_dir, under the
// file's own name (a gauge's name is its file's); empty when it cannot be
// made, and the file itself is loaded then, failing as it would.
std::string fresh_copy(const std::string &path)
{
    const std::string folder = copies_dir + "\\" + std::to_string(++copies_made);
    const size_t slash = path.find_last_of("/\\");
    const std::string copy = folder + "\\" + (slash == std::string::npos ? path : path.substr(slash + 1));
    if (!CreateDirectoryW(wide(folder).c_str(), nullptr) ||
        !CopyFileW(system_path(path).c_str(), wide(copy).c_str(), TRUE))
        return {};
    return copy;
}

} // namespace

void load_modules_from_copies(const std::string &dir)
{
    // Kept as the system names it, for the copies' paths made under it.
    copies_dir = narrow(system_path(dir));
    CreateDirectoryW(wide(copies_dir).c_str(), nullptr);
}

HMODULE load_library(const std::string &path)
{
    // A broken file must not raise a system dialog box under the host.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    const std::string copy = copies_dir.empty() ? std::string() : fresh_copy(path);
    HMODULE handle = nullptr;
    DWORD why = 0;
    {
        WatchedScope entry(path.c_str(), "module", "entry point, while the system loads it");
        handle = LoadLibraryW((copy.empty() ? system_path(path) : wide(copy)).c_str());
        why = GetLastError();
    }
    if (!handle && GetFileAttributesW(system_path(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        throw Error("cannot be loaded as a module: no such file");
    if (!handle)
        throw Error("cannot be loaded as a module: " + system_message(why));
    return handle;
}

Module::Module(const std::string &path, const std::string &load_from) : path_(path)
{
    try {
        handle_ = load_library(load_from.empty() ? path : load_from);
    } catch (const Error &e) {
        throw Error(path + ": " + e.what());
    }
    try {
        Validation v = validate_with(handle_, path, true, faulted_);
        if (const Finding *f = v.first_unusable())
            throw Error(finding_line(path, *f));
        model_ = std::move(v.model);
        if (const std::optional<Finding> f = start())
            throw Error(finding_line(path, *f));
    } catch (const std::bad_alloc &) {
        release();
        throw Error(path + ": module: its records and bitmaps do not fit in memory");
    } catch (...) {
        release();
        throw;
    }
}

Module::Module(const std::string &path, const std::function<void(const Finding &)> &found) : path_(path)
{
    try {
        handle_ = load_library(path);
    } catch (const Error &e) {
        found({ &rule("image-headers"), "module", e.what() });
        return;
    }
    Validation v = validate_with(handle_, path, false, faulted_, found);
    if (!v.usable())
        return;
    model_ = std::move(v.model);
    if (const std::optional<Finding> f = start())
        found(*f);
}

std::optional<Finding> Module::start()
{
    *at<PANELS *>(model_.import_table + IMPORT_PANELS_FIELD) = host_services();
    if (model_.module_init) {
        const CheckedResult r =
            call_checked(at<const void>(model_.module_init), {}, false, { path_.c_str(), "Linkage", "module_init" });
        faulted_ = faulted_ || r.fault;
        if (const auto failure = call_failure(r))
            return Finding{ failure->first, "Linkage", "module_init: " + failure->second };
    }
    started_ = true;
    return std::nullopt;
}

Module::~Module()
{
    try {
        close();
    } catch (const Error &) {
        // Reported by close() when a command ends normally; here something
        // else has already gone wrong and is being reported.
    }
}

void Module::close()
{
    if (closed_)
        return;
    closed_ = true;
    const bool deinit = started_ && model_.module_deinit;
    started_ = false;
    if (deinit) {
        try {
            call("Linkage", "module_deinit", model_.module_deinit, {});
        } catch (...) {
            release();
            throw;
        }
    }
    release();
}

void Module::release()
{
    // After a fault the module's code, its entry point included, never runs again.
    if (handle_ && !faulted_) {
        WatchedScope entry(path_.c_str(), "module", "entry point, while the system releases it");
        FreeLibrary(handle_);
    }
    handle_ = nullptr;
}

namespace {

[[noreturn]] void fail(const char *record, const char *name, const std::pair<const Rule *, std::string> &failure)
{
    throw Error(std::string(record) + ": " + name + ": " + failure.second + " [" + failure.first->id + "]");
}

} // namespace

CheckedResult Module::checked(const char *record, const char *name, uint32_t routine,
                              std::initializer_list<uint32_t> args, bool returns_float64)
{
    if (faulted_)
        fail(record, name, { &rule("module-fault"), "not called, the module faulted before" });
    const CheckedResult r = call_checked(at<const void>(routine), args, returns_float64, { path_.c_str(), record, name });
    faulted_ = faulted_ || r.fault;
    if (const auto failure = call_failure(r))
        fail(record, name, *failure);
    return r;
}

uint32_t Module::call(const char *record, const char *name, uint32_t routine, std::initializer_list<uint32_t> args)
{
    return checked(record, name, routine, args, false).eax;
}

FLOAT64 Module::call_float64(const char *record, const char *name, uint32_t routine,
                             std::initializer_list<uint32_t> args)
{
    return checked(record, name, routine, args, true).st0;
}

const Model &Module::model_at(Size size) const
{
    const Image &own = model_.background();
    if (size.width == own.width && size.height == own.height)
        return model_;
    auto found = scaled_.find({ size.width, size.height });
    if (found == scaled_.end())
        found = scaled_.emplace(std::make_pair(size.width, size.height), scaled_model(model_, size.width, size.height)).first;
    return found->second;
}

Image load_bitmap(HMODULE module, UINT32 resource_id)
{
    const MappedImage image = mapped_image(module);
    std::vector<uint8_t> headers(image.sections().front().size);
    image.read(image.base(), headers.data(), uint32_t(headers.size()));
    const ImageLayout l = read_layout(headers.data(), headers.size());
    for (const Resource &r : read_resources(image, l.resource_rva, l.resource_size)) {
        if (r.type != uint32_t(uintptr_t(RT_BITMAP)) || r.id != resource_id)
            continue;
        std::vector<uint8_t> data(r.size);
        if (!image.read(r.address, data.data(), r.size))
            throw Error("bitmap " + hex(resource_id) + " cannot be read");
        try {
            return decode_dib(data.data(), data.size());
        } catch (const Error &e) {
            throw Error("bitmap " + hex(resource_id) + ": " + e.what());
        }
    }
    throw Error("bitmap " + hex(resource_id) + " is missing from the module's resources");
}

} // namespace panelhost
