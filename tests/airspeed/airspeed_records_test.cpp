// The airspeed indicator's records read back from the built module through
// LoadLibrary, as the simulator reads them, field by field; and its value
// callback called as the host calls it, with the stack checked.
#include "airspeed/airspeed_dial.h"
#include "bearings.h"
#include "panelhost.h"
#include "record_checks.h"
#include "loaded_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using support::LoadedModule;

namespace {

// Checks the data a built gauge module exposes, without opening it on a panel. The fixture loads
// the module and SetUp proves the chain from linkage to needle, so the test bodies can follow
// those pointers without checking them again. Expected values come from the airspeed constants or
// are written out as literals. The callback test writes to the needle record and then puts its
// value back to zero; the other tests only read.
class AirspeedRecords : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body. The order matters: root() is checked
    // before its next_element is read, and the needle comes last because it hangs below the root.
    void SetUp() override
    {
        ASSERT_NE(module.handle(), nullptr) << airspeed::MODULE_FILE << " does not load";
        ASSERT_NE(module.linkage(), nullptr);
        ASSERT_NE(module.header()->elements_list, nullptr);
        ASSERT_NE(module.root(), nullptr);
        ASSERT_NE(module.root()->next_element, nullptr);
        ASSERT_NE(module.dynamic_element(), nullptr);
    }
    // The cast relies on the header being the first member of ELEMENT_NEEDLE. It does not check
    // the element type; NeedleTurnsAboutItsPivotOnTokenSixtyOne does. The reference is writable
    // because the callback test stores input values through it.
    ELEMENT_NEEDLE &needle() const { return *reinterpret_cast<ELEMENT_NEEDLE *>(module.dynamic_element()); }

    // Constructed with the fixture object, so before SetUp runs, and anew for each test.
    LoadedModule module{ airspeed::MODULE_FILE };
};

using support::all_zero;

TEST_F(AirspeedRecords, HeaderNamesTheGaugeAndItsParts)
{
    // A null second entry ends the table after one gauge.
    EXPECT_EQ(module.linkage()->gauge_table[1], nullptr);
    const GAUGEHDR &h = *module.header();
    EXPECT_EQ(h.gauge_header_version, 800u);
    EXPECT_STREQ(h.gauge_name, airspeed::MODULE_NAME);
    support::expect_frame_routines(h, airspeed::FRAME);
    support::expect_common_header_fields(h);
}

TEST_F(AirspeedRecords, FaceIsTheRootWithTheNeedleAsItsOnlyChild)
{
    GAUGEHDR *gauge = module.header();
    const auto &face = *reinterpret_cast<const ELEMENT_STATIC_IMAGE *>(module.root());
    support::expect_element_header(face.header, ELEMENT_TYPE_STATIC_IMAGE, airspeed::FACE.id, { 0, 0 }, { 0, 0 },
                                   gauge);
    EXPECT_EQ(face.image_data, nullptr);
    EXPECT_EQ(face.host_data, nullptr);
    // Compares addresses: the child must be the very record that needle() returns, not an equal
    // one.
    EXPECT_EQ(face.header.next_element[0], &needle().header);
    EXPECT_EQ(face.header.next_element[1], nullptr);
    EXPECT_EQ(needle().header.next_element, nullptr);
    EXPECT_NE(face.header.failure_systems, needle().header.failure_systems) << "the elements share a failure list";
}

TEST_F(AirspeedRecords, NeedleTurnsAboutItsPivotOnTokenSixtyOne)
{
    const ELEMENT_NEEDLE &n = needle();
    support::expect_element_header(n.header, ELEMENT_TYPE_NEEDLE, airspeed::NEEDLE.id, airspeed::PIVOT,
                                   airspeed::NEEDLE_PIVOT, module.header());
    // A literal, so that a wrong token constant in a shared header cannot satisfy both sides.
    EXPECT_EQ(n.source_var.id, 61u);
    EXPECT_EQ(n.source_var.var_ptr, nullptr);
    EXPECT_EQ(n.source_var.var_type, 0u);
    EXPECT_TRUE(all_zero(n.source_var.var_value));
    EXPECT_TRUE(all_zero(n.source_var.var_old));
    EXPECT_NE(n.update_cb, nullptr);
    EXPECT_TRUE(all_zero(n.max_degrees_per_tick)) << "the needle has a turning-speed limit";
    EXPECT_TRUE(all_zero(n.needle_value));
    EXPECT_TRUE(all_zero(n.needle_degrees));
    EXPECT_EQ(n.image_data, nullptr);
    EXPECT_EQ(n.host_data, nullptr);
}

TEST_F(AirspeedRecords, ScaleHoldsTheEightPrintedPointsInOrder)
{
    const ELEMENT_NEEDLE &n = needle();
    // Both sizes are asserted because the loop indexes both tables up to 7; a shorter one would be
    // read past its end.
    ASSERT_EQ(n.nonlinearity_table_size, 8u);
    ASSERT_EQ(std::size(airspeed::SCALE), 8u);
    ASSERT_NE(n.nonlinearity_table, nullptr);
    // For entry 2, the point (346, 142) lies 146 right of and 58 above the pivot (200, 200), which
    // gives about 68.33 degrees clockwise from 12 o'clock, within 0.05 of the stated 68.3.
    for (size_t i = 0; i < 8; ++i) {
        const NONLINEARITY &e = n.nonlinearity_table[i];
        const airspeed::ScalePoint &want = airspeed::SCALE[i];
        EXPECT_EQ(e.pt.x, want.point.x) << "entry " << i;
        EXPECT_EQ(e.pt.y, want.point.y) << "entry " << i;
        EXPECT_EQ(e.value, want.value) << "entry " << i;
        EXPECT_TRUE(all_zero(e.degrees)) << "entry " << i;
        // The stated bearing is where the point lies from the pivot.
        EXPECT_NEAR(support::bearing_of(airspeed::PIVOT.x, airspeed::PIVOT.y, e.pt.x, e.pt.y), want.bearing, 0.05)
            << "entry " << i;
    }
    // The printed figures, 0 to 200 knots: the ends the needle is held to.
    EXPECT_EQ(n.nonlinearity_table[0].value, 0.0);
    EXPECT_EQ(n.nonlinearity_table[7].value, 200.0);
}

TEST_F(AirspeedRecords, MouseListHasNoClickableArea)
{
    support::expect_mouse_list_without_areas(module.header()->mouse_rect);
}

// Values as the host stores them, and what the dial must be given.
struct CallbackCase {
    // Used only in failure messages, so two cases may share a text.
    const char *what;
    FLOAT64 in;
    FLOAT64 out;
};
const FLOAT64 INF = std::numeric_limits<FLOAT64>::infinity();
// Negative zero compares equal to 0.0, so it is on the scale and keeps its sign, while the
// smallest negative double is below the scale and becomes plain 0.0. A NaN fails every ordered
// comparison, so a clamp testing only for below 0 and above 200 would let it through.
const CallbackCase CALLBACK_CASES[] = {
    { "below the scale", -5.0, 0.0 },
    { "zero", 0.0, 0.0 },
    { "negative zero", -0.0, -0.0 },
    { "between entries", 90.0, 90.0 },
    { "between entries", 125.0, 125.0 },
    { "top of the scale", 200.0, 200.0 },
    { "above the scale", 250.0, 200.0 },
    { "plus infinity", INF, 200.0 },
    { "minus infinity", -INF, 0.0 },
    { "not a number", std::numeric_limits<FLOAT64>::quiet_NaN(), 0.0 },
    { "largest double", std::numeric_limits<FLOAT64>::max(), 200.0 },
    { "most negative double", -std::numeric_limits<FLOAT64>::max(), 0.0 },
    { "smallest positive double", std::numeric_limits<FLOAT64>::denorm_min(),
      std::numeric_limits<FLOAT64>::denorm_min() },
    { "smallest negative double", -std::numeric_limits<FLOAT64>::denorm_min(), 0.0 },
};

TEST_F(AirspeedRecords, CallbackClampsToTheScaleAndPopsItsArgument)
{
    ELEMENT_NEEDLE &n = needle();
    for (const CallbackCase &c : CALLBACK_CASES) {
        // The callback receives only the element's address, so its input has to be placed in the
        // record first.
        n.source_var.var_value = c.in;
        const panelhost::CheckedResult r =
            panelhost::call_checked(reinterpret_cast<const void *>(n.update_cb), { panelhost::word(&n) }, true);
        // Zero means the callback removed its one argument itself; a routine that leaves this to
        // its caller would give another figure.
        EXPECT_EQ(r.stack_delta, 0) << c.what;
        // Bit for bit: -0.0 must stay negative zero, and no NaN may get through.
        EXPECT_EQ(std::memcmp(&r.st0, &c.out, sizeof(FLOAT64)), 0) << c.what << ": " << c.in << " gave " << r.st0;
    }
    // Restores the zero that NeedleTurnsAboutItsPivotOnTokenSixtyOne expects, should the module
    // still be loaded when that test runs.
    n.source_var.var_value = 0.0;
}

TEST_F(AirspeedRecords, CarriesTheVersionResource)
{
    // The version functions take a file path, not a module handle.
    char path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(module.handle(), path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    // VerQueryValueA returns pointers into info, so the buffer must outlive fixed and the texts
    // read below.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    // The high word is the major number and the low word the minor: 0x00010000 is 1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    const char *fields[][2] = { { "FileVersion", "1.0" },
                                { "ProductVersion", "1.0" },
                                { "ProductName", "Flightsimulator gauge" } };
    for (const auto &field : fields) {
        char *text = nullptr;
        // The block name is the language, 0409 for US English, followed by the code page, 04b0 for
        // Unicode (1200). Strings stored under another pair would not be found.
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + field[0];
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void **>(&text), &length)) << field[0];
        EXPECT_STREQ(text, field[1]);
    }
}

} // namespace
