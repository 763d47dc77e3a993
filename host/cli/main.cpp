// panelhost: the panel host stand-in's command line. Every command is one row
// of the table below: its name, what it does, the options it takes and the
// function that runs it. A broken module gets one line naming the file and
// the fault, and exit status 1; a command line it cannot take, its usage and 2.
#include "commands.h"

#include <CLI.hpp>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace panelhost::cli;

namespace {

// --set NAME=VALUE, repeatable: a variable's value before the first update.
void add_sets(CLI::App &c, Options &o)
{
    c.add_option("--set", o.sets, "a variable's value by name or token, e.g. airspeed_knots=125 or 61=125 (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
}

// --scale F: the whole picture at F times its pixels.
void add_scale(CLI::App &c, Options &o)
{
    c.add_option("--scale", o.scale, "the whole picture at this many times its size")->check(CLI::Range(0.05, 8.0));
}

int run(int argc, char **argv);
int batch(const Options &o);

// A Windows console hands "C:\gauges\*.gau" over as it is: programs expand
// their file arguments themselves. The gauge modules of every command that
// takes them; false, with one line, for a pattern that matches no file.
bool expand_file_arguments(const std::string &command, Options &o)
{
    if (command == "cleanup")         // its argument is a folder to remove
        return true;
    std::vector<std::string> modules;
    for (const std::string &typed : o.modules) {
        const std::vector<std::string> files = panelhost::matching_files(typed);
        if (files.empty()) {
            fprintf(stderr, "panelhost: %s: no file matches\n", typed.c_str());
            return false;
        }
        modules.insert(modules.end(), files.begin(), files.end());
    }
    o.modules = std::move(modules);
    if (panelhost::has_wildcards(o.gauge)) {
        const std::vector<std::string> files = panelhost::matching_files(o.gauge);
        if (files.size() != 1) {
            fprintf(stderr, "panelhost: %s: %s\n", o.gauge.c_str(),
                    files.empty() ? "no file matches"
                                  : ("matches " + std::to_string(files.size()) + " files; " + command + " takes one")
                                        .c_str());
            return false;
        }
        o.gauge = files.front();
    }
    return true;
}

struct Command {
    const char *name;
    const char *summary;
    void (*options)(CLI::App &command, Options &o);
    int (*run)(const Options &o);
};

const Command COMMANDS[] = {
    {
        .name = "render",
        .summary = "draw a gauge (N instances side by side) after one update",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauge", o.gauge, "the gauge module")->required()->type_name("GAUGE.gau");
            add_sets(c, o);
            c.add_option("--instances", o.instances, "gauges of the module side by side")->check(CLI::PositiveNumber);
            c.add_flag("--hotspots", o.hotspots, "outline every clickable area");
            add_scale(c, o);
            c.add_option("--out", o.out, "the picture")->required()->type_name("FILE.png");
        },
        .run = render,
    },
    {
        .name = "click",
        .summary = "click a gauge at (X, Y); print the events and changed variables",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauge", o.gauge, "the gauge module")->required()->type_name("GAUGE.gau");
            c.add_option("x", o.x, "column of the gauge's background")->required();
            c.add_option("y", o.y, "row of the gauge's background")->required();
            c.add_option("--button", o.button, "the mouse button")->check(CLI::IsMember({ "left", "right", "middle" }));
            c.add_flag("--double", o.double_click, "a left double click");
            add_sets(c, o);
            c.add_option("--out", o.out, "the gauge after the simulator's next update")->type_name("FILE.png");
        },
        .run = click,
    },
    {
        .name = "panel",
        .summary = "draw several gauges side by side, or a panel layout file, on one picture",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "the gauge modules, in panel order")->type_name("GAUGE.gau");
            c.add_option("--layout", o.layout, "a panel layout file instead of gauges side by side")
                ->type_name("FILE.toml");
            add_sets(c, o);
            add_scale(c, o);
            c.add_option("--out", o.out, "the picture")->required()->type_name("FILE.png");
        },
        .run = panel,
    },
    {
        .name = "bench",
        .summary = "update and draw gauges N times; frames per second against memcpy",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "the gauge modules")->type_name("GAUGE.gau");
            c.add_option("--layout", o.layout, "a whole panel from a layout file, background and all")
                ->type_name("FILE.toml");
            add_sets(c, o);
            add_scale(c, o);
            c.add_option("--frames", o.frames, "frames to run")->check(CLI::PositiveNumber);
        },
        .run = bench,
    },
    {
        .name = "check",
        .summary = "check gauge modules; one line per finding, exit 1 on any",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "the gauge modules")->type_name("GAUGE.gau");
            c.add_flag("--list", o.list, "print every rule with its description");
            // The program re-run for one file: the check of it, in this process.
            c.add_flag("--in-process", o.in_process)->group("");
        },
        .run = check,
    },
    {
        .name = "records",
        .summary = "list every record the host reads from a module, field by field",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauge", o.gauge, "the gauge module")->required()->type_name("GAUGE.gau");
        },
        .run = records,
    },
    {
        .name = "sweep",
        .summary = "draw a gauge at N values of one variable, as a contact sheet or a GIF",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauge", o.gauge, "the gauge module")->required()->type_name("GAUGE.gau");
            c.add_option("--token", o.token, "the variable, by name or token")->required()->type_name("NAME");
            c.add_option("--from", o.from, "first value, in the simulator's units")->required();
            c.add_option("--to", o.to, "last value")->required();
            c.add_option("--steps", o.steps, "frames, both ends included")->required()->check(CLI::Range(2, 10000));
            c.add_option("--columns", o.columns, "columns of the contact sheet")->check(CLI::NonNegativeNumber);
            c.add_option("--out", o.out, "the contact sheet or animation")->required()->type_name("FILE");
            c.add_flag("--gif", o.gif, "write a looping GIF instead of a PNG sheet");
        },
        .run = sweep,
    },
    {
        .name = "view",
        .summary = "a live panel window at 18 Hz (default: the panel's gauges in dist/)",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "the gauge modules")->type_name("GAUGE.gau");
            c.add_option("--layout", o.layout, "a panel layout file instead of gauges side by side")
                ->type_name("FILE.toml");
            c.add_flag("--watch", o.watch, "reload each module, and the layout, when it is rebuilt");
            c.add_option("--trace", o.trace, "replay 'time variable value' lines")->type_name("FILE");
            c.add_flag("--hotspots", o.hotspots, "outline every clickable area");
            c.add_option("--seconds", o.seconds, "close the window after this long")->check(CLI::PositiveNumber);
        },
        .run = view,
    },
    {
        // The view's trial of a rebuilt module, in a process of its own: see view.cpp.
        .name = "trial",
        .summary = "load a module and run it as the view would, then release it",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauge", o.gauge, "the module file to load")->required()->type_name("GAUGE.gau");
            c.add_option("--as", o.name_as, "the module as messages name it")->type_name("NAME");
            c.group("");
        },
        .run = trial,
    },
    {
        // Removes the view's private copies once the view has ended, however it ended.
        .name = "cleanup",
        .summary = "remove a folder once a process has ended",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("folder", o.gauge, "the folder")->required()->type_name("DIR");
            c.add_option("--after", o.after, "the handle of the process to wait for")->required();
            c.group("");
        },
        .run = cleanup,
    },
    {
        .name = "audit",
        .summary = "check a panel as shown: click areas, fringes, gauges off the panel or overlapping",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "gauge modules side by side, instead of a layout")->type_name("GAUGE.gau");
            c.add_option("--layout", o.layout, "the panel layout file")->type_name("FILE.toml");
            c.add_option("--out", o.out, "a sheet of the panel with its areas and findings")->type_name("SHEET.png");
            c.add_option("--min-target", o.min_target, "the smallest click area shown, in pixels on each side")
                ->check(CLI::Range(1, 4096));
            c.add_option("--severity", o.severity, "exit 1 for a finding of this severity or graver")
                ->check(CLI::IsMember({ "unusable", "advisory", "note" }));
            c.add_option("--background", o.background, "the panel in this colour instead of its own background")
                ->type_name("#RRGGBB");
            add_sets(c, o);
            add_scale(c, o);
        },
        .run = audit,
    },
    {
        .name = "calibrate",
        .summary = "measure the needle at every printed mark; exit 1 when one reads off",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauge", o.gauge, "the gauge module")->required()->type_name("GAUGE.gau");
            c.add_option("--marks", o.marks, "value and bearing (or point) of each mark, instead of finding them")
                ->type_name("FILE.toml");
            c.add_option("--tolerance", o.tolerance, "largest error that reads true, in degrees")
                ->check(CLI::PositiveNumber);
            c.add_option("--out", o.out, "a sheet of the marks and the needle at each")->type_name("SHEET.png");
            c.add_flag("--fit", o.fit, "print the scale table that puts the needle on every mark, as source lines");
        },
        .run = calibrate,
    },
    {
        .name = "compare",
        .summary = "draw two builds of a gauge (or builds and golden frames) at the same states; "
                   "exit 1 where they differ",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "OLD.gau NEW.gau; with --save or --golden, any number of modules")
                ->type_name("GAUGE.gau");
            auto *save = c.add_option("--save", o.save, "write the modules' frames into this folder as golden frames")
                             ->type_name("DIR");
            c.add_option("--golden", o.golden, "hold the modules against the golden frames in this folder")
                ->type_name("DIR")
                ->excludes(save);
            c.add_option("--layout", o.layout, "with --save or --golden: the gauges of a panel layout file")
                ->type_name("FILE.toml");
            // A sweep besides the states of the gauge's own records: all four or none.
            auto *from = c.add_option("--from", o.from, "the sweep's first value");
            auto *to = c.add_option("--to", o.to, "the sweep's last value");
            auto *steps = c.add_option("--steps", o.steps, "the sweep's states, both ends included")
                              ->check(CLI::Range(2, 10000));
            auto *token = c.add_option("--token", o.token, "a variable to sweep, by name or token")
                              ->type_name("NAME")
                              ->needs(from, to, steps);
            for (CLI::Option *part : { from, to, steps })
                part->needs(token);
            c.add_option("--scale", o.scales, "compare at this many times each gauge's size (repeatable; default 1)")
                ->check(CLI::Range(0.05, 8.0))
                ->allow_extra_args(false);
            c.add_option("--tolerance", o.levels, "the largest difference of one channel that still counts as the same")
                ->check(CLI::Range(0, 255));
            c.add_flag("--fail-on-records", o.fail_on_records, "exit 1 when the record listings differ, too");
            c.add_option("--out", o.out, "a sheet of every state that differs: old, new and where")
                ->type_name("SHEET.png");
        },
        .run = compare,
    },
    {
        .name = "report",
        .summary = "one page of the panel and every gauge: pictures, travel, click areas, records, findings",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("gauges", o.modules, "gauge modules side by side, instead of a layout")->type_name("GAUGE.gau");
            c.add_option("--layout", o.layout, "the panel layout file")->type_name("FILE.toml");
            c.add_option("--golden", o.golden, "hold each module against the golden frames in this folder")
                ->type_name("DIR");
            c.add_option("--tolerance", o.levels, "with --golden: the largest difference of one channel that still "
                                                  "counts as the same")
                ->check(CLI::Range(0, 255));
            c.add_option("--severity", o.severity, "exit 1 for a finding of this severity or graver")
                ->check(CLI::IsMember({ "unusable", "advisory", "note" }));
            c.add_option("--out", o.out, "the page (default report.html)")->type_name("FILE.html");
        },
        .run = report,
    },
    {
        // For the tests, which run hundreds of commands: see batch().
        .name = "batch",
        .summary = "run the command lines of standard input in one process",
        .options = [](CLI::App &c, Options &o) {
            c.add_option("copies", o.copies, "a folder for the copies of modules it loads")->type_name("DIR");
            c.group("");
        },
        .run = batch,
    },
};

} // namespace

namespace {

int run(int argc, char **argv)
{
    CLI::App app("panelhost: loads gauge modules as the simulator's panel system would", "panelhost");
    app.require_subcommand(1);
    // The drawing version is what golden frames record of the host that drew them.
    app.set_version_flag("--version", "panelhost " PANELHOST_VERSION " (drawing version " +
                                          std::to_string(panelhost::DRAWING_VERSION) + ")");
    // An absolute Unix path under Wine starts with '/': an argument, never an option.
    app.allow_windows_style_options(false);
    Options options;
    for (const Command &command : COMMANDS)
        command.options(*app.add_subcommand(command.name, command.summary), options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        fprintf(stderr, "panelhost: %s\n", e.what());
        CLI::App *failed = app.get_subcommands().empty() ? &app : app.get_subcommands().front();
        fputs(failed->help("", CLI::AppFormatMode::Normal).c_str(), stderr);
        return EXIT_USAGE;
    }
    CLI::App *chosen = app.get_subcommands().front();
    if (!expand_file_arguments(chosen->get_name(), options))
        return EXIT_FAULT;
    // A module call that does not return ends the program with one line: on
    // standard error, or, in a checking process, as one more finding.
    if (options.in_process)
        panelhost::watch_calls(call_limit_seconds(), "", true);
    else
        panelhost::watch_calls(call_limit_seconds(), "panelhost: ", false);
    for (const Command &command : COMMANDS) {
        if (chosen->get_name() != command.name)
            continue;
        try {
            return command.run(options);
        } catch (const Usage &e) {
            fprintf(stderr, "panelhost: %s\n%s", e.what(), chosen->help().c_str());
            return EXIT_USAGE;
        } catch (const std::exception &e) {
            fprintf(stderr, "panelhost: %s\n", e.what());
            return EXIT_FAULT;
        }
    }
    return EXIT_USAGE;
}

// Many command lines in one process, where starting a process costs more
// than most commands (about a second under an emulated Wine): one command per
// line of standard input, its arguments separated by tabs. Each runs as a
// program run of its own would, its modules loaded from fresh copies in the
// folder given (from their files without one: the view's trials load private
// copies already), and its output stands between a line "\x1e" "begin K" and
// a line "\x1e" "end K" on both streams, its exit status after the end on
// standard output. A command during which a module faulted is the last, the
// rest belong in a new process: the faulted module stays loaded at its
// place, and a later copy, loaded elsewhere, would report its faults at
// other addresses than a run of its own. A hang ends the process as it ends
// any run.
int batch(const Options &o)
{
    if (!o.copies.empty())
        panelhost::load_modules_from_copies(o.copies);
    std::string line;
    for (int k = 0, c; !panelhost::calls_faulted(); ++k) {
        line.clear();
        while ((c = getchar()) != EOF && c != '\n')
            line += char(c);
        if (line.empty() && c == EOF)
            break;
        std::vector<std::string> args = { "panelhost" };
        for (size_t at = 0; at <= line.size();) {
            const size_t tab = std::min(line.find('\t', at), line.size());
            args.push_back(line.substr(at, tab - at));
            at = tab + 1;
        }
        if (!args.back().empty() && args.back().back() == '\r')
            args.back().pop_back();
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        printf("\x1e" "begin %d\n", k);
        fprintf(stderr, "\x1e" "begin %d\n", k);
        fflush(stdout);
        const int status = run(int(argv.size()), argv.data());
        fflush(stdout);
        fprintf(stderr, "\x1e" "end %d\n", k);
        printf("\x1e" "end %d %d\n", k, status);
        fflush(stdout);
    }
    return 0;
}

} // namespace

// wmain: the arguments as the system has them, in UTF-16, parsed by the C
// runtime, so that the program needs no shell library (loading one costs every
// start of the program noticeably under an emulated Wine).
int wmain(int argc, wchar_t **wargv)
{
    // No system dialog box for a broken module or a crash, and the UTF-8 the
    // program writes shown as such on a console of any code page.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    panelhost::console_start();
    // Kept as UTF-8 inside.
    std::vector<std::string> args;
    for (int k = 0; k < argc; ++k)
        args.push_back(panelhost::narrow(wargv[k]));
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = run(int(args.size()), argv.data());
    panelhost::console_finish(5000);
    // A module that faulted, or that a thread was left inside, must not run
    // its entry point once more as the process ends: the report is written,
    // end here.
    if (panelhost::calls_faulted() || panelhost::calls_abandoned())
        TerminateProcess(GetCurrentProcess(), UINT(status));
    return status;
}
