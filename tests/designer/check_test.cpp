// The checker and the loader against the broken modules of tests/broken, each
// named by the rule it breaks (<rule id>.gau or <rule id>.<variant>.gau), and
// against the panel's gauges, which pass clean. Check lists every finding;
// loading refuses a module exactly when check finds it unusable, with the
// line of the first such finding.
#include "designer.h"
#include "panel_gauges.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panelhost::Finding;
using panelhost::Severity;

// Used only in failure messages: gives one indented line per finding, in the order check reported
// them, and an empty string when there are none.
std::string listed(const std::vector<Finding> &findings)
{
    std::string s;
    for (const Finding &f : findings)
        s += "  " + f.record + ": " + f.message + " [" + f.rule->id + "]\n";
    return s;
}

// The rule a broken module breaks: its name up to the first dot.
std::string rule_of(const std::string &module) { return module.substr(0, module.find('.')); }

// One expected finding. A module that should give several has a row for each, as linkage-flags has
// for its module flags and its module priority.
struct BrokenCase {
    const char *module;               // <rule id>[.<variant>], the file without .gau
    // Compared for equality, so it must be the record's full name as the checker writes it, such
    // as "scale entry 2 of element 0x1100".
    const char *record;               // the record the finding under that rule names
    // Searched for inside the message, so a part is enough, but any numbers quoted here are held
    // exactly.
    const char *says;                 // and a phrase of its message
};

// The text before the first dot must be the rule's id, and only a dot starts a variant:
// scale-point.off is held to rule scale-point, while scale-point-mark is a rule of its own.
const BrokenCase BROKEN[] = {
    { "image-headers", "module", "cannot be loaded as a module" },
    { "exports-records", "exports", "it exports no Linkage record" },
    { "exports-only", "exports", "also exports \"broken_extra_export\"" },
    { "version-resource.missing", "version resource", "the module carries no version resource" },
    { "version-resource.values", "version resource", "FileVersion \"1.2\", expected \"1.0\"" },
    { "version-resource.values", "version resource", "ProductName \"Some other product\"" },
    { "record-placement", "scale table of element 0x1100", "lies in section .text, which is code" },
    { "record-writable", "ImportTable", "lies in section .rdata, which is not writable initialised data" },
    { "record-overlap", "element 0x1100", "overlaps next-element list of element 0x1100" },
    { "routine-code", "element 0x1100", "lies in section .data, which is not executable code" },
    { "linkage-module-id", "Linkage", "module id 0x12, expected 0x13" },
    { "linkage-version", "Linkage", "module version 0x700, expected 0x800" },
    { "linkage-gauge-table", "Linkage", "the gauge table holds more than one gauge header" },
    { "linkage-routines", "Linkage", "module_init or module_deinit is missing" },
    { "linkage-flags", "Linkage", "module flags 0x1, expected 0" },
    { "linkage-flags", "Linkage", "module priority 2, expected 0" },
    { "import-entry", "ImportTable", "first import entry 0xE, expected 0xF" },
    { "import-end", "ImportTable", "the second entry is not all zero" },
    { "import-preset", "ImportTable", "the service table pointer is set in the module" },
    { "header-version", "gauge header", "gauge header version 700, expected 800" },
    { "header-name", "gauge header", "gauge name \"some_other_gauge\" differs from the file name \"header-name\"" },
    { "header-element-list", "gauge header", "the gauge header has no element list" },
    { "header-mouse-list", "gauge header", "the gauge header has no mouse area list" },
    { "element-type", "element 0x1100", "unknown element type 7" },
    { "element-root", "element 0x1100", "the root element is not a static image (type 1)" },
    { "element-tree.twice", "element 0x100", "reach an element a second time: 1 (first: entry 1)" },
    { "element-tree.unended", "element 0x100", "no NULL end within 64 entries" },
    { "element-gauge-link", "element 0x1100", "does not point back to its gauge header" },
    { "element-image-flags", "element 0x1100", "image flags 0x81, expected 0x83" },
    { "element-failures", "element 0x100", "the failure list has no all-zero end within 16 records" },
    { "element-resource-id", "element 0x11000", "do not fit 16 bits" },
    { "element-position", "element 0x1100", "pivot (2147483647, 20) lies off the background 41x41" },
    { "variable-token", "element 0x1100", "bound to unknown variable token 9999" },
    { "callback-missing", "element 0x1100", "has no value callback" },
    { "callback-convention", "element 0x1100", "not an FSAPI routine, stack off by -4 bytes" },
    { "callback-range.nan", "element 0x1100", "value callback gives nan for nan" },
    { "callback-range.clamp", "element 0x1100", "value callback gives 30 for inf" },
    { "scale-table", "element 0x1100", "a scale table of 0 entries" },
    { "scale-order", "scale entry 2 of element 0x1100", "value 5 is not above the previous entry's 10" },
    { "scale-order.infinite", "scale entry 1 of element 0x1100", "value inf is not a finite number" },
    { "scale-point", "scale entry 1 of element 0x1100", "its point is the needle's pivot" },
    { "scale-point.off", "scale entry 1 of element 0x1100", "its point (500, 20) lies off the background" },
    { "scale-point-mark", "scale entry 1 of element 0x1100", "(40, 40) is a transparent pixel of the face" },
    { "icon-switch-type", "element 0x102", "icon switch type 2" },
    { "icon-images", "element 0x102", "icon of 0 images" },
    { "icon-image-size", "bitmap 0x101", "icon image 1 of element 0x100 is 20x20, the background 41x41" },
    { "bitmap-missing", "bitmap 0x1700", "is missing from the module's resources" },
    { "bitmap-format.depth", "bitmap 0x100", "bitmap depth 16 bits is not supported" },
    { "bitmap-format.truncated", "bitmap 0x1100", "bitmap pixels truncated: 51 bytes for 12x5 pixels" },
    { "bitmap-surround", "bitmap 0x100", "13 pure black pixels inside the picture, not joined to its border" },
    { "mouse-list", "mouse area 1", "unknown record kind 7" },
    { "mouse-order", "mouse area 2", "a record of kind child where end of list belongs" },
    { "mouse-closing", "mouse area 0 (parent)", "cursor 0, expected -1" },
    { "mouse-box", "mouse area 1", "box (30, 4, 20, 10) reaches outside the background 41x41" },
    { "mouse-box.huge", "mouse area 1", "box (0, 0, 2147483647, 2147483647) reaches outside the background" },
    { "mouse-function", "mouse area 1", "a child area without a mouse function" },
};

// Both parameterised tests below hang on this fixture, so a row added to BROKEN is run through the
// checker and through the loader.
class BrokenModule : public testing::TestWithParam<BrokenCase> {};

// Asks only that the expected finding is among those reported. Further findings in the same module
// do not fail the test, since one fault can upset several records.
TEST_P(BrokenModule, IsReportedUnderItsRuleOnTheRecordItConcerns)
{
    const BrokenCase &c = GetParam();
    const std::string file = std::string(c.module) + ".gau";
    const std::vector<Finding> findings = panelhost::check_module(file);
    bool found = false;
    // Rule, record and phrase must all match on the same finding; a right message under another
    // rule or on another record does not count.
    for (const Finding &f : findings)
        found = found || (f.rule->id == rule_of(c.module) && f.record == c.record &&
                          f.message.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << file << " should report " << c.record << ": ..." << c.says << "... [" << rule_of(c.module)
                       << "]; it reports\n"
                       << listed(findings);
}

// GoogleTest takes only letters, digits and underscores in these names and wants each one unique.
// The index keeps rows of one module apart: the two version-resource.values rows become
// version_resource_values_4 and version_resource_values_5. A row inserted higher up shifts the
// numbers after it, and with them any test filter that spells them out.
INSTANTIATE_TEST_SUITE_P(Rules, BrokenModule, testing::ValuesIn(BROKEN), [](const auto &info) {
    std::string name = std::string(info.param.module) + "_" + std::to_string(info.index);
    for (char &ch : name)
        if (!isalnum((unsigned char)ch))
            ch = '_';
    return name;
});

// Loading and checking agree: the loader refuses exactly the modules in which
// check finds an unusable fault, and names the first of them as check does.
TEST_P(BrokenModule, LoadingRefusesItExactlyWhenCheckFindsItUnusable)
{
    const std::string file = std::string(GetParam().module) + ".gau";
    const std::vector<Finding> findings = panelhost::check_module(file);
    // Points into findings, which therefore has to stay alive and unchanged until the comparisons
    // at the end.
    const Finding *unusable = nullptr;
    // Keeps the first unusable finding and passes over lesser ones before it, because the loader's
    // message is held against that one alone.
    for (const Finding &f : findings)
        if (!unusable && f.rule->severity == Severity::unusable)
            unusable = &f;
    // Stays empty when loading succeeds, so an empty string below stands for "not refused".
    std::string refused;
    try {
        // Constructed only to see whether it throws; a module that does load is released again at
        // the end of the try block.
        panelhost::Module module(file);
    } catch (const panelhost::Error &e) {
        refused = e.what();
    }
    // Three outcomes: nothing unusable, so loading must succeed; a fault on the record "module",
    // where the refusal need only contain check's message; and any other record, where the refusal
    // must equal check's line character for character.
    if (!unusable)
        EXPECT_EQ(refused, "") << "check finds nothing unusable in " << file << ":\n" << listed(findings);
    else if (unusable->record == "module")   // the system's loader refused the file
        EXPECT_NE(refused.find(unusable->message), std::string::npos) << refused;
    else
        EXPECT_EQ(refused, panelhost::finding_line(file, *unusable)) << listed(findings);
}

// The probes of a pass-through needle callback: every value that is not on
// the table gets its own line, the numbers inside it none.
TEST(CheckModule, ProbesTheValueCallbackWithEveryValueAHostCanHold)
{
    const std::vector<Finding> findings = panelhost::check_module("callback-range.nan.gau");
    std::vector<std::string> probes;
    // Wrapping the literal in a std::string makes this compare characters, whatever string type
    // the id has.
    for (const Finding &f : findings)
        if (f.rule->id == std::string("callback-range"))
            probes.push_back(f.message.substr(0, f.message.find(',')));
    // Compared as a whole, so the order and number of probes count too. Besides NaN and the
    // infinities come the doubles next to the ends 0 and 20 (-4.94e-324 just below 0,
    // 20.000000000000004 just above 20), then one whole unit beyond each end, then the largest
    // finite doubles of either sign.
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

// The module the broken ones are made from is itself clean, so each fault
// above stands alone; and so are the panel's gauges.
TEST(CheckModule, TheUnbrokenModuleAndThePanelsGaugesPassClean)
{
    // PANEL_GAUGE_FILES stands inside a braced list, so it has to expand to string literals
    // separated by commas. A finding of any severity fails the module here, not just an unusable
    // one.
    for (const char *module : { "unbroken.gau", PANEL_GAUGE_FILES }) {
        const std::vector<Finding> findings = panelhost::check_module(module);
        EXPECT_TRUE(findings.empty()) << module << ":\n" << listed(findings);
    }
}

// A missing file is reported as a finding under image-headers and not thrown as an error, so a run
// over several files can go on past it.
TEST(CheckModule, AFileThatIsNotThereIsOneFinding)
{
    const std::vector<Finding> findings = panelhost::check_module("no_such_module.gau");
    // An ASSERT, because the lines after it index findings[0], which must not be touched when the
    // list is empty.
    ASSERT_EQ(findings.size(), 1u) << listed(findings);
    EXPECT_EQ(findings[0].rule->id, std::string("image-headers"));
    EXPECT_NE(findings[0].message.find("cannot be loaded as a module"), std::string::npos);
}

// Holds the printed report to the letter, so any change of wording, order or punctuation in the
// checker's output has to be made here as well.
TEST(CheckModules, PrintsALinePerFindingAndCountsTheFilesWithFindings)
{
    char path[MAX_PATH];
    // With 0 as its number the call picks an unused name and creates the file, here in the current
    // directory; the fopen below then reopens that same file.
    ASSERT_TRUE(GetTempFileNameA(".", "chk", 0, path));
    // Mode "w+" lets the test read back through the stream that check_modules wrote to.
    FILE *out = fopen(path, "w+");
    ASSERT_NE(out, nullptr);
    const int failed = panelhost::check_modules({ "unbroken.gau", "mouse-box.gau", "bitmap-surround.gau" }, out);
    // C requires a reposition or a flush between writing and reading on one stream; this also goes
    // back to the start of the text.
    rewind(out);
    std::string text;
    // ch is an int so that EOF stays distinct from every byte value.
    for (int ch; (ch = fgetc(out)) != EOF;)
        text += char(ch);
    // Closed before the delete, since Windows does not remove a file that is still held open this
    // way.
    fclose(out);
    DeleteFileA(path);
    // Counts files with findings, not findings: two of the three modules are broken.
    EXPECT_EQ(failed, 2);
    // Files appear in the order they were passed. A clean one gets "ok", and a finding is written
    // as file, record, message and then the rule id in brackets.
    EXPECT_EQ(text, "unbroken.gau: ok\n"
                    "mouse-box.gau: mouse area 1: box (30, 4, 20, 10) reaches outside the background 41x41 "
                    "[mouse-box]\n"
                    "bitmap-surround.gau: bitmap 0x100: 13 pure black pixels inside the picture, not joined to its "
                    "border (first at 27, 25): the panel would show through them [bitmap-surround]\n");
}

} // namespace
