// The checked call: results come back, a callee that does not remove exactly
// its arguments is caught with the bytes it was off by, and one that faults
// or wrecks its stack ends its call and no more.
#include <gtest/gtest.h>
#include "checked_call_frame.h"
#include "panelhost.h"

#include <limits>

using panelhost::call_checked;
using panelhost::call_fsapi;
using panelhost::call_fsapi_float64;

namespace {

uint32_t FSAPI difference(uint32_t a, uint32_t b) { return a - b; }
uint32_t __cdecl cdecl_difference(uint32_t a, uint32_t b) { return a - b; }
FLOAT64 FSAPI half(uint32_t a) { return a / 2.0; }
// Removes three words; called with two, it takes one of its caller's.
uint32_t FSAPI three(uint32_t a, uint32_t, uint32_t) { return a; }

} // namespace

TEST(CheckedCall, PassesArgumentsInOrderAndReturnsTheResult)
{
    const auto r = call_checked(reinterpret_cast<const void *>(difference), { 10, 3 });
    EXPECT_EQ(r.eax, 7u);
    EXPECT_EQ(r.stack_delta, 0);
    EXPECT_EQ(call_fsapi_float64("half", reinterpret_cast<const void *>(half), { 5 }), 2.5);
}

TEST(CheckedCall, MeasuresHowFarTheCalleeLeftTheStack)
{
    EXPECT_EQ(call_checked(reinterpret_cast<const void *>(cdecl_difference), { 10, 3 }).stack_delta, -8);
    EXPECT_EQ(call_checked(reinterpret_cast<const void *>(three), { 10, 3 }).stack_delta, 4);
    // The caller's own stack is whole again afterwards: a local survives.
    volatile uint32_t guard = 0x5A5A5A5A;
    call_checked(reinterpret_cast<const void *>(three), {});
    EXPECT_EQ(guard, 0x5A5A5A5Au);
}

TEST(CheckedCall, MismatchIsAnErrorNamingTheRoutine)
{
    try {
        call_fsapi("gauge_update", reinterpret_cast<const void *>(cdecl_difference), { 1, 2 });
        FAIL() << "no error";
    } catch (const panelhost::Error &e) {
        EXPECT_STREQ(e.what(), "gauge_update: not an FSAPI routine, stack off by -8 bytes");
    }
}

// ---------------------------------------------------------------- faults

namespace {

uint32_t FSAPI illegal(uint32_t) { __builtin_trap(); }
uint32_t FSAPI breakpoint(uint32_t)
{
    __asm__ volatile("int3");
    return 0;
}
// Raised and handled by nobody: ends the call through the last-chance filter.
uint32_t FSAPI raises(uint32_t)
{
    RaiseException(0xE0001234, 0, 0, nullptr);
    return 0;
}
// Takes two words more than it was given and returns through what lies there.
extern "C" __attribute__((naked)) void returns_past(void) { __asm__("addl $8, %esp\n\tret"); }
// Calls back through the checked call into a routine that faults, as a module
// routine calls a host service that calls a value callback.
uint32_t inner_fault = 0;
uint32_t FSAPI calls_a_fault(uint32_t a)
{
    inner_fault = call_checked(reinterpret_cast<const void *>(illegal), { a }).fault;
    return a + 1;
}

} // namespace

// Each call ends where the host resumes it, with what ended it; the caller's
// stack is whole, and the next call runs as if nothing happened.
TEST(CheckedCall, AFaultEndsTheCallAndTheHostGoesOn)
{
    struct Case {
        const char *what;
        const void *routine;
        uint32_t fault;
        const char *text;
    } cases[] = {
        { "illegal instruction", reinterpret_cast<const void *>(illegal), EXCEPTION_ILLEGAL_INSTRUCTION,
          "illegal instruction at 0x" },
        { "breakpoint", reinterpret_cast<const void *>(breakpoint), EXCEPTION_BREAKPOINT, "breakpoint at 0x" },
        { "an exception nobody handles", reinterpret_cast<const void *>(raises), 0xE0001234,
          "exception 0xE0001234 at 0x" },
        { "a return past its arguments", reinterpret_cast<const void *>(returns_past), CALL_RETURNED_PAST_ARGUMENTS,
          "returned through the stack above its arguments" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        volatile uint32_t guard = 0x5A5A5A5A;
        const panelhost::CheckedResult r = call_checked(c.routine, { 7 }, false, { "m.gau", "record", c.what });
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_EQ(panelhost::fault_text(r).rfind(c.text, 0), 0u) << panelhost::fault_text(r);
        EXPECT_EQ(guard, 0x5A5A5A5Au);
        EXPECT_EQ(call_fsapi_float64("half", reinterpret_cast<const void *>(half), { 5 }), 2.5);
    }
    try {
        call_fsapi("gauge_update", reinterpret_cast<const void *>(illegal), { 1 });
        FAIL() << "no error";
    } catch (const panelhost::Error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("gauge_update: illegal instruction at 0x", 0), 0u) << e.what();
    }
}

// A fault in a call made from inside another ends only the inner one.
TEST(CheckedCall, AFaultInANestedCallEndsOnlyThatCall)
{
    inner_fault = 0;
    const panelhost::CheckedResult r = call_checked(reinterpret_cast<const void *>(calls_a_fault), { 41 });
    EXPECT_EQ(inner_fault, uint32_t(EXCEPTION_ILLEGAL_INSTRUCTION));
    EXPECT_EQ(r.fault, 0u);
    EXPECT_EQ(r.eax, 42u);
    EXPECT_EQ(r.stack_delta, 0);
}

namespace {

// Unmasks the division-by-zero exception of the x87 and of SSE and returns,
// as if the host's floating point were the module's to set.
extern "C" __attribute__((naked)) void unmasks_division_by_zero(void)
{
    __asm__("subl $4, %esp\n\t"
            "movl $0x0272, (%esp)\n\t"
            "fldcw (%esp)\n\t"
            "movl $0x1D80, (%esp)\n\t"
            "ldmxcsr (%esp)\n\t"
            "addl $4, %esp\n\t"
            "ret");
}

struct FloatingPointControl {
    uint16_t x87;
    uint32_t sse;
    bool operator==(const FloatingPointControl &) const = default;
};

FloatingPointControl control_now()
{
    FloatingPointControl c{};
    __asm__ volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(c.x87), "=m"(c.sse));
    return c;
}

} // namespace

// The host's floating point stays the host's: a callee that changes its
// control words leaves no exception unmasked behind it.
TEST(CheckedCall, TheCallersFloatingPointControlComesBack)
{
    const FloatingPointControl before = control_now();
    const panelhost::CheckedResult r = call_checked(reinterpret_cast<const void *>(unmasks_division_by_zero), {});
    EXPECT_EQ(r.fault, 0u);
    EXPECT_EQ(r.stack_delta, 0);
    EXPECT_TRUE(control_now() == before);
    volatile double zero = 0.0;
    EXPECT_EQ(1.0 / zero, std::numeric_limits<double>::infinity());
}
