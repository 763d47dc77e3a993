// The assembly half of the checked call (checked_call.cpp): one call through a
// frame of words, in GCC's or in MSVC's dialect of inline assembly. It needs no
// standard library, so that an MSVC-ABI compiler without one (the clang of
// cmake/clang-msvc-i686.cmake) builds and tests it on its own.
#ifndef HOST_CHECKED_CALL_FRAME_H
#define HOST_CHECKED_CALL_FRAME_H

#include <stdint.h>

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
};

// Pushes the words last first, calls, and fills in eax, st0 (when asked for)
// and how far the callee left the stack from where the arguments began.
void call_with_frame(CallFrame *f);

} // namespace panelhost

#endif
