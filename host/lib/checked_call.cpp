// The checked call: the stack pointer is kept in a callee-saved register
// across the call, so whatever the callee does to the stack, the host gets its
// own stack back and learns by how much the callee was off.
#include "panelhost.h"

#include <stddef.h>
#include <string>

namespace panelhost {

namespace {

// Everything the assembly reaches through one register, since the stack
// pointer (and with it any stack-relative operand) moves during the call.
struct CallFrame {
    const void *routine;
    const uint32_t *args_end;         // one past the last argument word
    uint32_t count;                   // argument words
    uint32_t padding;                 // bytes that align the stack at the call
    uint32_t want_float;              // pop st(0) into st0
    uint32_t eax;
    FLOAT64 st0;
    int32_t stack_delta;
};

void call_with_frame(CallFrame *f)
{
#if defined(__GNUC__) && defined(__i386__)
    __asm__ __volatile__(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %c[padding](%%ebx), %%esp\n\t"
        "movl %%esp, %%edi\n\t"
        "movl %c[count](%%ebx), %%ecx\n\t"
        "movl %c[args_end](%%ebx), %%edx\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n"
        "1:\n\t"
        "subl $4, %%edx\n\t"
        "pushl (%%edx)\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n"
        "2:\n\t"
        "call *%c[routine](%%ebx)\n\t"
        "movl %%eax, %c[eax](%%ebx)\n\t"
        "cmpl $0, %c[want_float](%%ebx)\n\t"
        "je 3f\n\t"
        "fstpl %c[st0](%%ebx)\n"
        "3:\n\t"
        "movl %%esp, %%eax\n\t"
        "subl %%edi, %%eax\n\t"
        "movl %%eax, %c[delta](%%ebx)\n\t"
        "movl %%esi, %%esp\n\t"
        :
        : "b"(f),
          [routine] "i"(offsetof(CallFrame, routine)),
          [args_end] "i"(offsetof(CallFrame, args_end)),
          [count] "i"(offsetof(CallFrame, count)),
          [padding] "i"(offsetof(CallFrame, padding)),
          [want_float] "i"(offsetof(CallFrame, want_float)),
          [eax] "i"(offsetof(CallFrame, eax)),
          [st0] "i"(offsetof(CallFrame, st0)),
          [delta] "i"(offsetof(CallFrame, stack_delta))
        : "eax", "ecx", "edx", "esi", "edi", "memory", "cc");
#elif defined(_MSC_VER) && defined(_M_IX86)
    __asm {
        mov ebx, f
        mov esi, esp
        and esp, -16
        sub esp, [ebx]CallFrame.padding
        mov edi, esp
        mov ecx, [ebx]CallFrame.count
        mov edx, [ebx]CallFrame.args_end
        test ecx, ecx
        jz pushed
    push_next:
        sub edx, 4
        push dword ptr [edx]
        dec ecx
        jnz push_next
    pushed:
        call dword ptr [ebx]CallFrame.routine
        mov [ebx]CallFrame.eax, eax
        cmp dword ptr [ebx]CallFrame.want_float, 0
        je no_float
        fstp qword ptr [ebx]CallFrame.st0
    no_float:
        mov eax, esp
        sub eax, edi
        mov [ebx]CallFrame.stack_delta, eax
        mov esp, esi
    }
#else
#error "the checked call needs a 32-bit x86 target"
#endif
}

std::string off_by(const char *name, int32_t delta)
{
    return std::string(name) + ": not an FSAPI routine, stack off by " + std::to_string(delta) + " bytes";
}

} // namespace

CheckedResult call_checked(const void *routine, std::initializer_list<uint32_t> args, bool returns_float64)
{
    CallFrame f{};
    f.routine = routine;
    f.args_end = args.begin() + args.size();
    f.count = uint32_t(args.size());
    f.padding = (16u - (f.count * 4u) % 16u) % 16u;
    f.want_float = returns_float64 ? 1u : 0u;
    call_with_frame(&f);
    return { f.eax, f.st0, f.stack_delta };
}

uint32_t call_fsapi(const char *name, const void *routine, std::initializer_list<uint32_t> args)
{
    CheckedResult r = call_checked(routine, args, false);
    if (r.stack_delta != 0)
        throw Error(off_by(name, r.stack_delta));
    return r.eax;
}

FLOAT64 call_fsapi_float64(const char *name, const void *routine, std::initializer_list<uint32_t> args)
{
    CheckedResult r = call_checked(routine, args, true);
    if (r.stack_delta != 0)
        throw Error(off_by(name, r.stack_delta));
    return r.st0;
}

} // namespace panelhost
