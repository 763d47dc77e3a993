// Calls into a module that check the callee's calling convention: every
// routine the host calls removes its own arguments (FSAPI), and a routine that
// does not leaves the stack off by the bytes it failed to pop. Argument words
// are pushed last first, as the compiler would.
#ifndef HOST_CHECKED_CALL_H
#define HOST_CHECKED_CALL_H

#include "gauge_records.h"

#include <initializer_list>

namespace panelhost {

struct CheckedResult {
    uint32_t eax;                     // 32-bit result
    FLOAT64 st0;                      // FLOAT64 result, when asked for; else 0
    int32_t stack_delta;              // 0 = callee popped exactly its args
};

CheckedResult call_checked(const void *routine, std::initializer_list<uint32_t> args, bool returns_float64 = false);

// Throw Error("<name>: ... stack off by N bytes") on a mismatch.
uint32_t call_fsapi(const char *name, const void *routine, std::initializer_list<uint32_t> args);
FLOAT64 call_fsapi_float64(const char *name, const void *routine, std::initializer_list<uint32_t> args);

// An argument word from a pointer.
inline uint32_t word(const void *pointer) { return uint32_t(reinterpret_cast<uintptr_t>(pointer)); }

} // namespace panelhost

#endif
