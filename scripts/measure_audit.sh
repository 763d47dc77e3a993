#!/usr/bin/env bash
# How long panelhost audit takes, for the figures in docs/audit.md: the
# example panel examples/two_sizes.toml, and a panel of 200 gauges (the four
# modules of dist/ over and over, 20 across and 10 down, each in a cell of
# 100 x 100 pixels at a size that fits it). Under Wine a program's start
# costs a second or more here, and varies on a shared machine, so five audits
# run in one process (panelhost batch) and the start is measured apart; each
# figure is the best of three.
# Usage: scripts/measure_audit.sh   (after ./build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/batch-timing.sh

layout=$work/two_hundred.toml
{
  printf '[panel]\nsize = [2000, 1000]\n'
  sizes=("VellorOrvik_Airspeed 93 96" "OrvikGear_POS_Indicator 60 61" "OrvikGear_LeverXXX 52 97" "jorm_hydr 96 96")
  for k in $(seq 0 199); do
    read -r module w h <<<"${sizes[$((k % 4))]}"
    printf '\n[[gauge]]\nmodule = "%s/dist/%s.gau"\nposition = [%d, %d]\nsize = [%d, %d]\n' \
      "$root" "$module" $((k % 20 * 100 + 2)) $((k / 20 * 100 + 2)) "$w" "$h"
  done
} > "$layout"

# RUNS audits of a target in one batch; the difference over RUNS is one audit.
RUNS=5
# Each panel loaded, laid out and audited.
for target in examples/two_sizes.toml "$layout"; do
  t=$(for _ in 1 2 3; do for _ in $(seq $RUNS); do printf 'audit\t--layout\t%s\n' "$target"; done | batch_seconds; done | least)
  printf '%s: %.2f s to load, lay out and audit\n' "$(basename "$target")" "$(echo "$t $start $RUNS" | awk '{ print ($1 - $2) / $3 }')"
done
