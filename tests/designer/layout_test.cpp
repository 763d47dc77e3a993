// Panel layout files: every kind of fault is one line naming the file and
// the line it stands on; a sound file places its gauges where and as large
// as it says, on its background, with its variables, at any scale.
#include "designer.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using panelhost::Image;
using panelhost::LayoutPanel;
using panelhost::PanelLayout;
using panelhost::Simulator;

// Binary mode keeps each \n a single byte on Windows, so the file holds exactly the given text. An
// older file is replaced, and the temporary stream closes at the end of the statement, so the text
// is written out before a reader opens it.
void write(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The fault a layout file is refused with, or "" when it opens.
std::string fault_of(const std::string &path, FILE *warnings = nullptr)
{
    // Reading and opening both stand inside the try, so a fault of either stage comes back the
    // same way. Only LayoutError is turned into text; another exception escapes and fails the
    // calling test.
    try {
        Simulator sim;
        LayoutPanel p = panelhost::open_layout(panelhost::read_panel_layout(path), sim, 1.0, warnings);
        p.panel->close();
        return "";
    } catch (const panelhost::LayoutError &e) {
        return e.what();
    }
}

const char PANEL[] = "[panel]\nsize = [100, 60]\n";

TEST(Layout, EveryFaultIsOneLineNamingItsLine)
{
    // The line is counted from 1, and says is a fragment the message must contain. An empty says
    // is found in any string, so the syntax error is checked for its place alone.
    struct Case {
        const char *what;
        std::string text;
        int line;
        const char *says;
    };
    const std::string fixture = "[[gauge]]\nmodule = \"fixture_forwarding.gau\"\n";
    // Some numbers sit just past a limit: the 32-pixel gauge at 80 ends at 112 on a panel 100
    // wide, and 257 is one more than 8 times 32. The background that is no BMP names the layout
    // file itself, which exists by then, so it is refused for its content.
    const Case cases[] = {
        { "a syntax error", std::string(PANEL) + "background = \"#102030\n", 3, "" },
        { "no panel", "[[gauge]]\nmodule = \"x.gau\"\nposition = [0, 0]\n", 1, "no [panel]" },
        { "an unknown key of the panel", std::string(PANEL) + "colour = \"#102030\"\n", 3, "unknown key 'colour' in [panel]" },
        { "an unknown table", std::string(PANEL) + "[gauges]\n", 3, "unknown key 'gauges' in the layout" },
        { "an unknown key of a gauge", std::string(PANEL) + fixture + "position = [0, 0]\nscale = 2\n", 6,
          "unknown key 'scale' in [[gauge]]" },
        { "a size that is not two numbers", "[panel]\nsize = [100]\n", 2, "size must be two whole numbers" },
        { "a panel of no size", "[panel]\nsize = [0, 60]\n", 2, "each side must be from 1" },
        { "a background neither colour nor file", std::string(PANEL) + "background = \"#12345\"\n", 3,
          "neither a colour" },
        { "a background that is no BMP", std::string(PANEL) + "background = \"layout_test_case.toml\"\n", 3,
          "is not a BMP file" },
        { "an unknown variable token", std::string(PANEL) + "[variables]\n61 = 80\n9999 = 1\n", 5,
          "unknown variable '9999'; the simulator knows airspeed_knots (61), gear_handle (331)" },
        { "an unknown variable name", std::string(PANEL) + "[variables]\nairspeed_knots = 80\nairspeed = 1\n", 5,
          "unknown variable 'airspeed'; the simulator knows airspeed_knots (61)" },
        { "a gauge without a position", std::string(PANEL) + fixture, 3, "no position" },
        { "a missing module", std::string(PANEL) + "[[gauge]]\nposition = [0, 0]\nmodule = \"missing.gau\"\n", 5,
          "missing.gau: cannot be loaded as a module" },
        { "an unusable module",
          std::string(PANEL) + "[[gauge]]\nmodule = \"header-version.gau\"\nposition = [0, 0]\n", 4,
          "header version 700, expected 800 [header-version]" },
        { "a gauge outside the panel", std::string(PANEL) + fixture + "position = [80, 10]\n", 5,
          "fixture_forwarding.gau: the gauge at 80, 10 size 32x32 reaches outside the panel 100x60 [panel-off]" },
        { "a gauge above the panel", std::string(PANEL) + fixture + "position = [10, -1]\n", 5,
          "reaches outside the panel" },
        { "a gauge of size zero", std::string(PANEL) + fixture + "position = [0, 0]\nsize = [0, 20]\n", 6,
          "the gauge's size 0x20" },
        { "a gauge above 8 times its bitmap", "[panel]\nsize = [400, 400]\n" + fixture + "position = [0, 0]\nsize = [257, 100]\n",
          6, "size 257x100 is above 8 times its bitmap's 32x32" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write("layout_test_case.toml", c.text);
        const std::string prefix = "layout_test_case.toml:" + std::to_string(c.line) + ": ";
        const std::string fault = fault_of("layout_test_case.toml");
        // On a short or empty fault substr gives what there is, so a layout that opens
        // unexpectedly fails this comparison instead of throwing.
        EXPECT_EQ(fault.substr(0, prefix.size()), prefix) << fault;
        EXPECT_NE(fault.find(c.says), std::string::npos) << fault;
        EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
    }
}

// Overlapping gauges are drawn all the same, with a warning on the later one
// naming the line of the earlier, in the audit's form.
TEST(Layout, OverlapsAreOnlyAWarning)
{
    write("layout_test_overlap.toml", std::string(PANEL) +
                                          "[[gauge]]\nmodule = \"fixture_forwarding.gau\"\nposition = [0, 0]\n"
                                          "[[gauge]]\nmodule = \"fixture_icon.gau\"\nposition = [30, 20]\n");
    FILE *warnings = tmpfile();
    ASSERT_NE(warnings, nullptr);
    EXPECT_EQ(fault_of("layout_test_overlap.toml", warnings), "");
    // A stream just written to must be repositioned before it is read.
    rewind(warnings);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, warnings), nullptr);
    EXPECT_STREQ(line, "layout_test_overlap.toml:6: fixture_icon.gau: overlaps the gauge at line 3 [panel-overlap]\n");
    // Nothing may follow: the pair is reported once, not once for each gauge.
    EXPECT_EQ(fgets(line, sizeof line, warnings), nullptr);
    fclose(warnings);
}

// Modules from the layout file's folder; each gauge where and as large as
// it says, at the scale asked; two gauges of one module share it; the
// variables as given; the background colour wherever no gauge is.
TEST(Layout, PlacesItsGaugesAtTheirSizesAndScale)
{
    // The result is not examined, because the call also fails when the folder is left from an
    // earlier run.
    CreateDirectoryA("layout_test_dir", nullptr);
    write("layout_test_dir/panel.toml", "# two needles and a lamp\n"
                                        "[panel]\nsize = [120, 80]\nbackground = \"#336699\"\n"
                                        "[variables]\nairspeed_knots = 5.0\n331 = 0\n"
                                        "[[gauge]]\nmodule = \"../fixture_forwarding.gau\"\nposition = [4, 6]\n"
                                        "[[gauge]]\nmodule = \"../fixture_forwarding.gau\"\nposition = [40, 2]\nsize = [64, 48]\n"
                                        "[[gauge]]\nmodule = \"../fixture_icon.gau\"\nposition = [4, 50]\nsize = [12, 12]\n");
    const PanelLayout layout = panelhost::read_panel_layout("layout_test_dir/panel.toml");
    using Variables = std::vector<std::pair<MODULE_VAR_TOKEN, FLOAT64>>;
    Variables variables = layout.variables;
    // The order the layout keeps its variables in is not checked; pairs sort by token first, so 61
    // comes before 331.
    std::sort(variables.begin(), variables.end());
    EXPECT_EQ(variables, (Variables{ { AIRSPEED, 5.0 }, { GEAR_HANDLE_POSITION, 0.0 } }));
    struct Want {
        int x, y, width, height;
    };
    for (const double scale : { 1.0, 1.5, 0.5 }) {
        SCOPED_TRACE(scale);
        Simulator sim;
        LayoutPanel shown = panelhost::open_layout(layout, sim, scale, nullptr);
        panelhost::Panel &p = *shown.panel;
        // In unscaled panel pixels. The first gauge gives no size in the file and is expected at
        // its bitmap's 32x32.
        const Want wants[] = { { 4, 6, 32, 32 }, { 40, 2, 64, 48 }, { 4, 50, 12, 12 } };
        ASSERT_EQ(p.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const Want &w = wants[k];
            // Both edges are scaled and rounded and the size is their difference, so gauges
            // sharing an edge would still share it at any scale. At 1.5 the third gauge's y 50
            // becomes 75 and its bottom 62 becomes 93, a height of 18.
            const int x = int(std::lround(w.x * scale)), y = int(std::lround(w.y * scale));
            EXPECT_EQ(p.place(k).x, x);
            EXPECT_EQ(p.place(k).y, y);
            EXPECT_EQ(p.gauge(k).width(), int(std::lround((w.x + w.width) * scale)) - x);
            EXPECT_EQ(p.gauge(k).height(), int(std::lround((w.y + w.height) * scale)) - y);
        }
        EXPECT_EQ(&p.module_of(0), &p.module_of(1));
        EXPECT_EQ(shown.background.width, int(std::lround(120 * scale)));
        EXPECT_EQ(shown.background.height, int(std::lround(80 * scale)));
        Image picture(shown.background.width, shown.background.height);
        p.update();
        panelhost::draw_layout(shown, picture, 0, 0);
        // Unscaled, the gauges end at x 104 and y 62 of 120x80, so the last corner shows bare
        // background.
        EXPECT_EQ(picture.at(picture.width - 1, picture.height - 1), 0xFF336699u);
        EXPECT_NE(picture.at(int(20 * scale), int(20 * scale)), 0xFF336699u);
        // Drawn as a frame at a time is, but for rounding, what each gauge's
        // own picture over the background gives.
        Image plain = shown.background;
        // Here the panel draws itself over a copy of the background, as a second way to the same
        // picture.
        p.draw(plain, 0, 0, true);
        int most = 0;
        for (size_t i = 0; i < plain.pixels.size(); ++i)
            for (int shift : { 0, 8, 16, 24 })
                most = std::max(most, std::abs(int(plain.pixels[i] >> shift & 0xFF) - int(picture.pixels[i] >> shift & 0xFF)));
        EXPECT_LE(most, 2);
        p.close();
    }
}

} // namespace
