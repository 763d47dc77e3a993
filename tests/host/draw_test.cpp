// Drawing: the colour key, a needle turned about its pivot with no dark
// fringe from its transparent black surround, and arithmetic that holds for
// any place an int can give.
#include <gtest/gtest.h>
#include "panelhost.h"

#include <limits>

using panelhost::blit;
using panelhost::draw_needle;
using panelhost::Image;

namespace {

const uint32_t SOLID = 0xFF000000u;
const uint32_t BLACK = SOLID | 0x000000;
const uint32_t WHITE = SOLID | 0xFFFFFF;
const uint32_t RED = SOLID | 0xC02020;
const uint32_t GREY = SOLID | 0x808080;
const uint32_t BLUE = SOLID | 0x2040C0;

uint32_t alpha(uint32_t p) { return p >> 24; }
uint32_t rgb(uint32_t p) { return p & 0xFFFFFF; }

// A white bar along row 1 on a black surround, pivot (1, 1), pointing to +x.
Image bar_needle()
{
    Image n(9, 3, BLACK);
    for (int x = 0; x < 9; ++x)
        n.at(x, 1) = WHITE;
    return n;
}
const panelhost::Point BAR_OFS = { 1, 1 };
const panelhost::Point PIVOT = { 10, 10 };

} // namespace

TEST(Draw, ColourKeyLeavesPureBlackTransparentOnlyWithTheFlag)
{
    Image src(3, 1, BLACK);
    src.at(1, 0) = RED;
    src.at(2, 0) = SOLID | 0x010101;     // near black stays opaque
    Image keyed(3, 1, BLUE), plain(3, 1, BLUE);
    blit(keyed, src, 0, 0, true);
    blit(plain, src, 0, 0, false);
    EXPECT_EQ(keyed.pixels, (std::vector<uint32_t>{ BLUE, RED, SOLID | 0x010101 }));
    EXPECT_EQ(plain.pixels, src.pixels);
}

TEST(Draw, BlitClipsAtEveryEdge)
{
    Image src(4, 4, RED);
    for (PIXPOINT at : { PIXPOINT{ -3, -3 }, PIXPOINT{ 2, -3 }, PIXPOINT{ -3, 2 }, PIXPOINT{ 2, 2 }, PIXPOINT{ 9, 9 } }) {
        Image dst(3, 3, BLUE);
        blit(dst, src, at.x, at.y, true);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const bool covered = x >= at.x && x < at.x + 4 && y >= at.y && y < at.y + 4;
                EXPECT_EQ(dst.at(x, y), covered ? RED : BLUE) << at.x << "," << at.y << " pixel " << x << "," << y;
            }
    }
}

// Pointing right (bearing 90) the bitmap lands pixel for pixel with its inner
// point on the pivot; pointing up it stands on the pivot's column.
TEST(Draw, NeedleTurnsAboutItsInnerPointOntoThePivot)
{
    Image right(21, 21);
    draw_needle(right, bar_needle(), PIVOT, BAR_OFS, 90.0, true);
    for (int x = 0; x < 21; ++x) {
        EXPECT_EQ(right.at(x, 10), x >= 9 && x <= 17 ? WHITE : 0u) << "x " << x;
        EXPECT_EQ(alpha(right.at(x, 9)), 0u) << "x " << x;
    }
    Image up(21, 21);
    draw_needle(up, bar_needle(), PIVOT, BAR_OFS, 0.0, true);
    for (int y = 0; y < 21; ++y) {
        EXPECT_EQ(up.at(10, y), y >= 3 && y <= 11 ? WHITE : 0u) << "y " << y;
        EXPECT_EQ(alpha(up.at(11, y)), 0u) << "y " << y;
    }
}

// At an angle the edges are blended, and every pixel the needle touches keeps
// the needle's colour on a transparent image, and on a grey one lies between
// the grey and the needle: no pixel gets darker from the black surround.
TEST(Draw, TurnedNeedleIsSmoothWithoutDarkFringe)
{
    for (double degrees : { 30.0, 133.0, 251.5 }) {
        SCOPED_TRACE(degrees);
        Image clear(21, 21), grey(21, 21, GREY);
        draw_needle(clear, bar_needle(), PIVOT, BAR_OFS, degrees, true);
        draw_needle(grey, bar_needle(), PIVOT, BAR_OFS, degrees, true);
        int partial = 0, touched = 0;
        for (size_t i = 0; i < clear.pixels.size(); ++i) {
            const uint32_t a = alpha(clear.pixels[i]);
            if (a == 0)
                continue;
            ++touched;
            partial += a < 255;
            EXPECT_EQ(rgb(clear.pixels[i]), 0xFFFFFFu) << "pixel " << i;
            for (int shift : { 0, 8, 16 })
                EXPECT_GE((grey.pixels[i] >> shift) & 0xFF, 0x80u) << "pixel " << i;
        }
        EXPECT_GT(touched, 8);
        EXPECT_GT(partial, 0) << "edges are not anti-aliased";
    }
}

TEST(Draw, NeedleWithoutTheKeyDrawsItsBlackToo)
{
    Image out(21, 21);
    draw_needle(out, bar_needle(), PIVOT, BAR_OFS, 90.0, false);
    EXPECT_EQ(out.at(12, 9), BLACK);
    EXPECT_EQ(out.at(12, 10), WHITE);
}

// Pivots, offsets and bearings anywhere module data can put them: a needle
// wholly off the picture draws nothing, and one whose pivot and offset lie far
// out but land it on the picture draws exactly as it would from near by.
TEST(Draw, NeedleArithmeticHoldsForEveryPivotAndOffset)
{
    const int32_t MAX = INT32_MAX, MIN = INT32_MIN;
    const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    const double INF = std::numeric_limits<double>::infinity();
    Image close_by(20, 20, BLUE);
    draw_needle(close_by, bar_needle(), PIVOT, BAR_OFS, 90.0, true);
    struct Case {
        panelhost::Point pivot, ofs;
        double degrees;
        bool lands;                    // the needle lands where the near one does
    } cases[] = {
        { { MAX, MAX }, BAR_OFS, 90.0, false },
        { { MIN, MIN }, BAR_OFS, 0.0, false },
        { { MAX, MIN }, BAR_OFS, 225.0, false },
        { PIVOT, { MAX, MAX }, 45.0, false },
        { PIVOT, { MIN, 0 }, 270.0, false },
        { { MIN, MAX }, { MAX, MIN }, 1e300, false },
        { PIVOT, BAR_OFS, NOT_A_NUMBER, false },
        { PIVOT, BAR_OFS, INF, false },
        { { MAX, PIVOT.y }, { MAX - (PIVOT.x - BAR_OFS.x), BAR_OFS.y }, 90.0, true },
        { { PIVOT.x, MIN + 20 }, { BAR_OFS.x, MIN + 20 - (PIVOT.y - BAR_OFS.y) }, 90.0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y << " offset " << c.ofs.x << ","
                                        << c.ofs.y << " at " << c.degrees);
        Image dst(20, 20, BLUE);
        draw_needle(dst, bar_needle(), c.pivot, c.ofs, c.degrees, true);
        EXPECT_EQ(dst.pixels, c.lands ? close_by.pixels : Image(20, 20, BLUE).pixels);
    }
}

// Copies and blends placed anywhere an int reaches touch nothing off the picture.
TEST(Draw, BlitAndCompositeHoldForEveryPlace)
{
    const Image src(4, 4, RED);
    for (PIXPOINT at : { PIXPOINT{ INT32_MAX, 0 }, PIXPOINT{ INT32_MIN, INT32_MIN }, PIXPOINT{ 0, INT32_MAX },
                         PIXPOINT{ INT32_MIN + 1, INT32_MAX - 1 } }) {
        Image copied(3, 3, BLUE), blended(3, 3, BLUE);
        blit(copied, src, at.x, at.y, false);
        panelhost::composite(blended, src, at.x, at.y);
        EXPECT_EQ(copied.pixels, Image(3, 3, BLUE).pixels) << at.x << "," << at.y;
        EXPECT_EQ(blended.pixels, Image(3, 3, BLUE).pixels) << at.x << "," << at.y;
    }
}
