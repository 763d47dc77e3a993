// The checked call's MSVC-dialect assembly (host/lib/checked_call_frame.cpp) as
// the MSVC-ABI compiler builds it, run under Wine: a program with no C
// runtime that calls routines of each convention through it and prints one
// line per case; the exit code counts the cases that failed. A callee that
// returns through the words above its arguments comes back through the resume
// point, as a fault handler would bring it.
#include "checked_call_frame.h"

#include <windows.h>

extern "C" int _fltused = 0;          // no C runtime defines it (frame/module.cpp)

namespace {

using panelhost::CallFrame;

uint32_t __stdcall difference(uint32_t a, uint32_t b) { return a - b; }
uint32_t __cdecl cdecl_difference(uint32_t a, uint32_t b) { return a - b; }
double __stdcall half(uint32_t a) { return a / 2.0; }
// Removes three words; called with two, it takes one of its caller's.
uint32_t __stdcall three(uint32_t a, uint32_t, uint32_t) { return a; }
uint32_t __stdcall nothing() { return 42; }
// Takes two words more than it was given and returns through what lies there.
__declspec(naked) void returns_past()
{
    __asm {
        add esp, 8
        ret
    }
}

struct Case {
    const char *what;
    const void *routine;
    uint32_t args[3];
    uint32_t count;
    bool want_float;
    uint32_t eax;                     // expected, when no float is asked for
    double st0;                       // expected, when it is
    int32_t delta;
    uint32_t fault;                   // what ended the call; 0: it returned
};

const Case CASES[] = {
    { "stdcall, two words", reinterpret_cast<const void *>(difference), { 10, 3 }, 2, false, 7, 0, 0, 0 },
    { "cdecl, two words left behind", reinterpret_cast<const void *>(cdecl_difference), { 10, 3 }, 2, false, 7, 0, -8, 0 },
    { "stdcall taking a word too many", reinterpret_cast<const void *>(three), { 10, 3 }, 2, false, 10, 0, 4, 0 },
    { "stdcall, no words", reinterpret_cast<const void *>(nothing), {}, 0, false, 42, 0, 0, 0 },
    { "stdcall, double in st(0)", reinterpret_cast<const void *>(half), { 5 }, 1, true, 0, 2.5, 0, 0 },
    { "returns past its arguments, resumed", reinterpret_cast<const void *>(returns_past), { 1 }, 1, false, 0, 0, 0,
      CALL_RETURNED_PAST_ARGUMENTS },
};

void say(const char *text)
{
    DWORD written = 0;
    DWORD length = 0;
    while (text[length])
        ++length;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
}

void say_number(int32_t number)
{
    char digits[12];
    char *end = digits + sizeof digits;
    char *p = end;
    *--p = '\0';
    uint32_t magnitude = number < 0 ? 0u - uint32_t(number) : uint32_t(number);
    do
        *--p = char('0' + magnitude % 10);
    while (magnitude /= 10);
    if (number < 0)
        *--p = '-';
    say(p);
}

bool run(const Case &c)
{
    CallFrame f = {};
    f.routine = c.routine;
    f.args_end = c.args + c.count;
    f.count = c.count;
    f.padding = (16u - (c.count * 4u) % 16u) % 16u;
    f.want_float = c.want_float ? 1u : 0u;
    volatile uint32_t guard = 0x5A5A5A5A;
    panelhost::call_with_frame(&f);
    const bool ok = f.fault == c.fault && guard == 0x5A5A5A5Au && panelhost_innermost_call == nullptr &&
                    (c.fault || (f.stack_delta == c.delta && (c.want_float ? f.st0 == c.st0 : f.eax == c.eax)));
    say(ok ? "ok   " : "FAIL ");
    say(c.what);
    say(": eax ");
    say_number(int32_t(f.eax));
    say(", stack off by ");
    say_number(f.stack_delta);
    say(", fault ");
    say_number(int32_t(f.fault));
    say("\r\n");
    return ok;
}

} // namespace

extern "C" void __cdecl probe_main()
{
    UINT failed = 0;
    for (const Case &c : CASES)
        failed += run(c) ? 0 : 1;
    ExitProcess(failed);
}
