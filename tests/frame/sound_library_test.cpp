// The sound companion library as the service callbacks handle it: which
// service ids load and release it, where it may be found, and that a gauge
// only ever gives back a reference it holds. Our stand-in Chimebox.dll is
// placed beside this program (the host's application folder), in a planted
// folder, or nowhere, per test; whether it is loaded is read from the process.
#include "chimebox_place.h"
#include "frame_support.h"

using frametest::host_call;
using frametest::LoadedModule;
using frametest::word;

namespace {

// Service ids other than pre-initialize and pre-kill: the host's other
// stages, pre-draw among them, and ids out of range either way.
std::vector<SINT32> other_service_ids()
{
    std::vector<SINT32> ids;
    for (SINT32 id : frametest::service_ids())
        if (id != PANEL_SERVICE_PRE_INITIALIZE && id != PANEL_SERVICE_PRE_KILL)
            ids.push_back(id);
    return ids;
}

// Starts with the library unloaded and nowhere but in its build folder, calls
// a module's service callback as the host does, and at the end gives back
// every reference on the library, so that a placed copy can be removed.
class SoundLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(chimebox::loaded()) << "left loaded by an earlier test";
        DeleteFileA(beside_program_path().c_str()); // left by a run that crashed
        ASSERT_TRUE(chimebox::exists(chimebox::built_library())) << chimebox::built_library() << " not built";
    }

    void TearDown() override { chimebox::unload_all(); }

    void service(const LoadedModule &module, SINT32 id)
    {
        GAUGEHDR *header = module.header();
        host_call("gauge_service", reinterpret_cast<const void *>(header->gauge_callback),
                  { word(header), uint32_t(id), 0 });
    }

    // A reference of the test's own, as another user of the library would hold one.
    void hold() { ASSERT_NE(LoadLibraryA(beside_program_path().c_str()), nullptr); }
    void let_go() { FreeLibrary(GetModuleHandleA(chimebox::LIBRARY_NAME)); }

    static std::string beside_program_path() { return chimebox::program_dir() + "\\" + chimebox::FILE_NAME; }

    static std::string loaded_from()
    {
        char path[MAX_PATH] = "";
        HMODULE library = GetModuleHandleA(chimebox::LIBRARY_NAME);
        return library ? std::string(path, GetModuleFileNameA(library, path, MAX_PATH)) : "(not loaded)";
    }
};

const char HOST_DEFAULT[] = "fixture_host_default.gau";
const char FORWARDING[] = "fixture_forwarding.gau";

// A run of service ids and whether the library is loaded after each.
struct Step {
    SINT32 service;
    bool loaded_after;
};

struct Sequence {
    const char *what;
    bool test_holds_a_reference;
    std::vector<Step> steps;
};

const Step PRE_INITIALIZE_LOADS = { PANEL_SERVICE_PRE_INITIALIZE, true };
const Step PRE_KILL_RELEASES = { PANEL_SERVICE_PRE_KILL, false };
const Step PRE_INITIALIZE_KEEPS = { PANEL_SERVICE_PRE_INITIALIZE, true };
const Step PRE_KILL_KEEPS = { PANEL_SERVICE_PRE_KILL, true };

} // namespace

TEST_F(SoundLibrary, HostDefaultHoldsTheLibraryFromPreInitializeToPreKill)
{
    const Sequence sequences[] = {
        { "one instance", false, { PRE_INITIALIZE_LOADS, PRE_KILL_RELEASES } },
        { "two instances, one reference each",
          false,
          { PRE_INITIALIZE_LOADS, PRE_INITIALIZE_KEEPS, PRE_KILL_KEEPS, PRE_KILL_RELEASES } },
        { "pre-kill before any pre-initialize releases nothing", true, { PRE_KILL_KEEPS, PRE_KILL_KEEPS } },
        { "a second pre-kill gives back no reference the gauge does not hold",
          true,
          { PRE_INITIALIZE_KEEPS, PRE_KILL_KEEPS, PRE_KILL_KEEPS } },
        { "loaded again after a release",
          false,
          { PRE_INITIALIZE_LOADS, PRE_KILL_RELEASES, PRE_KILL_RELEASES, PRE_INITIALIZE_LOADS, PRE_KILL_RELEASES } },
    };
    chimebox::Placed library(chimebox::program_dir());
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        LoadedModule module(HOST_DEFAULT);
        ASSERT_NE(module.handle(), nullptr);
        if (sequence.test_holds_a_reference)
            hold();
        for (size_t step = 0; step < sequence.steps.size(); ++step) {
            service(module, sequence.steps[step].service);
            EXPECT_EQ(chimebox::loaded(), sequence.steps[step].loaded_after) << "after step " << step + 1;
        }
        if (sequence.test_holds_a_reference) {
            let_go();
            EXPECT_FALSE(chimebox::loaded()) << "the gauge kept a reference";
        }
        chimebox::unload_all();
    }
}

// An id that loaded would leave the library loaded after the pre-kill; one that
// released would unload it while the gauge still holds it.
TEST_F(SoundLibrary, HostDefaultIgnoresEveryOtherServiceId)
{
    chimebox::Placed library(chimebox::program_dir());
    LoadedModule module(HOST_DEFAULT);
    ASSERT_NE(module.handle(), nullptr);
    for (SINT32 id : other_service_ids()) {
        service(module, id);
        EXPECT_FALSE(chimebox::loaded()) << "service id " << id << " loaded the library";
    }
    service(module, PANEL_SERVICE_PRE_INITIALIZE);
    for (SINT32 id : other_service_ids()) {
        service(module, id);
        EXPECT_TRUE(chimebox::loaded()) << "service id " << id << " released the library";
    }
    service(module, PANEL_SERVICE_PRE_KILL);
    EXPECT_FALSE(chimebox::loaded()) << "an other service id loaded the library";
}

TEST_F(SoundLibrary, ForwardingVariantNeverLoadsOrReleases)
{
    chimebox::Placed library(chimebox::program_dir());
    LoadedModule module(FORWARDING);
    ASSERT_NE(module.handle(), nullptr);
    std::vector<SINT32> ids = other_service_ids();
    ids.push_back(PANEL_SERVICE_PRE_INITIALIZE);
    ids.push_back(PANEL_SERVICE_PRE_KILL);
    for (SINT32 id : ids) {
        service(module, id);
        EXPECT_FALSE(chimebox::loaded()) << "service id " << id;
    }
    hold();
    for (SINT32 id : ids) {
        service(module, id);
        EXPECT_TRUE(chimebox::loaded()) << "service id " << id;
    }
    let_go();
    EXPECT_FALSE(chimebox::loaded());
}

// Without the library the gauge runs on, and a later pre-kill must not give
// back a reference it never got.
TEST_F(SoundLibrary, MissingLibraryChangesNothing)
{
    LoadedModule module(HOST_DEFAULT);
    ASSERT_NE(module.handle(), nullptr);
    service(module, PANEL_SERVICE_PRE_INITIALIZE);
    EXPECT_FALSE(chimebox::loaded());

    chimebox::Placed library(chimebox::program_dir());
    hold();
    service(module, PANEL_SERVICE_PRE_KILL);
    EXPECT_TRUE(chimebox::loaded()) << "pre-kill released a reference the gauge never got";
    let_go();
    EXPECT_FALSE(chimebox::loaded());
}

TEST_F(SoundLibrary, LoadedFromBesideTheHostProgram)
{
    chimebox::Placed library(chimebox::program_dir());
    LoadedModule module(HOST_DEFAULT);
    ASSERT_NE(module.handle(), nullptr);
    service(module, PANEL_SERVICE_PRE_INITIALIZE);
    EXPECT_EQ(loaded_from(), library.path());
    service(module, PANEL_SERVICE_PRE_KILL);
}

// A library planted in the current folder or in a folder on PATH, where the
// normal search order would find it (shown first with LoadLibraryA), must not be
// loaded by the gauge.
TEST_F(SoundLibrary, NeverLoadedFromTheCurrentFolderOrPath)
{
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // Process ids start again with every Wine session: the time makes the
    // name one no earlier run, however it ended, can have left behind.
    const std::string planted_dir = std::string(temp) + "chimebox-planted-" + std::to_string(GetCurrentProcessId()) +
        "-" + std::to_string(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryA(planted_dir.c_str(), nullptr));

    char old_dir[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, old_dir), 0u);
    char old_path[32768];
    DWORD old_path_length = GetEnvironmentVariableA("PATH", old_path, sizeof old_path);

    struct Plant {
        const char *where;
        bool on_path;
    };
    const Plant plants[] = { { "current folder", false }, { "folder on PATH", true } };
    {
        LoadedModule module(HOST_DEFAULT);
        ASSERT_NE(module.handle(), nullptr);
        chimebox::Placed library(planted_dir);
        for (const Plant &plant : plants) {
            SCOPED_TRACE(plant.where);
            if (plant.on_path)
                SetEnvironmentVariableA("PATH", (planted_dir + ";" + std::string(old_path, old_path_length)).c_str());
            else
                SetCurrentDirectoryA(planted_dir.c_str());

            HMODULE normal_search = LoadLibraryA(chimebox::LIBRARY_NAME);
            EXPECT_NE(normal_search, nullptr) << "the normal search order does not find the planted library";
            if (normal_search)
                FreeLibrary(normal_search);
            ASSERT_FALSE(chimebox::loaded());

            service(module, PANEL_SERVICE_PRE_INITIALIZE);
            EXPECT_FALSE(chimebox::loaded()) << "loaded from " << loaded_from();
            chimebox::unload_all();
            service(module, PANEL_SERVICE_PRE_KILL);

            SetCurrentDirectoryA(old_dir);
            SetEnvironmentVariableA("PATH", old_path_length ? std::string(old_path, old_path_length).c_str() : nullptr);
        }
    }
    EXPECT_TRUE(RemoveDirectoryA(planted_dir.c_str()));
}
