// The module checker: the validator's whole walk over each module file, every
// rule, value callbacks probed, every finding listed (where loading would
// stop at the first that makes the module unusable), so that a designer sees
// everything that is wrong at once.
#include "designer.h"

namespace panelhost {

std::vector<Finding> check_module(const std::string &path)
{
    HMODULE handle = nullptr;
    try {
        handle = load_library(path);
    } catch (const Error &e) {
        return { { &rule("image-headers"), "module", e.what() } };
    }
    Validation v = validate_loaded(handle, path, false);
    FreeLibrary(handle);
    return std::move(v.findings);
}

int check_modules(const std::vector<std::string> &paths, FILE *out)
{
    int failed = 0;
    for (const std::string &path : paths) {
        const std::vector<Finding> findings = check_module(path);
        for (const Finding &f : findings)
            fprintf(out, "%s\n", finding_line(path, f).c_str());
        if (findings.empty())
            fprintf(out, "%s: ok\n", path.c_str());
        else
            ++failed;
    }
    return failed;
}

void list_rules(FILE *out)
{
    for (const Rule &r : RULES)
        fprintf(out, "%-22s %-9s %s\n", r.id, r.severity == Severity::unusable ? "unusable" : "advisory", r.checks);
}

} // namespace panelhost
