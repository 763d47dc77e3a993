#!/usr/bin/env bash
# How long panelhost report takes and what its page weighs, for the docs'
# figures: the example panels, the four modules side by side, and a panel of
# 20 gauges (the four modules of dist/ five times over, each time at another
# size). Under Wine a program's start costs a second or more here and varies
# on a shared machine, so each report runs in a process with a trivial
# command before it (panelhost batch) and the start is measured apart; each
# figure is the best of three.
# Usage: scripts/measure_report.sh   (after ./build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/batch-timing.sh

twenty=$work/twenty.toml
{
  printf '[panel]\nsize = [1400, 1300]\n'
  sizes=("VellorOrvik_Airspeed 413 426" "OrvikGear_POS_Indicator 118 120" "OrvikGear_LeverXXX 108 202" "jorm_hydr 320 320")
  for k in $(seq 0 19); do
    read -r module w h <<<"${sizes[$((k % 4))]}"
    scale=$((40 + k / 4 * 12))   # 40 % to 88 % of the bitmap, one size a row
    printf '\n[[gauge]]\nmodule = "%s/dist/%s.gau"\nposition = [%d, %d]\nsize = [%d, %d]\n' \
      "$root" "$module" $((k % 4 * 340 + 10)) $((k / 4 * 255 + 10)) $((w * scale / 100)) $((h * scale / 100))
  done
} > "$twenty"

modules=$(printf '\t%s' dist/VellorOrvik_Airspeed.gau dist/OrvikGear_LeverXXX.gau dist/OrvikGear_POS_Indicator.gau dist/jorm_hydr.gau)
page=$work/page.html
while IFS='|' read -r name arguments; do
  t=$(for _ in 1 2 3; do printf 'report\t%s\t--out\t%s\n' "$arguments" "$page" | batch_seconds; done | least)
  printf '%s: %.2f s, the page %d KB\n' "$name" "$(echo "$t $start" | awk '{ print $1 - $2 }')" \
    $(( $(stat -c %s "$page") / 1024 ))
done <<CASES
examples/panel.toml|--layout	examples/panel.toml
examples/two_sizes.toml|--layout	examples/two_sizes.toml
20 gauges|--layout	$twenty
the four modules side by side|${modules:1}
CASES
