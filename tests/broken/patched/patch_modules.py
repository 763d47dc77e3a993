#!/usr/bin/env python3
"""The patched broken modules: each a clean built gauge with one patch from the
recipe table below, written as <rule-id>.<variant>.gau, named by the rule the
patch breaks.

Usage: patch_modules.py --list            the names, one a line
       patch_modules.py BIN_DIR           reads the clean gauges there and writes every patched one beside them"""

import sys
from pathlib import Path

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import mutations as mu  # noqa: E402
from gauge_image import GaugeImage  # noqa: E402

AIRSPEED = "VellorOrvik_Airspeed.gau"
LEVER = "OrvikGear_LeverXXX.gau"
LAMP = "OrvikGear_POS_Indicator.gau"
HYDRAULIC = "jorm_hydr.gau"

# <rule-id>.<variant>: (the clean gauge patched, the patch)
RECIPES = {
    "resource-directory.bitmap-outside": (AIRSPEED, mu.bitmap_data_outside),
    "resource-directory.bitmap-huge": (LEVER, mu.bitmap_size_huge),
    "resource-directory.id-wide": (LAMP, mu.resource_id_wide),
    "resource-directory.version-size": (HYDRAULIC, mu.version_size_byte),
    "bitmap-total.shared-huge": (LAMP, mu.bitmaps_share_huge),
    "version-resource.length": (HYDRAULIC, mu.version_length_byte),
    "record-placement.root-unmapped": (LAMP, mu.root_unmapped),
    "record-placement.element-list-code": (AIRSPEED, mu.element_list_into_code),
    "record-writable.data-read-only": (LEVER, mu.data_read_only),
    "record-overlap.import-over-callback": (LEVER, mu.import_over_callback),
    "record-overlap.header-over-needle": (AIRSPEED, mu.header_over_needle),
    "routine-code.value-callback-data": (AIRSPEED, lambda m: mu.points_into_data(m, mu.value_callback)),
    "routine-code.module-init-resources": (HYDRAULIC, lambda m: mu.points_into_resources(m, mu.module_init)),
    "routine-code.service-callback-data": (LEVER, lambda m: mu.points_into_data(m, mu.service_callback)),
    "routine-code.mouse-function-resources": (LEVER, lambda m: mu.points_into_resources(m, mu.mouse_function)),
    "module-fault.module-init": (LAMP, lambda m: mu.code_at(m, mu.module_init, mu.ILLEGAL_INSTRUCTION)),
    "module-fault.value-callback": (AIRSPEED, lambda m: mu.code_at(m, mu.value_callback, mu.READS_ADDRESS_ZERO)),
    "module-hang.module-init": (HYDRAULIC, lambda m: mu.code_at(m, mu.module_init, mu.LOOPS_FOREVER)),
    "mouse-box.box-max": (LEVER, lambda m: mu.child_box(m, 0, 0, mu.INT32_MAX, mu.INT32_MAX)),
    "element-position.needle-max": (AIRSPEED, lambda m: mu.position(m, m.needle(), mu.INT32_MAX, mu.INT32_MAX)),
    "element-position.icon-off": (LAMP, lambda m: mu.position(m, m.icon(), -1, 0)),
    "icon-switch-type.zero": (LEVER, lambda m: mu.switch_type(m, 0)),
    "icon-switch-type.max": (LAMP, lambda m: mu.switch_type(m, 0xFFFFFFFF)),
    "variable-token.unknown": (HYDRAULIC, lambda m: mu.token(m, 9999)),
    "scale-order.infinite-top": (AIRSPEED, lambda m: mu.scale_value(m, -1, mu.INFINITY)),
    "scale-order.nan": (HYDRAULIC, lambda m: mu.scale_value(m, 0, mu.NAN)),
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(RECIPES))
        return 0
    bin_dir = Path(sys.argv[1])
    for name, (clean, patch) in RECIPES.items():
        module = GaugeImage(bin_dir / clean)
        patch(module)
        module.save(bin_dir / f"{name}.gau")
    return 0


if __name__ == "__main__":
    sys.exit(main())
