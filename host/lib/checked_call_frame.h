// The assembly half of the checked call (checked_call.cpp): one call through a
// frame of words, in GCC's or in MSVC's dialect of inline assembly. It needs no
// standard library, so that an MSVC-ABI compiler without one (the clang of
// cmake/clang-msvc-i686.cmake) builds and tests it on its own.
#ifndef HOST_CHECKED_CALL_FRAME_H
#define HOST_CHECKED_CALL_FRAME_H

#include <stdint.h>

// The fault code a call ends with when the callee returned through one of the
// words the frame keeps above its arguments: it removed more of the stack than
// it was given and took a return address that was never its own. A literal, so
// that both dialects of the assembly can use it.
#define CALL_RETURNED_PAST_ARGUMENTS 0xE0C0A11D

namespace panelhost {

// Everything the assembly reaches through one register, since the stack
// pointer (and with it any stack-relative operand) moves during the call.
struct CallFrame {
    const void *routine;
    const uint32_t *args_end;         // one past the last argument word
    uint32_t count;                   // argument words
    uint32_t padding;                 // bytes that align the stack at the call
    uint32_t want_float;              // pop st(0) into st0
    uint32_t eax;
    double st0;
    int32_t stack_delta;
    // Kept by the assembly for the way back: where the stack, the frame
    // pointer and the exception chain stood, the x87 and SSE control words
    // (a callee that unmasks a floating-point exception must not leave the
    // host to trip over it later), the top of the arguments, and the resume
    // point. resume stays 0 until the call is under way; only then may anyone
    // resume there.
    uint32_t saved_esp;
    uint32_t saved_ebp;
    uint32_t saved_seh;
    uint32_t resume;
    uint32_t args_esp;                // the stack pointer above the arguments
    uint16_t fpu_control;
    uint16_t unused;
    uint32_t sse_control;             // MXCSR
    // 0 when the callee returned; otherwise what ended the call: the exception
    // code a fault handler set before resuming, or CALL_RETURNED_PAST_ARGUMENTS.
    uint32_t fault;
    uint32_t fault_address;           // where the fault happened
    uint32_t fault_access;            // access violations: 0 read, 1 write, 8 execute
    uint32_t fault_target;            // and the address it touched
    // Who is called, for the line a fault or a hang is reported with.
    const char *file;
    const char *record;
    const char *name;
    CallFrame *outer;                 // the call in progress when this one began
};

// Pushes the words last first, calls, and fills in eax, st0 (when asked for)
// and how far the callee left the stack from where the arguments began. The
// frame is the innermost call in progress while the callee runs; whatever the
// callee does to the stack and the registers, the caller gets its own back,
// also when a fault handler resumes the call (fault says so then).
void call_with_frame(CallFrame *f);

} // namespace panelhost

// The innermost call in progress (the assembly reloads its frame from here
// after the call, trusting no register the callee had), or NULL.
extern "C" panelhost::CallFrame *volatile panelhost_innermost_call;

#endif
