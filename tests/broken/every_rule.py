#!/usr/bin/env python3
"""Every rule the validator knows has a broken module named by it, so that each
rule is seen to fire on a module that breaks it: the broken modules' names are
the arguments, <rule-id> or <rule-id>.<variant>. A rule of the panel, which
the audit holds a layout to, has a fixture layout of that name instead
(tests/audit/layouts/<rule-id>.toml), which the audit's test shows to break it.

Usage: every_rule.py BIN_DIR NAME..."""

import sys
from pathlib import Path

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from panelhost_run import rules  # noqa: E402


def main():
    bin_dir, names = sys.argv[1], sys.argv[2:]
    shown = {name.split(".")[0] for name in names}
    unknown = sorted(shown - set(rules(bin_dir)) - {"unbroken"})
    without = sorted(set(rules(bin_dir)) - shown)
    for rule in without:
        print(f"rule {rule} has no broken module in tests/broken, nor a layout in tests/audit/layouts")
    for rule in unknown:
        print(f"a broken module is named by {rule}, which is no rule of the validator")
    return 1 if without or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
