// The checked call: the call goes through checked_call_frame.cpp, which keeps
// the stack pointer aside, so whatever the callee does to the stack, the host
// gets its own stack back and learns by how much the callee was off.
//
// A fault while a call is in progress (an access violation, an illegal
// instruction, a stack overflow, ... inside module code or inside a system
// call the module made) ends that call: a vectored exception handler sees it
// first, notes it in the call's frame and resumes the host right after the
// call with its own stack; an exception nobody handles reaches the same end
// through the unhandled-exception filter. A call that never returns is ended
// by the watchdog, which ends the whole process with one line; or, in a
// program that outlives it (the view window), abandons the thread it hangs on.
#include "checked_call_frame.h"
#include "panelhost.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace panelhost {

namespace {

std::string off_by(const char *name, int32_t delta)
{
    return std::string(name) + ": not an FSAPI routine, stack off by " + std::to_string(delta) + " bytes";
}

// ---------------------------------------------------------------- faults

volatile DWORD call_thread = 0;       // the thread that calls into modules
bool handlers_installed = false;
LPTOP_LEVEL_EXCEPTION_FILTER earlier_filter = nullptr;
volatile LONG faults_contained = 0;
volatile LONG threads_abandoned = 0;

bool is_fault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_GUARD_PAGE:
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_INVALID_DISPOSITION:
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:
        return true;
    default:
        return false;
    }
}

// The innermost call the handlers may end: one under way on the calling thread.
CallFrame *resumable_call()
{
    CallFrame *f = panelhost_innermost_call;
    if (!f || !f->resume || GetCurrentThreadId() != call_thread)
        return nullptr;
    return f;
}

LONG resume_after(CallFrame *f, const EXCEPTION_POINTERS *e)
{
    const EXCEPTION_RECORD *r = e->ExceptionRecord;
    f->fault = r->ExceptionCode ? r->ExceptionCode : CALL_RETURNED_PAST_ARGUMENTS;
    f->fault_address = uint32_t(reinterpret_cast<uintptr_t>(r->ExceptionAddress));
    if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
        f->fault_access = uint32_t(r->ExceptionInformation[0]);
        f->fault_target = uint32_t(r->ExceptionInformation[1]);
    }
    InterlockedIncrement(&faults_contained);
    e->ContextRecord->Esp = f->saved_esp;
    e->ContextRecord->Eip = f->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// First chance, before any handler of the module's or the system's: a fault
// of the module's own making is not theirs to handle.
LONG CALLBACK on_fault(EXCEPTION_POINTERS *e)
{
    CallFrame *f = resumable_call();
    if (!f || !is_fault(e->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    return resume_after(f, e);
}

// Last chance: any exception nobody handled, raised while a call was under way.
LONG WINAPI on_unhandled(EXCEPTION_POINTERS *e)
{
    if (CallFrame *f = resumable_call())
        return resume_after(f, e);
    return earlier_filter ? earlier_filter(e) : EXCEPTION_CONTINUE_SEARCH;
}

void contain_faults()
{
    if (handlers_installed)
        return;
    handlers_installed = true;
    call_thread = GetCurrentThreadId();
    AddVectoredExceptionHandler(1, on_fault);
    earlier_filter = SetUnhandledExceptionFilter(on_unhandled);
}

// ---------------------------------------------------------------- the watchdog

// Every call into a module that starts while none is under way counts here;
// the watchdog times the one under way by it.
volatile LONG outermost_calls = 0;

struct Watch {
    DWORD limit_ms = 0;
    HANDLE volatile caller = nullptr; // the thread that calls into modules
    HANDLE out = nullptr;
    char prefix[64] = "";
    // Set when the program outlives a hang: what the watchdog tells it by.
    HANDLE hung = nullptr;
    char hung_line[1024] = "";
    const char *volatile hung_file = nullptr;
};
Watch watch;

void append(char *line, size_t size, const char *text)
{
    const size_t used = strlen(line);
    if (used + 1 < size)
        strncat(line, text, size - used - 1);
}

// Both run while the calling thread is suspended inside the call, so the
// frame and its names stay put; they take no lock the suspended thread might
// hold.
void hang_line(char *line, size_t size, const CallFrame *f, const char *prefix)
{
    char seconds[16];
    snprintf(seconds, sizeof seconds, "%lu", static_cast<unsigned long>((watch.limit_ms + 999) / 1000));
    line[0] = 0;
    for (const char *piece : { prefix, f->file, ": ", f->record, ": ", f->name, ": did not return within ",
                              static_cast<const char *>(seconds), " s [module-hang]" })
        append(line, size, piece ? piece : "");
}

[[noreturn]] void report_hang(const CallFrame *f)
{
    char line[1024];
    hang_line(line, sizeof line - 1, f, watch.prefix);
    strcat(line, "\n");
    // What the program wrote before it, then the line.
    console_finish(1000, true);
    write_text(watch.out, line, strlen(line));
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;)
        Sleep(INFINITE);
}

// The calling thread stays suspended for good, in the call, with whatever it
// holds; its calls are forgotten, so that another thread can call modules.
void abandon_caller(const CallFrame *f)
{
    hang_line(watch.hung_line, sizeof watch.hung_line, f, "");
    watch.hung_file = f->file;
    watch.caller = nullptr;
    call_thread = 0;
    panelhost_innermost_call = nullptr;
    InterlockedIncrement(&threads_abandoned);
    SetEvent(watch.hung);
}

DWORD WINAPI watchdog(LPVOID)
{
    constexpr DWORD TICK_MS = 100;
    LONG seen = -1;
    ULONGLONG since = 0;
    for (;;) {
        Sleep(TICK_MS);
        const LONG serial = outermost_calls;
        if (!panelhost_innermost_call) {
            seen = -1;
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (serial != seen) {
            seen = serial;
            since = now;
            continue;
        }
        HANDLE caller = watch.caller;
        if (now - since < watch.limit_ms || !caller)
            continue;
        if (SuspendThread(caller) == DWORD(-1))
            continue;
        if (const CallFrame *f = panelhost_innermost_call; f && outermost_calls == seen) {
            if (!watch.hung)
                report_hang(f);
            abandon_caller(f);
            seen = -1;
            continue;
        }
        ResumeThread(caller);
    }
}

} // namespace

// ---------------------------------------------------------------- the calls

WatchedScope::WatchedScope(const char *file, const char *record, const char *name) : frame_(new CallFrame{})
{
    if (!panelhost_innermost_call)
        InterlockedIncrement(&outermost_calls);
    frame_->file = file;
    frame_->record = record;
    frame_->name = name;
    frame_->outer = panelhost_innermost_call;
    panelhost_innermost_call = frame_;
}

WatchedScope::~WatchedScope()
{
    panelhost_innermost_call = frame_->outer;
    delete frame_;
}

CheckedResult call_checked(const void *routine, std::initializer_list<uint32_t> args, bool returns_float64,
                           const CallSite &site)
{
    contain_faults();
    CallFrame f{};
    f.routine = routine;
    f.args_end = args.begin() + args.size();
    f.count = uint32_t(args.size());
    f.padding = (16u - (f.count * 4u) % 16u) % 16u;
    f.want_float = returns_float64 ? 1u : 0u;
    f.file = site.file;
    f.record = site.record;
    f.name = site.name;
    if (!panelhost_innermost_call)
        InterlockedIncrement(&outermost_calls);
    call_with_frame(&f);
    CheckedResult r{ f.eax, f.st0, f.stack_delta };
    if (f.fault) {
        r = CheckedResult{ 0, 0.0, 0 };
        r.fault = f.fault;
        r.fault_address = f.fault_address;
        r.fault_access = f.fault_access;
        r.fault_target = f.fault_target;
    }
    return r;
}

std::string fault_text(const CheckedResult &r)
{
    char buf[160];
    const char *what = nullptr;
    switch (r.fault) {
    case EXCEPTION_ACCESS_VIOLATION: {
        const char *access = r.fault_access == 1 ? "writing" : r.fault_access == 8 ? "executing" : "reading";
        snprintf(buf, sizeof buf, "access violation %s 0x%08X at 0x%08X", access, unsigned(r.fault_target),
                 unsigned(r.fault_address));
        return buf;
    }
    case CALL_RETURNED_PAST_ARGUMENTS: return "returned through the stack above its arguments";
    case EXCEPTION_ILLEGAL_INSTRUCTION: what = "illegal instruction"; break;
    case EXCEPTION_PRIV_INSTRUCTION: what = "privileged instruction"; break;
    case EXCEPTION_STACK_OVERFLOW: what = "stack overflow"; break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: what = "integer division by zero"; break;
    case EXCEPTION_INT_OVERFLOW: what = "integer overflow"; break;
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: what = "array bounds exceeded"; break;
    case EXCEPTION_DATATYPE_MISALIGNMENT: what = "misaligned data"; break;
    case EXCEPTION_IN_PAGE_ERROR: what = "page that cannot be read in"; break;
    case EXCEPTION_GUARD_PAGE: what = "guard page touched"; break;
    case EXCEPTION_BREAKPOINT: what = "breakpoint"; break;
    case EXCEPTION_SINGLE_STEP: what = "single step trap"; break;
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW: what = "floating-point exception"; break;
    default: break;
    }
    if (what)
        snprintf(buf, sizeof buf, "%s at 0x%08X", what, unsigned(r.fault_address));
    else
        snprintf(buf, sizeof buf, "exception 0x%08X at 0x%08X", unsigned(r.fault), unsigned(r.fault_address));
    return buf;
}

int calls_faulted() { return int(faults_contained); }

int calls_abandoned() { return int(threads_abandoned); }

void watch_calls(double seconds, const std::string &prefix, bool to_stdout)
{
    if (watch.limit_ms)
        return;
    contain_faults();
    watch.limit_ms = std::max(DWORD(1), DWORD(seconds * 1000.0));
    snprintf(watch.prefix, sizeof watch.prefix, "%s", prefix.c_str());
    watch.out = GetStdHandle(to_stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    HANDLE caller = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &caller, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    watch.caller = caller;
    CloseHandle(CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr));
}

HANDLE outlive_hangs()
{
    if (!watch.hung)
        watch.hung = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return watch.hung;
}

HungCall hung_call() { return { watch.hung_line, watch.hung_file }; }

void calls_from_this_thread()
{
    contain_faults();
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    call_thread = GetCurrentThreadId();
    if (watch.limit_ms)
        watch.caller = self;
    else
        CloseHandle(self);
}

namespace {

CheckedResult call_fsapi_checked(const char *name, const void *routine, std::initializer_list<uint32_t> args,
                                 bool returns_float64)
{
    const CheckedResult r = call_checked(routine, args, returns_float64, { "", "", name });
    if (r.fault)
        throw Error(std::string(name) + ": " + fault_text(r));
    if (r.stack_delta != 0)
        throw Error(off_by(name, r.stack_delta));
    return r;
}

} // namespace

uint32_t call_fsapi(const char *name, const void *routine, std::initializer_list<uint32_t> args)
{
    return call_fsapi_checked(name, routine, args, false).eax;
}

FLOAT64 call_fsapi_float64(const char *name, const void *routine, std::initializer_list<uint32_t> args)
{
    return call_fsapi_checked(name, routine, args, true).st0;
}

} // namespace panelhost
