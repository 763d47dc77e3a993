// The panelhost program's commands: each takes the options main.cpp's table
// read and runs the host library or a designer's tool with them.
#include "commands.h"
#include "designer.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>

namespace panelhost::cli {

namespace {

// A frame stays for 0.12 seconds, so a GIF of 50 frames plays for 6 seconds.
constexpr int GIF_FRAME_CENTISECONDS = 12;

// --set NAME=VALUE (or TOKEN=VALUE), applied before the first update.
void apply_sets(Simulator &sim, const Options &o)
{
    for (const std::string &s : o.sets) {
        // Only the first '=' divides name from value, so "A=1=2" has the value text "1=2", which
        // the test below refuses because strtod stops at the second '='.
        const size_t eq = s.find('=');
        char *value_end = nullptr;
        // Without an '=' strtod is not called and value_end stays null. The condition below
        // therefore has to test for npos first, before it reads *value_end.
        const double value = eq == std::string::npos ? 0.0 : strtod(s.c_str() + eq + 1, &value_end);
        // Each part catches one shape: "A" has no '=', "=5" no name, "A=" no value, and "A=5x"
        // leaves "x" unread. The test for an empty value is needed because strtod on an empty text
        // stops at the terminator and would pass as 0.
        if (eq == std::string::npos || eq == 0 || eq + 1 == s.size() || *value_end)
            throw Usage("--set takes NAME=VALUE or TOKEN=VALUE, not '" + s + "'");
        // A zero token means the name is unknown, so zero can never stand for a real variable
        // here.
        const MODULE_VAR_TOKEN token = Simulator::token_of(s.substr(0, eq));
        if (!token)
            throw Error("--set: unknown variable '" + s.substr(0, eq) + "'; the simulator knows " +
                        Simulator::known_variables());
        sim.set(token, value);
    }
}

std::string number_text(FLOAT64 v)
{
    // Fifteen significant digits print 0.1 as "0.1" and not as its longer binary expansion. The
    // longest such text, with sign, point and exponent, takes 22 characters and fits the buffer
    // easily.
    char buf[64];
    snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// The panel's gauges on a transparent picture, as they stand.
Image picture_of(Panel &panel)
{
    Image image(panel.width(), panel.height());
    panel.draw(image, 0, 0, false);
    return image;
}

// --severity: the least severity that makes the exit status 1.
Severity least_failing(const Options &o)
{
    // Callers fail on a finding whose severity is <= this value, the graver severities being the
    // smaller ones. "advisory" thus fails on unusable and advisory findings but not on notes,
    // while any text other than the two named here, the default "note" included, gives the
    // strictest setting.
    return o.severity == "unusable" ? Severity::unusable
           : o.severity == "advisory" ? Severity::advisory
                                      : Severity::note;
}

// Where the bench's results go, so that no loop is optimised away.
volatile uint64_t bench_sink;

// A command that takes either gauge modules or a layout file.
bool layout_or_modules(const Options &o, const char *command)
{
    // After these two tests exactly one of the sources is given, so the returned flag alone tells
    // the caller which to use: true for the layout, false for the modules.
    if (!o.layout.empty() && !o.modules.empty())
        throw Usage(std::string(command) + " takes gauge modules or --layout, not both");
    if (o.layout.empty() && o.modules.empty())
        throw Usage(std::string(command) + " takes one or more GAUGE.gau, or --layout FILE.toml");
    return !o.layout.empty();
}

// A layout's panel on the simulator, its variables set, then --set.
LayoutPanel open_layout_panel(const Options &o, Simulator &sim)
{
    const PanelLayout layout = read_panel_layout(o.layout);
    // The layout's values go in before the command line's, so a --set of the same variable
    // overrides the one in the file.
    for (const auto &[token, value] : layout.variables)
        sim.set(token, value);
    apply_sets(sim, o);
    return open_layout(layout, sim, o.scale, stderr);
}

// A fault of the layout file is its own one line, "FILE:LINE: what is wrong".
template <typename F> int reporting_layout_faults(F &&run)
{
    // The callback's return value becomes the exit status. Only LayoutError is caught, because its
    // text already carries the file and line and needs no prefix; any other exception goes on to
    // the caller.
    try {
        return run();
    } catch (const LayoutError &e) {
        fprintf(stderr, "%s\n", e.what());
        return EXIT_FAULT;
    }
}

// Whether two paths name one file: loading it twice would hand the host one
// module twice, already started.
bool same_file(const std::string &a, const std::string &b)
{
    // Fills info and returns true only when the file could be opened and queried; info must not be
    // read after a false.
    auto identity = [](const std::string &path, BY_HANDLE_FILE_INFORMATION &info) {
        // Access 0 asks for the file's attributes only, and all three share modes are allowed, so
        // the query can work while the file is open elsewhere or loaded as a module.
        HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION x, y;
    // Equal spellings match without touching the disk. Otherwise the volume serial number and both
    // halves of the file index must agree, so a relative path, an absolute path and a hard link to
    // one file all match. A path that cannot be opened matches only its own spelling, which leaves
    // the error to the attempt to load it.
    return a == b || (identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
                      x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow);
}

// Each module file loaded once, however often it is named.
class Modules {
public:
    // Returns the module already held for this file, or loads and keeps a new one. If the Module
    // constructor throws, the list stays as it was.
    Module &load(const std::string &path)
    {
        for (const auto &m : loaded_)
            if (same_file(m->path(), path))
                return *m;
        loaded_.push_back(std::make_unique<Module>(path));
        return *loaded_.back();
    }
    // The pointers are borrowed: they last only as long as this object, and a module loaded later
    // is not in a list taken earlier.
    std::vector<Module *> all() const
    {
        std::vector<Module *> out;
        for (const auto &m : loaded_)
            out.push_back(m.get());
        return out;
    }

private:
    // Held by pointer so that a Module stays at its address when the vector grows. References
    // given out by load() and the pointers in golden subjects depend on that.
    std::vector<std::unique_ptr<Module>> loaded_;
};

// A width of 0 in the given size means none was given, and the picture's own size is used. A 25 x
// 200 size at scale 0.5 becomes 13 x 100, since lround takes 12.5 away from zero. Neither side
// falls below one pixel, however small the scale.
Size size_at(const Image &own, Size given, double scale)
{
    const Size s = given.width ? given : Size{ own.width, own.height };
    return { std::max(1, int(lround(s.width * scale))), std::max(1, int(lround(s.height * scale))) };
}

// A layout's gauges with their modules loaded: a module that cannot be is
// the layout's fault, on the line that names it.
std::vector<std::pair<const LayoutGauge *, Module *>> layout_modules(const PanelLayout &layout, Modules &modules)
{
    // The pairs point into layout.gauges and into modules, so both must outlive the returned list.
    std::vector<std::pair<const LayoutGauge *, Module *>> out;
    for (const LayoutGauge &g : layout.gauges)
        try {
            out.push_back({ &g, &modules.load(g.path) });
        } catch (const Error &e) {
            throw LayoutError(layout.file + ":" + std::to_string(g.module_line) + ": " + e.what());
        }
    return out;
}

// compare --save: the modules' frames at each scale, or a layout's gauges' at
// each scale of the sizes it shows them at, from its starting values.
int save_golden_frames(const Options &o, const CompareOptions &c)
{
    // Declared before the subjects, which hold bare pointers to its modules, and kept alive until
    // save_golden has returned.
    Modules modules;
    std::vector<GoldenSubject> subjects;
    Simulator sim;
    if (o.layout.empty()) {
        // Every module is paired with every scale, so two modules at scales 1 and 2 make four
        // subjects. An empty given size makes size_at start from the module's own background.
        for (const std::string &path : o.modules) {
            Module &m = modules.load(path);
            for (double scale : c.scales)
                subjects.push_back({ &m, size_at(m.model().background(), {}, scale), scale });
        }
    } else {
        // The layout needs a name here because the pairs walked below point to its gauges.
        const PanelLayout layout = read_panel_layout(o.layout);
        for (const auto &[token, value] : layout.variables)
            sim.set(token, value);
        // A module shown by two gauges is loaded once but makes subjects for both, each from the
        // size its own gauge has in the layout.
        for (const auto &[gauge, module] : layout_modules(layout, modules))
            for (double scale : c.scales)
                subjects.push_back({ module, size_at(module->model().background(), gauge->size, scale), scale });
    }
    save_golden(o.save, subjects, sim.variables(), c.sweep, stdout);
    return 0;
}

// Every comparison's report, the summary, the sheet; the exit status.
int print_comparisons(const std::vector<GaugeComparison> &results, const Options &o, int tolerance)
{
    // Here beyond counts the states over the tolerance, states counts them all, and records sums
    // the record differences, which affect only the exit status.
    size_t beyond = 0, states = 0, records = 0;
    int largest = 0;
    for (size_t k = 0; k < results.size(); ++k) {
        if (k)
            printf("\n");
        beyond += print_comparison(results[k], tolerance, stdout);
        records += results[k].records_differing;
        for (const SizeComparison &s : results[k].sizes)
            for (const StateComparison &r : s.states)
                ++states, largest = std::max(largest, r.difference.largest);
    }
    const std::string all = counted(states, "state");
    // The order of the cases matters: a state beyond the tolerance decides first, and only then
    // does a nonzero largest difference mean "within the tolerance". With 12 states, 3 of them
    // beyond a tolerance of 2, the line reads "differ: 3 of 12 states beyond the tolerance of 2
    // levels".
    if (beyond && tolerance)
        printf("differ: %zu of %s beyond the tolerance of %s\n", beyond, all.c_str(),
               counted(size_t(tolerance), "level").c_str());
    else if (beyond)
        printf("differ: %zu of %s\n", beyond, all.c_str());
    else if (largest)
        printf("within the tolerance: %s, differing by up to %s\n", all.c_str(),
               counted(size_t(largest), "level").c_str());
    else
        printf("same: %s, no pixel differs\n", all.c_str());
    if (!o.out.empty()) {
        // A sheet without pixels means there was nothing to show. No file is written then, and a
        // line says so, as the user would otherwise look for one.
        const Image sheet = difference_sheet(results, tolerance, Font::embedded());
        if (sheet.pixels.empty()) {
            printf("no sheet: no state differs%s\n", tolerance ? " beyond the tolerance" : "");
        } else {
            write_png(sheet, o.out);
            printf("sheet: %s\n", o.out.c_str());
        }
    }
    // Differing records alone fail the command only under --fail-on-records; differing pixels fail
    // it once they pass the tolerance.
    return beyond || (o.fail_on_records && records) ? EXIT_FAULT : 0;
}

} // namespace

// The environment's value counts only when the whole text is a number above 0 and at most 3600.
// "2.5" gives 2.5 seconds, while "", "10s", "-1", "nan" and "inf" all fall back to 10.
double call_limit_seconds()
{
    constexpr double DEFAULT_SECONDS = 10.0;
    const char *given = getenv("PANELHOST_CALL_SECONDS");
    char *end = nullptr;
    const double seconds = given ? strtod(given, &end) : 0.0;
    return given && end != given && !*end && seconds > 0.0 && seconds <= 3600.0 ? seconds : DEFAULT_SECONDS;
}

int render(const Options &o)
{
    Simulator sim;
    apply_sets(sim, o);
    // One module, shown o.instances times on one panel; the loop below therefore runs over the
    // panel's gauges and not over modules.
    Panel shown({ o.gauge }, sim, o.instances, o.scale);
    shown.update();
    Image image = picture_of(shown);
    // The areas are drawn over the finished picture, each gauge's shifted by its place on the
    // panel.
    if (o.hotspots)
        for (size_t k = 0; k < shown.size(); ++k)
            draw_hotspots(image, shown.gauge(k), shown.place(k).x, shown.place(k).y);
    // The image is a separate picture by now, so the panel can close first, and a failure to write
    // the file cannot skip the closing.
    shown.close();
    write_png(image, o.out);
    return 0;
}

int click(const Options &o)
{
    // Any button text other than "right" or "middle" counts as left.
    MouseAction action = o.button == "right" ? MouseAction::Right
                         : o.button == "middle" ? MouseAction::Middle
                                                : MouseAction::Left;
    if (o.double_click) {
        if (action != MouseAction::Left)
            throw Usage("--double is a left double click only");
        action = MouseAction::LeftDouble;
    }
    Simulator sim;
    apply_sets(sim, o);
    Panel shown({ o.gauge }, sim);
    Gauge &gauge = shown.gauge(0);
    // The first update runs before the snapshots below, so that whatever the gauge sets or sends
    // on starting is not reported as an effect of the click.
    gauge.update();
    const auto before = sim.variables();
    const size_t events_before = sim.events().size();
    if (!gauge.click(o.x, o.y, action))
        printf("no area at %d %d fires for that action\n", o.x, o.y);
    // The event list only needs reading from the earlier count on: with 2 events before and 3
    // after, just the one at index 2 is printed.
    for (size_t k = events_before; k < sim.events().size(); ++k)
        printf("event %u value %u\n", unsigned(sim.events()[k].id), unsigned(sim.events()[k].value));
    const auto after = sim.variables();
    // Both snapshots are walked by one index, which relies on variables() listing the same
    // variables in the same order each time.
    for (size_t k = 0; k < after.size(); ++k)
        if (!(after[k].second == before[k].second))
            printf("variable %u value %s\n", unsigned(after[k].first), number_text(after[k].second).c_str());
    // A second update lets the gauge take in what the click changed before it is drawn.
    if (!o.out.empty()) {
        gauge.update();
        write_png(gauge.draw(), o.out);
    }
    shown.close();
    return 0;
}

int panel(const Options &o)
{
    if (layout_or_modules(o, "panel"))
        return reporting_layout_faults([&] {
            // The simulator is declared before the panel that runs on it, so it is destroyed after
            // it.
            Simulator sim;
            LayoutPanel shown = open_layout_panel(o, sim);
            shown.panel->update();
            // The picture takes the background's size, and draw_layout puts in both background and
            // gauges; the branch without a layout leaves the background transparent.
            Image image(shown.background.width, shown.background.height);
            draw_layout(shown, image, 0, 0);
            shown.panel->close();
            write_png(image, o.out);
            return 0;
        });
    Simulator sim;
    apply_sets(sim, o);
    Panel shown(o.modules, sim, 1, o.scale);
    shown.update();
    const Image image = picture_of(shown);
    shown.close();
    write_png(image, o.out);
    return 0;
}

int bench(const Options &o)
{
    if (layout_or_modules(o, "bench"))
        return reporting_layout_faults([&] {
            // The whole panel, as the view window draws it at every frame.
            Simulator sim;
            LayoutPanel benched = open_layout_panel(o, sim);
            const BenchResult r = bench_layout(benched, sim, o.frames);
            // The panel closes before the result is printed; the figures and the checksum are
            // already held in r.
            benched.panel->close();
            print_bench(r, stdout);
            bench_sink = r.checksum;
            return 0;
        });
    Simulator sim;
    apply_sets(sim, o);
    Panel benched(o.modules, sim, 1, o.scale);
    const BenchResult r = bench_gauges(benched, sim, o.frames);
    benched.close();
    print_bench(r, stdout);
    bench_sink = r.checksum;
    return 0;
}

int check(const Options &o)
{
    if (o.list) {
        list_rules(stdout);
        return 0;
    }
    if (o.modules.empty())
        throw Usage("check takes one or more GAUGE.gau, or --list");
    // This is the branch the child process takes. Without it, the child started below would start
    // another child in its turn.
    if (o.in_process)
        return check_modules(o.modules, stdout) ? EXIT_FAULT : 0;
    // The program runs itself again with --in-process, so a module that crashes or hangs takes
    // down the child and not this process. At the default call limit of 10 seconds the child gets
    // max(300, 60) = 300 seconds; a call limit of 120 raises that to 720.
    ChildCheck child;
    child.program = program_path();
    child.arguments = { "check", "--in-process" };
    // Only a backstop, and generous for the slowest machine: the checking
    // process's own watchdog ends a module's hanging call long before.
    child.limit_seconds = std::max(300.0, 6.0 * call_limit_seconds());
    return check_modules_apart(o.modules, stdout, child) ? EXIT_FAULT : 0;
}

// A pointer shows as the record it points into, so two builds of one module
// list alike exactly when they hand the host the same records.
int records(const Options &o)
{
    HMODULE handle = nullptr;
    try {
        // The error is caught only to put the module's path in front of its text.
        handle = load_library(o.gauge);
    } catch (const Error &e) {
        throw Error(o.gauge + ": " + e.what());
    }
    const Validation v = validate_loaded(handle, o.gauge, false);
    // The module is released before the listing is made, so list_records has to work from the
    // model alone and must not read the module's memory.
    FreeLibrary(handle);
    fputs(list_records(v.model).c_str(), stdout);
    // The listing is printed first, so even an unusable module shows its records before the error
    // ends the command.
    if (const Finding *f = v.first_unusable())
        throw Error(finding_line(o.gauge, *f));
    return 0;
}

int sweep(const Options &o)
{
    SweepOptions s;
    s.token = Simulator::token_of(o.token);
    s.from = o.from;
    s.to = o.to;
    s.steps = o.steps;
    s.columns = o.columns;
    // Tested before the module is loaded, so a mistyped name runs none of the module's code.
    if (!s.token)
        throw Error("--token: unknown variable '" + o.token + "'; the simulator knows " + Simulator::known_variables());
    Module module(o.gauge);
    const std::vector<Image> frames = sweep_frames(module, s);
    // The frames are finished images, so labelling and writing them no longer needs the module.
    module.close();
    const Font &font = Font::embedded();
    if (o.gif) {
        const std::vector<uint8_t> gif = encode_gif(labelled_frames(frames, s, font), GIF_FRAME_CENTISECONDS);
        FILE *file = open_file(o.out, "wb");
        // The write's result is kept until after the file is closed. The test below closes the
        // file even when the write fell short, and checks fclose too, because buffered bytes may
        // fail only then; a null file stops the test before fclose.
        const bool written = file && fwrite(gif.data(), 1, gif.size(), file) == gif.size();
        if (!file || fclose(file) != 0 || !written)
            throw Error(o.out + ": cannot write the GIF file");
    } else {
        write_png(contact_sheet(frames, s, font), o.out);
    }
    return 0;
}

int view(const Options &o)
{
    ViewOptions v;
    v.modules = o.modules;
    v.layout = o.layout;
    v.watch = o.watch;
    // Only giving both is refused here. With neither, the empty options go on to the viewer,
    // unlike the commands that use layout_or_modules.
    if (!v.layout.empty() && !v.modules.empty())
        throw Usage("view takes gauge modules or --layout, not both");
    v.trace = o.trace;
    v.hotspots = o.hotspots;
    v.seconds = o.seconds;
    return reporting_layout_faults([&] { return panelhost::view(v); });
}

int trial(const Options &o)
{
    // The first argument is the name for messages and the second the file to load, so a copied
    // module can be reported under its original's name.
    try_module(o.name_as.empty() ? o.gauge : o.name_as, o.gauge);
    return 0;
}

int cleanup(const Options &o)
{
    // The handle arrives as a 32-bit number and is widened to pointer size before the cast.
    remove_when_ended(reinterpret_cast<HANDLE>(uintptr_t(o.after)), o.gauge);
    return 0;
}

int calibrate(const Options &o)
{
    CalibrateOptions c;
    c.marks_file = o.marks;
    c.tolerance = o.tolerance;
    Module module(o.gauge);
    const Calibration result = panelhost::calibrate(module, c);
    // The sheet shows the calibration as measured and is written before either result is printed,
    // so --fit does not change it.
    if (!o.out.empty())
        write_png(calibration_sheet(result, Font::embedded()), o.out);
    if (!o.fit) {
        print_calibration(result, stdout);
        return result.within_tolerance() ? 0 : EXIT_FAULT;
    }
    // The fit fails only where even the fitted table leaves a mark off.
    const ScaleFit fit = fit_scale(result);
    print_fit(fit, stdout);
    // Needles without marks are skipped before n.worst is used as an index. The residual has a
    // sign, so its size is compared: with a tolerance of 1.0 degree, -1.4 fails and -0.8 passes.
    for (const NeedleFit &n : fit.needles)
        if (!n.marks.empty() && fabs(n.marks[n.worst].residual) > c.tolerance)
            return EXIT_FAULT;
    return 0;
}

// The panel is laid out and updated exactly as panel draws it; a gauge off
// the panel, which panel refuses, is one more finding here.
int audit(const Options &o)
{
    const bool from_layout = layout_or_modules(o, "audit");
    uint32_t colour = 0;
    // The colour is parsed before anything is loaded, and only when given; otherwise 0 stays in
    // colour and is not used.
    if (!o.background.empty() && !parse_colour(o.background, colour))
        throw Usage("--background takes a colour \"#RRGGBB\", not '" + o.background + "'");
    return reporting_layout_faults([&] {
        Simulator sim;
        LayoutPanel shown;
        std::vector<std::string> names;
        std::vector<int> lines;
        if (from_layout) {
            PanelLayout layout = read_panel_layout(o.layout);
            // Clearing the layout's background picture is what lets the requested colour take
            // effect in its place.
            if (!o.background.empty()) {
                layout.background.clear();
                layout.colour = colour;
            }
            for (const auto &[token, value] : layout.variables)
                sim.set(token, value);
            apply_sets(sim, o);
            shown = place_layout(layout, sim, o.scale);
            // Names and lines run parallel to the panel's gauges: entry k must describe gauge k,
            // since findings refer to a gauge by that index.
            for (const LayoutGauge &g : layout.gauges) {
                names.push_back(g.module);
                lines.push_back(g.line);
            }
        } else {
            apply_sets(sim, o);
            shown.panel = std::make_unique<Panel>(o.modules, sim, 1, o.scale);
            // Gauges side by side have no background of their own, so a plain picture of the
            // panel's size stands behind them. Their line number is 0, as no layout line names
            // them.
            shown.background = Image(shown.panel->width(), shown.panel->height(),
                                     o.background.empty() ? PANEL_COLOUR : colour);
            for (size_t k = 0; k < shown.panel->size(); ++k) {
                names.push_back(shown.panel->module_of(k).path());
                lines.push_back(0);
            }
        }
        shown.panel->update();
        AuditOptions options;
        if (o.min_target)
            options.min_target = o.min_target;
        const PanelAudit audit = audit_panel(shown, names, lines, options);
        const Severity least = least_failing(o);
        // The findings in panel order; gauges side by side each say ok when
        // they have none, as check does.
        bool fails = false;
        // One cursor walks the findings while k walks the gauges, which needs the findings sorted
        // by gauge. With findings for gauges 0, 2 and 2, gauge 0 prints one line, gauge 1 prints
        // "ok", and gauge 2 prints two.
        size_t next = 0;
        for (size_t k = 0; k < names.size(); ++k) {
            if (!from_layout && (next == audit.findings.size() || audit.findings[next].gauge != k))
                printf("%s: ok\n", names[k].c_str());
            for (; next < audit.findings.size() && audit.findings[next].gauge == k; ++next) {
                const PanelFinding &f = audit.findings[next];
                printf("%s\n", finding_line(o.layout, f).c_str());
                fails = fails || f.finding.rule->severity <= least;   // the graver, the earlier
            }
        }
        // A layout gets a single "ok" for the whole file, not one for each gauge.
        if (from_layout && audit.findings.empty())
            printf("%s: ok\n", o.layout.c_str());
        // Pushes the findings out before the sheet is written, so they come ahead of any error
        // that writing it may raise.
        fflush(stdout);
        if (!o.out.empty())
            write_png(audit_sheet(audit,
                                  (from_layout ? o.layout : std::string("gauges side by side")) +
                                      (o.background.empty() ? "" : " on " + o.background),
                                  Font::embedded()),
                      o.out);
        shown.panel->close();
        return fails ? EXIT_FAULT : 0;
    });
}

// Two builds drawn at the same states, or modules held against golden frames:
// a line per state, a summary, the sheet, and exit 1 where they differ.
int compare(const Options &o)
{
    CompareOptions c;
    // Without --scale the list of scales that CompareOptions starts with stays in force.
    if (!o.scales.empty())
        c.scales = o.scales;
    c.tolerance = o.levels;
    // Frames are kept only when a sheet will be drawn from them; otherwise the comparison need not
    // hold on to the pictures.
    c.keep_frames = !o.out.empty();
    if (!o.token.empty()) {
        SweepOptions s;
        s.token = Simulator::token_of(o.token);
        if (!s.token)
            throw Error("--token: unknown variable '" + o.token + "'; the simulator knows " +
                        Simulator::known_variables());
        s.from = o.from;
        s.to = o.to;
        s.steps = o.steps;
        c.sweep = s;
    }
    const bool golden_set = !o.save.empty() || !o.golden.empty();
    // The plain comparison takes exactly two modules and no layout. The golden forms have their
    // own rule, checked next, of modules or a layout but not both.
    if (!golden_set && (!o.layout.empty() || o.modules.size() != 2))
        throw Usage("compare takes OLD.gau NEW.gau, or --save or --golden DIR with gauge modules or --layout");
    if (golden_set)
        layout_or_modules(o, "compare");
    if (!o.golden.empty() && (!o.scales.empty() || c.sweep))
        throw Usage("--golden draws the states and sizes its golden frames name: no --scale or --token with it");
    if (!o.save.empty())
        return reporting_layout_faults([&] { return save_golden_frames(o, c); });
    if (!o.golden.empty())
        return reporting_layout_faults([&] {
            Modules modules;
            // Called only to load the layout's modules. The returned pairs are dropped at once, so
            // they may point into a temporary layout; the modules themselves stay in modules.
            if (!o.layout.empty())
                layout_modules(read_panel_layout(o.layout), modules);
            for (const std::string &path : o.modules)
                modules.load(path);
            return print_comparisons(hold_golden(o.golden, modules.all(), c.tolerance, c.keep_frames), o, c.tolerance);
        });
    Modules modules;
    // The reference stays good while the second module loads. If both arguments name one file,
    // both sides are the same Module, not a second load of it.
    Module &old_module = modules.load(o.modules[0]);
    return print_comparisons({ compare_modules(old_module, modules.load(o.modules[1]), c) }, o, c.tolerance);
}

// Every tool over the panel, on one page; one line on the terminal names
// the page and counts its findings, and whatever could not be read or loaded
// has its usual line besides.
int report(const Options &o)
{
    ReportOptions r;
    if (layout_or_modules(o, "report"))
        r.layout = o.layout;
    else
        r.modules = o.modules;
    r.golden = o.golden;
    r.tolerance = o.levels;
    const Report gathered = gather_report(r);
    const std::string page = report_html(gathered);
    const std::string out = o.out.empty() ? "report.html" : o.out;
    FILE *file = open_file(out, "wb");
    // As with the GIF, the result of the write is held until the file has been closed, and a
    // failed close counts as a failed write.
    const bool written = file && fwrite(page.data(), 1, page.size(), file) == page.size();
    if (!file || fclose(file) != 0 || !written)
        throw Error(out + ": cannot write the page");

    // A layout fault already begins with its own file and line and is printed bare; the faults
    // after it get the program's name in front.
    if (!gathered.fault.empty())
        fprintf(stderr, "%s\n", gathered.fault.c_str());
    for (const std::string *fault : { &gathered.panel_fault, &gathered.golden_fault })
        if (!fault->empty())
            fprintf(stderr, "panelhost: %s\n", fault->c_str());
    for (const ReportModule &m : gathered.modules)
        if (!m.fault.empty())
            fprintf(stderr, "panelhost: %s\n", m.fault.c_str());
    for (const ReportGauge &g : gathered.gauges)
        if (!g.fault.empty())
            fprintf(stderr, "panelhost: %s\n", g.fault.c_str());

    // Indexed by the severity's number: 0 unusable, 1 advisory, 2 note. A further severity would
    // need a larger array and a place in the summary line.
    size_t count[3] = {};
    bool fails = false;
    for (const ListedFinding &f : report_findings(gathered)) {
        ++count[int(f.finding.severity)];
        // The status comes from the listed findings, by the same <= rule as in audit: with
        // --severity advisory a page holding only notes returns 0.
        fails = fails || f.finding.severity <= least_failing(o);
    }
    printf("%s: %zu unusable, %zu advisory, %s\n", out.c_str(), count[0], count[1], counted(count[2], "note").c_str());
    return fails ? EXIT_FAULT : 0;
}

} // namespace panelhost::cli
