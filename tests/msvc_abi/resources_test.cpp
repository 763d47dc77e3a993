// Each module's resources as the simulator reads them, through the Windows
// resource API: the MSVC-ABI build (llvm-rc) must carry every resource of the
// MinGW build (windres) under the same type, id and language, byte for byte,
// and nothing else.
#include <windows.h>

#include "panel_gauges.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Type and name as the API gives them: a number, or a string.
std::string id_text(LPCSTR id)
{
    return IS_INTRESOURCE(id) ? std::string("#") + std::to_string(uintptr_t(id)) : std::string(id);
}

struct Key {
    std::string type, name;
    WORD language;
    bool operator<(const Key &o) const
    {
        return type != o.type ? type < o.type : name != o.name ? name < o.name : language < o.language;
    }
};

using Resources = std::map<Key, std::vector<char>>;

BOOL CALLBACK add_language(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR list)
{
    std::vector<char> bytes;
    HRSRC found = FindResourceExA(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (loaded) {
        const char *data = static_cast<const char *>(LockResource(loaded));
        bytes.assign(data, data + SizeofResource(module, found));
    }
    (*reinterpret_cast<Resources *>(list))[{ id_text(type), id_text(name), language }] = bytes;
    return TRUE;
}

BOOL CALLBACK add_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR list)
{
    EnumResourceLanguagesA(module, type, name, add_language, list);
    return TRUE;
}

BOOL CALLBACK add_type(HMODULE module, LPSTR type, LONG_PTR list)
{
    EnumResourceNamesA(module, type, add_name, list);
    return TRUE;
}

// Every resource of a module file, loaded as data: no code of it runs, and two
// builds of one module can be open at once.
Resources resources_of(const std::string &file)
{
    Resources found;
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(module, nullptr) << file << " does not load";
    if (!module)
        return found;
    EnumResourceTypesA(module, add_type, reinterpret_cast<LONG_PTR>(&found));
    FreeLibrary(module);
    return found;
}

std::string describe(const Key &k)
{
    return "type " + k.type + " name " + k.name + " language " + std::to_string(k.language);
}

// Where two resources first differ, or "" when they are the same.
std::string difference(const std::vector<char> &a, const std::vector<char> &b)
{
    if (a.size() != b.size())
        return std::to_string(a.size()) + " bytes against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return std::string("first differ at byte ") + std::to_string(i);
    return "";
}

// What differs between two modules' resources, one line each.
std::vector<std::string> differences(const Resources &mingw, const Resources &msvc_abi)
{
    std::vector<std::string> found;
    for (const auto &[key, bytes] : mingw) {
        auto twin = msvc_abi.find(key);
        if (twin == msvc_abi.end())
            found.push_back(describe(key) + ": only in the MinGW build");
        else if (std::string d = difference(bytes, twin->second); !d.empty())
            found.push_back(describe(key) + ": " + d);
    }
    for (const auto &entry : msvc_abi)
        if (!mingw.count(entry.first))
            found.push_back(describe(entry.first) + ": only in the MSVC-ABI build");
    return found;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += "  " + line + "\n";
    return text;
}

// The panel's gauges, and the frame tests' two fixtures.
const char *const MODULES[] = { PANEL_GAUGE_FILES, "fixture_forwarding.gau", "fixture_host_default.gau" };

const std::string RT_BITMAP_ID = id_text(RT_BITMAP);
const std::string RT_VERSION_ID = id_text(RT_VERSION);

} // namespace

class BothBuilds : public ::testing::TestWithParam<const char *> {};

TEST_P(BothBuilds, CarryTheSameResources)
{
    const std::string name = GetParam();
    const Resources mingw = resources_of(".\\" + name);
    const Resources msvc_abi = resources_of(std::string(MSVC_ABI_FROM_BIN) + "\\" + name);

    // Only what the simulator reads, and at least a version and a bitmap, so
    // that an empty walk of both cannot pass.
    size_t bitmaps = 0, versions = 0;
    for (const auto &entry : msvc_abi) {
        bitmaps += entry.first.type == RT_BITMAP_ID;
        versions += entry.first.type == RT_VERSION_ID;
        EXPECT_TRUE(entry.first.type == RT_BITMAP_ID || entry.first.type == RT_VERSION_ID)
            << describe(entry.first) << " is neither a bitmap nor the version";
    }
    EXPECT_EQ(versions, 1u);
    EXPECT_GE(bitmaps, 1u);

    const std::vector<std::string> found = differences(mingw, msvc_abi);
    EXPECT_TRUE(found.empty()) << name << ":\n" << joined(found);
}

INSTANTIATE_TEST_SUITE_P(Modules, BothBuilds, ::testing::ValuesIn(MODULES));

// The comparison itself: two different gauges of one build differ in their
// bitmaps (ids and bytes) but not in their version resource.
TEST(ResourceComparison, TellsTwoGaugesApart)
{
    const std::vector<std::string> found =
        differences(resources_of(".\\VellorOrvik_Airspeed.gau"), resources_of(".\\jorm_hydr.gau"));
    ASSERT_FALSE(found.empty());
    for (const std::string &line : found)
        EXPECT_EQ(line.find("type " + RT_VERSION_ID + " "), std::string::npos) << line;
}
