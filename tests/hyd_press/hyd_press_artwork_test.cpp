// The hydraulic pressure gauge's bitmaps as the built module carries them:
// the stored format through the resource API, and the printed dial measured on
// the decoded face against the dial's description.
#include "bearings.h"
#include "bitmap_resource.h"
#include "hyd_press/hyd_press_dial.h"
#include "loaded_module.h"
#include "panelhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace hyd_press;

constexpr LANGID US_ENGLISH = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US); // 0x0409

class HydPressArtwork : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(module_.handle(), nullptr) << MODULE_FILE << " does not load"; }

    support::LoadedModule module_{ MODULE_FILE };
};

// On the unmarked arc between the 4 and the 0 tick, more than margin degrees from either.
bool in_unmarked_arc(double bearing, double margin)
{
    return support::in_arc(bearing, UNMARKED_FROM + margin, UNMARKED_TO - margin);
}

// ---------------------------------------------------------------- bitmaps as stored

TEST_F(HydPressArtwork, BitmapsStandUnderUsEnglishInTheirFormats)
{
    EXPECT_EQ(BITMAP_LANGUAGE, US_ENGLISH);
    EXPECT_EQ(support::bitmap_ids(module_.handle()), (std::set<UINT32>{ FACE.id, NEEDLE.id }))
        << "other bitmaps than its own";
    EXPECT_EQ(FACE.bits, 24);
    EXPECT_EQ(NEEDLE.bits, 8);
    for (const gauge::Bitmap &b : BITMAPS)
        support::expect_stored_bitmap(module_.handle(), b, US_ENGLISH);
}

// 8 bits with the 6 x 6 x 6 colour cube; only black (0) and white (215) used,
// in the shape of a bar with a pointed end.
TEST_F(HydPressArtwork, NeedleIsAWhiteBarOnTheColourCube)
{
    support::RawBitmap raw = support::raw_bitmap(module_.handle(), NEEDLE.id, US_ENGLISH);
    ASSERT_NE(raw.bytes, nullptr);
    ASSERT_EQ(raw.info().biBitCount, 8);
    const RGBQUAD *table = raw.colours();
    const int levels[6] = { 0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF };
    ASSERT_EQ(CUBE_LEVELS, 6);
    ASSERT_EQ(TABLE_ENTRIES, 256);
    for (int i = 0; i < TABLE_ENTRIES; ++i) {
        SCOPED_TRACE(i);
        const int g = i / 36, r = i / 6 % 6, b = i % 6;
        const bool cube = i < 216;
        EXPECT_EQ(table[i].rgbRed, cube ? levels[r] : 0);
        EXPECT_EQ(table[i].rgbGreen, cube ? levels[g] : 0);
        EXPECT_EQ(table[i].rgbBlue, cube ? levels[b] : 0);
    }
    EXPECT_EQ(WHITE_INDEX, 215);

    // Last lit column of each row of the bar (-1: none); the bar starts at BAR_TAIL.
    std::vector<int> last_column(size_t(NEEDLE.height), -1);
    for (const BarRows &b : BAR)
        last_column[size_t(b.top)] = last_column[size_t(b.bottom)] = b.last_column;
    const int width = NEEDLE.width, height = NEEDLE.height, stride = (width + 3) & ~3;
    const uint8_t *rows = raw.bytes + raw.info().biSize + TABLE_ENTRIES * sizeof(RGBQUAD);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t index = rows[size_t(height - 1 - y) * size_t(stride) + size_t(x)];
            const bool lit = x >= BAR_TAIL && x <= last_column[size_t(y)];
            ASSERT_EQ(index, lit ? WHITE_INDEX : 0) << "pixel (" << x << ", " << y << ")";
        }
    }
    // The bar: 8 rows, 6 to 13, its point reaching the last column.
    EXPECT_EQ(std::count(last_column.begin(), last_column.end(), -1), NEEDLE.height - 8);
    EXPECT_EQ(*std::max_element(last_column.begin(), last_column.end()), NEEDLE.width - 1);
}

// ---------------------------------------------------------------- the printed dial

class HydFace : public HydPressArtwork {
protected:
    void SetUp() override
    {
        HydPressArtwork::SetUp();
        ASSERT_NO_THROW(face_image_ = panelhost::load_bitmap(module_.handle(), FACE.id));
        needle_ = reinterpret_cast<const ELEMENT_NEEDLE *>(module_.dynamic_element());
    }
    uint32_t rgb(int x, int y) const { return face_image_.at(x, y) & 0xFFFFFF; }
    bool bright(int x, int y) const { return (rgb(x, y) & 0xFF) >= 0x80; }
    double radius(int x, int y) const { return std::hypot(x - PIVOT.x, y - PIVOT.y); }

    // Bright pixels between two radii from the pivot, grouped into ticks by
    // the angular gaps between them, in clockwise order from the middle of the
    // unmarked arc; each tick's bearing is the brightness-weighted mean of its
    // pixels'.
    std::vector<double> ticks_between(double inner, double outer) const
    {
        const double start = (UNMARKED_FROM + UNMARKED_TO) / 2;
        struct Lit {
            double along, weight; // clockwise from start
        };
        std::vector<Lit> lit;
        for (int y = 0; y < face_image_.height; ++y)
            for (int x = 0; x < face_image_.width; ++x)
                if (radius(x, y) >= inner && radius(x, y) <= outer && bright(x, y))
                    lit.push_back({ support::clockwise(start, support::bearing_of(PIVOT.x, PIVOT.y, x, y)),
                                    double(rgb(x, y) & 0xFF) });
        std::sort(lit.begin(), lit.end(), [](const Lit &a, const Lit &b) { return a.along < b.along; });
        std::vector<double> ticks;
        double sum = 0, weight = 0, last = 0;
        for (const Lit &p : lit) {
            if (weight > 0 && p.along - last > 2.0) {
                ticks.push_back(std::fmod(start + sum / weight, 360.0));
                sum = weight = 0;
            }
            sum += p.along * p.weight;
            weight += p.weight;
            last = p.along;
        }
        if (weight > 0)
            ticks.push_back(std::fmod(start + sum / weight, 360.0));
        return ticks;
    }

    panelhost::Image face_image_;
    const ELEMENT_NEEDLE *needle_ = nullptr;
};

TEST_F(HydFace, DiscOnATransparentSurround)
{
    ASSERT_EQ(face_image_.width, FACE.width);
    ASSERT_EQ(face_image_.height, FACE.height);
    EXPECT_TRUE(panelhost::black_holes(face_image_).empty()) << "pure black inside the disc";
    const panelhost::Bounds disc = panelhost::drawn_bounds(face_image_);
    EXPECT_EQ(disc.left, DISC_PIXELS.left);
    EXPECT_EQ(disc.right, DISC_PIXELS.right);
    EXPECT_EQ(disc.top, DISC_PIXELS.top);
    EXPECT_EQ(disc.bottom, DISC_PIXELS.bottom);
    for (int y = 0; y < FACE.height; ++y) {
        for (int x = 0; x < FACE.width; ++x) {
            const double r = std::hypot(x - DISC_X, y - DISC_Y); // the disc's own centre
            const uint32_t p = rgb(x, y);
            ASSERT_TRUE((r <= DISC_R - 0.75) <= (p != 0) && (r >= DISC_R + 0.75) <= (p == 0))
                << "not a disc at (" << x << ", " << y << ")";
            ASSERT_TRUE(p == 0 || (p >= DISC && (p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)))
                << "only the near-black disc and white marks, at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(rgb(PIVOT.x, PIVOT.y), DISC) << "the disc's colour at the pivot";
}

// Inside the ring of short ticks only the nine long ticks cross.
TEST_F(HydFace, LongTicksAtTheirBearings)
{
    const std::vector<double> ticks = ticks_between(LONG_TICK_INNER_R + 1, SHORT_TICK_INNER_R - 1.5);
    ASSERT_EQ(ticks.size(), size_t(LONG_TICKS));
    for (int i = 0; i < LONG_TICKS; ++i)
        EXPECT_LT(support::bearing_gap(ticks[size_t(i)], LONG_TICK_BEARING[i]), 1.0)
            << "tick " << i * LONG_TICK_STEP << " at " << ticks[size_t(i)];
}

// Near their outer ends all 41 ticks show; the short ones split each half unit
// into five nearly equal steps.
TEST_F(HydFace, ShortTicksDivideEachHalfUnitInFive)
{
    const std::vector<double> ticks = ticks_between(SHORT_TICK_INNER_R + 1.5, TICK_OUTER_R - 1);
    ASSERT_EQ(ticks.size(), 41u);
    ASSERT_EQ(TICKS, 41);
    const int steps = SHORT_PER_STEP + 1;
    ASSERT_EQ(steps, 5);
    for (int i = 0; i + 1 < LONG_TICKS; ++i) {
        const double step = support::clockwise(LONG_TICK_BEARING[i], LONG_TICK_BEARING[i + 1]) / steps;
        for (int k = 1; k <= steps; ++k) {
            const double b = ticks[size_t(steps * i + k)];
            EXPECT_LT(support::bearing_gap(b, LONG_TICK_BEARING[i] + k * step), 1.0)
                << "tick " << steps * i + k << " at " << b;
        }
    }
    // Nothing at all in the unmarked arc.
    for (double b : ticks)
        EXPECT_FALSE(in_unmarked_arc(b, 1.0)) << b;
}

// Each numeral and legend fills exactly its box, with a pixel of dark disc
// round it; each scale point lies on its lit tick.
TEST_F(HydFace, TypeInItsBoxes)
{
    std::vector<Type> boxes(std::begin(NUMERALS), std::end(NUMERALS));
    boxes.insert(boxes.end(), std::begin(TITLE), std::end(TITLE));
    boxes.insert(boxes.end(), std::begin(UNIT), std::end(UNIT));
    ASSERT_EQ(boxes.size(), 9u) << "0 to 4, HYD PRESS, PSI X1000";
    for (const Type &t : boxes) {
        SCOPED_TRACE(t.text);
        const gauge::Rect &b = t.ink;
        int left = FACE.width, right = -1, top = FACE.height, bottom = -1;
        for (int y = b.top - 1; y <= b.bottom + 1; ++y)
            for (int x = b.left - 1; x <= b.right + 1; ++x)
                if (bright(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, b.left);
        EXPECT_EQ(top, b.top);
        EXPECT_EQ(right, b.right);
        EXPECT_EQ(bottom, b.bottom);
    }
    for (UINT32 i = 0; i < needle_->nonlinearity_table_size; ++i) {
        const PIXPOINT pt = needle_->nonlinearity_table[i].pt;
        EXPECT_TRUE(bright(pt.x, pt.y)) << "scale point " << i << " is off its tick";
    }
}

} // namespace
