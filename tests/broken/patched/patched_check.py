#!/usr/bin/env python3
"""The checker on one patched broken module (patch_modules.py): check reports
the finding the module's name promises, on the record and in the words of the
table below, under that rule; and loading agrees with check: the program
refuses the module with check's first unusable line, or, when check finds
nothing unusable, draws it.

Usage: patched_check.py BIN_DIR NAME"""

import re
import sys
from pathlib import Path

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from panelhost_run import CALL_SECONDS, fault_pattern, panelhost_each, panelhost_many, rules  # noqa: E402

# name: (the record, as a regular expression; what the finding says, as one)
EXPECTED = {
    "resource-directory.bitmap-outside": ("resources", r"resource 256's data lies outside the image"),
    "resource-directory.bitmap-huge": ("resources", r"resource 5376's data lies outside the image"),
    "resource-directory.id-wide": ("resources", r"resource id \d+ does not fit 16 bits"),
    "resource-directory.version-size": ("resources", r"resource 1's data lies outside the image"),
    "bitmap-total.shared-huge": ("bitmap 0x[0-9A-F]+", r"brings the bitmaps to 50331648 pixels, more than the 33554432"),
    "version-resource.length": ("version resource", r"a version block's length \d+ does not fit its parent"),
    "record-placement.root-unmapped": ("element at 0x10", r"lies outside the module's sections"),
    "record-placement.element-list-code": ("element list", r"lies in section \.text, which is code"),
    "record-writable.data-read-only": ("ImportTable", r"lies in section \.data, which is not writable initialised data"),
    "record-overlap.import-over-callback": ("ImportTable", r"overlaps gauge header; the host writes into ImportTable"),
    "record-overlap.header-over-needle": ("element 0x1100", r"overlaps gauge header; the host writes into element"),
    "routine-code.value-callback-data": ("element 0x1100", r"the value callback at 0x[0-9A-F]+ lies in section \.data"),
    "routine-code.module-init-resources": ("Linkage", r"module_init at 0x[0-9A-F]+ lies in section \.rsrc"),
    "routine-code.service-callback-data": ("gauge header", r"service callback at 0x[0-9A-F]+ lies in section \.data"),
    "routine-code.mouse-function-resources": ("mouse area 1", r"the mouse function at 0x[0-9A-F]+ lies in section \.rsrc"),
    "module-fault.module-init": ("Linkage", r"module_init: illegal instruction at 0x"),
    "module-fault.value-callback": ("element 0x1100",
                                    r"value callback: " + fault_pattern("access violation reading 0x00000000 at")),
    "module-hang.module-init": ("Linkage", r"module_init: did not return within " + CALL_SECONDS + " s"),
    "mouse-box.box-max": ("mouse area 1", r"box \(0, 0, 2147483647, 2147483647\) reaches outside the background"),
    "element-position.needle-max": ("element 0x1100", r"pivot \(2147483647, 2147483647\) lies off the background"),
    "element-position.icon-off": ("element 0x1300", r"position \(-1, 0\) lies off the background"),
    "icon-switch-type.zero": ("element 0x1200", r"icon switch type 0; the host shows switch type 3 only"),
    "icon-switch-type.max": ("element 0x1300", r"icon switch type 4294967295; the host shows switch type 3 only"),
    "variable-token.unknown": ("element 0x1100", r"bound to unknown variable token 9999"),
    "scale-order.infinite-top": (r"scale entry \d+ of element 0x1100", r"value inf is not a finite number"),
    "scale-order.nan": ("scale entry 0 of element 0x1100", r"value nan is not a finite number"),
}

LINE = re.compile(r"^(?P<file>[^:]+): (?P<record>[^:]+): (?P<message>.*) \[(?P<rule>[a-z0-9-]+)\]$")


def main():
    bin_dir, name = sys.argv[1], sys.argv[2]
    gauge = name + ".gau"
    named_rule = name.split(".")[0]
    record, says = EXPECTED[name]
    unusable = rules(bin_dir)
    failures = []

    # A module that hangs makes both commands wait out the limit: then at once.
    run_all = panelhost_each if named_rule == "module-hang" else panelhost_many
    check, render = run_all(bin_dir, [["check", gauge],
                                      ["render", gauge, "--out", f"patched_test_{name}.png"]])
    findings = [LINE.match(line) for line in check.out]
    if check.status != 1 or check.err or not all(f and f["file"] == gauge for f in findings):
        failures.append("check must exit 1 with one finding line per fault and nothing else")
    if not any(f and f["rule"] == named_rule and re.fullmatch(record, f["record"]) and re.match(says, f["message"])
               for f in findings):
        failures.append(f"check must report {record}: {says} [{named_rule}]")
    first_unusable = next((line for line, f in zip(check.out, findings) if f and unusable.get(f["rule"])), None)
    if unusable.get(named_rule) != (first_unusable is not None):
        failures.append(f"{named_rule} is {'unusable' if unusable.get(named_rule) else 'advisory'}, "
                        f"check's first unusable finding: {first_unusable}")

    if first_unusable is not None:
        if render.status != 1 or render.out or render.err != ["panelhost: " + first_unusable]:
            failures.append("loading must refuse the module with check's first unusable finding")
    elif render.status != 0 or render.err:
        failures.append("loading must take a module with advisory findings only")

    if failures:
        print("\n".join(failures))
        print(check)
        print(render)
        return 1
    print(f"{name}: reported and refused alike")
    return 0


if __name__ == "__main__":
    sys.exit(main())
