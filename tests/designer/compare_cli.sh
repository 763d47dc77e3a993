#!/usr/bin/env bash
# panelhost compare from the command line: its exit status, the line of a
# state that differs, the summary, the sheet, and the one line a bad module
# or command line gets.
# Usage: compare_cli.sh PANELHOST.EXE WORK_DIR
set -euo pipefail
exe=$1
cd "$2"
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output

failed=0
rm -f compare_sheet.png
# arguments | exit status | lines the output must hold, separated by ';'
while IFS='|' read -r args status says; do
  set +e
  out=$(wine "$exe" compare $args 2>&1 | tr -d '\r')
  got=$?
  set -e
  IFS=';' read -ra lines <<<"$says"
  for line in "${lines[@]}"; do
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$line" <<<"$out"; then
      echo "FAILED: compare $args: exit $got (expected $status), expected a line with: $line"
      echo "$out"
      failed=1
      break
    fi
  done
done <<'CASES'
fixture_icon.gau fixture_icon_pixel.gau --out compare_sheet.png|1|        1        1  icon 0x1200 at image 0: gear_handle = 0;        0        0  icon 0x1200 at image 1: gear_handle = 1;differ: 2 of 7 states;sheet: compare_sheet.png
fixture_icon.gau fixture_icon_pixel.gau --tolerance 1 --out compare_sheet_none.png|0|within the tolerance: 7 states, differing by up to 1 level;no sheet: no state differs beyond the tolerance
fixture_forwarding.gau fixture_host_default.gau --scale 1 --scale 2.5 --token airspeed_knots --from 0 --to 10 --steps 3 --fail-on-records|1|at 80x80:;sweep: airspeed_knots = 5;gauge header: routines[0] = routine, now NULL;same: 20 states, no pixel differs
header-version.gau fixture_icon.gau|1|panelhost: header-version.gau: gauge header: gauge header version 700, expected 800 [header-version]
fixture_icon.gau|2|compare takes OLD.gau NEW.gau
--golden no_golden_here fixture_icon.gau|1|panelhost: no_golden_here/manifest.toml: cannot be read
CASES

# The sheet is a PNG; none is written when nothing differs.
if [ "$(head -c 4 compare_sheet.png 2>/dev/null)" != $'\x89PNG' ]; then
  echo "FAILED: compare_sheet.png is missing or not a PNG"
  failed=1
fi
if [ -e compare_sheet_none.png ]; then
  echo "FAILED: a sheet was written with nothing beyond the tolerance"
  failed=1
fi
exit $failed
