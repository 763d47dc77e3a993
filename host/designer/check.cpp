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

struct ChildRun {
    std::string out, err;             // what it wrote, as it wrote it
    DWORD status = 0;
    bool finished = false;            // false: ended by us after the limit
};

ChildRun run_child(const std::string &program, const std::vector<std::string> &args, DWORD limit_ms)
{
    ChildProcess child(program, args);
    // In short waits, so that a full pipe never stalls the child.
    while (!child.poll(20))
        if (child.seconds() * 1000.0 > limit_ms) {
            child.end();
            break;
        }
    return { child.out(), child.err(), child.status(), child.finished() };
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
