// The sweep: one gauge drawn at evenly spaced values of one variable, as a
// contact sheet with each frame's value beneath it, so the needle's travel
// over the whole dial shows at a glance.
#include "designer.h"

#include <math.h>

#include <algorithm>

namespace panelhost {

namespace {

constexpr uint32_t SHEET_BACKGROUND = 0xFF2A2D31;   // panel grey, opaque
constexpr uint32_t LABEL_COLOUR = 0xFFE8E8E8;
constexpr float LABEL_PIXELS = 16.0f;
constexpr int LABEL_HEIGHT = 22;      // the strip under each frame
constexpr int CELL_GAP = 8;

} // namespace

FLOAT64 sweep_value(const SweepOptions &o, int k)
{
    // The last frame is exactly the end value, whatever the rounding on the way.
    if (k == o.steps - 1)
        return o.to;
    return o.from + (o.to - o.from) * FLOAT64(k) / FLOAT64(o.steps - 1);
}

std::vector<Image> sweep_frames(Module &module, const SweepOptions &o)
{
    if (o.steps < 2)
        throw Error("a sweep needs at least 2 steps");
    Simulator sim;
    if (!sim.has(o.token))
        throw Error("unknown variable token " + std::to_string(o.token));
    Gauge gauge(module, sim);
    std::vector<Image> frames;
    for (int k = 0; k < o.steps; ++k) {
        sim.set(o.token, sweep_value(o, k));
        gauge.update();
        frames.push_back(gauge.draw());
    }
    gauge.close();
    return frames;
}

std::vector<Image> labelled_frames(const std::vector<Image> &frames, const SweepOptions &o, const Font &font)
{
    std::vector<Image> out;
    for (size_t k = 0; k < frames.size(); ++k) {
        const Image &f = frames[k];
        Image cell(f.width, f.height + LABEL_HEIGHT, SHEET_BACKGROUND);
        composite(cell, f, 0, 0);
        const std::string label = number(sweep_value(o, int(k)));
        font.draw(cell, label, (f.width - font.text_width(label, LABEL_PIXELS)) / 2, f.height + 2, LABEL_PIXELS,
                  LABEL_COLOUR);
        out.push_back(std::move(cell));
    }
    return out;
}

Image contact_sheet(const std::vector<Image> &frames, const SweepOptions &o, const Font &font)
{
    if (frames.empty())
        throw Error("a contact sheet needs at least one frame");
    const std::vector<Image> cells = labelled_frames(frames, o, font);
    const int n = int(cells.size());
    const int columns = o.columns > 0 ? std::min(o.columns, n) : int(ceil(sqrt(double(n))));
    const int rows = (n + columns - 1) / columns;
    const int cell_w = cells[0].width, cell_h = cells[0].height;
    Image sheet(CELL_GAP + columns * (cell_w + CELL_GAP), CELL_GAP + rows * (cell_h + CELL_GAP), SHEET_BACKGROUND);
    for (int k = 0; k < n; ++k)
        blit(sheet, cells[size_t(k)], CELL_GAP + (k % columns) * (cell_w + CELL_GAP),
             CELL_GAP + (k / columns) * (cell_h + CELL_GAP), false);
    return sheet;
}

} // namespace panelhost
