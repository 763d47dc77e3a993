// The designer's subcommands of the panelhost program: check, sweep and view,
// with their own options. panelhost's main hands them the whole command line.
#include "tools_main.h"
#include "tools.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

namespace panelhost {

namespace {

constexpr int EXIT_FINDINGS = 1;
constexpr int EXIT_USAGE = 2;

const char TOOLS_USAGE[] =
    "usage: panelhost check GAUGE.gau...\n"
    "       panelhost sweep GAUGE.gau --token T --from A --to B --steps N [--columns C] --out FILE.png [--gif]\n"
    "       panelhost view [GAUGE.gau...] [--trace FILE] [--hotspots] [--seconds S]\n";

struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;   // --name value, or --flag ""

    bool flag(const char *name) const
    {
        for (const auto &o : options)
            if (o.first == name)
                return true;
        return false;
    }
    const std::string *value(const char *name) const
    {
        for (const auto &o : options)
            if (o.first == name)
                return &o.second;
        return nullptr;
    }
    std::string required(const char *name) const
    {
        const std::string *v = value(name);
        if (!v)
            throw Usage(std::string(name) + " is required");
        return *v;
    }
};

// Options with a value and options without, per subcommand; anything else is a mistake.
Arguments split(int argc, char **argv, std::initializer_list<const char *> with_value,
                std::initializer_list<const char *> flags)
{
    Arguments a;
    for (int i = 2; i < argc; ++i) {
        const std::string s = argv[i];
        if (s.compare(0, 2, "--") != 0) {
            a.positional.push_back(s);
            continue;
        }
        bool known = false;
        for (const char *n : with_value)
            if (s == n) {
                if (i + 1 >= argc)
                    throw Usage(s + " needs a value");
                a.options.emplace_back(s, argv[++i]);
                known = true;
            }
        for (const char *n : flags)
            if (s == n) {
                a.options.emplace_back(s, "");
                known = true;
            }
        if (!known)
            throw Usage("unknown option " + s);
    }
    return a;
}

int check(int argc, char **argv)
{
    const Arguments a = split(argc, argv, {}, {});
    if (a.positional.empty())
        throw Usage("check takes one or more GAUGE.gau");
    return check_modules(a.positional, stdout) ? EXIT_FINDINGS : 0;
}

} // namespace

bool is_tool_command(const char *command)
{
    return !strcmp(command, "check");
}

int run_tool(int argc, char **argv)
{
    const std::string command = argv[1];
    try {
        if (command == "check")
            return check(argc, argv);
        throw Usage("unknown command " + command);
    } catch (const Usage &e) {
        fprintf(stderr, "panelhost: %s\n%s", e.what(), TOOLS_USAGE);
        return EXIT_USAGE;
    } catch (const std::exception &e) {
        fprintf(stderr, "panelhost: %s\n", e.what());
        return EXIT_FINDINGS;
    }
}

} // namespace panelhost
