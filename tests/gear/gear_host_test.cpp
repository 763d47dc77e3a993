// The lever and the indicator together through the panel host, as a pilot
// meets them: clicks on the lever toggle the simulator's gear, and at the
// next update both gauges draw the matching pictures.
#include "gear_support.h"
#include "panelhost.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using panelhost::Gauge;
using panelhost::Image;
using panelhost::Module;
using panelhost::MouseAction;
using panelhost::Simulator;

namespace {

const UINT32 LEVER_FACE = gear_lever::FACE.id, LEVER_UP = gear_lever::UP.id, LEVER_DOWN = gear_lever::DOWN.id;
const UINT32 POS_FACE = gear_pos::FACE.id, POS_UP = gear_pos::UP.id, POS_DOWN = gear_pos::DOWN.id;
const FLOAT64 GEAR_UP = 0.0, GEAR_DOWN = 1.0;
const UINT32 GEAR_TOGGLE_EVENT = 65570;
// The lever's click area, and a point well inside.
const int BOX_LEFT = gear_lever::CLICK_AREA.left, BOX_TOP = gear_lever::CLICK_AREA.top;
const int BOX_RIGHT = gear_lever::CLICK_AREA.right, BOX_BOTTOM = gear_lever::CLICK_AREA.bottom;
const int LEVER_X = 25, LEVER_Y = 50;

// What the host must draw for an icon image over the face: the image where it
// is not pure black, else the face where it is not, else nothing.
Image composed(const Module &module, UINT32 face_id, UINT32 image_id)
{
    const Image face = panelhost::load_bitmap(module.handle(), face_id);
    const Image image = panelhost::load_bitmap(module.handle(), image_id);
    Image out(face.width, face.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        if (!panelhost::is_black(image.pixels[i]))
            out.pixels[i] = image.pixels[i];
        else if (!panelhost::is_black(face.pixels[i]))
            out.pixels[i] = face.pixels[i];
    }
    return out;
}

::testing::AssertionResult shows(const Image &drawn, const Image &expected)
{
    if (drawn.width != expected.width || drawn.height != expected.height)
        return ::testing::AssertionFailure() << "drawn " << drawn.width << "x" << drawn.height << ", expected "
                                             << expected.width << "x" << expected.height;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.at(x, y) != expected.at(x, y))
                return ::testing::AssertionFailure()
                    << std::hex << "pixel (" << std::dec << x << ", " << y << ") is " << std::hex << drawn.at(x, y)
                    << ", expected " << expected.at(x, y);
    return ::testing::AssertionSuccess();
}

class GearPanel : public ::testing::Test {
protected:
    GearPanel() { sim.set(GEAR_HANDLE_POSITION, GEAR_UP); }

    // Both gauges show the gear up (true) or down (false).
    void expect_both_show(bool up)
    {
        EXPECT_TRUE(shows(lever.draw(), composed(lever_module, LEVER_FACE, up ? LEVER_UP : LEVER_DOWN)))
            << "lever " << (up ? "up" : "down");
        EXPECT_TRUE(shows(pos.draw(), composed(pos_module, POS_FACE, up ? POS_UP : POS_DOWN)))
            << "indicator " << (up ? "red bar" : "green arrows");
    }

    void update_both()
    {
        lever.update();
        pos.update();
    }

    Simulator sim;
    Module lever_module{ gear_lever::MODULE_FILE };
    Module pos_module{ gear_pos::MODULE_FILE };
    Gauge lever{ lever_module, sim };
    Gauge pos{ pos_module, sim };
};

TEST_F(GearPanel, ClickTogglesTheGearAndBothGaugesFollowAtTheNextUpdate)
{
    update_both();
    expect_both_show(true);

    ASSERT_TRUE(lever.click(LEVER_X, LEVER_Y, MouseAction::Left));
    ASSERT_EQ(sim.events().size(), 1u);
    EXPECT_EQ(sim.events()[0].id, GEAR_TOGGLE_EVENT);
    EXPECT_EQ(sim.events()[0].value, 0u);
    EXPECT_EQ(sim.get(GEAR_HANDLE_POSITION), GEAR_DOWN);
    expect_both_show(true); // the picture follows the variable, not the click
    update_both();
    expect_both_show(false);

    ASSERT_TRUE(lever.click(LEVER_X, LEVER_Y, MouseAction::Left));
    ASSERT_EQ(sim.events().size(), 2u);
    EXPECT_EQ(sim.events()[1].id, GEAR_TOGGLE_EVENT);
    EXPECT_EQ(sim.events()[1].value, 0u);
    update_both();
    expect_both_show(true);
}

TEST_F(GearPanel, TwoQuickClicksSendTwoToggles)
{
    EXPECT_TRUE(lever.click(LEVER_X, LEVER_Y, MouseAction::Left));
    EXPECT_TRUE(lever.click(LEVER_X, LEVER_Y, MouseAction::Left));
    ASSERT_EQ(sim.events().size(), 2u);
    for (const panelhost::KeyEvent &e : sim.events()) {
        EXPECT_EQ(e.id, GEAR_TOGGLE_EVENT);
        EXPECT_EQ(e.value, 0u);
    }
    EXPECT_EQ(sim.get(GEAR_HANDLE_POSITION), GEAR_UP);
}

// One pixel either side of each edge of the box, and the other mouse actions.
TEST_F(GearPanel, OnlyALeftSingleClickInsideTheBoxFires)
{
    struct Case {
        int x, y;
        bool inside;
    };
    const Case edges[] = {
        { BOX_LEFT - 1, LEVER_Y, false },     { BOX_LEFT, LEVER_Y, true },
        { BOX_RIGHT, LEVER_Y, true },         { BOX_RIGHT + 1, LEVER_Y, false },
        { LEVER_X, BOX_TOP - 1, false },      { LEVER_X, BOX_TOP, true },
        { LEVER_X, BOX_BOTTOM, true },        { LEVER_X, BOX_BOTTOM + 1, false },
        { BOX_LEFT, BOX_TOP, true },          { BOX_RIGHT, BOX_BOTTOM, true },
        { BOX_LEFT - 1, BOX_TOP - 1, false }, { BOX_RIGHT + 1, BOX_BOTTOM + 1, false },
    };
    for (const Case &c : edges) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        const size_t before = sim.events().size();
        EXPECT_EQ(lever.click(c.x, c.y, MouseAction::Left), c.inside);
        EXPECT_EQ(sim.events().size(), before + (c.inside ? 1 : 0));
        EXPECT_EQ(lever.cursor_at(c.x, c.y), c.inside ? CURSOR_HAND : CURSOR_NONE);
    }

    sim.set(GEAR_HANDLE_POSITION, GEAR_UP);
    const size_t before = sim.events().size();
    for (MouseAction other : { MouseAction::Right, MouseAction::Middle, MouseAction::LeftDouble }) {
        EXPECT_FALSE(lever.click(LEVER_X, LEVER_Y, other)) << int(other);
        EXPECT_FALSE(lever.click(BOX_LEFT, BOX_TOP, other)) << int(other);
    }
    EXPECT_EQ(sim.events().size(), before);
    EXPECT_EQ(sim.get(GEAR_HANDLE_POSITION), GEAR_UP);
}

// The indicator only draws: no click fires anywhere, and the cursor never changes.
TEST_F(GearPanel, IndicatorIgnoresTheMouse)
{
    for (int y = 0; y < pos.height(); y += 3)
        for (int x = 0; x < pos.width(); x += 3) {
            EXPECT_FALSE(pos.click(x, y, MouseAction::Left));
            EXPECT_EQ(pos.cursor_at(x, y), CURSOR_NONE);
        }
    EXPECT_TRUE(sim.events().empty());
}

// Odd values reach the host unchanged; it picks the image by its rule for
// switch type 3 with two images, and draws that image.
TEST_F(GearPanel, OddValuesPassThroughToTheHostsImageChoice)
{
    const FLOAT64 values[] = { 0.0, 1.0, 0.5, -1.0, 2.0, std::numeric_limits<FLOAT64>::quiet_NaN() };
    struct Shown {
        Gauge &gauge;
        const Module &module;
        UINT32 face, first;
    };
    Shown gauges[] = { { lever, lever_module, LEVER_FACE, LEVER_UP }, { pos, pos_module, POS_FACE, POS_UP } };
    for (FLOAT64 v : values) {
        SCOPED_TRACE(v);
        sim.set(GEAR_HANDLE_POSITION, v);
        for (Shown &g : gauges) {
            g.gauge.update();
            const FLOAT64 shown = g.gauge.displayed_value();
            EXPECT_EQ(std::memcmp(&shown, &v, sizeof v), 0) << "displayed " << shown;
            const UINT32 picture = panelhost::icon_picture(*g.gauge.dynamic_element(), v);
            EXPECT_EQ(g.gauge.icon_picture_shown(), picture);
            EXPECT_TRUE(shows(g.gauge.draw(), composed(g.module, g.face, g.first + picture)));
        }
    }
}

} // namespace
