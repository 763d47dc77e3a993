// The host against real modules: the fixtures loaded and run through, the
// drawn picture of the needle fixtures in both frame variants,
// hit testing and the gear toggle on the icon fixture, and several panel
// instances of one module.
#include <gtest/gtest.h>
#include "fixture_ids.h"
#include "panelhost.h"
#include "variables.h"

#include <functional>
#include <memory>

using namespace panelhost;

namespace {

const uint32_t FACE = 0xFF304050;
const uint32_t MARK = 0xFFF0F020;
const uint32_t NEEDLE = 0xFFFFFFFF;
const uint32_t HUB = 0xFFC02020;
const uint32_t ICON_UP = 0xFFD02020;
const uint32_t ICON_DOWN = 0xFF20C040;
const int ICON_CENTRE = 12;

// Loads, installs, updates and draws a module; returns the error or "".
std::string error_running(const std::string &file)
{
    try {
        Module module(file);
        Simulator sim;
        Gauge gauge(module, sim);
        gauge.update();
        gauge.draw();
        gauge.close();
    } catch (const Error &e) {
        return e.what();
    }
    return "";
}

// Every event the fixture sent with one id, values in order.
std::vector<UINT32> events(const Simulator &sim, UINT32 id)
{
    std::vector<UINT32> values;
    for (const KeyEvent &e : sim.events())
        if (e.id == id)
            values.push_back(e.value);
    return values;
}

std::vector<UINT32> services(SINT32 first, SINT32 last)
{
    std::vector<UINT32> ids;
    for (SINT32 id = first; id <= last; ++id)
        ids.push_back(UINT32(id));
    return ids;
}

} // namespace

// Modules broken on purpose are refused as check finds them (tests/designer);
// the well-formed fixtures run through without an error.
TEST(HostModule, WellFormedFixturesRunThrough)
{
    for (const char *file : { "fixture_forwarding.gau", "fixture_host_default.gau", "fixture_icon.gau" })
        EXPECT_EQ(error_running(file), "") << file;
}

// The same gauge in both variants draws the same picture: the face on a
// transparent surround, the needle on its scale point over it.
TEST(HostModule, NeedleFixtureDrawsTheSameInBothVariants)
{
    struct Case {
        FLOAT64 airspeed;
        PIXPOINT on_needle, off_needle;
    } cases[] = {
        { 0.0, { 16, 9 }, { 22, 16 } },   // up, towards (16, 4)
        { 10.0, { 22, 16 }, { 16, 9 } },  // right, towards (28, 16)
        { 120.0, { 22, 16 }, { 16, 9 } }, // clamped by the callback
    };
    Module forwarding("fixture_forwarding.gau"), host_default("fixture_host_default.gau");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.airspeed);
        Simulator sim;
        sim.set(AIRSPEED, c.airspeed);
        Gauge a(forwarding, sim), b(host_default, sim);
        a.update();
        b.update();
        const Image picture = a.draw();
        EXPECT_EQ(picture.pixels, b.draw().pixels);
        ASSERT_EQ(picture.width, 32);
        ASSERT_EQ(picture.height, 32);
        EXPECT_EQ(picture.at(0, 0) >> 24, 0u) << "surround not transparent";
        EXPECT_EQ(picture.at(31, 31) >> 24, 0u) << "surround not transparent";
        EXPECT_EQ(picture.at(5, 25), FACE);
        EXPECT_EQ(picture.at(fixture::SCALE_LOW.x, fixture::SCALE_LOW.y), MARK);
        EXPECT_EQ(picture.at(fixture::NEEDLE_PIVOT.x, fixture::NEEDLE_PIVOT.y), HUB);
        EXPECT_EQ(picture.at(c.on_needle.x, c.on_needle.y), NEEDLE);
        EXPECT_EQ(picture.at(c.off_needle.x, c.off_needle.y), FACE);
    }
}

// Which area fires for a click, on and just off the edges of the toggle box
// and for each action; the report area covers the gauge for all but left.
TEST(HostModule, ClickFiresTheFirstAreaHoldingThePointAndTheAction)
{
    enum Fired { NONE, TOGGLE, REPORT };
    const PIXBOX t = fixture::TOGGLE_BOX;
    const int right = t.x + t.width - 1, bottom = t.y + t.height - 1;
    struct Case {
        int x, y;
        MouseAction action;
        Fired fired;
    } cases[] = {
        { t.x, t.y, MouseAction::Left, TOGGLE },       { right, bottom, MouseAction::Left, TOGGLE },
        { t.x - 1, t.y, MouseAction::Left, NONE },     { t.x, t.y - 1, MouseAction::Left, NONE },
        { right + 1, t.y, MouseAction::Left, NONE },   { t.x, bottom + 1, MouseAction::Left, NONE },
        { t.x, t.y, MouseAction::Right, REPORT },      { t.x, t.y, MouseAction::Middle, REPORT },
        { t.x, t.y, MouseAction::LeftDouble, REPORT }, { 0, 0, MouseAction::Right, REPORT },
        { 23, 23, MouseAction::Middle, REPORT },       { 24, 23, MouseAction::Right, NONE },
        { -1, 0, MouseAction::Right, NONE },
    };
    Module module("fixture_icon.gau");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " action " << int(c.action));
        Simulator sim;
        Gauge gauge(module, sim);
        EXPECT_EQ(gauge.click(c.x, c.y, c.action), c.fired != NONE);
        if (c.fired == NONE) {
            EXPECT_TRUE(events(sim, fixture::EVENT_CLICK_AT).empty());
            continue;
        }
        // The mouse function gets the point and the action's flags.
        EXPECT_EQ(events(sim, fixture::EVENT_CLICK_AT), std::vector<UINT32>{ UINT32(c.x) << 16 | UINT32(c.y) });
        EXPECT_EQ(events(sim, fixture::EVENT_CLICK_FLAGS), std::vector<UINT32>{ mouse_flags(c.action) });
        EXPECT_EQ(events(sim, KEY_GEAR_TOGGLE).size(), c.fired == TOGGLE ? 1u : 0u);
    }
    Simulator sim;
    Gauge gauge(module, sim);
    EXPECT_EQ(gauge.cursor_at(t.x, t.y), CURSOR_HAND);
    EXPECT_EQ(gauge.cursor_at(right + 1, t.y), CURSOR_CROSSHAIR);
    EXPECT_EQ(gauge.cursor_at(24, 0), CURSOR_NONE);
}

// A click sends the toggle, the simulator flips 331, and the next update
// shows the other image; a second click flips it back.
TEST(HostModule, ClickTogglesTheGearAndTheIconFollows)
{
    Module module("fixture_icon.gau");
    Simulator sim;
    Gauge gauge(module, sim);
    gauge.update();
    EXPECT_EQ(gauge.draw().at(ICON_CENTRE, ICON_CENTRE), ICON_DOWN);
    for (FLOAT64 expected : { 0.0, 1.0 }) {
        ASSERT_TRUE(gauge.click(fixture::TOGGLE_BOX.x, fixture::TOGGLE_BOX.y, MouseAction::Left));
        EXPECT_EQ(sim.get(GEAR_HANDLE_POSITION), expected);
        gauge.update();
        EXPECT_EQ(gauge.icon_picture_shown(), UINT32(expected));
        EXPECT_EQ(gauge.draw().at(ICON_CENTRE, ICON_CENTRE), expected == 0.0 ? ICON_UP : ICON_DOWN);
    }
    EXPECT_EQ(events(sim, KEY_GEAR_TOGGLE), (std::vector<UINT32>{ 0, 0 }));
}

// Two instances of one module, each with its simulator: each is told every
// stage on its own, shows its own variable, and lives on after the other is
// killed.
TEST(HostModule, SeveralInstancesOfOneModule)
{
    Module module("fixture_icon.gau");
    Simulator down, up;
    up.set(GEAR_HANDLE_POSITION, 0.0);
    auto first = std::make_unique<Gauge>(module, down);
    Gauge second(module, up);
    EXPECT_EQ(events(down, fixture::EVENT_SERVICE), services(PANEL_SERVICE_PRE_QUERY, PANEL_SERVICE_POST_INITIALIZE));
    EXPECT_EQ(events(up, fixture::EVENT_SERVICE), services(PANEL_SERVICE_PRE_QUERY, PANEL_SERVICE_POST_INITIALIZE));

    first->update();
    second.update();
    EXPECT_EQ(first->draw().at(ICON_CENTRE, ICON_CENTRE), ICON_DOWN);
    EXPECT_EQ(second.draw().at(ICON_CENTRE, ICON_CENTRE), ICON_UP);
    EXPECT_EQ(events(down, fixture::EVENT_SERVICE), services(PANEL_SERVICE_PRE_QUERY, PANEL_SERVICE_POST_DRAW));

    first.reset();
    EXPECT_EQ(events(down, fixture::EVENT_SERVICE), services(PANEL_SERVICE_PRE_QUERY, PANEL_SERVICE_POST_KILL));
    EXPECT_EQ(events(up, fixture::EVENT_SERVICE), services(PANEL_SERVICE_PRE_QUERY, PANEL_SERVICE_POST_DRAW));
    up.set(GEAR_HANDLE_POSITION, 1.0);
    second.update();
    EXPECT_EQ(second.draw().at(ICON_CENTRE, ICON_CENTRE), ICON_DOWN);
}
