// The designer's subcommands of the panelhost program: check, sweep and view,
// with their own options. panelhost's main hands them the whole command line.
#include "tools_main.h"
#include "command_line.h"
#include "tools.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

namespace panelhost {

namespace {

// Turns the command lines of the check, sweep and view subcommands into calls to the tool
// functions, and their outcome into an exit code. run_tool picks the subcommand, which passes its
// allowed option names to split; split sorts the arguments into positional ones and name-value
// pairs, and the subcommand converts and checks them before the tool function runs. Mistakes
// travel up as exceptions, so run_tool alone reports them and chooses between the usage and the
// fault code.
constexpr int GIF_FRAME_CENTISECONDS = 12;

const char TOOLS_USAGE[] =
    "usage: panelhost check GAUGE.gau...\n"
    "       panelhost sweep GAUGE.gau --token T --from A --to B --steps N [--columns C] --out FILE.png [--gif]\n"
    "       panelhost view [GAUGE.gau...] [--trace FILE] [--hotspots] [--seconds S]\n";

// Options keep their command-line order and may repeat. Lookups scan from the front, so the first
// of two equal options wins: after --from 1 --from 5, value gives 1.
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
    // The pointer leads into options, so it holds only while this object lives unchanged. Null
    // means the option was not given; a bare flag gives an empty string.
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
                // The next argument is taken as the value whatever it looks like, which lets
                // --from -20 through. Stepping i here keeps it from being read again as an
                // argument of its own.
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
    return check_modules(a.positional, stdout) ? EXIT_FAULT : 0;
}

int sweep(int argc, char **argv)
{
    const Arguments a = split(argc, argv, { "--token", "--from", "--to", "--steps", "--columns", "--out" }, { "--gif" });
    if (a.positional.size() != 1)
        throw Usage("sweep takes one GAUGE.gau");
    SweepOptions o;
    o.token = MODULE_VAR_TOKEN(whole_number(a.required("--token"), "--token"));
    o.from = real_number(a.required("--from"), "--from");
    o.to = real_number(a.required("--to"), "--to");
    o.steps = int(whole_number(a.required("--steps"), "--steps"));
    if (o.steps < 2)
        throw Usage("--steps must be at least 2");
    if (const std::string *c = a.value("--columns"))
        o.columns = int(whole_number(*c, "--columns"));
    const std::string out = a.required("--out");
    Module module(a.positional[0]);
    // Simulator::set refuses unknown tokens, so a fresh Simulator already holds every token there
    // can be; asking a temporary one settles the matter before the sweep, as a usage mistake.
    if (!Simulator().has(o.token))
        throw Usage("--token: unknown variable token " + std::to_string(o.token));
    const std::vector<Image> frames = sweep_frames(module, o);
    const Font &font = Font::embedded();
    if (a.flag("--gif")) {
        const std::vector<uint8_t> gif = encode_gif(labelled_frames(frames, o, font), GIF_FRAME_CENTISECONDS);
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char *>(gif.data()), std::streamsize(gif.size()));
        if (!file)
            throw Error(out + ": cannot write the GIF file");
    } else {
        write_png(contact_sheet(frames, o, font), out);
    }
    return 0;
}

int view_command(int argc, char **argv)
{
    const Arguments a = split(argc, argv, { "--trace", "--seconds" }, { "--hotspots" });
    ViewOptions o;
    o.modules = a.positional;
    if (const std::string *t = a.value("--trace"))
        o.trace = *t;
    if (const std::string *s = a.value("--seconds")) {
        o.seconds = real_number(*s, "--seconds");
        // The negated test also refuses a NaN, which compares false with everything.
        if (!(o.seconds > 0))
            throw Usage("--seconds must be above 0");
    }
    o.hotspots = a.flag("--hotspots");
    return view(o);
}

} // namespace

bool is_tool_command(const char *command)
{
    return !strcmp(command, "check") || !strcmp(command, "sweep") || !strcmp(command, "view");
}

// The caller must make sure argv[1] exists. Usage mistakes print the usage text and return
// EXIT_USAGE; other standard exceptions, such as Error from loading a module, print one line and
// return EXIT_FAULT.
int run_tool(int argc, char **argv)
{
    const std::string command = argv[1];
    try {
        if (command == "check")
            return check(argc, argv);
        if (command == "sweep")
            return sweep(argc, argv);
        if (command == "view")
            return view_command(argc, argv);
        throw Usage("unknown command " + command);
    } catch (const Usage &e) {
        fprintf(stderr, "panelhost: %s\n%s", e.what(), TOOLS_USAGE);
        return EXIT_USAGE;
    } catch (const std::exception &e) {
        fprintf(stderr, "panelhost: %s\n", e.what());
        return EXIT_FAULT;
    }
}

} // namespace panelhost
