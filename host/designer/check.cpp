// The module checker: the validator's whole walk over each module file, every
// rule, value callbacks probed and the module started as loading starts it,
// every finding listed (where loading would stop at the first that makes the
// module unusable), so that a designer sees everything that is wrong at once.
//
// The program checks each file in a process of its own, as out-of-process
// plug-in validators do: a module that crashes or hangs its checker becomes
// a finding of its own, and the files after it are still checked.
#include "designer.h"

#include <string.h>

#include <algorithm>

namespace panelhost {

std::vector<Finding> check_module(const std::string &path)
{
    std::vector<Finding> findings;
    Module module(path, [&](const Finding &f) { findings.push_back(f); });
    return findings;
}

int check_modules(const std::vector<std::string> &paths, FILE *out)
{
    int failed = 0;
    for (const std::string &path : paths) {
        // Each line goes out as it is found, so that a module whose code
        // never returns still leaves every finding before it.
        bool any = false;
        {
            Module module(path, [&](const Finding &f) {
                fprintf(out, "%s\n", finding_line(path, f).c_str());
                fflush(out);
                any = true;
            });
        }
        if (!any)
            fprintf(out, "%s: ok\n", path.c_str());
        else
            ++failed;
        fflush(out);
    }
    return failed;
}

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring q = L"\"";
    for (size_t k = 0;; ++k) {
        size_t backslashes = 0;
        while (k < arg.size() && arg[k] == L'\\') {
            ++k;
            ++backslashes;
        }
        if (k == arg.size()) {
            q.append(backslashes * 2, L'\\');
            break;
        }
        q.append(arg[k] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        q.push_back(arg[k]);
    }
    return q + L"\"";
}

struct ChildRun {
    std::string out, err;             // what it wrote, as it wrote it
    DWORD status = 0;
    bool finished = false;            // false: ended by us after the limit
};

class Pipe {
public:
    Pipe()
    {
        SECURITY_ATTRIBUTES inherit{ sizeof inherit, nullptr, TRUE };
        if (!CreatePipe(&read_, &write_, &inherit, 0))
            throw Error("cannot make a pipe for the checking process");
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe()
    {
        close_write();
        CloseHandle(read_);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    HANDLE write_end() const { return write_; }
    void close_write()
    {
        if (write_)
            CloseHandle(write_);
        write_ = nullptr;
    }
    // Takes whatever is waiting, without blocking.
    void drain(std::string &into)
    {
        DWORD waiting = 0;
        while (PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr) && waiting) {
            char buf[4096];
            DWORD got = 0;
            if (!ReadFile(read_, buf, std::min<DWORD>(waiting, sizeof buf), &got, nullptr) || !got)
                return;
            into.append(buf, got);
        }
    }

private:
    HANDLE read_ = nullptr, write_ = nullptr;
};

ChildRun run_child(const std::string &program, const std::vector<std::string> &args, DWORD limit_ms)
{
    Pipe out, err;
    std::wstring command = quoted(wide(program));
    for (const std::string &a : args)
        command += L" " + quoted(wide(a));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out.write_end();
    start.hStdError = err.write_end();
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                        &child))
        throw Error("cannot start the checking process " + program);
    CloseHandle(child.hThread);
    out.close_write();
    err.close_write();
    ChildRun run;
    const ULONGLONG started = GetTickCount64();
    for (;;) {
        const DWORD waited = WaitForSingleObject(child.hProcess, 20);
        out.drain(run.out);
        err.drain(run.err);
        if (waited == WAIT_OBJECT_0) {
            run.finished = true;
            break;
        }
        if (GetTickCount64() - started > limit_ms) {
            TerminateProcess(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, INFINITE);
            break;
        }
    }
    out.drain(run.out);
    err.drain(run.err);
    GetExitCodeProcess(child.hProcess, &run.status);
    CloseHandle(child.hProcess);
    return run;
}

std::vector<std::string> lines_of(const std::string &text)
{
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

} // namespace

int check_modules_apart(const std::vector<std::string> &paths, FILE *out, const ChildCheck &child)
{
    int failed = 0;
    for (const std::string &path : paths) {
        std::vector<std::string> args = child.arguments;
        args.push_back(path);
        const ChildRun run = run_child(child.program, args, DWORD(child.limit_seconds * 1000.0));
        std::vector<std::string> lines = lines_of(run.out);
        const bool reported = run.finished && (run.status == 0 || (run.status == 1 && !lines.empty()));
        if (!reported) {
            // What the process said before it went is kept, but for an "ok"
            // it can no longer vouch for.
            std::erase(lines, path + ": ok");
            char why[160];
            if (!run.finished)
                snprintf(why, sizeof why, "the checking process did not finish within %.0f s", child.limit_seconds);
            else if (run.status >= 0xC0000000u)
                snprintf(why, sizeof why, "the checking process ended with exception 0x%08lX",
                         static_cast<unsigned long>(run.status));
            else
                snprintf(why, sizeof why, "the checking process ended with exit status %lu",
                         static_cast<unsigned long>(run.status));
            std::string message = why;
            const std::vector<std::string> said = lines_of(run.err);
            if (!said.empty())
                message += ": " + said.front();
            lines.push_back(finding_line(
                path, { run.finished ? &rule("module-fault") : &rule("module-hang"), "module", message }));
        }
        for (const std::string &line : lines)
            fprintf(out, "%s\n", line.c_str());
        fflush(out);
        if (!reported || run.status != 0)
            ++failed;
    }
    return failed;
}

void list_rules(FILE *out)
{
    for (const Rule &r : RULES)
        fprintf(out, "%-22s %-9s %s\n", r.id, severity_name(r.severity), r.checks);
}

} // namespace panelhost
