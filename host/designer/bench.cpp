// The bench: frames of a panel updated and drawn as the view window draws
// them, with every needle's variable moving along its scale at every frame,
// timed against a memcpy of the same pixels, and the time of each stage.
#include "designer.h"

#include <string.h>

#include <algorithm>

namespace panelhost {

namespace {

// Frames from one end of a needle's scale to the other; the sweep goes there
// and back, so no two frames in a row show one value.
constexpr int SWEEP_FRAMES = 90;

// A variable swept along the scale of the first needle that reads it.
struct Swept {
    MODULE_VAR_TOKEN token;
    double from, to;                  // the variable's values that show the scale's ends
};

std::vector<Swept> sweeps(Panel &panel, Simulator &sim)
{
    const auto start = sim.variables();
    std::vector<Swept> out;
    for (size_t k = 0; k < panel.size(); ++k)
        for (const ElementModel &e : panel.gauge(k).model().elements) {
            if (e.type != ELEMENT_TYPE_NEEDLE || !e.dynamic() || e.scale.empty() ||
                std::any_of(out.begin(), out.end(), [&](const Swept &s) { return s.token == e.token; }))
                continue;
            ValueDriver driver(panel.gauge(k), sim, e);
            const std::optional<double> from = driver.reach(e.scale.front().value),
                                        to = driver.reach(e.scale.back().value);
            if (from && to && *from != *to)
                out.push_back({ e.token, *from, *to });
        }
    for (const auto &[token, value] : start)
        sim.set(token, value);
    return out;
}

void sweep_to(Simulator &sim, const std::vector<Swept> &swept, int frame)
{
    const int k = frame % (2 * SWEEP_FRAMES);
    const double t = double(k < SWEEP_FRAMES ? k : 2 * SWEEP_FRAMES - k) / SWEEP_FRAMES;
    for (const Swept &s : swept)
        sim.set(s.token, s.from + (s.to - s.from) * t);
}

// Frames timed against memcpys of their pixels, a few of each in turn, so
// that what else the machine does weighs on both alike; draw_frame(f) draws
// frame f and presents it.
template <typename F> BenchResult timed(const Panel &panel, size_t pixels, int frames, F &&draw_frame)
{
    constexpr int TURN = 5;           // frames, then as many copies
    BenchResult r;
    r.frames = frames;
    r.gauges = panel.size();
    r.pixels = pixels;
    DrawProfile profile;
    std::vector<uint32_t> from(pixels, 1u), to(pixels);
    for (int f = 0; f < frames;) {
        const int turn = std::min(TURN, frames - f);
        draw_profile = &profile;
        const uint64_t ticks0 = processor_ticks();
        const double t0 = seconds_now();
        for (int k = 0; k < turn; ++k)
            draw_frame(f + k);
        r.draw_seconds += seconds_now() - t0;
        r.ticks += processor_ticks() - ticks0;
        draw_profile = nullptr;
        const double t1 = seconds_now();
        for (int k = 0; k < turn; ++k) {
            from[size_t(f + k) % pixels] += uint32_t(f + k);
            memcpy(to.data(), from.data(), pixels * sizeof(uint32_t));
        }
        r.copy_seconds += seconds_now() - t1;
        f += turn;
    }
    std::copy(std::begin(profile.ticks), std::end(profile.ticks), r.stage_ticks);
    r.checksum = to[size_t(frames) % pixels];
    return r;
}

// What reached the screen: the boxes drawn, copied onto it.
void present(Image &screen, const Image &picture, int x, int y, const std::vector<Box> &boxes)
{
    const StageTimer timer(STAGE_PRESENT);
    for (const Box &b : boxes) {
        const Box on_screen = { b.x + x, b.y + y, b.width, b.height };
        blit(screen, picture, x, y, false, &on_screen);
    }
}

} // namespace

BenchResult bench_layout(LayoutPanel &layout, Simulator &sim, int frames)
{
    Panel &panel = *layout.panel;
    const std::vector<Swept> swept = sweeps(panel, sim);
    Image picture(layout.background.width, layout.background.height), screen = picture;
    std::vector<Box> changed;
    BenchResult r = timed(panel, picture.pixels.size(), frames, [&](int f) {
        sweep_to(sim, swept, f);
        {
            const StageTimer timer(STAGE_UPDATE);
            panel.update();
        }
        changed.clear();
        draw_layout(layout, picture, 0, 0, changed);
        present(screen, picture, 0, 0, changed);
    });
    r.checksum += screen.pixels[screen.pixels.size() / 2];
    return r;
}

BenchResult bench_gauges(Panel &panel, Simulator &sim, int frames)
{
    const std::vector<Swept> swept = sweeps(panel, sim);
    size_t pixels = 0;
    for (size_t k = 0; k < panel.size(); ++k)
        pixels += size_t(panel.gauge(k).width()) * size_t(panel.gauge(k).height());
    // Each gauge in a frame of its own, shown side by side.
    Image screen(panel.width(), panel.height());
    std::vector<Box> changed;
    BenchResult r = timed(panel, pixels, frames, [&](int f) {
        sweep_to(sim, swept, f);
        for (size_t k = 0; k < panel.size(); ++k) {
            Gauge &g = panel.gauge(k);
            {
                const StageTimer timer(STAGE_UPDATE);
                g.update();
            }
            changed.clear();
            const Image &picture = g.draw(&changed);
            present(screen, picture, panel.place(k).x, panel.place(k).y, changed);
        }
    });
    r.checksum += screen.pixels[screen.pixels.size() / 2];
    return r;
}

void print_bench(const BenchResult &r, FILE *out)
{
    fprintf(out, "frames %d, gauges %zu, pixels per frame %zu, every needle moving\n", r.frames, r.gauges, r.pixels);
    fprintf(out, "update and draw: %.3f s, %.1f frames per second\n", r.draw_seconds, r.frames / r.draw_seconds);
    fprintf(out, "memcpy of the same pixels: %.6f s\n", r.copy_seconds);
    fprintf(out, "ratio: %.1f times the memcpy time\n", r.draw_seconds / r.copy_seconds);
    static const char *const NAMES[DRAW_STAGES] = { "update", "needle", "icon", "compose", "present" };
    uint64_t counted = 0;
    fprintf(out, "time by stage:");
    for (int s = 0; s < DRAW_STAGES; ++s) {
        fprintf(out, " %s %.0f %%,", NAMES[s], 100.0 * double(r.stage_ticks[s]) / double(std::max<uint64_t>(r.ticks, 1)));
        counted += r.stage_ticks[s];
    }
    fprintf(out, " the rest (the modules' draw routines) %.0f %%\n",
            100.0 * double(r.ticks - std::min(counted, r.ticks)) / double(std::max<uint64_t>(r.ticks, 1)));
}

} // namespace panelhost
