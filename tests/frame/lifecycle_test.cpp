// The gauge header's lifecycle routines and service callback, called as the
// host calls them, against a service table of our own that records every call.
#include "frame_support.h"

#include <ostream>

using frametest::host_call;
using frametest::LoadedModule;
using frametest::word;

namespace {

enum class Service { query, install, initialize, update, generate, plot, kill, key_event };

// One call a module made into a service table: which table, which service, the
// element (or event id) and the second argument, 0 where there is none.
struct Call {
    int table;
    Service service;
    uint32_t first;
    uint32_t second;
    bool operator==(const Call &other) const
    {
        return table == other.table && service == other.service && first == other.first && second == other.second;
    }
};

std::ostream &operator<<(std::ostream &out, const Call &call)
{
    return out << "{table " << call.table << ", service " << int(call.service) << ", " << std::hex << call.first << ", "
               << call.second << std::dec << "}";
}

// The calls since the last clear, in plain static storage. Calls beyond those
// kept are still counted, so a flood of calls fails every comparison.
const size_t CALLS_KEPT = 16;
Call call_log[CALLS_KEPT];
size_t call_count;

void record(const Call &call)
{
    if (call_count < CALLS_KEPT)
        call_log[call_count] = call;
    ++call_count;
}

void clear_calls() { call_count = 0; }

std::vector<Call> calls() { return std::vector<Call>(call_log, call_log + std::min(call_count, CALLS_KEPT)); }

// Each service answers with an error, which the routines must not care about.
const ERR SERVICE_FAILED = 1;

template <int T>
ERR FSAPI query(ELEMENT_HEADER *root)
{
    record({ T, Service::query, word(root), 0 });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI install(ELEMENT_HEADER *root, HINSTANCE resources)
{
    record({ T, Service::install, word(root), word(resources) });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI initialize(ELEMENT_HEADER *root)
{
    record({ T, Service::initialize, word(root), 0 });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI update(ELEMENT_HEADER *root)
{
    record({ T, Service::update, word(root), 0 });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI generate(ELEMENT_HEADER *root, UINT32 phase)
{
    record({ T, Service::generate, word(root), phase });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI plot(ELEMENT_HEADER *root)
{
    record({ T, Service::plot, word(root), 0 });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI kill(ELEMENT_HEADER *root)
{
    record({ T, Service::kill, word(root), 0 });
    return SERVICE_FAILED;
}
template <int T>
ERR FSAPI key_event(UINT32 event_id, UINT32 value)
{
    record({ T, Service::key_event, event_id, value });
    return SERVICE_FAILED;
}

template <int T>
constexpr PANELS recording_panels()
{
    return { query<T>, install<T>, initialize<T>, update<T>, generate<T>, plot<T>, kill<T>, key_event<T> };
}

PANELS first_table = recording_panels<1>();
PANELS second_table = recording_panels<2>();

// One lifecycle routine: where the header holds it, and the service it must
// call with the root, handing on its one argument where it has one.
struct Routine {
    const char *name;
    const void *(*in)(const GAUGEHDR &header);
    bool takes_argument;
    Service service;
};

#define ROUTINE_FIELD(field) [](const GAUGEHDR &header) { return reinterpret_cast<const void *>(header.field); }

const Routine ROUTINES[] = {
    { "gauge_query", ROUTINE_FIELD(query_routine), false, Service::query },
    { "gauge_install", ROUTINE_FIELD(install_routine), true, Service::install },
    { "gauge_initialize", ROUTINE_FIELD(initialize_routine), false, Service::initialize },
    { "gauge_update", ROUTINE_FIELD(update_routine), false, Service::update },
    { "gauge_generate", ROUTINE_FIELD(generate_routine), true, Service::generate },
    { "gauge_draw", ROUTINE_FIELD(draw_routine), false, Service::plot },
    { "gauge_kill", ROUTINE_FIELD(kill_routine), false, Service::kill },
};

class Forwarding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(module.handle(), nullptr);
        module.imports()->entry[0].panels = &first_table;
        clear_calls();
    }

    // Calls a routine of the header with the argument it takes, if any.
    void run(const Routine &routine, uint32_t argument)
    {
        const void *address = routine.in(*module.header());
        ASSERT_NE(address, nullptr) << routine.name;
        if (routine.takes_argument)
            host_call(routine.name, address, { argument });
        else
            host_call(routine.name, address, {});
    }

    LoadedModule module{ "fixture_forwarding.gau" };
};

} // namespace

// Three panel instances of one gauge, each with its own resource handle and
// phase, their stages interleaved: every call reaches exactly its one service,
// always with the module's one root and the argument the routine was given.
TEST_F(Forwarding, EachRoutineCallsItsOneServiceWithTheRoot)
{
    const uint32_t root = word(module.root());
    const uint32_t instance_arguments[] = { word(module.handle()), 0, 0xFFFFFFFFu };
    for (const Routine &routine : ROUTINES) {
        for (uint32_t argument : instance_arguments) {
            SCOPED_TRACE(routine.name);
            clear_calls();
            run(routine, argument);
            const Call expected = { 1, routine.service, root, routine.takes_argument ? argument : 0 };
            EXPECT_EQ(calls(), std::vector<Call>{ expected });
        }
    }
}

// The host may write its table after the routines have been called once; a
// routine that kept the first table would miss the second.
TEST_F(Forwarding, RoutinesReadTheServiceTableAtCallTime)
{
    for (const Routine &routine : ROUTINES) {
        SCOPED_TRACE(routine.name);
        clear_calls();
        module.imports()->entry[0].panels = &first_table;
        run(routine, 7);
        module.imports()->entry[0].panels = &second_table;
        run(routine, 7);
        const uint32_t argument = routine.takes_argument ? 7 : 0;
        const std::vector<Call> expected = { { 1, routine.service, word(module.root()), argument },
                                             { 2, routine.service, word(module.root()), argument } };
        EXPECT_EQ(calls(), expected);
    }
}

// The root is fetched through Linkage and the header at every call: after a
// first call with the gauge's own root, each routine must follow a new one.
TEST_F(Forwarding, RoutinesFetchTheRootAtCallTime)
{
    ELEMENT_HEADER stand_in = {};
    ELEMENT_HEADER *const root = module.root();
    for (const Routine &routine : ROUTINES) {
        SCOPED_TRACE(routine.name);
        run(routine, 0);
        clear_calls();
        *module.header()->elements_list = &stand_in;
        run(routine, 0);
        *module.header()->elements_list = root;
        const Call expected = { 1, routine.service, word(&stand_in), 0 };
        EXPECT_EQ(calls(), std::vector<Call>{ expected });
    }
}

TEST_F(Forwarding, ServiceCallbackCallsNoServiceForAnyId)
{
    GAUGEHDR *header = module.header();
    for (SINT32 id : frametest::service_ids())
        host_call("gauge_service", reinterpret_cast<const void *>(header->gauge_callback),
                  { word(header), uint32_t(id), 0xFFFFFFFFu });
    EXPECT_EQ(call_count, 0u);
}

TEST(HostDefault, LeavesAllSevenRoutinesToTheHost)
{
    LoadedModule module("fixture_host_default.gau");
    ASSERT_NE(module.handle(), nullptr);
    for (const Routine &routine : ROUTINES)
        EXPECT_EQ(routine.in(*module.header()), nullptr) << routine.name;
    EXPECT_NE(module.header()->gauge_callback, nullptr);
}
