// Resampling: a keyed picture made smaller or larger keeps its colours at
// its edges (the key adds none), stays opaque inside, and by area keeps its
// coverage when shrinking.
#include <gtest/gtest.h>
#include "panelhost.h"

using panelhost::Image;
using panelhost::resample;

namespace {

constexpr uint32_t SOLID = 0xFF000000u;
constexpr uint32_t ORANGE = SOLID | 0xE08030;

// An orange block from (4, 3) to (15, 12) on a pure black surround.
Image block()
{
    Image im(20, 16, SOLID);
    for (int y = 3; y < 13; ++y)
        for (int x = 4; x < 16; ++x)
            im.at(x, y) = ORANGE;
    return im;
}

TEST(Resample, KeyedEdgesKeepTheirColourAndCoverage)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = { { 10, 8 }, { 7, 5 }, { 13, 16 }, { 20, 16 }, { 30, 24 }, { 60, 48 }, { 45, 9 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Image out = resample(block(), c.width, c.height, true);
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        const double fx = c.width / 20.0, fy = c.height / 16.0;
        double coverage = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const uint32_t p = out.at(x, y), a = p >> 24;
                coverage += a / 255.0;
                if (a == 0) {
                    EXPECT_EQ(p, 0u) << x << ", " << y;
                    continue;
                }
                // Partly covered pixels are orange, only less opaque.
                for (int shift : { 0, 8, 16 })
                    EXPECT_NEAR(int(p >> shift & 0xFF), int(ORANGE >> shift & 0xFF), 1) << x << ", " << y;
                // Well inside the block (a source pixel away from its edge), opaque.
                const double sx = (x + 0.5) / fx, sy = (y + 0.5) / fy;
                const double margin_x = 2.0 + 1.0 / fx, margin_y = 2.0 + 1.0 / fy;
                if (sx > 4 + margin_x && sx < 16 - margin_x && sy > 3 + margin_y && sy < 13 - margin_y) {
                    EXPECT_EQ(a, 255u) << x << ", " << y;
                }
            }
        if (fx <= 1.0 && fy <= 1.0) {
            EXPECT_NEAR(coverage, 120.0 * fx * fy, 0.02 * 120.0 * fx * fy);
        }
    }
}

TEST(Resample, WithoutTheKeyBlackIsAColour)
{
    const Image out = resample(block(), 10, 8, false);
    EXPECT_EQ(out.at(0, 0), SOLID);
    for (const uint32_t p : out.pixels)
        EXPECT_EQ(p >> 24, 255u);
}

TEST(Resample, SameSizeIsTheSamePicture)
{
    Image in = block();
    in.at(0, 0) = SOLID | 0x123456;
    EXPECT_EQ(resample(in, 20, 16, false).pixels, in.pixels);
}

} // namespace
