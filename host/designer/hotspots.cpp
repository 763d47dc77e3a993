// Hotspot outlines: every child mouse area of a gauge drawn as a magenta box,
// so a designer sees where clicks land (render --hotspots, view --hotspots).
#include "designer.h"

#include <algorithm>

namespace panelhost {

namespace {
constexpr uint32_t HOTSPOT_COLOUR = 0xFFFF00FF;   // magenta: on no gauge's face
}

namespace {

void outline(Image &image, const Model &model, int x0, int y0)
{
    // In 64 bits and clipped to the picture, so no box, however large, costs
    // more than the picture's own edges.
    auto row = [&](int64_t y, int64_t left, int64_t right) {
        if (y < 0 || y >= image.height)
            return;
        for (int64_t x = std::max<int64_t>(left, 0); x <= std::min<int64_t>(right, image.width - 1); ++x)
            image.at(int(x), int(y)) = HOTSPOT_COLOUR;
    };
    auto column = [&](int64_t x, int64_t top, int64_t bottom) {
        if (x < 0 || x >= image.width)
            return;
        for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, image.height - 1); ++y)
            image.at(int(x), int(y)) = HOTSPOT_COLOUR;
    };
    for (const MouseArea &a : model.mouse) {
        if (a.kind != MOUSE_RECT_CHILD || a.box.width <= 0 || a.box.height <= 0)
            continue;
        const int64_t left = int64_t(x0) + a.box.x, top = int64_t(y0) + a.box.y;
        const int64_t right = left + a.box.width - 1, bottom = top + a.box.height - 1;
        row(top, left, right);
        row(bottom, left, right);
        column(left, top, bottom);
        column(right, top, bottom);
    }
}

} // namespace

void draw_hotspots(Image &image, const Module &module, int x0, int y0) { outline(image, module.model(), x0, y0); }

void draw_hotspots(Image &image, const Gauge &gauge, int x0, int y0) { outline(image, gauge.shown_model(), x0, y0); }

} // namespace panelhost
