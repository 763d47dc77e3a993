// The checked call: results come back, and a callee that does not remove
// exactly its arguments is caught with the bytes it was off by.
#include <gtest/gtest.h>
#include "panelhost.h"
#include "panelhost.h"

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
