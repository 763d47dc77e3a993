// The hydraulic pressure gauge module read back as the host reads it: its
// records, its value callback called through the stack check, its bitmaps as
// stored, and the printed dial measured on the decoded face.
#include "bitmap_resource.h"
#include "panelhost.h"
#include "hyd_dial.h"
#include "record_checks.h"
#include "loaded_module.h"
#include "panelhost.h"
#include "panelhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using panelhost::word;

// MAKELANGID puts the sublanguage above ten bits of primary language: (1 << 10) | 9.
constexpr LANGID US_ENGLISH = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);   // 0x0409

// Loads the module and finds its header, face and needle for each test. HydFace below builds on it
// for the tests that measure the decoded picture.
class HydPress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(module_.handle(), nullptr) << hyd::MODULE_FILE << " does not load";
        ASSERT_NE(module_.linkage(), nullptr);
        header_ = module_.header();
        ASSERT_NE(header_, nullptr);
        // The table is null-terminated, so a null second slot shows that the module offers no
        // second gauge beside the one under test.
        ASSERT_EQ(module_.linkage()->gauge_table[1], nullptr);
        face_ = reinterpret_cast<ELEMENT_STATIC_IMAGE *>(module_.root());
        ASSERT_NE(face_->header.next_element, nullptr);
        needle_ = reinterpret_cast<ELEMENT_NEEDLE *>(module_.dynamic_element());
        ASSERT_NE(needle_, nullptr);
    }

    support::LoadedModule module_{ hyd::MODULE_FILE };
    GAUGEHDR *header_ = nullptr;
    ELEMENT_STATIC_IMAGE *face_ = nullptr;
    ELEMENT_NEEDLE *needle_ = nullptr;
};

// Looks at every byte of the object, padding included. It has to be given the record itself:
// handed a pointer, it would test the pointer's own bytes.
template <typename T>
bool all_zero(const T &record)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        if (bytes[i])
            return false;
    return true;
}

// ---------------------------------------------------------------- records

TEST_F(HydPress, HeaderLeavesTheLifecycleToTheHost)
{
    EXPECT_EQ(header_->gauge_header_version, GAUGE_HEADER_VERSION);
    EXPECT_STREQ(header_->gauge_name, "jorm_hydr");
    EXPECT_EQ(header_->query_routine, nullptr);
    EXPECT_EQ(header_->install_routine, nullptr);
    EXPECT_EQ(header_->initialize_routine, nullptr);
    EXPECT_EQ(header_->update_routine, nullptr);
    EXPECT_EQ(header_->generate_routine, nullptr);
    EXPECT_EQ(header_->draw_routine, nullptr);
    EXPECT_EQ(header_->kill_routine, nullptr);
    EXPECT_NE(header_->gauge_callback, nullptr);
    support::expect_common_header_fields(*header_);
}

TEST_F(HydPress, FaceThenOneNeedle)
{
    const ELEMENT_HEADER &f = face_->header;
    EXPECT_EQ(f.element_type, ELEMENT_TYPE_STATIC_IMAGE);
    EXPECT_EQ(f.resource_id, hyd::FACE_ID);
    // Each call covers a whole point, so both x and y must be zero.
    EXPECT_TRUE(all_zero(f.position) && all_zero(f.previous_position) && all_zero(f.ofs));
    // The child list ends with a null. SetUp found slot 0 filled, so a null here leaves the face
    // with one child.
    EXPECT_EQ(f.next_element[1], nullptr);
    EXPECT_EQ(face_->image_data, nullptr);

    const ELEMENT_HEADER &n = needle_->header;
    EXPECT_EQ(n.element_type, ELEMENT_TYPE_NEEDLE);
    EXPECT_EQ(n.resource_id, hyd::NEEDLE_ID);
    EXPECT_EQ(n.position.x, hyd::PIVOT.x);
    EXPECT_EQ(n.position.y, hyd::PIVOT.y);
    EXPECT_TRUE(all_zero(n.previous_position));
    // The pivot inside the 120 x 20 needle bitmap. NeedleIsAWhiteBarOnTheColourCube finds the bar
    // from column 31 to column 119 at its longest, so the needle reaches 18 pixels behind the
    // pivot and 70 ahead of it.
    EXPECT_EQ(n.ofs.x, 49);
    EXPECT_EQ(n.ofs.y, 9);
    EXPECT_EQ(n.next_element, nullptr);

    // These fields must hold the same in both elements; the trace names the element type when one
    // fails.
    for (const ELEMENT_HEADER *e : { &f, &n }) {
        SCOPED_TRACE(e->element_type);
        EXPECT_EQ(e->gauge_header, header_);
        EXPECT_EQ(e->previous_element, nullptr);
        // Fatal, because the next line reads the list's first entry.
        ASSERT_NE(e->failure_systems, nullptr);
        EXPECT_TRUE(all_zero(e->failure_systems[0]));
        EXPECT_EQ(e->image_flags, IMAGE_FLAGS_GAUGE);
        EXPECT_EQ(e->aircraft_special_instrumentation, 0u);
        EXPECT_EQ(e->reserved, 0u);
    }
    EXPECT_NE(f.failure_systems, n.failure_systems) << "each element has a failure list of its own";

    EXPECT_EQ(needle_->source_var.id, HYDRAULIC_PRESSURE);
    EXPECT_EQ(needle_->source_var.var_ptr, nullptr);
    EXPECT_EQ(needle_->source_var.var_type, 0u);
    EXPECT_NE(needle_->update_cb, nullptr);
    EXPECT_EQ(needle_->max_degrees_per_tick, 0.0);
    EXPECT_EQ(needle_->image_data, nullptr);
}

TEST_F(HydPress, MouseListHasNoChildArea)
{
    support::expect_mouse_list_without_areas(header_->mouse_rect);
}

// The needle stops on every long tick: one entry per tick, at the tick's inner
// end on its bearing, and never more than half a turn to the next entry.
TEST_F(HydPress, ScaleHasAnEntryOnEveryLongTick)
{
    ASSERT_EQ(needle_->nonlinearity_table_size, UINT32(hyd::LONG_TICKS));
    const NONLINEARITY *scale = needle_->nonlinearity_table;
    for (int i = 0; i < hyd::LONG_TICKS; ++i) {
        SCOPED_TRACE(i);
        // Compared exactly, without a tolerance: entry 3 must hold the same double as 3 *
        // LONG_TICK_VALUE_STEP.
        EXPECT_EQ(scale[i].value, i * hyd::LONG_TICK_VALUE_STEP);
        EXPECT_EQ(scale[i].degrees, 0.0);
        const double b = panelhost::bearing(hyd::PIVOT, scale[i].pt);
        EXPECT_LT(hyd::bearing_gap(b, hyd::LONG_TICK_BEARING[i]), 1.0) << "point at " << b;
        // The distance from pivot to scale point. The band of 64 to 72 pixels holds the point to
        // the inner end of its tick, which a bearing alone could not show.
        const double r = std::hypot(scale[i].pt.x - hyd::PIVOT.x, scale[i].pt.y - hyd::PIVOT.y);
        EXPECT_GE(r, 64.0);
        EXPECT_LE(r, 72.0);
        if (i > 0) {
            // The order of the arguments matters: clockwise() runs from the previous entry to this
            // one. An entry lying 30 degrees behind its predecessor would measure 330 and fail.
            EXPECT_LT(hyd::clockwise(panelhost::bearing(hyd::PIVOT, scale[i - 1].pt), b), 180.0);
        }
    }
}

// ---------------------------------------------------------------- value callback

TEST_F(HydPress, CallbackShowsThousandsOfPsiOnTheDial)
{
    const FLOAT64 inf = std::numeric_limits<FLOAT64>::infinity();
    const FLOAT64 k = hyd::PSF_PER_THOUSAND_PSI;
    // k / 2 to 4 * k walk the scale, and 4 * k + 1 lies just past its end. From there up to
    // infinity the dial must stay at 4, and negative or NaN input must give 0.
    const struct {
        FLOAT64 psf, shown;
    } cases[] = {
        { 0.0, 0.0 },
        { k / 2, 0.5 },
        { k, 1.0 },
        { 2 * k, 2.0 },
        { 3 * k, 3.0 },
        { 4 * k, 4.0 },
        { 4 * k + 1, 4.0 },
        { 1e300, 4.0 },
        { inf, 4.0 },
        { -1.0, 0.0 },
        { -inf, 0.0 },
        { std::numeric_limits<FLOAT64>::quiet_NaN(), 0.0 },
        { -std::numeric_limits<FLOAT64>::quiet_NaN(), 0.0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.psf);
        // Writes the input straight into the module's own record, where the callback is to find it
        // through its element argument.
        needle_->source_var.var_value = c.psf;
        ELEMENT_NEEDLE before = *needle_;
        // Passes the element's address as the single argument word. The final true asks for the
        // floating-point result, which is then read from st0.
        panelhost::CheckedResult r = panelhost::call_checked(reinterpret_cast<const void *>(needle_->update_cb),
                                                             { word(needle_) }, true);
        EXPECT_EQ(r.stack_delta, 0) << "the callback must remove its one argument";
        // An exact comparison, which a NaN result fails too, since NaN equals nothing.
        EXPECT_EQ(r.st0, c.shown);
        EXPECT_EQ(std::memcmp(&before, needle_, sizeof before), 0) << "the callback wrote into its element";
    }
}

// ---------------------------------------------------------------- bitmaps as stored

TEST_F(HydPress, BitmapsStandUnderUsEnglishInTheirFormats)
{
    // The last column is the size of the colour table: none for the 24-bit face, 256 entries for
    // the 8-bit needle.
    const struct {
        UINT32 id;
        LONG width, height;
        WORD bits;
        DWORD colours;
    } bitmaps[] = {
        { hyd::FACE_ID, 200, 200, 24, 0 },
        { hyd::NEEDLE_ID, 120, 20, 8, 256 },
    };
    for (const auto &b : bitmaps) {
        SCOPED_TRACE(b.id);
        // Compares the whole list, so a copy under a second language fails just as a missing one
        // does.
        EXPECT_EQ(support::bitmap_languages(module_.handle(), b.id), std::vector<LANGID>{ US_ENGLISH });
        support::RawBitmap raw = support::raw_bitmap(module_.handle(), b.id, US_ENGLISH);
        support::expect_plain_bitmap(raw, b.width, b.height, WORD(b.bits));
        // A fatal failure inside the helper returns from the helper alone. This stops the test
        // before the header of a bad bitmap is read.
        if (::testing::Test::HasFatalFailure())
            return;
        const BITMAPINFOHEADER &h = raw.info();
        // In a palette bitmap, biClrUsed 0 stands for the full table, 1 << 8 = 256 entries. At 24
        // bits 0 means no table, so the field is taken as it is.
        const DWORD table = b.colours ? (h.biClrUsed ? h.biClrUsed : 1u << b.bits) : h.biClrUsed;
        EXPECT_EQ(table, b.colours);
        // Bitmap rows are padded to a multiple of four bytes. The face needs 200 * 24 / 8 = 600
        // and the needle 120, so neither gains any padding.
        const DWORD row = (DWORD(b.width) * b.bits / 8 + 3) & ~3u;
        // Header, table and rows must account for every byte. With a 40-byte header the face takes
        // 40 + 600 * 200 = 120040 bytes and the needle 40 + 1024 + 120 * 20 = 3464.
        EXPECT_EQ(raw.size, h.biSize + table * sizeof(RGBQUAD) + row * DWORD(b.height));
    }
}

// 8 bits with the 6 x 6 x 6 colour cube; only black (0) and white (215) used,
// in the shape of a bar with a pointed end.
TEST_F(HydPress, NeedleIsAWhiteBarOnTheColourCube)
{
    support::RawBitmap raw = support::raw_bitmap(module_.handle(), hyd::NEEDLE_ID, US_ENGLISH);
    ASSERT_NE(raw.bytes, nullptr);
    // The code below depends on this depth: it reads 256 table entries and one byte per pixel.
    ASSERT_EQ(raw.info().biBitCount, 8);
    const RGBQUAD *table = raw.colours();
    const int levels[6] = { 0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF };
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        // Green changes slowest and blue fastest. Index 215 = 5 * 36 + 5 * 6 + 5 gives the top
        // level in all three, which is white; index 36 is the first step of green alone.
        const int g = i / 36, r = i / 6 % 6, b = i % 6;
        // The cube fills 6 * 6 * 6 = 216 entries; the 40 left over must be black.
        const bool cube = i < 216;
        EXPECT_EQ(table[i].rgbRed, cube ? levels[r] : 0);
        EXPECT_EQ(table[i].rgbGreen, cube ? levels[g] : 0);
        EXPECT_EQ(table[i].rgbBlue, cube ? levels[b] : 0);
    }

    // Last lit column of each row of the bar, rows 6 to 13; the bar starts at 31.
    const int last_column[20] = { -1, -1, -1, -1, -1, -1, 108, 112, 116, 119,
                                  119, 116, 112, 108, -1, -1, -1, -1, -1, -1 };
    // The stride equals the width because 120 is already a multiple of four.
    const int width = 120, height = 20, stride = 120;
    // Pixels follow the header and the 256 four-byte table entries directly.
    const uint8_t *rows = raw.bytes + raw.info().biSize + 256 * sizeof(RGBQUAD);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom up: the top row, y = 0, is the last one stored and starts at
            // byte 19 * 120 = 2280.
            const uint8_t index = rows[size_t(height - 1 - y) * stride + size_t(x)];
            // A last column of -1 makes the range empty, so rows above and below the bar must be
            // black throughout.
            const bool lit = x >= 31 && x <= last_column[y];
            ASSERT_EQ(index, lit ? 215 : 0) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// ---------------------------------------------------------------- the printed dial

class HydFace : public HydPress {
protected:
    // The base SetUp comes first, since decoding needs the module's handle. An exception from the
    // decoder becomes a fatal failure, and the test body does not run.
    void SetUp() override
    {
        HydPress::SetUp();
        ASSERT_NO_THROW(face_image_ = panelhost::load_bitmap(module_.handle(), hyd::FACE_ID));
    }
    // Drops the top byte, so that comparisons see the colour alone.
    uint32_t rgb(int x, int y) const { return face_image_.at(x, y) & 0xFFFFFF; }
    // One channel is enough, because the face is grey: DiscOnATransparentSurround checks that the
    // three are equal. Half brightness counts as lit, which leaves out the fainter edge pixels.
    bool bright(int x, int y) const { return (rgb(x, y) & 0xFF) >= 0x80; }
    double radius(int x, int y) const { return std::hypot(x - hyd::PIVOT.x, y - hyd::PIVOT.y); }

    // Bright pixels between two radii from the pivot, grouped into ticks by
    // the angular gaps between them, in clockwise order from the middle of the
    // unmarked arc; each tick's bearing is the brightness-weighted mean of its
    // pixels'.
    std::vector<double> ticks_between(double inner, double outer) const
    {
        // Angles are counted from a place without ticks, so that no tick is split where they wrap.
        // Averaged as plain bearings, pixels at 359 and 1 degree would give 180.
        const double start = (hyd::UNMARKED_FROM + hyd::UNMARKED_TO) / 2;
        struct Lit {
            double along, weight;     // clockwise from start
        };
        std::vector<Lit> lit;
        for (int y = 0; y < face_image_.height; ++y)
            for (int x = 0; x < face_image_.width; ++x)
                if (radius(x, y) >= inner && radius(x, y) <= outer && bright(x, y))
                    lit.push_back({ hyd::clockwise(start, panelhost::bearing(hyd::PIVOT, { x, y })),
                                    double(rgb(x, y) & 0xFF) });
        // The grouping below compares each pixel with the one before it, so it needs them in
        // angular order, not in the scan's row order.
        std::sort(lit.begin(), lit.end(), [](const Lit &a, const Lit &b) { return a.along < b.along; });
        std::vector<double> ticks;
        double sum = 0, weight = 0, last = 0;
        for (const Lit &p : lit) {
            // A gap over 2 degrees ends a tick. Equally bright pixels at 10.0, 10.8 and 14.0 give
            // one tick at 10.4 and begin another at 14.0. The weight test keeps the first pixel
            // from closing a tick that has not begun.
            if (weight > 0 && p.along - last > 2.0) {
                // Turns the mean back into a bearing: with start at 130, a mean of 300 along gives
                // 430, which wraps to 70.
                ticks.push_back(std::fmod(start + sum / weight, 360.0));
                sum = weight = 0;
            }
            sum += p.along * p.weight;
            weight += p.weight;
            last = p.along;
        }
        // No gap follows the last tick, so it is added here. When nothing was lit the weight is
        // still 0, which avoids the division and returns an empty list.
        if (weight > 0)
            ticks.push_back(std::fmod(start + sum / weight, 360.0));
        return ticks;
    }

    panelhost::Image face_image_;
};

TEST_F(HydFace, DiscOnATransparentSurround)
{
    // Fatal, because the loops below read a fixed 200 x 200 pixels.
    ASSERT_EQ(face_image_.width, 200);
    ASSERT_EQ(face_image_.height, 200);
    EXPECT_TRUE(panelhost::black_holes(face_image_).empty()) << "pure black inside the disc";
    const panelhost::Bounds disc = panelhost::drawn_bounds(face_image_);
    EXPECT_EQ(disc.left, 13);
    EXPECT_EQ(disc.right, 185);
    EXPECT_EQ(disc.top, 14);
    EXPECT_EQ(disc.bottom, 185);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The middle of the bounds above: (13 + 185) / 2 = 99 and (14 + 185) / 2 = 99.5.
            const double r = std::hypot(x - 99.0, y - 99.5);   // the disc's own centre
            const uint32_t p = rgb(x, y);
            // Between bools, a <= b reads as "a implies b". Within 85.5 pixels a point must be
            // drawn and from 87 outwards it must be black; the rim between may be either.
            ASSERT_TRUE((r <= 85.5) <= (p != 0) && (r >= 87.0) <= (p == 0))
                << "not a disc at (" << x << ", " << y << ")";
            // Red and green must each equal blue, so the lower bound holds every channel of a
            // drawn pixel at 4 or more.
            ASSERT_TRUE(p == 0 || (p >= 0x040404 && (p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)))
                << "only the near-black disc and white marks, at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(rgb(99, 99), 0x040404u) << "the disc's colour at the pivot";
}

// Inside the ring of short ticks only the nine long ticks cross.
TEST_F(HydFace, LongTicksAtTheirBearings)
{
    const std::vector<double> ticks = ticks_between(70.0, 73.5);
    // Fatal, because the loop indexes the ticks found. Two merged ticks or a stray mark change the
    // count.
    ASSERT_EQ(ticks.size(), size_t(hyd::LONG_TICKS));
    for (int i = 0; i < hyd::LONG_TICKS; ++i)
        EXPECT_LT(hyd::bearing_gap(ticks[size_t(i)], hyd::LONG_TICK_BEARING[i]), 1.0)
            << "tick " << i * hyd::LONG_TICK_VALUE_STEP << " at " << ticks[size_t(i)];
}

// Near their outer ends all 41 ticks show; the short ones split each half unit
// into five nearly equal steps.
TEST_F(HydFace, ShortTicksDivideEachHalfUnitInFive)
{
    const std::vector<double> ticks = ticks_between(76.5, 79.0);
    // Eight intervals between nine long ticks, five steps each, and the starting tick: 8 * 5 + 1 =
    // 41.
    ASSERT_EQ(ticks.size(), 41u);
    for (int i = 0; i + 1 < hyd::LONG_TICKS; ++i) {
        // Taken afresh for each interval, so the long ticks need not be evenly spaced.
        const double step = hyd::clockwise(hyd::LONG_TICK_BEARING[i], hyd::LONG_TICK_BEARING[i + 1]) / 5;
        for (int k = 1; k <= 5; ++k) {
            // Step k = 5 is the next long tick itself. The last index reached is 5 * 7 + 5 = 40,
            // the end of the list.
            const double b = ticks[size_t(5 * i + k)];
            EXPECT_LT(hyd::bearing_gap(b, hyd::LONG_TICK_BEARING[i] + k * step), 1.0)
                << "tick " << 5 * i + k << " at " << b;
        }
    }
    // Nothing at all in the unmarked arc.
    for (double b : ticks)
        EXPECT_FALSE(hyd::in_unmarked_arc(b, 1.0)) << b;
}

// Each numeral and legend fills exactly its box, with a pixel of dark disc
// round it; each scale point lies on its lit tick.
TEST_F(HydFace, TypeInItsBoxes)
{
    // Box edges are inclusive: the "1" from 85 to 86 is two pixels wide.
    const struct {
        const char *text;
        int left, top, right, bottom;
    } boxes[] = {
        { "0", 144, 124, 150, 133 }, { "1", 85, 156, 86, 165 }, { "2", 33, 96, 39, 105 },
        { "3", 90, 35, 96, 44 },     { "4", 149, 85, 156, 95 }, { "HYD", 84, 51, 111, 60 },
        { "PRESS", 77, 65, 118, 74 }, { "PSI", 95, 131, 105, 135 }, { "X1000", 90, 138, 111, 142 },
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.text);
        // Starts inside out, so a box without a lit pixel keeps right = -1 and fails.
        int left = 200, right = -1, top = 200, bottom = -1;
        // Scans one pixel beyond the box on each side. A lit pixel at x = 143 beside the "0" would
        // pull left to 143 and fail against 144.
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
    // Ties the module's scale table to the picture: each point the needle aims at must be lit on
    // the face.
    for (UINT32 i = 0; i < needle_->nonlinearity_table_size; ++i) {
        const PIXPOINT pt = needle_->nonlinearity_table[i].pt;
        EXPECT_TRUE(bright(pt.x, pt.y)) << "scale point " << i << " is off its tick";
    }
}

} // namespace
