// Every rule the validator holds a gauge module to, with its stable id, what it
// means for the host, and one line on what it checks (panelhost check --list
// prints this table). The validator names a rule by its id through rule(),
// which fails to compile for an id that is not in the table.
//
// An unusable module is one the host cannot load, drive or draw safely and
// truly: loading refuses it at the first such finding. An advisory finding is
// a fault a designer must mend, but one the host can work around; check lists
// both kinds. The last rules are the panel's: the audit (panelhost audit)
// holds a panel layout to them, its gauges at the sizes it shows them; a
// note there is worth a look but may be what the designer meant.
#ifndef HOST_LIB_RULES_H
#define HOST_LIB_RULES_H

#include <string_view>

namespace panelhost {

enum class Severity { unusable, advisory, note };   // from the gravest

constexpr const char *severity_name(Severity s)
{
    return s == Severity::unusable ? "unusable" : s == Severity::advisory ? "advisory" : "note";
}

struct Rule {
    const char *id;
    Severity severity;
    const char *checks;               // one line: what holds in a sound module
};

inline constexpr Rule RULES[] = {
    // ------------------------------------------------------------ the file
    { .id = "image-headers", .severity = Severity::unusable,
      .checks = "the file is a 32-bit module whose headers, section table and directories lie inside it" },
    { .id = "exports-records", .severity = Severity::unusable,
      .checks = "the module exports the records Linkage and ImportTable" },
    { .id = "exports-only", .severity = Severity::advisory,
      .checks = "the module exports nothing but Linkage and ImportTable" },
    { .id = "resource-directory", .severity = Severity::unusable,
      .checks = "the resource directory is well formed, ids fit 16 bits, and every entry's data lies in the image" },
    { .id = "version-resource", .severity = Severity::advisory,
      .checks = "a version resource 1.0.0.0 with FileVersion and ProductVersion \"1.0\" and ProductName "
                "\"Flightsimulator gauge\" under 040904b0" },

    // ------------------------------------------------------------ where records lie
    { .id = "record-placement", .severity = Severity::unusable,
      .checks = "every record, table and string the host reads lies whole in one readable, non-executable section" },
    { .id = "record-writable", .severity = Severity::unusable,
      .checks = "the records the host writes into (ImportTable, needles, icons) lie in writable initialised data" },
    { .id = "record-overlap", .severity = Severity::unusable,
      .checks = "no record the host writes into overlaps another record the host reads" },
    { .id = "routine-code", .severity = Severity::unusable,
      .checks = "every routine and callback the host calls lies in an executable code section of the module" },

    // ------------------------------------------------------------ Linkage and ImportTable
    { .id = "linkage-module-id", .severity = Severity::unusable, .checks = "Linkage's module id is 0x13" },
    { .id = "linkage-version", .severity = Severity::unusable, .checks = "Linkage's module version is 0x800" },
    { .id = "linkage-gauge-table", .severity = Severity::unusable,
      .checks = "Linkage's gauge table holds exactly one gauge header, then NULL" },
    { .id = "linkage-routines", .severity = Severity::advisory,
      .checks = "Linkage names module_init and module_deinit" },
    { .id = "linkage-flags", .severity = Severity::advisory, .checks = "Linkage's module flags and priority are 0" },
    { .id = "import-entry", .severity = Severity::unusable,
      .checks = "ImportTable's first entry has the id 0x0F of the host's service table" },
    { .id = "import-end", .severity = Severity::advisory,
      .checks = "ImportTable's second entry is all zero, so the table ends after one import" },
    { .id = "import-preset", .severity = Severity::advisory,
      .checks = "the module leaves the service table pointer NULL; the host writes it" },

    // ------------------------------------------------------------ the gauge header
    { .id = "header-version", .severity = Severity::unusable, .checks = "the gauge header's version is 800" },
    { .id = "header-name", .severity = Severity::advisory,
      .checks = "the gauge name is a NUL-ended string equal to the module's file name without extension" },
    { .id = "header-element-list", .severity = Severity::unusable,
      .checks = "the gauge header's element list is a variable holding the root element" },
    { .id = "header-mouse-list", .severity = Severity::advisory,
      .checks = "the gauge header names a mouse area list" },

    // ------------------------------------------------------------ the element tree
    { .id = "element-type", .severity = Severity::unusable,
      .checks = "every element is a static image (0), a needle (1) or an icon (4)" },
    { .id = "element-root", .severity = Severity::unusable,
      .checks = "the root element is a static image standing at (0, 0)" },
    { .id = "element-tree", .severity = Severity::unusable,
      .checks = "next-element lists end with NULL; the tree is at most 8 deep and 64 wide; no element is reached twice" },
    { .id = "element-gauge-link", .severity = Severity::advisory,
      .checks = "every element points back to its own gauge header" },
    { .id = "element-image-flags", .severity = Severity::advisory, .checks = "every element's image flags are 0x83" },
    { .id = "element-failures", .severity = Severity::advisory,
      .checks = "every element has a failure list ended by an all-zero record within 16 records" },
    { .id = "element-resource-id", .severity = Severity::unusable,
      .checks = "every bitmap resource id an element names, an icon's last image included, fits 16 bits" },
    { .id = "element-position", .severity = Severity::unusable,
      .checks = "element positions and needle pivots lie on the background; a needle's offset lies on its bitmap" },
    { .id = "variable-token", .severity = Severity::unusable,
      .checks = "every needle and icon is bound to a variable token the simulator knows" },
    { .id = "callback-missing", .severity = Severity::advisory,
      .checks = "every needle and icon has a value callback" },
    { .id = "callback-convention", .severity = Severity::unusable,
      .checks = "every routine and callback the host calls removes exactly its own arguments (FSAPI)" },
    { .id = "callback-range", .severity = Severity::advisory,
      .checks = "a needle's value callback gives a number on its scale table for every value a variable can hold" },

    // ------------------------------------------------------------ needles and icons
    { .id = "scale-table", .severity = Severity::unusable,
      .checks = "a needle's scale table has between 1 and 256 entries" },
    { .id = "scale-order", .severity = Severity::unusable,
      .checks = "scale values are finite numbers in strictly increasing order" },
    { .id = "scale-point", .severity = Severity::unusable,
      .checks = "every scale point lies on the background and off the needle's pivot" },
    { .id = "scale-point-mark", .severity = Severity::advisory,
      .checks = "every scale point stands on the face's print, not on its transparent surround" },
    { .id = "icon-switch-type", .severity = Severity::unusable,
      .checks = "an icon's switch type is 3: the displayed value picks the image" },
    { .id = "icon-images", .severity = Severity::unusable, .checks = "an icon has between 1 and 64 images" },
    { .id = "icon-image-size", .severity = Severity::advisory,
      .checks = "every icon image has the background's size" },

    // ------------------------------------------------------------ bitmaps
    { .id = "bitmap-missing", .severity = Severity::unusable,
      .checks = "every bitmap an element names is a bitmap resource of the module" },
    { .id = "bitmap-format", .severity = Severity::unusable,
      .checks = "bitmaps are uncompressed bottom-up 24- or 8-bit DIBs of at most 4096 x 4096, whole in their data" },
    { .id = "bitmap-total", .severity = Severity::unusable,
      .checks = "the bitmaps the elements name hold at most 32 Mi pixels together" },
    { .id = "bitmap-surround", .severity = Severity::advisory,
      .checks = "pure black stands only in one surround that reaches the picture's border" },

    // ------------------------------------------------------------ the mouse area list
    { .id = "mouse-list", .severity = Severity::unusable,
      .checks = "the mouse area list ends within 64 records, every record of a known kind (0 to 3)" },
    { .id = "mouse-order", .severity = Severity::advisory,
      .checks = "the mouse area list runs parent, child areas, end of parent, end of list" },
    { .id = "mouse-closing", .severity = Severity::advisory,
      .checks = "parent and closing records are all zero but their cursor, -1" },
    { .id = "mouse-box", .severity = Severity::unusable,
      .checks = "every child area's box is not empty and lies on the background" },
    { .id = "mouse-function", .severity = Severity::advisory,
      .checks = "every child area has a mouse function and a mouse action that fires it" },

    // ------------------------------------------------------------ running the module's code
    { .id = "module-fault", .severity = Severity::unusable,
      .checks = "no routine or callback the host calls faults (access violation, illegal instruction, stack "
                "overflow, ...), in its own code or in a system call it makes" },
    { .id = "module-hang", .severity = Severity::unusable,
      .checks = "every routine and callback the host calls returns within the watchdog's limit (10 s)" },

    // ------------------------------------------------------------ the panel as shown (panelhost audit)
    { .id = "panel-background", .severity = Severity::advisory,
      .checks = "a layout's background picture has the panel's shape, so that it is scaled to the panel, not "
                "stretched" },
    { .id = "panel-off", .severity = Severity::unusable,
      .checks = "every gauge of a layout lies whole on the panel" },
    { .id = "panel-overlap", .severity = Severity::note,
      .checks = "no gauge's box overlaps another's, so that none is drawn over another" },
    { .id = "panel-target", .severity = Severity::advisory,
      .checks = "every child area is shown at least the minimum target on each side (24 x 24 pixels by default)" },
    { .id = "panel-covered", .severity = Severity::advisory,
      .checks = "no later gauge's area or opaque pixels lie over a child area, taking the clicks there" },
    { .id = "panel-empty", .severity = Severity::advisory,
      .checks = "every child area covers opaque pixels of its own gauge as shown" },
    { .id = "panel-fringe", .severity = Severity::advisory,
      .checks = "the ring of pixels where a gauge meets its transparent surround is darker or lighter than both "
                "the panel and the gauge within by less than 20 L*" },
};

// The rule with this id, or null; for ids that come from outside the program.
inline const Rule *find_rule(std::string_view id)
{
    for (const Rule &r : RULES)
        if (id == r.id)
            return &r;
    return nullptr;
}

// The rule with this id; a name that is not in the table does not compile.
consteval const Rule &rule(std::string_view id)
{
    for (const Rule &r : RULES)
        if (id == r.id)
            return r;
    throw "no rule has this id";
}

} // namespace panelhost

#endif
