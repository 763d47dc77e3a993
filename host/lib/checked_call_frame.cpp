// The checked call's assembly (see checked_call_frame.h). The stack pointer,
// frame pointer, exception chain and floating-point control words are kept in
// the frame before the call and set back after it, and the frame is found
// again from panelhost_innermost_call, so whatever the callee does to the
// stack or to the registers, the caller gets its own back and learns by how
// much the callee was off. Argument words are pushed last first, as the
// compiler would.
//
// A fault handler (checked_call.cpp) ends a call that faults by setting the
// stack pointer to saved_esp and the instruction pointer to resume: the point
// just after "call 5f" (GCC) or "call begin" (MSVC), whose address that call
// leaves on the stack. Four copies of that address lie right above the
// arguments, so a callee that takes more of the stack than its arguments and
// returns through one of them lands there too, and not somewhere in the host.
#include "checked_call_frame.h"

#include <stddef.h>

panelhost::CallFrame *volatile panelhost_innermost_call = nullptr;

namespace panelhost {

void call_with_frame(CallFrame *f)
{
    f->resume = 0;
    f->fault = 0;
    f->outer = panelhost_innermost_call;
    panelhost_innermost_call = f;
    // MSVC's dialect first: clang in MSVC's ABI understands both, and this is
    // the branch Visual Studio builds.
#if defined(_MSC_VER) && defined(_M_IX86)
    __asm {
        mov ebx, f
        mov [ebx]CallFrame.saved_esp, esp
        mov [ebx]CallFrame.saved_ebp, ebp
        mov eax, dword ptr fs:[0]
        mov [ebx]CallFrame.saved_seh, eax
        fnstcw [ebx]CallFrame.fpu_control
        stmxcsr [ebx]CallFrame.sse_control
        call begin
        // Resumed: by a fault handler, or by a return through a word above
        // the arguments. No register but the stack pointer can be trusted.
        mov ebx, panelhost_innermost_call
        cmp dword ptr [ebx]CallFrame.fault, 0
        jne resumed
        mov dword ptr [ebx]CallFrame.fault, CALL_RETURNED_PAST_ARGUMENTS
    resumed:
        fninit
        jmp finish
    begin:
        pop dword ptr [ebx]CallFrame.resume
        and esp, -16
        sub esp, [ebx]CallFrame.padding
        push dword ptr [ebx]CallFrame.resume
        push dword ptr [ebx]CallFrame.resume
        push dword ptr [ebx]CallFrame.resume
        push dword ptr [ebx]CallFrame.resume
        mov [ebx]CallFrame.args_esp, esp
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
        mov ebx, panelhost_innermost_call
        mov [ebx]CallFrame.eax, eax
        cmp dword ptr [ebx]CallFrame.want_float, 0
        je no_float
        fstp qword ptr [ebx]CallFrame.st0
    no_float:
        mov eax, esp
        sub eax, [ebx]CallFrame.args_esp
        mov [ebx]CallFrame.stack_delta, eax
    finish:
        fnclex
        fldcw [ebx]CallFrame.fpu_control
        ldmxcsr [ebx]CallFrame.sse_control
        mov ebp, [ebx]CallFrame.saved_ebp
        mov eax, [ebx]CallFrame.saved_seh
        mov dword ptr fs:[0], eax
        mov esp, [ebx]CallFrame.saved_esp
        cld
    }
#elif defined(__GNUC__) && defined(__i386__)
    __asm__ __volatile__(
        "movl %%esp, %c[saved_esp](%%ebx)\n\t"
        "movl %%ebp, %c[saved_ebp](%%ebx)\n\t"
        "movl %%fs:0, %%eax\n\t"
        "movl %%eax, %c[saved_seh](%%ebx)\n\t"
        "fnstcw %c[fpu](%%ebx)\n\t"
        "stmxcsr %c[sse](%%ebx)\n\t"
        "call 5f\n\t"
        // Resumed: by a fault handler, or by a return through a word above
        // the arguments. No register but the stack pointer can be trusted.
        "movl %[innermost], %%ebx\n\t"
        "cmpl $0, %c[fault](%%ebx)\n\t"
        "jne 6f\n\t"
        "movl %[returned_past], %c[fault](%%ebx)\n"
        "6:\n\t"
        "fninit\n\t"
        "jmp 4f\n"
        "5:\n\t"
        "popl %c[resume](%%ebx)\n\t"
        "andl $-16, %%esp\n\t"
        "subl %c[padding](%%ebx), %%esp\n\t"
        "pushl %c[resume](%%ebx)\n\t"
        "pushl %c[resume](%%ebx)\n\t"
        "pushl %c[resume](%%ebx)\n\t"
        "pushl %c[resume](%%ebx)\n\t"
        "movl %%esp, %c[args_esp](%%ebx)\n\t"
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
        "movl %[innermost], %%ebx\n\t"
        "movl %%eax, %c[eax](%%ebx)\n\t"
        "cmpl $0, %c[want_float](%%ebx)\n\t"
        "je 3f\n\t"
        "fstpl %c[st0](%%ebx)\n"
        "3:\n\t"
        "movl %%esp, %%eax\n\t"
        "subl %c[args_esp](%%ebx), %%eax\n\t"
        "movl %%eax, %c[delta](%%ebx)\n"
        "4:\n\t"
        "fnclex\n\t"
        "fldcw %c[fpu](%%ebx)\n\t"
        "ldmxcsr %c[sse](%%ebx)\n\t"
        "movl %c[saved_ebp](%%ebx), %%ebp\n\t"
        "movl %c[saved_seh](%%ebx), %%eax\n\t"
        "movl %%eax, %%fs:0\n\t"
        "movl %c[saved_esp](%%ebx), %%esp\n\t"
        "cld\n\t"
        :
        : "b"(f),
          [innermost] "m"(panelhost_innermost_call),
          [returned_past] "i"(CALL_RETURNED_PAST_ARGUMENTS),
          [routine] "i"(offsetof(CallFrame, routine)),
          [args_end] "i"(offsetof(CallFrame, args_end)),
          [count] "i"(offsetof(CallFrame, count)),
          [padding] "i"(offsetof(CallFrame, padding)),
          [want_float] "i"(offsetof(CallFrame, want_float)),
          [eax] "i"(offsetof(CallFrame, eax)),
          [st0] "i"(offsetof(CallFrame, st0)),
          [delta] "i"(offsetof(CallFrame, stack_delta)),
          [saved_esp] "i"(offsetof(CallFrame, saved_esp)),
          [saved_ebp] "i"(offsetof(CallFrame, saved_ebp)),
          [saved_seh] "i"(offsetof(CallFrame, saved_seh)),
          [resume] "i"(offsetof(CallFrame, resume)),
          [args_esp] "i"(offsetof(CallFrame, args_esp)),
          [fpu] "i"(offsetof(CallFrame, fpu_control)),
          [sse] "i"(offsetof(CallFrame, sse_control)),
          [fault] "i"(offsetof(CallFrame, fault))
        : "eax", "ecx", "edx", "esi", "edi", "memory", "cc");
#else
#error "the checked call needs a 32-bit x86 target"
#endif
    panelhost_innermost_call = f->outer;
}

} // namespace panelhost
