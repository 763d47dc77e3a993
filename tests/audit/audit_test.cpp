// The panel audit through the host library, in one program: each panel
// rule's fixture layout (tests/audit/layouts, named by the rule) breaks that
// rule and no other, and a fringe on a panel of the ring's own tone is none; overlaps are told once per gauge, with exact counts, on
// thousands of gauges; and a click on a panel goes where the audit says it
// goes.
#include "designer.h"
#include "fixture_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

namespace {

using panelhost::Box;
using panelhost::LayoutPanel;
using panelhost::PanelAudit;
using panelhost::PanelLayout;
using panelhost::Simulator;

struct Audited {
    PanelAudit audit;
    std::vector<std::string> lines;   // as panelhost audit prints them
    std::set<std::string> rules;
};

// A layout audited as panelhost audit does it, over its own background or a
// colour instead.
Audited audited(const std::string &file, uint32_t colour = 0)
{
    PanelLayout layout = panelhost::read_panel_layout(file);
    if (colour) {
        layout.background.clear();
        layout.colour = colour;
    }
    Simulator sim;
    LayoutPanel shown = panelhost::place_layout(layout, sim, 1.0);
    std::vector<std::string> names;
    std::vector<int> lines;
    for (const panelhost::LayoutGauge &g : layout.gauges) {
        names.push_back(g.module);
        lines.push_back(g.line);
    }
    shown.panel->update();
    Audited a{ panelhost::audit_panel(shown, names, lines, {}), {}, {} };
    for (const panelhost::PanelFinding &f : a.audit.findings) {
        a.lines.push_back(panelhost::finding_line(file, f));
        a.rules.insert(f.finding.rule->id);
    }
    shown.panel->close();
    return a;
}

std::string listed(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += "  " + l + "\n";
    return s.empty() ? "  (nothing)\n" : s;
}

constexpr uint32_t DARK_PANEL = 0xFF2A2D31;
constexpr uint32_t LIGHT_PANEL = 0xFFE4E0D4;

TEST(Audit, EachRuleHasALayoutThatBreaksItAlone)
{
    struct Case {
        const char *layout;
        uint32_t colour;              // instead of its own background; 0: its own
        std::set<std::string> rules;
        const char *says;             // a finding line holds this
    };
    const Case cases[] = {
        { "panel-background", 0, { "panel-background" },
          "audit/panel-background.toml:5: panel-background.bmp: the background picture is 50x60, the panel 100x60: "
          "another shape" },
        { "panel-off", 0, { "panel-off" },
          "audit/panel-off.toml:7: ../fixture_badge.gau: the gauge at 70, 6 size 48x48 reaches outside the panel "
          "100x60 [panel-off]" },
        { "panel-overlap", 0, { "panel-overlap" },
          "audit/panel-overlap.toml:10: ../fixture_badge.gau: overlaps the gauge at line 6 [panel-overlap]" },
        { "panel-target", 0, { "panel-target" },
          "audit/panel-target.toml:6: ../fixture_badge.gau: mouse area 1 is shown 16 x 16 pixels, under the minimum "
          "target of 24 x 24 [panel-target]" },
        // The later badge's face takes columns 34 to 41 of the area's 18 to 41.
        { "panel-covered", 0, { "panel-covered", "panel-overlap" },
          "audit/panel-covered.toml:7: ../fixture_badge.gau: mouse area 1 has 192 of its 576 pixels (33%) under the "
          "gauge at line 11, which takes the clicks there [panel-covered]" },
        { "panel-empty", 0, { "panel-empty" },
          "audit/panel-empty.toml:6: ../fixture_badge_stray.gau: mouse area 2 covers no opaque pixel of its gauge" },
        { "panel-fringe", 0, { "panel-fringe" },
          "../fixture_badge.gau: a dark fringe round its transparent surround" },
        // The same dark edge over a dark panel stands out from the face alone.
        { "panel-fringe", DARK_PANEL, {}, "" },
        { "panel-fringe.light", 0, { "panel-fringe" },
          "../fixture_badge_dark.gau: a light fringe round its transparent surround" },
        { "panel-fringe.light", LIGHT_PANEL, {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.colour ? " on " + panelhost::hex(c.colour) : ""));
        const Audited a = audited("audit/" + std::string(c.layout) + ".toml", c.colour);
        EXPECT_EQ(a.rules, c.rules) << listed(a.lines);
        EXPECT_TRUE(!*c.says || std::any_of(a.lines.begin(), a.lines.end(), [&](const std::string &l) {
            return l.find(c.says) != std::string::npos;
        })) << "no line holds: " << c.says << "\n" << listed(a.lines);
    }
}

// The fringe's worst place and measure: the badge's dark edge pixel row is the
// ring, 1 pixel wide, against the light face and the light panel.
TEST(Audit, AFringeIsMeasuredWhereItIsWorst)
{
    const Audited a = audited("audit/panel-fringe.toml");
    ASSERT_EQ(a.audit.findings.size(), 1u) << listed(a.lines);
    const panelhost::PanelFinding &f = a.audit.findings[0];
    const Box face = { 6 + fixture::BADGE_FACE_BOX.x, 6 + fixture::BADGE_FACE_BOX.y, fixture::BADGE_FACE_BOX.width,
                       fixture::BADGE_FACE_BOX.height };
    // The worst place, at the middle of the box the sheet marks, is on the edge.
    const int x = f.where.x + f.where.width / 2, y = f.where.y + f.where.height / 2;
    EXPECT_TRUE((x == face.x || x == face.x + face.width - 1 || y == face.y || y == face.y + face.height - 1) &&
                x >= face.x && y >= face.y && x < face.x + face.width && y < face.y + face.height)
        << x << ", " << y;
    EXPECT_NE(f.finding.message.find("a ring 1 pixel wide"), std::string::npos) << f.finding.message;
    EXPECT_NE(f.finding.message.find("92 of its 92 edge pixels beyond"), std::string::npos) << f.finding.message;
}

// Counts and first overlaps against every pair, for boxes of all shapes,
// many meeting only at a corner or an edge.
TEST(Audit, OverlapsAreCountedExactly)
{
    std::mt19937 random(19);
    std::uniform_int_distribution<int> place(0, 300), side(1, 60);
    std::vector<Box> boxes(1500);
    for (Box &b : boxes)
        b = { place(random), place(random), side(random), side(random) };
    boxes.push_back(boxes[7]);        // one the same as another
    const panelhost::Overlaps o = panelhost::overlaps(boxes);
    for (size_t k = 0; k < boxes.size(); ++k) {
        size_t count = 0, first = boxes.size();
        for (size_t j = 0; j < boxes.size(); ++j) {
            const Box &a = boxes[k], &b = boxes[j];
            if (j != k && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
                ++count;
                first = std::min(first, j);
            }
        }
        ASSERT_EQ(o.count[k], count) << "box " << k;
        ASSERT_EQ(o.first[k], first) << "box " << k;
    }
}

// 5,000 gauges on one spot: one line each but for the first, naming it,
// however many others each overlaps; from the layout reader too.
TEST(Audit, FiveThousandOverlappingGaugesGiveOneLineEach)
{
    std::string text = "[panel]\nsize = [100, 100]\n";
    for (int k = 0; k < 5000; ++k)
        text += "[[gauge]]\nmodule = \"fixture_badge.gau\"\nposition = [" + std::to_string(k % 7) + ", " +
                std::to_string(k % 5) + "]\n";
    std::ofstream("audit_test_5000.toml", std::ios::binary) << text;
    const Audited a = audited("audit_test_5000.toml");
    EXPECT_EQ(a.rules, std::set<std::string>({ "panel-overlap", "panel-covered" }));
    size_t overlap_lines = 0;
    for (const std::string &l : a.lines)
        overlap_lines += l.find("[panel-overlap]") != std::string::npos;
    EXPECT_EQ(overlap_lines, 4999u);
    EXPECT_EQ(a.lines.back(), "audit_test_5000.toml:15000: fixture_badge.gau: overlaps 4,999 gauges, the first at line "
                              "3 [panel-overlap]");
    EXPECT_LE(a.lines.size(), 2 * 5000u);

    FILE *warnings = tmpfile();
    ASSERT_NE(warnings, nullptr);
    Simulator sim;
    LayoutPanel shown = panelhost::open_layout(panelhost::read_panel_layout("audit_test_5000.toml"), sim, 1.0, warnings);
    shown.panel->close();
    rewind(warnings);
    size_t warned = 0;
    for (char line[256]; fgets(line, sizeof line, warnings);)
        ++warned;
    fclose(warnings);
    EXPECT_EQ(warned, 4999u);
}

// A click on the panel reaches the last gauge that holds the point, through
// the transparent surround of any gauge over it: in the overlap fixture, the
// later badge's box reaches over the first one's surround and face.
TEST(Audit, AClickGoesThroughATransparentSurround)
{
    Simulator sim;
    LayoutPanel shown = panelhost::place_layout(panelhost::read_panel_layout("audit/panel-covered.toml"), sim, 1.0);
    panelhost::Panel &p = *shown.panel;
    struct Case {
        int x, y;
        int gauge;                    // -1: none
    };
    // The first badge at 6, the second at 22; their faces at 18 to 41 and 34 to 57.
    const Case cases[] = { { 25, 30, 0 }, { 36, 30, 1 }, { 56, 30, 1 }, { 62, 30, -1 }, { 30, 12, -1 }, { 19, 19, 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        int gx = 0, gy = 0;
        const panelhost::Gauge *g = p.at(c.x, c.y, gx, gy);
        EXPECT_EQ(g, c.gauge < 0 ? nullptr : &p.gauge(size_t(c.gauge)));
    }
    p.close();
}

} // namespace
