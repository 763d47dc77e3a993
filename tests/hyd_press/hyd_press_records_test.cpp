// The hydraulic pressure gauge's records read back from the built module as
// the host reads them, field by field, and its value callback called through
// the stack check, against the dial's description.
#include "bearings.h"
#include "panelhost.h"
#include "hyd_press/hyd_press_dial.h"
#include "loaded_module.h"
#include "record_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using panelhost::word;
using support::all_zero;

// GoogleTest builds a new fixture for each test, so module_ is constructed and the pointers are
// read again every time. SetUp goes from the linkage to the header and on to the two elements. Its
// fatal checks keep a test body from running on a null header or needle.
class HydPressRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(module_.handle(), nullptr) << hyd_press::MODULE_FILE << " does not load";
        ASSERT_NE(module_.linkage(), nullptr);
        header_ = module_.header();
        ASSERT_NE(header_, nullptr);
        ASSERT_EQ(module_.linkage()->gauge_table[1], nullptr);
        face_ = reinterpret_cast<ELEMENT_STATIC_IMAGE *>(module_.root());
        ASSERT_NE(face_->header.next_element, nullptr);
        // The cast checks nothing. FaceThenOneNeedle compares the element type; the other tests
        // take the needle layout as given.
        needle_ = reinterpret_cast<ELEMENT_NEEDLE *>(module_.dynamic_element());
        ASSERT_NE(needle_, nullptr);
    }

    // Owns the loaded module. The three raw pointers below own nothing and hold good only while it
    // stays loaded.
    support::LoadedModule module_{ hyd_press::MODULE_FILE };
    GAUGEHDR *header_ = nullptr;
    ELEMENT_STATIC_IMAGE *face_ = nullptr;
    ELEMENT_NEEDLE *needle_ = nullptr;
};

// ---------------------------------------------------------------- records

TEST_F(HydPressRecords, HeaderLeavesTheLifecycleToTheHost)
{
    EXPECT_EQ(header_->gauge_header_version, GAUGE_HEADER_VERSION);
    EXPECT_STREQ(header_->gauge_name, hyd_press::MODULE_NAME);
    // Pins the frame itself. The next check takes FRAME as its expectation, so alone it would
    // follow any change to the dial's description.
    EXPECT_EQ(hyd_press::FRAME, gauge::Frame::host_default);
    support::expect_frame_routines(*header_, hyd_press::FRAME);
    EXPECT_NE(header_->gauge_callback, nullptr);
    support::expect_common_header_fields(*header_);
}

TEST_F(HydPressRecords, FaceThenOneNeedle)
{
    const ELEMENT_HEADER &f = face_->header;
    support::expect_element_header(f, ELEMENT_TYPE_STATIC_IMAGE, hyd_press::FACE.id, { 0, 0 }, { 0, 0 }, header_);
    EXPECT_EQ(f.next_element[1], nullptr);
    EXPECT_EQ(face_->image_data, nullptr);

    const ELEMENT_HEADER &n = needle_->header;
    support::expect_element_header(n, ELEMENT_TYPE_NEEDLE, hyd_press::NEEDLE.id, hyd_press::PIVOT,
                                   hyd_press::NEEDLE_PIVOT, header_);
    EXPECT_EQ(n.next_element, nullptr);
    // Compares addresses, not contents: two equal lists pass, one shared list fails.
    EXPECT_NE(f.failure_systems, n.failure_systems) << "each element has a failure list of its own";

    EXPECT_EQ(needle_->source_var.id, HYDRAULIC_PRESSURE);
    EXPECT_EQ(needle_->source_var.var_ptr, nullptr);
    EXPECT_EQ(needle_->source_var.var_type, 0u);
    EXPECT_NE(needle_->update_cb, nullptr);
    EXPECT_EQ(needle_->max_degrees_per_tick, 0.0);
    EXPECT_EQ(needle_->image_data, nullptr);
}

TEST_F(HydPressRecords, MouseListHasNoChildArea) { support::expect_mouse_list_without_areas(header_->mouse_rect); }

// The needle stops on every long tick: one entry per tick, at the tick's inner
// end on its bearing, and never more than half a turn to the next entry.
TEST_F(HydPressRecords, ScaleHasAnEntryOnEveryLongTick)
{
    // Fatal, because the loop indexes the table up to LONG_TICKS and would read past a shorter
    // one.
    ASSERT_EQ(needle_->nonlinearity_table_size, UINT32(hyd_press::LONG_TICKS));
    const NONLINEARITY *scale = needle_->nonlinearity_table;
    for (int i = 0; i < hyd_press::LONG_TICKS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scale[i].value, i * hyd_press::LONG_TICK_STEP);
        EXPECT_EQ(scale[i].pt.x, hyd_press::SCALE[i].point.x);
        EXPECT_EQ(scale[i].pt.y, hyd_press::SCALE[i].point.y);
        EXPECT_EQ(scale[i].degrees, 0.0);
        const double b = panelhost::bearing({ hyd_press::PIVOT.x, hyd_press::PIVOT.y }, scale[i].pt);
        // The points are whole pixels. Rounding by half a pixel both ways moves a point 0.71
        // pixel, about 0.6 degrees at radius 64, so one degree leaves room for it.
        EXPECT_LT(support::bearing_gap(b, hyd_press::LONG_TICK_BEARING[i]), 1.0) << "point at " << b;
        const double r = std::hypot(scale[i].pt.x - hyd_press::PIVOT.x, scale[i].pt.y - hyd_press::PIVOT.y);
        EXPECT_GE(r, 64.0);
        EXPECT_LE(r, 72.0);
        // The first entry has no predecessor to measure from.
        if (i > 0) {
            EXPECT_LT(
                support::clockwise(panelhost::bearing({ hyd_press::PIVOT.x, hyd_press::PIVOT.y }, scale[i - 1].pt), b),
                180.0);
        }
    }
}

// ---------------------------------------------------------------- value callback

TEST_F(HydPressRecords, CallbackShowsThousandsOfPsiOnTheDial)
{
    const FLOAT64 inf = std::numeric_limits<FLOAT64>::infinity();
    const FLOAT64 k = hyd_press::PSF_PER_THOUSAND_PSI;
    // Covers points on the scale, both clamped ends and NaN. A NaN compares false with any bound,
    // so a clamp made of two plain comparisons would let it through.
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
        needle_->source_var.var_value = c.psf;
        // Copied after the input is stored, so that the comparison below sees the callback's
        // writes and not the test's own.
        ELEMENT_NEEDLE before = *needle_;
        panelhost::CheckedResult r =
            panelhost::call_checked(reinterpret_cast<const void *>(needle_->update_cb), { word(needle_) }, true);
        // A callback that left its argument for the caller to remove would show -4 here, one
        // 32-bit word.
        EXPECT_EQ(r.stack_delta, 0) << "the callback must remove its one argument";
        EXPECT_EQ(r.st0, c.shown);
        // Bytes are compared because a NaN input is unequal to itself as a number.
        EXPECT_EQ(std::memcmp(&before, needle_, sizeof before), 0) << "the callback wrote into its element";
    }
}

} // namespace
