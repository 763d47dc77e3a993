// Other processes of the program: a run of the program itself whose output is
// gathered as it comes and, when asked, that reads what is written to it
// (check's checking processes, the view's trials of a rebuilt module), and
// the quoting that hands it its arguments.
#include "designer.h"

#include <algorithm>

namespace panelhost {

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring &arg)
{
    // An empty argument must still be quoted, or it would vanish from the command line and those
    // after it would move up by one.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring q = L"\"";
    // Each round takes a run of backslashes and the character after it. The way out is inside,
    // because a run that reaches the end of the argument needs its own treatment.
    for (size_t k = 0;; ++k) {
        size_t backslashes = 0;
        while (k < arg.size() && arg[k] == L'\\') {
            ++k;
            ++backslashes;
        }
        if (k == arg.size()) {
            // The closing quote follows this run, so it is doubled: one trailing backslash becomes
            // two, which read back as one. Left single, it would escape the closing quote and join
            // the next argument to this one.
            q.append(backslashes * 2, L'\\');
            break;
        }
        // Backslashes count as escapes only in front of a quote: one backslash and a quote are
        // written as three backslashes and the quote. Before any other character the run is copied
        // unchanged.
        q.append(arg[k] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        q.push_back(arg[k]);
    }
    return q + L"\"";
}

// A pipe whose write end the child inherits.
void make_pipe(HANDLE &read, HANDLE &write)
{
    SECURITY_ATTRIBUTES inherit{ sizeof inherit, nullptr, TRUE };
    if (!CreatePipe(&read, &write, &inherit, 0))
        throw Error("cannot make a pipe for a process of the program");
    // The security attributes make both ends inheritable; this takes ours back, so the child gets
    // the write end alone.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
}

// Takes whatever is waiting, without blocking.
void drain(HANDLE pipe, std::string &into)
{
    DWORD waiting = 0;
    // The peek returns at once, and the read asks for no more than the peek saw, so it has no need
    // to wait. A failing peek, as on a broken pipe with nothing left in it, ends the loop.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting) {
        char buf[4096];
        DWORD got = 0;
        if (!ReadFile(pipe, buf, std::min<DWORD>(waiting, sizeof buf), &got, nullptr) || !got)
            return;
        into.append(buf, got);
    }
}

} // namespace

std::wstring command_line(const std::string &program, const std::vector<std::string> &args)
{
    // The program's name goes first, quoted like the rest, because the child's runtime takes the
    // first word as argv[0].
    std::wstring command = quoted(wide(program));
    for (const std::string &a : args)
        command += L" " + quoted(wide(a));
    return command;
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args, bool with_input)
{
    HANDLE out_write = nullptr, err_write = nullptr, in_read = nullptr;
    try {
        make_pipe(out_, out_write);
        make_pipe(err_, err_write);
        if (with_input) {
            // The child reads this end; ours, the write end, stays ours alone.
            SECURITY_ATTRIBUTES inherit{ sizeof inherit, nullptr, TRUE };
            if (!CreatePipe(&in_read, &in_, &inherit, 0))
                throw Error("cannot make a pipe for a process of the program");
            SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        }
    } catch (...) {
        // Closes whichever handles were made before the failure, telling them by being non-null.
        // The members must therefore start out null, as the locals do.
        for (HANDLE h : { out_, out_write, err_, err_write, in_read, in_ })
            if (h)
                CloseHandle(h);
        throw;
    }
    // Held in a variable of its own because CreateProcessW wants a command line buffer that it may
    // write to.
    std::wstring command = command_line(program, args);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out_write;
    start.hStdError = err_write;
    start.hStdInput = in_read;
    PROCESS_INFORMATION child{};
    const bool started = CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &child);
    // The child has its own copies by now. Our copy of the input's read end in particular must go,
    // or writing after the child's death would not fail. This comes before the check so that both
    // outcomes release them.
    for (HANDLE h : { out_write, err_write, in_read })
        if (h)
            CloseHandle(h);
    if (!started) {
        // A constructor that throws gets no destructor call, so our ends are closed here.
        for (HANDLE h : { out_, err_, in_ })
            if (h)
                CloseHandle(h);
        throw Error("cannot start a process of the program, " + program);
    }
    CloseHandle(child.hThread);
    process_ = child.hProcess;
    started_ = GetTickCount64();
}

ChildProcess::~ChildProcess()
{
    // A child still running is ended, not left behind. That has to come first, since end() uses
    // the process and pipe handles closed below.
    if (!ended_)
        end();
    CloseHandle(process_);
    for (HANDLE h : { out_, err_, in_ })
        if (h)
            CloseHandle(h);
}

bool ChildProcess::write(const std::string &text)
{
    DWORD written = 0;
    // False without an input pipe, once the child is known to have ended, or when not all of the
    // text was taken.
    return in_ && !ended_ && WriteFile(in_, text.data(), DWORD(text.size()), &written, nullptr) &&
           written == text.size();
}

void ChildProcess::forget_output()
{
    out_text_.clear();
    err_text_.clear();
}

// Returns true once the child has ended and false while it runs. It must be called repeatedly,
// since the pipes are emptied here: a child that fills one is held up in its write until the next
// call.
bool ChildProcess::poll(DWORD wait_ms)
{
    if (ended_)
        return true;
    const DWORD waited = WaitForSingleObject(process_, wait_ms);
    drain(out_, out_text_);
    drain(err_, err_text_);
    if (waited != WAIT_OBJECT_0)
        return false;
    drain(out_, out_text_);
    drain(err_, err_text_);
    GetExitCodeProcess(process_, &status_);
    ended_ = finished_ = true;
    return true;
}

void ChildProcess::end()
{
    if (ended_)
        return;
    TerminateProcess(process_, 1);
    // TerminateProcess only asks for the end, so the wait is needed before the last output and the
    // exit status are read. finished_ is not set here, which is how a caller tells a child that
    // was stopped from one that ended by itself.
    WaitForSingleObject(process_, INFINITE);
    drain(out_, out_text_);
    drain(err_, err_text_);
    GetExitCodeProcess(process_, &status_);
    ended_ = true;
}

double ChildProcess::seconds() const { return double(GetTickCount64() - started_) / 1000.0; }

std::vector<std::string> lines_of(const std::string &text)
{
    // Empty lines are dropped and trailing carriage returns removed: "a\r\n\r\nb" gives "a" and
    // "b". A last line without a newline counts too.
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

} // namespace panelhost
