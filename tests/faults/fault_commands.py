#!/usr/bin/env python3
"""Every panelhost command on one fault gauge (fault_gauge.cpp): where the
command reaches the routine that misbehaves, it ends with exit status 1 and one
line on standard error naming the file, the record, the routine and the fault
(check: one finding line); where it does not, it runs normally. A fault met
while loading is the same line in every command, check's without the prefix.
The commands share processes where no fault intervenes (panelhost_many),
each giving the lines and status it gives alone; on a gauge that hangs, each
runs in a process of its own, all at once (panelhost_each), as nearly every
one waits out the watchdog.

Usage: fault_commands.py BIN_DIR GAUGE"""

import re
import sys
from pathlib import Path

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from panelhost_run import CALL_SECONDS, fault_pattern, panelhost_each, panelhost_many  # noqa: E402

LOAD = {"check", "render", "render --hotspots", "click", "panel", "bench", "compare"}
RUN = LOAD - {"check"}
DRAW = RUN - {"click"}
CLICK = {"click", "compare"}              # compare clicks every child area

HANG = f"did not return within {CALL_SECONDS} s"

# gauge: (the line's record and routine, what it says of the fault, its rule, the commands that reach it)
FAULTS = {
    "fault_value_reads": ("element 0x1200: value callback", "access violation reading 0x00000000 at", "module-fault", LOAD),
    "fault_value_hangs": ("element 0x1200: value callback", HANG, "module-hang", LOAD),
    "fault_update_illegal": ("gauge header: update routine", "illegal instruction at", "module-fault", RUN),
    "fault_update_system": ("gauge header: update routine", "access violation writing", "module-fault", RUN),
    "fault_generate_divides": ("gauge header: generate routine", "integer division by zero at", "module-fault", DRAW),
    "fault_draw_hangs": ("gauge header: draw routine", HANG, "module-hang", DRAW),
    "fault_kill_past": ("gauge header: kill routine", "returned through the stack above its arguments", "module-fault", RUN),
    "fault_service_overflow": ("gauge header: service callback", "stack overflow at", "module-fault", RUN),
    "fault_mouse_writes": ("mouse area 1: mouse function", "access violation writing 0x00000000 at", "module-fault", CLICK),
    "fault_init_hangs": ("Linkage: module_init", HANG, "module-hang", LOAD),
    "fault_init_reads": ("Linkage: module_init", "access violation reading 0x00000000 at", "module-fault", LOAD),
    "fault_value_hangs_later": ("element 0x1200: value callback", HANG, "module-hang", set()),
    "fault_value_reads_later": ("element 0x1200: value callback", "access violation reading 0x00000000 at",
                                "module-fault", set()),
}

CLEAN = "fixture_icon.gau"            # a well-formed gauge to share the panel with


def commands(gauge):
    out = f"fault_test_{gauge}"            # a picture each, as they run at once
    return {
        "check": ["check", gauge],
        "render": ["render", gauge, "--out", f"{out}_render.png"],
        "render --hotspots": ["render", gauge, "--hotspots", "--out", f"{out}_hotspots.png"],
        "click": ["click", gauge, "8", "10"],
        "panel": ["panel", "--out", f"{out}_panel.png", CLEAN, gauge],
        "bench": ["bench", "--frames", "2", gauge],
        "compare": ["compare", gauge, gauge],
    }


def main():
    bin_dir, name = sys.argv[1], sys.argv[2]
    gauge = name + ".gau"
    where, says, rule, reached = FAULTS[name]
    line = re.compile(re.escape(f"{gauge}: {where}: ") + fault_pattern(says) + r".* \[" + re.escape(rule) + r"\]$")
    failures = []
    load_lines = {}
    named = commands(gauge)
    run_all = panelhost_each if says == HANG and reached else panelhost_many
    for command, run in zip(named, run_all(bin_dir, list(named.values()))):
        problem = None
        if command == "check":
            if command in reached:
                if run.status != 1 or len(run.out) != 1 or not line.match(run.out[0]) or run.err:
                    problem = "expected exit status 1 and one finding line for the fault"
                else:
                    load_lines[command] = run.out[0]
            elif run.status != 0 or run.out != [f"{gauge}: ok"] or run.err:
                problem = "expected the check to pass"
        elif command in reached:
            if run.status != 1 or len(run.err) != 1 or not run.err[0].startswith("panelhost: ") \
                    or not line.match(run.err[0][len("panelhost: "):]):
                problem = "expected exit status 1 and one line naming the file, the routine and the fault"
            else:
                load_lines[command] = run.err[0][len("panelhost: "):]
        elif run.status != 0 or run.err:
            problem = "expected a normal run"
        if problem:
            failures.append(f"{problem}:\n{run}")
    # A fault met while loading reads the same in every command.
    if reached == LOAD and len(set(load_lines.values())) > 1:
        failures.append("the commands name the fault differently:\n" +
                        "".join(f"  {c}: {l}\n" for c, l in load_lines.items()))
    for f in failures:
        print(f)
    print(f"{name}: {len(commands(gauge)) - len(failures)} of {len(commands(gauge))} commands as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
