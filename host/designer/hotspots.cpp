// Hotspot outlines: every child mouse area of a gauge drawn as a magenta box,
// so a designer sees where clicks land (render --hotspots, view --hotspots).
#include "designer.h"

namespace panelhost {

namespace {
constexpr uint32_t HOTSPOT_COLOUR = 0xFFFF00FF;   // magenta: on no gauge's face
}

void draw_hotspots(Image &image, const Module &module, int x0, int y0)
{
    auto dot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.at(x, y) = HOTSPOT_COLOUR;
    };
    for (const MOUSERECT *r = module.header()->mouse_rect; r && r->rect_type != MOUSE_RECT_EOL; ++r) {
        if (r->rect_type != MOUSE_RECT_CHILD)
            continue;
        const PIXBOX &b = r->relative_box;
        for (int i = 0; i < b.width; ++i) {
            dot(x0 + b.x + i, y0 + b.y);
            dot(x0 + b.x + i, y0 + b.y + b.height - 1);
        }
        for (int j = 0; j < b.height; ++j) {
            dot(x0 + b.x, y0 + b.y + j);
            dot(x0 + b.x + b.width - 1, y0 + b.y + j);
        }
    }
}

} // namespace panelhost
