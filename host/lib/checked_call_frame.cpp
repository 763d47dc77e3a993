// The checked call's assembly (see checked_call_frame.h): the stack pointer
// is kept in a callee-saved register across the call, so whatever the callee
// does to the stack, the caller gets its own stack back and learns by how much
// the callee was off. Argument words are pushed last first, as the compiler
// would.
#include "checked_call_frame.h"

#include <stddef.h>

namespace panelhost {

void call_with_frame(CallFrame *f)
{
    // MSVC's dialect first: clang in MSVC's ABI understands both, and this is
    // the branch Visual Studio builds.
#if defined(_MSC_VER) && defined(_M_IX86)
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
#elif defined(__GNUC__) && defined(__i386__)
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
#else
#error "the checked call needs a 32-bit x86 target"
#endif
}

} // namespace panelhost
