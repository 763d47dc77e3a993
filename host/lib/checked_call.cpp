// The checked call: the call goes through checked_call_frame.cpp, which keeps
// the stack pointer aside, so whatever the callee does to the stack, the host
// gets its own stack back and learns by how much the callee was off.
#include "checked_call_frame.h"
#include "panelhost.h"

#include <string>

namespace panelhost {

namespace {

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
