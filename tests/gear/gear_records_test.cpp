// The records of the landing-gear lever and the gear position indicator, read
// back from the built modules as the host reads them, and their routines
// called as the host calls them: header, element tree, value callbacks,
// mouse area list and the lever's click.
#include "panelhost.h"
#include "record_checks.h"
#include "gear_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using geartest::RecordingPanels;
using panelhost::word;
using support::LoadedModule;

namespace {

// What each gauge must hold, from its description.
struct Expected {
    // Loads the module and, less its last four characters, names the test run.
    const char *file;
    const char *name;
    gauge::Frame frame;
    UINT32 face_id;
    // Id of the picture for gear up; the icon's header must carry this id as its own.
    UINT32 first_image_id;
    UINT32 images;
};
// One row per gauge. Each TEST_P below runs once per row, so a rule written there has to hold for
// both the lever and the indicator.
const Expected GAUGES[] = {
    { gear_lever::MODULE_FILE, gear_lever::MODULE_NAME, gear_lever::FRAME, gear_lever::FACE.id, gear_lever::UP.id,
      gear_lever::ICON_IMAGES },
    { gear_pos::MODULE_FILE, gear_pos::MODULE_NAME, gear_pos::FRAME, gear_pos::FACE.id, gear_pos::UP.id,
      gear_pos::ICON_IMAGES },
};

// A nonzero answer for the recording services to give, so a routine is also exercised when its
// service fails.
const ERR SERVICE_FAILED = 0xFFFFFFFF;

class GearRecords : public ::testing::TestWithParam<Expected> { };

using support::all_zero;

TEST_P(GearRecords, HeaderNamesTheGaugeAndItsParts)
{
    const Expected &want = GetParam();
    LoadedModule module(want.file);
    // Fatal, because everything below reads through pointers into the loaded module.
    ASSERT_NE(module.handle(), nullptr) << want.file << " does not load";
    ASSERT_NE(module.linkage(), nullptr);
    // A null second entry means the module offers no gauge beyond the first.
    EXPECT_EQ(module.linkage()->gauge_table[1], nullptr);
    const GAUGEHDR &h = *module.header();
    support::expect_common_header_fields(h);
    EXPECT_STREQ(h.gauge_name, want.name);
    // Pins the frame itself: the next check follows whichever frame the row names, while the
    // lifecycle test below relies on the forwarding one.
    EXPECT_EQ(want.frame, gauge::Frame::forwarding);
    support::expect_frame_routines(h, want.frame);
    ASSERT_NE(h.elements_list, nullptr);
}

// The forwarding variant: every stage hands the root to the matching
// element-list service, whatever that service answers.
TEST_P(GearRecords, LifecycleRoutinesForwardTheRoot)
{
    LoadedModule module(GetParam().file);
    ASSERT_NE(module.handle(), nullptr);
    RecordingPanels panels;
    panels.answer = SERVICE_FAILED;
    // From here the module's service calls land in the recorder, so this has to come before any
    // routine is called.
    module.imports()->entry[0].panels = panels.table();
    const GAUGEHDR &h = *module.header();
    const HINSTANCE resources = module.handle();
    // Nonzero, so a forwarded argument can be told from the 0 expected of stages that take none.
    const UINT32 phase = 7;

    struct Stage {
        const void *routine;
        bool takes_argument;
        // Also the expected first value in the recorded call; stages without an argument keep 0
        // here.
        UINT32 argument;
        const char *service;
    };
    // Install must pass on the module handle and generate the phase. The draw routine is the one
    // whose service has another name, plot.
    const Stage stages[] = {
        { reinterpret_cast<const void *>(h.query_routine), false, 0, "query" },
        { reinterpret_cast<const void *>(h.install_routine), true, word(resources), "install" },
        { reinterpret_cast<const void *>(h.initialize_routine), false, 0, "initialize" },
        { reinterpret_cast<const void *>(h.update_routine), false, 0, "update" },
        { reinterpret_cast<const void *>(h.generate_routine), true, phase, "generate" },
        { reinterpret_cast<const void *>(h.draw_routine), false, 0, "plot" },
        { reinterpret_cast<const void *>(h.kill_routine), false, 0, "kill" },
    };
    for (const Stage &s : stages) {
        SCOPED_TRACE(s.service);
        ASSERT_NE(s.routine, nullptr);
        // Drops the previous stage's call, so the single entry checked below can only come from
        // this stage.
        panels.clear();
        // The words passed must match the routine's own parameter list, or the stack check below
        // would mean nothing.
        const panelhost::CheckedResult r = s.takes_argument ? panelhost::call_checked(s.routine, { s.argument })
                                                            : panelhost::call_checked(s.routine, {});
        EXPECT_EQ(r.stack_delta, 0);
        ASSERT_EQ(panels.calls().size(), 1u);
        EXPECT_EQ(panels.calls()[0].service, s.service);
        EXPECT_EQ(panels.calls()[0].root, module.root());
        EXPECT_EQ(panels.calls()[0].first, s.argument);
    }

    // The service callback hears every stage and does nothing with it.
    panels.clear();
    // The ids include a negative one, which goes in as 0xFFFFFFFF, and 99. The recorder was
    // cleared after the kill stage, so one service call for any id would leave an entry.
    for (int32_t id : { -1, 0, 4, 10, 12, 13, 99 })
        EXPECT_EQ(panelhost::call_checked(reinterpret_cast<const void *>(h.gauge_callback),
                                          { word(module.header()), uint32_t(id), 0 })
                      .stack_delta,
                  0);
    EXPECT_TRUE(panels.calls().empty());
}

TEST_P(GearRecords, FaceCarriesTheIconAlone)
{
    const Expected &want = GetParam();
    LoadedModule module(want.file);
    ASSERT_NE(module.handle(), nullptr);
    const auto *face = reinterpret_cast<const ELEMENT_STATIC_IMAGE *>(module.root());
    // The literal pins the number behind the named type, which the next check uses; the cast above
    // is right only for this type.
    EXPECT_EQ(face->header.element_type, 0u);
    support::expect_element_header(face->header, ELEMENT_TYPE_STATIC_IMAGE, want.face_id, { 0, 0 }, { 0, 0 },
                                   module.header());
    // The child list is an array of pointers ended by null: one icon, then the end. A missing list
    // must stop the test before it is indexed.
    ASSERT_NE(face->header.next_element, nullptr);
    EXPECT_NE(face->header.next_element[0], nullptr);
    EXPECT_EQ(face->header.next_element[1], nullptr);
    // No lifecycle routine has run in this test, so both pointers must still be as the module was
    // built.
    EXPECT_EQ(face->image_data, nullptr);
    EXPECT_EQ(face->host_data, nullptr);
}

TEST_P(GearRecords, IconShowsTwoImagesOfTheGearSelection)
{
    const Expected &want = GetParam();
    LoadedModule module(want.file);
    ASSERT_NE(module.handle(), nullptr);
    const ELEMENT_ICON &icon = *geartest::icon_of(module);
    EXPECT_EQ(icon.header.element_type, 4u);
    support::expect_element_header(icon.header, ELEMENT_TYPE_ICON, want.first_image_id, { 0, 0 }, { 0, 0 },
                                   module.header());
    // The icon is a leaf: it has no child list at all, not an empty one.
    EXPECT_EQ(icon.header.next_element, nullptr);
    // Compares the addresses of the lists, not their contents.
    EXPECT_NE(icon.header.failure_systems, module.root()->failure_systems) << "the two elements share a failure list";

    // As built, the record names its variable by id alone; pointer, type and both values stay
    // zero.
    EXPECT_EQ(icon.source_var.id, 331u);
    EXPECT_EQ(icon.source_var.var_ptr, nullptr);
    EXPECT_EQ(icon.source_var.var_type, 0u);
    EXPECT_TRUE(all_zero(icon.source_var.var_value));
    EXPECT_TRUE(all_zero(icon.source_var.var_old));
    EXPECT_NE(icon.update_cb, nullptr);
    EXPECT_EQ(icon.switch_type, 3u);
    // Checks the table's own count first, so the next line can't pass with both sides wrong in the
    // same way.
    EXPECT_EQ(want.images, 2u) << "up and down";
    EXPECT_EQ(icon.picture_count, want.images);
    EXPECT_EQ(icon.scroll_x, 0);
    EXPECT_EQ(icon.scroll_y, 0);
    // Pictures count from 0, so this is the gear-up image.
    EXPECT_EQ(icon.current_picture, 0u);
    EXPECT_TRUE(all_zero(icon.icon_value));
    EXPECT_EQ(icon.image_data, nullptr);
    EXPECT_EQ(icon.host_data, nullptr);
}

// Whatever the host stored comes back bit for bit, odd values included.
TEST_P(GearRecords, ValueCallbackPassesTheValueThrough)
{
    LoadedModule module(GetParam().file);
    ASSERT_NE(module.handle(), nullptr);
    ELEMENT_ICON &icon = *geartest::icon_of(module);
    const FLOAT64 values[] = { 0.0, 1.0, 0.5, -1.0, 2.0, -0.0, std::numeric_limits<FLOAT64>::quiet_NaN() };
    for (FLOAT64 v : values) {
        SCOPED_TRACE(v);
        // The test stands in for the host here, writing the value straight into the element the
        // callback is given.
        icon.source_var.var_value = v;
        panelhost::CheckedResult r =
            panelhost::call_checked(reinterpret_cast<const void *>(icon.update_cb), { word(&icon) }, true);
        EXPECT_EQ(r.stack_delta, 0);
        // Compares bytes because == would fail for NaN, which never equals itself, and would let
        // -0.0 come back as 0.0.
        EXPECT_EQ(std::memcmp(&r.st0, &v, sizeof v), 0) << "returned " << r.st0;
    }
}

INSTANTIATE_TEST_SUITE_P(Gear, GearRecords, ::testing::ValuesIn(GAUGES),
                         [](const ::testing::TestParamInfo<Expected> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot and extension must go: a nine-character name such as lever.dll
                             // gives substr(0, 5), lever. The results must differ between rows,
                             // since duplicate names are refused.
                             return std::string(info.param.file).substr(0, std::strlen(info.param.file) - 4);
                         });

const PIXBOX NO_BOX = { 0, 0, 0, 0 };
const gauge::Rect &CLICK_AREA = gear_lever::CLICK_AREA;
// The rectangle's right and bottom edges belong to it, while the box holds a width and height,
// hence the + 1: edges 10 and 19 give a width of 10.
const PIXBOX LEVER_BOX = { CLICK_AREA.left, CLICK_AREA.top, CLICK_AREA.right - CLICK_AREA.left + 1,
                           CLICK_AREA.bottom - CLICK_AREA.top + 1 };
const UINT32 LEFT_SINGLE = 0x20000000;

TEST(GearMouse, LeverHasOneLeftClickAreaOverTheLever)
{
    LoadedModule module(gear_lever::MODULE_FILE);
    ASSERT_NE(module.handle(), nullptr);
    // Only the second row has a box, a cursor, flags and a function; the rows around it must be
    // blank. The click test below takes its function from that row, index 1.
    support::expect_mouse_list(module.header()->mouse_rect,
                               {
                                   { 1, NO_BOX, -1, 0, false },
                                   { 2, LEVER_BOX, 5, LEFT_SINGLE, true },
                                   { 3, NO_BOX, -1, 0, false },
                                   { 0, NO_BOX, -1, 0, false },
                               });
}

TEST(GearMouse, IndicatorHasNoClickableArea)
{
    LoadedModule module(gear_pos::MODULE_FILE);
    ASSERT_NE(module.handle(), nullptr);
    support::expect_mouse_list_without_areas(module.header()->mouse_rect);
}

// The click ignores where and how it was fired, sends one toggle with value 0
// each time, and answers 0 even when the service reports a failure.
TEST(GearMouse, ClickSendsOneGearToggleEachTime)
{
    LoadedModule module(gear_lever::MODULE_FILE);
    ASSERT_NE(module.handle(), nullptr);
    RecordingPanels panels;
    module.imports()->entry[0].panels = panels.table();
    const void *click = reinterpret_cast<const void *>(module.header()->mouse_rect[1].mouse_function);

    struct Fired {
        PIXPOINT where;
        UINT32 flags;
        ERR answer;
    };
    // Points inside and outside the click area, with varied flags and service answers. All must
    // give the same single event and the same result 0.
    const Fired cases[] = {
        { { 25, 50 }, LEFT_SINGLE, 0 },
        { { 0, 0 }, 0, SERVICE_FAILED },
        { { -5, 1000 }, 0x80000000, 1 },
        { { 49, 99 }, 0xFFFFFFFF, 0 },
    };
    for (const Fired &c : cases) {
        SCOPED_TRACE(std::to_string(c.where.x) + "," + std::to_string(c.where.y));
        panels.clear();
        panels.answer = c.answer;
        // The routine receives the point's address, so a local copy is passed and must live until
        // the call returns.
        PIXPOINT where = c.where;
        panelhost::CheckedResult r = panelhost::call_checked(click, { word(&where), c.flags });
        EXPECT_EQ(r.stack_delta, 0);
        EXPECT_EQ(r.eax, 0u);
        ASSERT_EQ(panels.calls().size(), 1u);
        EXPECT_EQ(panels.calls()[0].service, "trigger_key_event");
        EXPECT_EQ(panels.calls()[0].first, 65570u);
        EXPECT_EQ(panels.calls()[0].second, 0u);
    }

    // Cleared once, then clicked twice at the same point with the same flags, so a routine that
    // remembered its last click and skipped a repeat would leave one call instead of two.
    panels.clear();
    PIXPOINT centre = { 25, 50 };
    panelhost::call_checked(click, { word(&centre), LEFT_SINGLE });
    panelhost::call_checked(click, { word(&centre), LEFT_SINGLE });
    EXPECT_EQ(panels.calls().size(), 2u) << "a repeated click must toggle again";
}

} // namespace
