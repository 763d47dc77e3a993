#!/usr/bin/env python3
"""The mutation harness: malformed variants of the built gauges, class by
class (tests/support/mutations.py makes them), and every panelhost command on
each variant. For every variant:

- nothing crashes or hangs: each command ends with exit status 0 or 1;
- check prints only finding lines naming the file (or "FILE: ok"), exit 1 on any;
- check reports an unusable finding exactly when loading refuses: every other
  command then exits 1 with one line, check's first unusable finding; without
  one, each runs normally, or (a routine one byte off, which no static check
  sees) ends with one line naming the file, the routine and the fault;
- and what the class promises: the rule of the first unusable finding, or an
  advisory finding and a normal run.

The commands of a whole class run in as few processes as its faults allow,
each giving the lines and status it gives alone (panelhost_many).

Usage: mutation_test.py --list          the classes, one a line
       mutation_test.py BIN_DIR CLASS"""

import re
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import mutations as mu  # noqa: E402
from gauge_image import GaugeImage  # noqa: E402
from panelhost_run import panelhost_many, rules  # noqa: E402

AIRSPEED = "VellorOrvik_Airspeed"
LEVER = "OrvikGear_LeverXXX"
LAMP = "OrvikGear_POS_Indicator"
HYDRAULIC = "jorm_hydr"


def refused(rule, *also):
    """Loading refuses it with a finding of rule; check also reports the others."""
    return ("refused", rule, also)


def advisory(rule):
    """Check reports rule, nothing unusable, and every other command runs normally."""
    return ("advisory", rule, ())


EITHER = ("either", None, ())         # refused or clean, as long as check and loading agree
RUNTIME = ("runtime", None, ())       # besides, a command may meet a fault in the routine


# class: [(variant, gauge, patch, what it must give)]
CLASSES = {
    "bitmap-data": [
        ("outside", AIRSPEED, mu.bitmap_data_outside, refused("resource-directory")),
        ("outside", LAMP, mu.bitmap_data_outside, refused("resource-directory")),
        ("huge", LEVER, mu.bitmap_size_huge, refused("resource-directory")),
    ],
    "root-pointer": [
        ("unmapped", LAMP, mu.root_unmapped, refused("record-placement")),
        ("unmapped", HYDRAULIC, mu.root_unmapped, refused("record-placement")),
        ("into-code", AIRSPEED, mu.element_list_into_code, refused("record-placement")),
        ("into-code", LEVER, mu.element_list_into_code, refused("record-placement")),
    ],
    "write-flag": [
        ("data-read-only", LEVER, mu.data_read_only, refused("record-writable")),
        ("data-read-only", HYDRAULIC, mu.data_read_only, refused("record-writable")),
    ],
    "overlap": [
        # The header's fields make a poor ImportTable before they overlap it.
        ("import-over-callback", LEVER, mu.import_over_callback, refused("import-entry", "record-overlap")),
        ("header-over-needle", AIRSPEED, mu.header_over_needle, refused("record-overlap")),
    ],
    "routine-pointer": [
        ("value-callback-data", AIRSPEED, lambda m: mu.points_into_data(m, mu.value_callback), refused("routine-code")),
        ("value-callback-resources", LAMP, lambda m: mu.points_into_resources(m, mu.value_callback),
         refused("routine-code")),
        ("module-init-data", HYDRAULIC, lambda m: mu.points_into_data(m, mu.module_init), refused("routine-code")),
        ("service-callback-resources", LEVER, lambda m: mu.points_into_resources(m, mu.service_callback),
         refused("routine-code")),
        ("mouse-function-data", LEVER, lambda m: mu.points_into_data(m, mu.mouse_function), refused("routine-code")),
        ("update-routine-data", LEVER, lambda m: mu.points_into_data(m, mu.update_routine), refused("routine-code")),
    ],
    "routine-one-byte-off": [
        ("value-callback", AIRSPEED, lambda m: mu.one_byte_off(m, mu.value_callback), RUNTIME),
        ("value-callback", LAMP, lambda m: mu.one_byte_off(m, mu.value_callback), RUNTIME),
        ("service-callback", HYDRAULIC, lambda m: mu.one_byte_off(m, mu.service_callback), RUNTIME),
        ("service-callback", LEVER, lambda m: mu.one_byte_off(m, mu.service_callback), RUNTIME),
        ("mouse-function", LEVER, lambda m: mu.one_byte_off(m, mu.mouse_function), RUNTIME),
        ("update-routine", LEVER, lambda m: mu.one_byte_off(m, mu.update_routine), RUNTIME),
    ],
    "child-box": [
        ("largest", LEVER, lambda m: mu.child_box(m, 0, 0, mu.INT32_MAX, mu.INT32_MAX), refused("mouse-box")),
    ],
    "needle-position": [
        ("largest", AIRSPEED, lambda m: mu.position(m, m.needle(), mu.INT32_MAX, mu.INT32_MAX),
         refused("element-position")),
        ("largest", HYDRAULIC, lambda m: mu.position(m, m.needle(), mu.INT32_MAX, mu.INT32_MAX),
         refused("element-position")),
    ],
    "resource-directory-byte": [
        (f"byte-{k}", LEVER, lambda m, k=k: mu.resource_directory_byte(m, k), EITHER)
        for k in (12, 14, 23, 47, 100, 180)
    ],
    "version-size": [
        ("entry-size", HYDRAULIC, mu.version_size_byte, refused("resource-directory")),
        ("block-length", HYDRAULIC, mu.version_length_byte, advisory("version-resource")),
    ],
    "icon-switch-type": [
        ("zero", LEVER, lambda m: mu.switch_type(m, 0), refused("icon-switch-type")),
        ("two", LEVER, lambda m: mu.switch_type(m, 2), refused("icon-switch-type")),
        ("four", LAMP, lambda m: mu.switch_type(m, 4), refused("icon-switch-type")),
        ("largest", LAMP, lambda m: mu.switch_type(m, 0xFFFFFFFF), refused("icon-switch-type")),
    ],
    "unknown-token": [
        ("zero", AIRSPEED, lambda m: mu.token(m, 0), refused("variable-token")),
        ("largest", LEVER, lambda m: mu.token(m, 0xFFFFFFFF), refused("variable-token")),
    ],
    "scale-value": [
        ("last-infinite", AIRSPEED, lambda m: mu.scale_value(m, -1, mu.INFINITY), refused("scale-order")),
        ("first-minus-infinite", HYDRAULIC, lambda m: mu.scale_value(m, 0, -mu.INFINITY), refused("scale-order")),
        ("middle-nan", AIRSPEED, lambda m: mu.scale_value(m, 3, mu.NAN), refused("scale-order")),
    ],
    "element-position": [
        ("icon-left", LAMP, lambda m: mu.position(m, m.icon(), -1, 0), refused("element-position")),
        ("icon-below", LEVER, lambda m: mu.position(m, m.icon(), 0, mu.background_size(m)[1]),
         refused("element-position")),
        ("needle-right", AIRSPEED, lambda m: mu.position(m, m.needle(), mu.background_size(m)[0], 5),
         refused("element-position")),
    ],
}

# Where a click lands: the lever's one area, and somewhere on every other gauge.
CLICK_AT = {LEVER: ("25", "50")}
# A clean gauge to share the panel with: another gauge, so each keeps its own base.
PANEL_PARTNER = {AIRSPEED: LEVER}

FINDING = re.compile(r"^(?P<file>.+?): (?P<record>[^:]+): (?P<message>.*) \[(?P<rule>[a-z0-9-]+)\]$")
RUNTIME_RULES = {"module-fault", "module-hang", "callback-convention"}


def make(bin_dir, klass, variant, gauge, patch):
    folder = Path(bin_dir) / "mutants" / f"{klass}.{variant}.{gauge}"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    module = GaugeImage(Path(bin_dir) / f"{gauge}.gau")
    patch(module)
    module.save(folder / f"{gauge}.gau")
    return folder.relative_to(bin_dir).as_posix() + f"/{gauge}.gau"


def commands(file, gauge):
    """Every command a variant goes through, check first."""
    out = file.replace("/", "_") + ".png"
    partner = PANEL_PARTNER.get(gauge, AIRSPEED) + ".gau"
    return {
        "check": ["check", file],
        "render": ["render", file, "--out", out],
        "render --hotspots": ["render", file, "--hotspots", "--out", out],
        "click": ["click", file, *CLICK_AT.get(gauge, ("5", "5"))],
        "panel": ["panel", "--out", out, partner, file],
        "bench": ["bench", "--frames", "2", file],
        "compare": ["compare", file, file],
    }


def judge(unusable, file, promise, runs):
    """What went wrong in one variant's runs (check's first), as a list."""
    kind, rule, also = promise
    problems = []
    check = runs.pop("check")
    findings = [FINDING.match(line) for line in check.out]
    if check.status not in (0, 1) or check.err:
        problems.append(f"check crashed, hung or complained:\n{check}")
    elif check.status == 0 and check.out != [f"{file}: ok"]:
        problems.append(f"a clean check says ok and nothing else:\n{check}")
    elif check.status == 1 and not all(f and f["file"] == file and f["rule"] in unusable for f in findings):
        problems.append(f"every line of check is a finding on the file under a known rule:\n{check}")
    first = next((line for line, f in zip(check.out, findings) if f and unusable.get(f["rule"])), None)
    reported = {f["rule"] for f in findings if f}

    if kind == "refused":
        first_rule = FINDING.match(first)["rule"] if first else None
        if first_rule != rule or not set(also) <= reported:
            problems.append(f"check's first unusable finding must be [{rule}], and {list(also)} reported too:\n{check}")
    elif kind == "advisory" and (first or rule not in reported):
        problems.append(f"check must report [{rule}] and nothing unusable:\n{check}")

    for name, run in runs.items():
        if first:
            if run.status != 1 or run.out or run.err != ["panelhost: " + first]:
                problems.append(f"{name} must refuse the module with check's first unusable finding:\n{run}")
            continue
        if run.status == 0 and not run.err:
            continue
        line = FINDING.match(run.err[0][len("panelhost: "):]) if len(run.err) == 1 else None
        if kind == "runtime" and run.status == 1 and line and line["file"] == file and line["rule"] in RUNTIME_RULES:
            continue
        problems.append(f"{name} must run normally"
                        + (" or end with one line naming the file and the fault" if kind == "runtime" else "")
                        + f":\n{run}")
    return problems


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CLASSES))
        return 0
    bin_dir, klass = sys.argv[1], sys.argv[2]
    unusable = rules(bin_dir)
    variants = []
    for variant, gauge, patch, promise in CLASSES[klass]:
        file = make(bin_dir, klass, variant, gauge, patch)
        variants.append((file, promise, commands(file, gauge)))
    lists = [list(named.values()) for _, _, named in variants]
    if any(promise is RUNTIME for _, promise, _ in variants):
        # Nearly every command faults and ends its process: the variants run
        # two at a time, each in as few processes as its faults allow.
        with ThreadPoolExecutor(max_workers=2) as pool:
            runs = iter([run for ran in pool.map(lambda c: panelhost_many(bin_dir, c), lists) for run in ran])
    else:
        # The whole class in as few processes as the faults allow.
        runs = iter(panelhost_many(bin_dir, [args for c in lists for args in c]))
    failed = 0
    for file, promise, named in variants:
        problems = judge(unusable, file, promise, {name: next(runs) for name in named})
        print(f"{file}: {'as promised' if not problems else 'FAILED'}")
        for p in problems:
            print("  " + p.replace("\n", "\n  "))
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
