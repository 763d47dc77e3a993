// compare and golden frames in the host library: two builds differ exactly at
// the states where their pictures do (one level of one pixel of one image, a
// moved scale entry), builds alike do not; the states are reached through
// each gauge's own variable; golden frames saved and held again find nothing,
// find one changed pixel where it was changed, and a set of another drawing
// version or without the module is refused in one line.
#include "designer.h"
#include "variables.h"

#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using panelhost::CompareOptions;
using panelhost::CompareState;
using panelhost::GaugeComparison;
using panelhost::Image;
using panelhost::Module;
using panelhost::SizeComparison;
using panelhost::StateComparison;

namespace fs = std::filesystem;

fs::path path_of(const std::string &utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The keys of the states that differ at all, at one size.
std::set<std::string> differing(const SizeComparison &s)
{
    std::set<std::string> out;
    for (const StateComparison &r : s.states)
        if (r.difference.pixels)
            out.insert(r.state.key);
    return out;
}

std::string text_of(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

TEST(Compare, BuildsDifferExactlyWhereTheirPicturesDo)
{
    // A copy of a module under the same name, loaded beside it.
    fs::remove_all("compare_copy");
    fs::create_directories("compare_copy");
    fs::copy_file("fixture_icon.gau", "compare_copy/fixture_icon.gau");

    struct Case {
        const char *what;
        const char *old_file, *new_file;
        std::vector<double> scales;
        std::set<std::string> differing;  // at every size
        int largest_at_own_size;          // levels
        const char *records;              // a line record_differences must give; "" for none at all
    };
    const Case cases[] = {
        { "one level of red in one pixel of the first icon image", "fixture_icon.gau", "fixture_icon_pixel.gau",
          { 1.0, 2.5 }, { "icon-0x1200-image-0", "click-1-update" }, 1,
          "gauge name: \"fixture_icon\", now \"fixture_icon_pixel\"" },
        { "the scale entry of 60 moved 5 degrees", "calibrate_light.gau", "calibrate_light_moved.gau", { 1.0, 0.5 },
          { "needle-0x1100-between-2-3", "needle-0x1100-entry-3", "needle-0x1100-between-3-4" }, 237,
          "scale table of element 0x1100: [3].pt.x = 108, now 115" },
        { "a copy of the same build", "fixture_icon.gau", "compare_copy/fixture_icon.gau", { 1.0, 0.5 }, {}, 0, "" },
        { "the same gauge on the other frame", "fixture_forwarding.gau", "fixture_host_default.gau", { 1.0, 3.0 }, {},
          0, "gauge header: routines[0] = routine, now NULL" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Module old_module(c.old_file), new_module(c.new_file);
        CompareOptions options;
        options.scales = c.scales;
        options.keep_frames = true;
        const GaugeComparison result = panelhost::compare_modules(old_module, new_module, options);
        ASSERT_EQ(result.sizes.size(), c.scales.size());
        for (const SizeComparison &s : result.sizes)
            EXPECT_EQ(differing(s), c.differing) << "at " << s.new_size.width << "x" << s.new_size.height;
        int largest = 0;
        for (const StateComparison &r : result.sizes[0].states) {
            largest = std::max(largest, r.difference.largest);
            // What differs is kept for the sheet, and only that.
            EXPECT_EQ(r.old_frame.pixels.empty(), r.difference.pixels == 0) << r.state.key;
        }
        EXPECT_EQ(largest, c.largest_at_own_size);
        if (!*c.records)
            EXPECT_EQ(result.records_differing, 0u) << text_of(result.records);
        else
            EXPECT_NE(text_of(result.records).find(c.records), std::string::npos) << text_of(result.records);
    }
}

TEST(Compare, OnePixelOfOneLevelShowsAtExactlyThatPixel)
{
    Module old_module("fixture_icon.gau"), new_module("fixture_icon_pixel.gau");
    CompareOptions options;
    options.keep_frames = true;
    const GaugeComparison result = panelhost::compare_modules(old_module, new_module, options);
    for (const StateComparison &r : result.sizes[0].states) {
        if (!r.difference.pixels)
            continue;
        // The pixel make_bitmaps.py changed.
        EXPECT_EQ(r.difference.pixels, 1u) << r.state.key;
        EXPECT_EQ(r.difference.box.left, 9);
        EXPECT_EQ(r.difference.box.top, 14);
        EXPECT_EQ(r.difference.box.right, 9);
        EXPECT_EQ(r.difference.box.bottom, 14);
    }
    // On the sheet the difference of one level is drawn in full colour.
    const Image sheet = panelhost::difference_sheet({ result }, 0, panelhost::Font::embedded());
    ASSERT_FALSE(sheet.pixels.empty());
    EXPECT_NE(std::find(sheet.pixels.begin(), sheet.pixels.end(), 0xFFFFFE00u), sheet.pixels.end());
    // Within a tolerance of one level there is nothing to draw.
    EXPECT_TRUE(panelhost::difference_sheet({ result }, 1, panelhost::Font::embedded()).pixels.empty());
}

TEST(Compare, PicturesOfDifferentSizesDifferOverBoth)
{
    Image a(2, 2, 0xFF102030), b(3, 2, 0xFF102030);
    b.at(2, 0) = 0;                   // where a has no pixel, transparent is alike
    const panelhost::Difference d = panelhost::difference(a, b);
    EXPECT_TRUE(d.sizes_differ);
    EXPECT_EQ(d.pixels, 1u);
    EXPECT_EQ(d.largest, 255);
    EXPECT_EQ(d.box.left, 2);
    EXPECT_EQ(d.box.top, 1);
}

// The states of a needle reach each entry, the halves, both ends and NaN
// through the gauge's variable and value callback: the hydraulic dial shows
// pounds per square foot as thousands of psi and holds its table's ends.
TEST(Compare, StatesAreReachedThroughTheGaugesVariable)
{
    Module hyd("jorm_hydr.gau");
    std::vector<std::string> notes;
    const std::vector<CompareState> states =
        panelhost::compare_states(hyd, panelhost::Simulator().variables(), nullptr, notes);
    EXPECT_TRUE(notes.empty());
    std::map<std::string, double> psf;
    for (const CompareState &s : states) {
        ASSERT_LE(s.sets.size(), 1u);
        if (!s.sets.empty()) {
            EXPECT_EQ(s.sets[0].first, HYDRAULIC_PRESSURE) << s.key;
            psf[s.key] = s.sets[0].second;
        }
    }
    EXPECT_EQ(states.front().key, "start");
    EXPECT_TRUE(states.front().sets.empty());
    constexpr double PSF_PER_KPSI = 1000.0 * PSF_PER_PSI;
    // The search stops within a billionth of the table's span of what it shows.
    constexpr double FOUND_WITHIN = 1e-9 * 4.0 * PSF_PER_KPSI;
    for (int k = 0; k <= 8; ++k) {
        const std::string entry = "needle-0x1100-entry-" + std::to_string(k);
        ASSERT_TRUE(psf.count(entry)) << entry;
        EXPECT_NEAR(psf[entry], 0.5 * k * PSF_PER_KPSI, FOUND_WITHIN) << entry;
        if (k < 8) {
            const std::string half = "needle-0x1100-between-" + std::to_string(k) + "-" + std::to_string(k + 1);
            EXPECT_NEAR(psf[half], (0.5 * k + 0.25) * PSF_PER_KPSI, FOUND_WITHIN) << half;
        }
    }
    EXPECT_LT(psf["needle-0x1100-below"], 0.0);
    EXPECT_GT(psf["needle-0x1100-above"], 4.0 * PSF_PER_KPSI);
    EXPECT_TRUE(std::isnan(psf["needle-0x1100-nan"]));
}

// States whose differences are the same picture are one group: a face that
// changed colour differs in every state behind a needle that stands
// elsewhere in each, and is one difference; an entry moved is one at each
// state it moves the needle in, three different pictures.
TEST(Compare, StatesWithTheSameDifferenceAreOneGroup)
{
    struct Case {
        const char *old_file, *new_file;
        std::vector<std::vector<std::string>> groups;   // the keys of each group's states
    };
    const std::vector<std::string> every_state = { "start", "needle-0x1100-below", "needle-0x1100-entry-0",
                                                   "needle-0x1100-between-0-1", "needle-0x1100-entry-1",
                                                   "needle-0x1100-above", "needle-0x1100-nan" };
    const Case cases[] = {
        { "fixture_forwarding.gau", "fixture_light.gau", { every_state } },
        { "calibrate_light.gau", "calibrate_light_moved.gau",
          { { "needle-0x1100-between-2-3" }, { "needle-0x1100-entry-3" }, { "needle-0x1100-between-3-4" } } },
    };
    for (const Case &c : cases) {
        Module a(c.old_file), b(c.new_file);
        CompareOptions options;
        options.keep_frames = true;
        const GaugeComparison result = panelhost::compare_modules(a, b, options);
        std::vector<std::vector<std::string>> groups;
        for (const panelhost::DifferenceGroup &g : panelhost::group_differences(result.sizes[0], 0)) {
            groups.emplace_back();
            for (size_t k : g.states)
                groups.back().push_back(result.sizes[0].states[k].state.key);
        }
        EXPECT_EQ(groups, c.groups) << c.old_file << " against " << c.new_file;
    }
}

TEST(Compare, GoldenFramesRoundTrip)
{
    const std::string dir = "compare golden \xCE\xA9";   // a space and a Greek letter
    fs::remove_all(path_of(dir));
    Module icon("fixture_icon.gau"), light("calibrate_light.gau");
    panelhost::SweepOptions sweep;
    sweep.token = AIRSPEED;
    sweep.from = 0.0;
    sweep.to = 100.0;
    sweep.steps = 3;
    const panelhost::VariableValues start = panelhost::Simulator().variables();
    const std::vector<panelhost::GoldenSubject> subjects = {
        { &icon, { 24, 24 }, 1.0 },
        { &icon, { 48, 48 }, 2.0 },
        { &light, { 161, 161 }, 1.0 },
        { &light, { 81, 81 }, 0.5 },
    };
    FILE *log = tmpfile();
    panelhost::save_golden(dir, subjects, start, sweep, log);

    auto held = [&](std::vector<Module *> modules) { return panelhost::hold_golden(dir, modules, 0, false); };
    auto fault_of = [&](std::vector<Module *> modules) {
        try {
            held(modules);
            return std::string();
        } catch (const panelhost::Error &e) {
            return std::string(e.what());
        }
    };

    // Held as saved: every state, at every size, the same.
    const std::vector<GaugeComparison> same = held({ &light, &icon });
    ASSERT_EQ(same.size(), 2u);
    for (const GaugeComparison &c : same) {
        EXPECT_EQ(c.records_differing, 0u) << text_of(c.records);
        ASSERT_EQ(c.sizes.size(), 2u);
        for (const SizeComparison &s : c.sizes)
            EXPECT_TRUE(differing(s).empty());
    }
    std::set<std::string> keys;
    for (const StateComparison &r : same[0].sizes[0].states)
        keys.insert(r.state.key);
    EXPECT_TRUE(keys.count("sweep-2") && keys.count("needle-0x1100-nan"));

    // One pixel of one frame changed by one level: that state alone, at that size.
    const std::string frame = dir + "/calibrate_light/161x161/needle-0x1100-entry-3.png";
    Image changed = panelhost::read_png(frame);
    const auto drawn = std::find_if(changed.pixels.begin(), changed.pixels.end(), [](uint32_t p) { return p != 0; });
    ASSERT_NE(drawn, changed.pixels.end());
    *drawn ^= 1;
    panelhost::write_png(changed, frame);
    const std::vector<GaugeComparison> one = held({ &light });
    EXPECT_EQ(differing(one[0].sizes[0]), std::set<std::string>{ "needle-0x1100-entry-3" });
    EXPECT_EQ(one[0].sizes[0].states[0].difference.largest, 0);
    EXPECT_TRUE(differing(one[0].sizes[1]).empty());

    // A module the set has no frames of, and a set of another drawing version.
    Module moved("calibrate_light_moved.gau");
    EXPECT_NE(fault_of({ &moved }).find("holds no golden frames of calibrate_light_moved"), std::string::npos);
    std::stringstream manifest;
    manifest << std::ifstream(path_of(dir + "/manifest.toml")).rdbuf();
    std::string text = manifest.str();
    const std::string version = "drawing_version = " + std::to_string(panelhost::DRAWING_VERSION);
    ASSERT_NE(text.find(version), std::string::npos);
    text.replace(text.find(version), version.size(), "drawing_version = 999");
    std::ofstream(path_of(dir + "/manifest.toml"), std::ios::binary) << text;
    const std::string refused = fault_of({ &icon });
    EXPECT_NE(refused.find("drawn by the host's drawing version 999"), std::string::npos) << refused;
    EXPECT_EQ(refused.find('\n'), std::string::npos);

    // Saved anew with fewer gauges: the old set's frames go, none are left behind.
    panelhost::save_golden(dir, { subjects[0] }, start, std::nullopt, log);
    EXPECT_FALSE(fs::exists(path_of(dir + "/calibrate_light")));
    EXPECT_TRUE(fs::exists(path_of(dir + "/fixture_icon/24x24/background.png")));
    EXPECT_FALSE(fs::exists(path_of(dir + "/fixture_icon/48x48")));
    EXPECT_TRUE(differing(held({ &icon })[0].sizes[0]).empty());
    fclose(log);
}

} // namespace
