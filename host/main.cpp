// panelhost: loads gauge modules as the simulator's panel system would and
// renders them, clicks them, lays several out on one panel, or measures how
// fast they update and draw. Prints one line naming the file and the fault
// when a module is broken, and exits non-zero.
#include "panelhost.h"
#include "command_line.h"
#include "tools.h"
#include "tools_main.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

using namespace panelhost;

namespace {

constexpr int DEFAULT_BENCH_FRAMES = 1000;
constexpr int PANEL_GAP = 8;              // pixels between gauges on a panel image

const char USAGE[] =
    "usage: panelhost render GAUGE.gau [--set TOKEN=VALUE]... [--instances N] [--hotspots] --out FILE.png\n"
    "       panelhost click GAUGE.gau X Y [--button left|right|middle] [--double] [--set ...] [--out FILE.png]\n"
    "       panelhost panel --out FILE.png [--set ...] GAUGE.gau...\n"
    "       panelhost bench [--frames N] GAUGE.gau...\n"
    "       panelhost check | sweep | view ...   (the designer's tools; run one alone for its usage)\n";

// One set of options serves every command. The parser accepts any option with any command, and a
// command ignores those it does not read: bench, for example, takes --out without writing a file.
struct Options {
    std::vector<std::string> positional;
    // Kept in command line order, so when a token is given twice the later value is set last.
    std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>> sets;
    std::string out;
    int instances = 1;
    int frames = DEFAULT_BENCH_FRAMES;
    MouseAction button = MouseAction::Left;
    bool dbl = false;
    bool hotspots = false;            // outline every child area
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the current option and moves the loop's own index past it, so
        // the value is not parsed again. Whatever follows is taken as it stands: in "--out
        // --double" the file name is "--double".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--set") {
            const std::string v = value();
            // Splits at the first equals sign: "12=3.5" gives eq 2, token text "12" and value text
            // "3.5".
            const size_t eq = v.find('=');
            if (eq == std::string::npos)
                throw Usage("--set takes TOKEN=VALUE, not '" + v + "'");
            o.sets.emplace_back(MODULE_VAR_TOKEN(whole_number(v.substr(0, eq), "--set token")),
                                real_number(v.substr(eq + 1), "--set value"));
        } else if (a == "--out") {
            o.out = value();
        } else if (a == "--instances") {
            o.instances = int(whole_number(value(), "--instances"));
            if (o.instances < 1)
                throw Usage("--instances must be at least 1");
        } else if (a == "--frames") {
            o.frames = int(whole_number(value(), "--frames"));
            if (o.frames < 1)
                throw Usage("--frames must be at least 1");
        } else if (a == "--button") {
            const std::string b = value();
            if (b == "left")
                o.button = MouseAction::Left;
            else if (b == "right")
                o.button = MouseAction::Right;
            else if (b == "middle")
                o.button = MouseAction::Middle;
            else
                throw Usage("--button is left, right or middle, not '" + b + "'");
        } else if (a == "--double") {
            o.dbl = true;
        } else if (a == "--hotspots") {
            o.hotspots = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only a double dash is refused. An argument such as "-5" falls through to the
            // positional list, so click hands it to whole_number as a coordinate.
            throw Usage("unknown option " + a);
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

// Commands call this before they build any gauge, so the first update already runs on the given
// values. An unknown token ends the command before any later value is set.
void apply_sets(Simulator &sim, const Options &o)
{
    for (const auto &s : o.sets) {
        if (!sim.has(s.first))
            throw Usage("--set: unknown variable token " + std::to_string(s.first));
        sim.set(s.first, s.second);
    }
}

// Images side by side, top aligned, transparent between them.
Image side_by_side(const std::vector<Image> &images)
{
    int width = 0, height = 0;
    for (const Image &i : images) {
        // The gap is added only once there is some width, so it stands between pictures and not
        // before the first. Widths 100 and 50 give 100 + 50 + 8 = 158, and the second picture
        // starts at x 108.
        width += i.width + (width ? PANEL_GAP : 0);
        height = std::max(height, i.height);
    }
    // The image is filled with 0, alpha included, so the space below a shorter picture stays
    // transparent too.
    Image panel(width, height);
    int x = 0;
    for (const Image &i : images) {
        blit(panel, i, x, 0, false);
        x += i.width + PANEL_GAP;
    }
    return panel;
}

std::string number_text(FLOAT64 v)
{
    // Fifteen significant digits print 0.1 as "0.1" without its binary rounding tail, so two
    // values that differ only beyond them print alike. The longest result is far below 64
    // characters.
    char buf[64];
    snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

int render(const Options &o)
{
    if (o.positional.size() != 1 || o.out.empty())
        throw Usage("render takes one GAUGE.gau and --out FILE.png");
    Module module(o.positional[0]);
    Simulator sim;
    apply_sets(sim, o);
    // Declared after the module and the simulator, so the gauges are destroyed before the two
    // objects they were built on.
    std::vector<std::unique_ptr<Gauge>> gauges;
    std::vector<Image> images;
    // All instances exist before the first one is updated, and they share one module and one
    // simulator.
    for (int k = 0; k < o.instances; ++k)
        gauges.push_back(std::make_unique<Gauge>(module, sim));
    for (auto &g : gauges) {
        g->update();
        images.push_back(g->draw());
        if (o.hotspots)
            draw_hotspots(images.back(), *g, module, 0, 0);
    }
    // Closing comes before writing, so an exception from close leaves no new picture behind.
    for (auto &g : gauges)
        g->close();
    write_png(side_by_side(images), o.out);
    return 0;
}

int click(const Options &o)
{
    if (o.positional.size() != 3)
        throw Usage("click takes GAUGE.gau X Y");
    const int x = int(whole_number(o.positional[1], "X")), y = int(whole_number(o.positional[2], "Y"));
    MouseAction action = o.button;
    // The default button is left, so --double works alone; with right or middle it is refused.
    if (o.dbl) {
        if (action != MouseAction::Left)
            throw Usage("--double is a left double click only");
        action = MouseAction::LeftDouble;
    }
    Module module(o.positional[0]);
    Simulator sim;
    apply_sets(sim, o);
    Gauge gauge(module, sim);
    gauge.update();
    // Both snapshots follow the first update, so what that update itself changes is not reported
    // as an effect of the click.
    const auto before = sim.variables();
    const size_t events_before = sim.events().size();
    // A click that hits nothing is a result, not a fault: the command goes on and still returns 0.
    if (!gauge.click(x, y, action))
        printf("no area at %d %d fires for that action\n", x, y);
    for (size_t k = events_before; k < sim.events().size(); ++k)
        printf("event %u value %u\n", unsigned(sim.events()[k].id), unsigned(sim.events()[k].value));
    const auto after = sim.variables();
    // Compares by position, which relies on variables() listing the same variables in the same
    // order both times.
    for (size_t k = 0; k < after.size(); ++k)
        if (!(after[k].second == before[k].second))
            printf("variable %u value %s\n", unsigned(after[k].first), number_text(after[k].second).c_str());
    if (!o.out.empty()) {
        // A second update lets the picture show what the click changed. The report is already
        // printed, so changes made by this update are not in it.
        gauge.update();
        write_png(gauge.draw(), o.out);
    }
    gauge.close();
    return 0;
}

// Several modules loaded side by side, one gauge instance of each on one
// simulator. Gauges are declared after modules so they go first.
struct Panel {
    std::vector<std::unique_ptr<Module>> modules;
    std::vector<std::unique_ptr<Gauge>> gauges;

    // Loads every module before creating the first gauge, so a module that fails to load stops the
    // command before any gauge exists. A path given twice is loaded as two Module objects.
    Panel(const std::vector<std::string> &paths, Simulator &sim)
    {
        for (const std::string &path : paths)
            modules.push_back(std::make_unique<Module>(path));
        for (auto &m : modules)
            gauges.push_back(std::make_unique<Gauge>(*m, sim));
    }
    void close()
    {
        for (auto &g : gauges)
            g->close();
    }
};

int panel(const Options &o)
{
    if (o.positional.empty() || o.out.empty())
        throw Usage("panel takes --out FILE.png and one or more GAUGE.gau");
    Simulator sim;
    apply_sets(sim, o);
    Panel shown(o.positional, sim);
    std::vector<Image> images;
    for (auto &g : shown.gauges) {
        g->update();
        images.push_back(g->draw());
    }
    shown.close();
    write_png(side_by_side(images), o.out);
    return 0;
}

// Only the difference between two calls has a meaning, as the counter's starting point is
// arbitrary.
double seconds_now()
{
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) / double(f.QuadPart);
}

// Where the bench's results go, so that no loop is optimised away.
volatile uint64_t bench_sink;

// Times two loops of the same frame count: updating and drawing every gauge, then copying as many
// pixels with memcpy as a yardstick. Gauges of 200 by 200 and 100 by 100 make 50000 pixels, so
// 200000 bytes a copy.
int bench(const Options &o)
{
    if (o.positional.empty())
        throw Usage("bench takes one or more GAUGE.gau");
    Simulator sim;
    apply_sets(sim, o);
    Panel benched(o.positional, sim);
    const auto &gauges = benched.gauges;
    size_t pixels = 0;
    for (const auto &g : gauges)
        pixels += size_t(g->width()) * size_t(g->height());

    uint64_t checksum = 0;
    const double t0 = seconds_now();
    for (int f = 0; f < o.frames; ++f)
        for (auto &g : gauges) {
            g->update();
            // Using one pixel of each picture makes the checksum depend on the drawing.
            checksum += g->draw().pixels[0];
        }
    const double draw_seconds = seconds_now() - t0;

    std::vector<uint32_t> from(pixels, uint32_t(checksum)), to(pixels);
    const double t1 = seconds_now();
    for (int f = 0; f < o.frames; ++f) {
        // Changes the source before each copy so that no two passes need be the same work. The
        // index wraps: with 50000 pixels, frame 50001 touches pixel 1.
        from[size_t(f) % pixels] += uint32_t(f);
        memcpy(to.data(), from.data(), pixels * sizeof(uint32_t));
    }
    const double copy_seconds = seconds_now() - t1;
    // Reads the destination so the copies have a use; the sum ends in the volatile sink.
    checksum += to[size_t(o.frames) % pixels];

    benched.close();
    printf("frames %d, gauges %zu, pixels per frame %zu\n", o.frames, gauges.size(), pixels);
    printf("update and draw: %.3f s, %.1f frames per second\n", draw_seconds, o.frames / draw_seconds);
    printf("memcpy of the same pixels: %.6f s\n", copy_seconds);
    printf("ratio: %.1f times the memcpy time\n", draw_seconds / copy_seconds);
    bench_sink = checksum;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    const std::string command = argv[1];
    // Tool commands get the untouched arguments before parse runs, since parse would refuse
    // options it does not know.
    if (is_tool_command(argv[1]))
        return run_tool(argc, argv);
    try {
        // Parsing precedes the choice of command, so a bad option is reported ahead of an unknown
        // command.
        const Options o = parse(argc, argv);
        if (command == "render")
            return render(o);
        if (command == "click")
            return click(o);
        if (command == "panel")
            return panel(o);
        if (command == "bench")
            return bench(o);
        throw Usage("unknown command " + command);
    } catch (const Usage &e) {
        // This handler stands before the general one because handlers are tried in order. A wrong
        // command line prints the usage text as well; other exceptions, such as Error, print one
        // line and return EXIT_FAULT.
        fprintf(stderr, "panelhost: %s\n%s", e.what(), USAGE);
        return EXIT_USAGE;
    } catch (const std::exception &e) {
        fprintf(stderr, "panelhost: %s\n", e.what());
        return EXIT_FAULT;
    }
}
