// Hotspot outlines: every child area's box, drawn as its one-pixel border in
// gauge pixels at the gauge's place on the picture, and nothing else.
#include "designer.h"

#include <gtest/gtest.h>

namespace {

using panelhost::Image;

constexpr uint32_t BLANK = 0xFF101010;

// The pixels an outline changed, row by row.
std::vector<std::pair<int, int>> changed(const Image &image)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != BLANK)
                out.emplace_back(x, y);
    return out;
}

TEST(DrawHotspots, OutlinesTheLeversBoxAtTheGaugesPlace)
{
    panelhost::Module module("OrvikGear_LeverXXX.gau");
    panelhost::Simulator sim;
    panelhost::Gauge gauge(module, sim);
    Image image(80, 120, BLANK);
    const int x0 = 10, y0 = 5;
    panelhost::draw_hotspots(image, module, x0, y0);
    // The lever's one child area: x 2, y 3, 48 wide, 97 high.
    const int left = x0 + 2, top = y0 + 3, right = left + 48 - 1, bottom = top + 97 - 1;
    std::vector<std::pair<int, int>> border;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool inside = x >= left && x <= right && y >= top && y <= bottom;
            if (inside && (x == left || x == right || y == top || y == bottom))
                border.emplace_back(x, y);
        }
    EXPECT_EQ(changed(image), border);
    gauge.close();
}

TEST(DrawHotspots, LeavesAGaugeWithoutChildAreasUntouched)
{
    panelhost::Module module("VellorOrvik_Airspeed.gau");
    panelhost::Simulator sim;
    panelhost::Gauge gauge(module, sim);
    Image image(gauge.width(), gauge.height(), BLANK);
    panelhost::draw_hotspots(image, module, 0, 0);
    EXPECT_TRUE(changed(image).empty());
    gauge.close();
}

} // namespace
