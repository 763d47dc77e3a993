// The module checker against the broken fixture gauges, one fault each, and
// against our four gauges, which must pass clean.
#include "designer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panelhost::Finding;

std::string listed(const std::vector<Finding> &findings)
{
    std::string s;
    for (const Finding &f : findings)
        s += "  " + f.record + ": " + f.message + "\n";
    return s;
}

struct BrokenCase {
    const char *module;
    const char *record;               // the record the finding must name
    const char *says;                 // and a phrase of its message
};

// Each fixture breaks one rule (broken_linkage, with a frame of its own, all
// of the frame's); the checker must name the rule's record and say what is wrong.
const BrokenCase BROKEN[] = {
    { "broken_not_module.gau", "module", "cannot be loaded" },
    { "broken_header_version.gau", "gauge header", "gauge header version 700" },
    { "broken_linkage.gau", "Linkage", "module flags 0x1, expected 0" },
    { "broken_linkage.gau", "Linkage", "module priority 2, expected 0" },
    { "broken_linkage.gau", "ImportTable", "service table pointer is set in the module" },
    { "broken_linkage.gau", "ImportTable", "second entry is not all zero" },
    { "broken_linkage.gau", "exports", "also exports \"broken_extra_export\"" },
    { "broken_name_mismatch.gau", "gauge header", "differs from the file name \"broken_name_mismatch\"" },
    { "broken_no_version.gau", "version resource", "no version resource" },
    { "broken_version_text.gau", "version resource", "file and product version are not 1.0.0.0" },
    { "broken_version_text.gau", "version resource", "FileVersion \"1.2\", expected \"1.0\"" },
    { "broken_version_text.gau", "version resource", "ProductName \"Some other product\"" },
    { "broken_root_needle.gau", "element 0x1100", "root element is not a static image" },
    { "broken_twice.gau", "element 0x100", "a second time: 1" },
    { "broken_unended_next.gau", "element 0x100", "no NULL end" },
    { "broken_foreign_header.gau", "element 0x1100", "does not point back to its gauge header" },
    { "broken_unended_failures.gau", "element 0x100", "failure list has no all-zero end" },
    { "broken_image_flags.gau", "element 0x1100", "image flags 0x81, expected 0x83" },
    { "broken_missing_bitmap.gau", "bitmap 0x1700", "missing" },
    { "broken_icon_size.gau", "bitmap 0x101", "icon image 1 of element 0x100 is 20x20, the background 41x41" },
    { "broken_scale_order.gau", "scale entry 2 of element 0x1100", "not above the previous entry's 20" },
    { "broken_scale_pivot.gau", "scale entry 1 of element 0x1100", "the needle's pivot" },
    { "broken_scale_off_face.gau", "scale entry 1 of element 0x1100", "transparent pixel of the face" },
    { "broken_cb_nan.gau", "element 0x1100", "gives nan for nan" },
    { "broken_cb_range.gau", "element 0x1100", "gives 30 for inf" },
    { "broken_mouse_order.gau", "mouse area 2", "kind child where end of list belongs" },
    { "broken_mouse_box.gau", "mouse area 1", "reaches outside the background 41x41" },
    { "broken_mouse_function.gau", "mouse area 1", "without a mouse function" },
    { "broken_mouse_closing.gau", "mouse area 0 (parent)", "cursor 0, expected -1" },
    { "broken_hole.gau", "bitmap 0x100", "13 pure black pixels inside the picture" },
};

class BrokenModule : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModule, IsReportedOnTheRecordItConcerns)
{
    const BrokenCase &c = GetParam();
    const std::vector<Finding> findings = panelhost::check_module(c.module);
    bool found = false;
    for (const Finding &f : findings)
        found = found || (f.record == c.record && f.message.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << c.module << " should report " << c.record << ": ..." << c.says << "...; it reports\n"
                       << listed(findings);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenModule, testing::ValuesIn(BROKEN), [](const auto &info) {
    std::string name = info.param.module;
    return name.substr(0, name.find('.')) + "_" + std::to_string(info.index);
});

// The probes of a pass-through needle callback: every value that is not on
// the table gets its own line, the numbers inside it none.
TEST(CheckModule, ProbesTheValueCallbackWithEveryValueAHostCanHold)
{
    const std::vector<Finding> findings = panelhost::check_module("broken_cb_nan.gau");
    std::vector<std::string> probes;
    for (const Finding &f : findings)
        if (f.record == "element 0x1100")
            probes.push_back(f.message.substr(0, f.message.find(',')));
    const std::vector<std::string> expected = {
        "value callback gives nan for nan",
        "value callback gives inf for inf",
        "value callback gives -inf for -inf",
        "value callback gives -4.9406564584124654e-324 for -4.9406564584124654e-324",
        "value callback gives 20.000000000000004 for 20.000000000000004",
        "value callback gives -1 for -1",
        "value callback gives 21 for 21",
        "value callback gives 1.7976931348623157e+308 for 1.7976931348623157e+308",
        "value callback gives -1.7976931348623157e+308 for -1.7976931348623157e+308",
    };
    EXPECT_EQ(probes, expected) << listed(findings);
}

// The fixture the faults are made from is itself clean, so each fault above
// stands alone.
TEST(CheckModule, TheUnbrokenFixtureAndOurGaugesPassClean)
{
    for (const char *module : { "broken_none.gau", "VellorOrvik_Airspeed.gau", "OrvikGear_LeverXXX.gau",
                                "OrvikGear_POS_Indicator.gau", "jorm_hydr.gau" }) {
        const std::vector<Finding> findings = panelhost::check_module(module);
        EXPECT_TRUE(findings.empty()) << module << ":\n" << listed(findings);
    }
}

TEST(CheckModules, PrintsALinePerFindingAndCountsTheFilesWithFindings)
{
    char path[MAX_PATH];
    ASSERT_TRUE(GetTempFileNameA(".", "chk", 0, path));
    FILE *out = fopen(path, "w+");
    ASSERT_NE(out, nullptr);
    const int failed = panelhost::check_modules({ "broken_none.gau", "broken_mouse_box.gau", "broken_hole.gau" }, out);
    rewind(out);
    std::string text;
    for (int ch; (ch = fgetc(out)) != EOF;)
        text += char(ch);
    fclose(out);
    DeleteFileA(path);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(text, "broken_none.gau: ok\n"
                    "broken_mouse_box.gau: mouse area 1: box (30, 4, 20, 10) reaches outside the background 41x41 "
                    "[mouse-box]\n"
                    "broken_hole.gau: bitmap 0x100: 13 pure black pixels inside the picture, not joined to its border "
                    "(first at 27, 25): the panel would show through them [bitmap-surround]\n");
}

} // namespace
