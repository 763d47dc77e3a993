// The module frame as the host meets it on loading: the two exported records,
// the entry point, module start and stop, and the version resource. Checked in
// every module of the output folder, the two fixture gauges and the real ones.
#include "frame_support.h"

#include <winver.h>

using frametest::host_call;
using frametest::LoadedModule;
using frametest::word;

namespace {

// Version 1.0.0.0 as the fixed part of a version resource holds it: two words
// of two 16-bit parts each, most significant first.
const DWORD VERSION_1_0 = MAKELONG(0, 1);
const DWORD VERSION_0_0 = MAKELONG(0, 0);
// The one string table of a module, "040904b0".
const WORD LANGUAGE_US_ENGLISH = 0x0409;
const WORD CODE_PAGE_UNICODE = 1200;

// Every module under test, found where it should be.
std::vector<std::string> modules_under_test()
{
    std::vector<std::string> files = frametest::modules_under_test();
    for (const std::string &file : files)
        EXPECT_TRUE(GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) << file << " not built";
    return files;
}

bool inside(HMODULE module, const void *address)
{
    MEMORY_BASIC_INFORMATION region;
    return VirtualQuery(address, &region, sizeof region) && region.AllocationBase == module;
}

// The entry point the loader calls, from the loaded image's own headers.
const void *entry_point(HMODULE module)
{
    auto *base = reinterpret_cast<const BYTE *>(module);
    auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
    return base + nt->OptionalHeader.AddressOfEntryPoint;
}

std::string version_string(const std::vector<char> &info, const char *name)
{
    std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
    char *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return "(missing)";
    return value;
}

} // namespace

TEST(ModuleFrame, LinkageDescribesOneGaugeNamedAfterItsFile)
{
    for (const std::string &file : modules_under_test()) {
        SCOPED_TRACE(file);
        LoadedModule module(file);
        ASSERT_NE(module.handle(), nullptr);
        MODULE_LINKAGE *linkage = module.linkage();
        ASSERT_NE(linkage, nullptr);
        EXPECT_EQ(linkage->module_id, MODULE_ID);
        EXPECT_TRUE(inside(module.handle(), reinterpret_cast<const void *>(linkage->module_init)));
        EXPECT_TRUE(inside(module.handle(), reinterpret_cast<const void *>(linkage->module_deinit)));
        EXPECT_EQ(linkage->flags, 0u);
        EXPECT_EQ(linkage->module_priority, 0u);
        EXPECT_EQ(linkage->module_version, MODULE_VERSION);
        ASSERT_NE(linkage->gauge_table[0], nullptr);
        EXPECT_TRUE(inside(module.handle(), linkage->gauge_table[0]));
        EXPECT_EQ(linkage->gauge_table[1], nullptr);
        EXPECT_EQ(linkage->gauge_table[0]->gauge_header_version, GAUGE_HEADER_VERSION);
        EXPECT_STREQ(linkage->gauge_table[0]->gauge_name, frametest::stem(file).c_str());
    }
}

TEST(ModuleFrame, ImportTableAsksForTheServiceTableOnly)
{
    for (const std::string &file : modules_under_test()) {
        SCOPED_TRACE(file);
        LoadedModule module(file);
        ASSERT_NE(module.handle(), nullptr);
        MODULE_IMPORT *imports = module.imports();
        ASSERT_NE(imports, nullptr);
        EXPECT_EQ(imports->entry[0].import_id, IMPORT_ID_PANELS);
        EXPECT_EQ(imports->entry[0].panels, nullptr);
        EXPECT_EQ(imports->entry[1].import_id, 0u);
        EXPECT_EQ(imports->entry[1].panels, nullptr);
    }
}

// The loader's calls and the host's start and stop, each made directly so that
// the result and the calling convention show.
TEST(ModuleFrame, EntryPointAndModuleStartStopSucceedAndPopTheirArguments)
{
    const DWORD reasons[] = { DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH };
    for (const std::string &file : modules_under_test()) {
        SCOPED_TRACE(file);
        LoadedModule module(file);
        ASSERT_NE(module.handle(), nullptr);
        for (DWORD reason : reasons) {
            SCOPED_TRACE(reason);
            EXPECT_EQ(host_call("DllMain", entry_point(module.handle()), { word(module.handle()), reason, 0 }),
                      uint32_t(TRUE));
        }
        host_call("module_init", reinterpret_cast<const void *>(module.linkage()->module_init), {});
        host_call("module_deinit", reinterpret_cast<const void *>(module.linkage()->module_deinit), {});
    }
}

TEST(ModuleFrame, VersionResourceReadsBackThroughTheVersionApi)
{
    for (const std::string &file : modules_under_test()) {
        SCOPED_TRACE(file);
        DWORD unused = 0;
        DWORD size = GetFileVersionInfoSizeA(file.c_str(), &unused);
        ASSERT_GT(size, 0u);
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, info.data()));

        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
        ASSERT_GE(length, sizeof *fixed);
        EXPECT_EQ(fixed->dwSignature, DWORD(VS_FFI_SIGNATURE));
        EXPECT_EQ(fixed->dwFileVersionMS, VERSION_1_0);
        EXPECT_EQ(fixed->dwFileVersionLS, VERSION_0_0);
        EXPECT_EQ(fixed->dwProductVersionMS, VERSION_1_0);
        EXPECT_EQ(fixed->dwProductVersionLS, VERSION_0_0);

        WORD *translation = nullptr;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                                   &length));
        ASSERT_GE(length, 4u);
        EXPECT_EQ(translation[0], LANGUAGE_US_ENGLISH);
        EXPECT_EQ(translation[1], CODE_PAGE_UNICODE);

        EXPECT_EQ(version_string(info, "FileVersion"), "1.0");
        EXPECT_EQ(version_string(info, "ProductVersion"), "1.0");
        EXPECT_EQ(version_string(info, "ProductName"), "Flightsimulator gauge");
    }
}
