#!/usr/bin/env bash
# How long panelhost audit takes, for the README's figures: the example panel
# examples/two_sizes.toml, and a panel of 200 gauges (the four modules of
# dist/ over and over, 20 across and 10 down, each in a cell of 100 x 100
# pixels at a size that fits it). Each time is the best of three runs through
# ./panelhost, less the best of three starts of the program alone
# (check --list): under Wine a program's start is most of a second here.
# Usage: scripts/measure_audit.sh   (after ./build.sh; PANELHOST_EXE as for ./panelhost)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh
wine_keep_server 120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

best() {
  local least=
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N)
    ./panelhost "$@" > /dev/null || [ $? -eq 1 ]
    t1=$(date +%s.%N)
    least=$(echo "$t1 $t0 ${least:-999}" | awk '{ d = $1 - $2; print (d < $3 ? d : $3) }')
  done
  echo "$least"
}

start=$(best check --list)
printf 'program start: %.2f s\n' "$start"
for target in examples/two_sizes.toml "$layout"; do
  t=$(best audit --layout "$target")
  printf '%s: %.2f s, %.2f s of it the audit\n' "$(basename "$target")" "$t" "$(echo "$t $start" | awk '{ print $1 - $2 }')"
done
