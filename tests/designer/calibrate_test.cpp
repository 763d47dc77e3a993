// The calibration against dials whose truth is known from their artwork and
// tables: where each mark is printed, and how far the needle the host draws
// stands from it. The expected bearings are worked out from the artwork's
// geometry (tools/artgen), the expected errors from the scale tables and,
// on the hydraulic dial, from its needle bitmap, whose bar runs half a pixel
// to the clockwise side of its pivot (+0.41 degrees at the tip).
#include "designer.h"

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using panelhost::Calibration;
using panelhost::MarkReading;
using panelhost::NeedleCalibration;

Calibration calibrated(const std::string &module, const std::string &marks = "")
{
    panelhost::Module m(module);
    panelhost::CalibrateOptions options;
    options.marks_file = marks;
    return panelhost::calibrate(m, options);
}

// The marks found on a dial, worked out once for the tests that each ask for
// them: a calibration costs seconds under an emulator. The module stays
// loaded, as the calibration points into its records.
const Calibration &found_on(const std::string &module)
{
    struct Found {
        std::unique_ptr<panelhost::Module> module;
        Calibration calibration;
    };
    static std::map<std::string, Found> found;
    auto it = found.find(module);
    if (it == found.end()) {
        auto m = std::make_unique<panelhost::Module>(module);
        Calibration c = panelhost::calibrate(*m, panelhost::CalibrateOptions());
        it = found.emplace(module, Found{ std::move(m), std::move(c) }).first;
    }
    return it->second.calibration;
}

const MarkReading *reading_at(const NeedleCalibration &n, double value)
{
    for (const MarkReading &r : n.readings)
        if (fabs(r.value - value) < 1e-9)
            return &r;
    return nullptr;
}

constexpr double PRINTED_WITHIN = 0.15;   // degrees
constexpr double ERROR_WITHIN = 0.2;

struct Reads {
    double value, printed, error;
};

struct DialCase {
    const char *module;
    size_t marks, long_marks;
    double first_value, value_step;       // the marks' values, one per mark in bearing order along the scale
    bool reads_true;
    double worst_value;                   // NAN: not asked
    std::vector<Reads> reads;
};

const DialCase DIALS[] = {
    // Nine entries on the nine long ticks, 32 short ticks between.
    { "jorm_hydr.gau", 41, 9, 0.0, 0.1, true, NAN,
      { { 0.0, 121.5, 0.30 }, { 1.0, 194.5, 0.15 }, { 2.0, 269.3, 0.28 }, { 3.0, 353.0, 0.80 },
        { 3.2, 10.0, 0.76 }, { 4.0, 80.2, 0.20 } } },
    // The labelled ticks carry the table; its eight entries leave the needle
    // counter-clockwise of the unlabelled ticks from 110 to 140. The 100
    // entry's point lies a pixel off the tick's middle near its outer end,
    // which puts the needle 1.0 degrees clockwise of the tick at its tip.
    // The red range mark beside the 170 tick is no scale mark.
    { "VellorOrvik_Airspeed.gau", 19, 6, 20.0, 10.0, false, 130.0,
      { { 20, 17.86, -0.13 }, { 40, 68.68, -0.35 }, { 50, 95.44, -0.85 }, { 60, 120.57, 0.27 },
        { 80, 164.33, 0.42 }, { 100, 200.19, 1.00 }, { 120, 234.99, -2.72 }, { 130, 250.75, -2.94 },
        { 140, 265.31, -1.96 }, { 150, 279.01, -0.11 }, { 200, 341.50, -0.19 } } },
    // Only the end marks in the table: the host turns the needle evenly
    // between them, while the print opens from 35 to 45 degrees a half unit.
    { "calibrate_hyd_two_entry.gau", 41, 9, 0.0, 0.1, false, 2.0,
      { { 0.0, 121.5, -0.70 }, { 1.0, 194.5, 6.30 }, { 2.0, 269.3, 11.50 }, { 3.0, 353.0, 7.81 },
        { 4.0, 80.2, 0.61 } } },
    // Dark marks on a light face, from half past seven, across an amber band.
    { "calibrate_light.gau", 21, 11, 0.0, 5.0, true, NAN,
      { { 0, 225.0, 0.0 }, { 35, 319.5, 0.0 }, { 60, 27.0, 0.0 }, { 75, 67.5, 0.0 }, { 100, 135.0, 0.0 } } },
    // The entry for 60 stands 5 degrees clockwise of its mark.
    { "calibrate_light_moved.gau", 21, 11, 0.0, 5.0, false, 60.0,
      { { 40, 333.0, 0.0 }, { 55, 13.5, 3.75 }, { 60, 27.0, 5.0 }, { 65, 40.5, 3.75 }, { 80, 81.0, 0.0 } } },
};

class Dial : public testing::TestWithParam<DialCase> {};

TEST_P(Dial, FindsTheMarksAndMeasuresTheNeedleAtEach)
{
    const DialCase &d = GetParam();
    const Calibration &c = found_on(d.module);
    ASSERT_EQ(c.needles.size(), 1u);
    const NeedleCalibration &n = c.needles[0];
    EXPECT_EQ(n.marks.size(), d.marks);
    size_t long_marks = 0;
    for (const panelhost::PrintedMark &m : n.marks)
        long_marks += m.long_mark;
    EXPECT_EQ(long_marks, d.long_marks);
    ASSERT_EQ(n.readings.size(), d.marks);
    for (size_t k = 0; k < n.readings.size(); ++k)
        EXPECT_NEAR(n.readings[k].value, d.first_value + d.value_step * double(k), 1e-9) << "reading " << k;
    for (const Reads &r : d.reads) {
        const MarkReading *m = reading_at(n, r.value);
        ASSERT_NE(m, nullptr) << "no mark reads " << r.value;
        EXPECT_NEAR(remainder(m->printed - r.printed, 360.0), 0.0, PRINTED_WITHIN) << "mark " << r.value;
        EXPECT_NEAR(m->error, r.error, ERROR_WITHIN) << "needle at " << r.value;
    }
    EXPECT_EQ(c.within_tolerance(), d.reads_true);
    if (!isnan(d.worst_value)) {
        EXPECT_DOUBLE_EQ(n.readings[n.worst].value, d.worst_value);
    }
    for (const std::string &fault : n.faults)
        ADD_FAILURE() << fault;
    EXPECT_GT(n.turn, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Calibrate, Dial, testing::ValuesIn(DIALS));

// The table fitted to the found marks puts the needle on every one of them:
// an entry moved off its mark comes back onto it, marks the host's even
// turning misses get entries of their own, a sound table keeps its points,
// and an entry at a value no mark has (the airspeed dial's 0, on the arc's
// start) stays as it is.
struct FitCase {
    const char *module;
    std::vector<std::pair<double, double>> entries;   // value, bearing the fitted entry must have
    size_t entries_at_least;
    bool keeps_every_point;
};
const FitCase FITS[] = {
    { "calibrate_light_moved.gau", { { 60, 27.0 }, { 0, 225.0 }, { 100, 135.0 } }, 6, false },
    { "calibrate_light.gau", {}, 6, true },
    { "calibrate_hyd_two_entry.gau", {}, 6, false },
    { "VellorOrvik_Airspeed.gau", { { 0, 1.9 } }, 14, false },
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, PutsTheNeedleOnEveryMark)
{
    const FitCase &f = GetParam();
    const Calibration &c = found_on(f.module);
    const panelhost::ScaleFit fit = panelhost::fit_scale(c);
    ASSERT_EQ(fit.needles.size(), 1u);
    const panelhost::NeedleFit &n = fit.needles[0];
    EXPECT_EQ(n.marks.size(), c.needles[0].readings.size());
    for (const panelhost::FittedMark &m : n.marks)
        EXPECT_LE(fabs(m.residual), panelhost::FIT_WITHIN) << "mark " << m.value;
    EXPECT_GE(n.entries.size(), f.entries_at_least);
    for (size_t k = 1; k < n.entries.size(); ++k)
        EXPECT_GT(n.entries[k].value, n.entries[k - 1].value);
    for (const auto &[value, bearing] : f.entries) {
        auto at = std::find_if(n.entries.begin(), n.entries.end(),
                               [&](const panelhost::FittedEntry &e) { return e.value == value; });
        ASSERT_NE(at, n.entries.end()) << "no entry for " << value;
        EXPECT_NEAR(remainder(at->bearing - bearing, 360.0), 0.0, ERROR_WITHIN) << "entry " << value;
    }
    if (f.keeps_every_point)
        for (const panelhost::ScaleEntry &own : c.needles[0].needle->scale) {
            auto at = std::find_if(n.entries.begin(), n.entries.end(),
                                   [&](const panelhost::FittedEntry &e) { return e.value == own.value; });
            ASSERT_NE(at, n.entries.end()) << "no entry for " << own.value;
            EXPECT_EQ(at->point.x, own.point.x) << "entry " << own.value;
            EXPECT_EQ(at->point.y, own.point.y) << "entry " << own.value;
        }
}

INSTANTIATE_TEST_SUITE_P(Calibrate, Fit, testing::ValuesIn(FITS));

// A designer's own list of the marks gives the report that finding them does.
struct FileCase {
    const char *module, *marks;
};
const FileCase FILES[] = {
    { "jorm_hydr.gau", "calibrate_marks_jorm_hydr.toml" },                       // by bearing
    { "VellorOrvik_Airspeed.gau", "calibrate_marks_VellorOrvik_Airspeed.toml" },   // by point
};

class MarksFile : public testing::TestWithParam<FileCase> {};

TEST_P(MarksFile, ReadsAsTheFoundMarksDo)
{
    const Calibration &found = found_on(GetParam().module);
    const Calibration listed = calibrated(GetParam().module, GetParam().marks);
    const std::vector<MarkReading> &a = found.needles.at(0).readings, &b = listed.needles.at(0).readings;
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_DOUBLE_EQ(a[k].value, b[k].value);
        EXPECT_NEAR(remainder(a[k].printed - b[k].printed, 360.0), 0.0, ERROR_WITHIN) << "mark " << a[k].value;
        EXPECT_NEAR(a[k].error, b[k].error, ERROR_WITHIN) << "mark " << a[k].value;
    }
    EXPECT_EQ(found.within_tolerance(), listed.within_tolerance());
}

INSTANTIATE_TEST_SUITE_P(Calibrate, MarksFile, testing::ValuesIn(FILES));

// What cannot be calibrated gets one line naming the file and the fault.
struct Refusal {
    const char *module;
    const char *marks_file;               // written with marks_text first; nullptr: none
    const char *marks_text;               // nullptr: the file is not written
    const char *says;
};
const Refusal REFUSALS[] = {
    { "fixture_icon.gau", nullptr, nullptr, "fixture_icon.gau: the gauge has no needle to calibrate" },
    { "fixture_forwarding.gau", nullptr, nullptr,
      "fixture_forwarding.gau: element 0x1100: no printed marks found around the pivot (16, 16)" },
    { "jorm_hydr.gau", "calibrate_absent.toml", nullptr, "calibrate_absent.toml: cannot be read" },
    { "jorm_hydr.gau", "calibrate_syntax.toml", "[[mark]]\nvalue = = 1\n", "calibrate_syntax.toml:2:" },
    { "jorm_hydr.gau", "calibrate_outside.toml", "[[mark]]\nvalue = 1\nbearing = 194.5\n[[mark]]\nvalue = 4.5\nbearing = 90\n",
      "calibrate_outside.toml:4: value 4.5 lies outside the needle's table, 0 to 4" },
    { "jorm_hydr.gau", "calibrate_unplaced.toml", "[[mark]]\nvalue = 1\n",
      "calibrate_unplaced.toml:1: a mark needs a bearing or a point, not both" },
    { "jorm_hydr.gau", "calibrate_typo.toml", "[[mark]]\nvalue = 1\nbearin = 194.5\n",
      "calibrate_typo.toml:3: unknown key 'bearin' in a mark" },
};

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, InOneLine)
{
    const Refusal &r = GetParam();
    if (r.marks_text)
        std::ofstream(r.marks_file) << r.marks_text;
    try {
        calibrated(r.module, r.marks_file ? r.marks_file : "");
        FAIL() << "calibrated without a fault";
    } catch (const panelhost::Error &e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(r.says), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Calibrate, Refused, testing::ValuesIn(REFUSALS));

} // namespace
