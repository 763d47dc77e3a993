#!/usr/bin/env bash
# Fuzzes the host's readers of module data natively (tests/fuzz): first every
# input that ever made a target fail (tests/fuzz/regressions/<target>/) is run
# again, then each target fuzzes for SECONDS (60 by default) from a corpus
# seeded with the panel's real modules and their bitmaps (from MODULE_DIR, by
# default dist/), the targets side by side. A new failing input is copied into
# the regressions folder and the script fails; commit it with the fix.
# Usage: scripts/fuzz.sh [SECONDS] [MODULE_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
modules=${2:-$root/dist}
build=$root/build/fuzz
targets=(dib validate)
# A picture as large as the airspeed dial's face makes one walk some 25 times
# as long and opens no new path; the validator fuzzes inputs up to the size of
# the hydraulic dial, so that seed is cut short and the others stay whole.
declare -A options=([dib]="" [validate]="-max_len=150000")

ls "$modules"/*.gau >/dev/null 2>&1 || { echo "fuzz: no modules in $modules to seed from; run ./test.sh or ./build.sh" >&2; exit 2; }
cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j2 >/dev/null

# The seeds: each module whole, and each of its bitmap resources as the decoder gets it.
mkdir -p "$build/corpus/validate" "$build/corpus/dib"
cp "$modules"/*.gau "$build/corpus/validate/"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$root/tests/support" python3 - "$modules" "$build/corpus/dib" <<'PY'
import sys
from pathlib import Path
from gauge_image import GaugeImage, RESOURCE_BITMAP
for module in sorted(Path(sys.argv[1]).glob("*.gau")):
    image = GaugeImage(module)
    for r in image.resources:
        if r.type == RESOURCE_BITMAP:
            at = image.offset(image.base + r.data_rva)
            Path(sys.argv[2], f"{module.stem}_{r.id:04x}.dib").write_bytes(image.data[at:at + r.size])
PY

status=0
for t in "${targets[@]}"; do
  regressions=$root/tests/fuzz/regressions/$t
  if compgen -G "$regressions/*" >/dev/null; then
    echo "fuzz: $t: replaying $(ls "$regressions" | wc -l) inputs that failed before"
    "$build/fuzz_$t" "$regressions"/* >"$build/$t.replay.log" 2>&1 || { cat "$build/$t.replay.log"; status=1; }
  fi
done
[ "$status" -eq 0 ] || exit 1

# Each target fuzzes on a core of its own; their reports follow in order.
fuzz() {
  local t=$1 artifacts=$build/artifacts/$1
  rm -rf "$artifacts"; mkdir -p "$artifacts"
  # shellcheck disable=SC2086
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${options[$t]} \
    -artifact_prefix="$artifacts/" "$build/corpus/$t" >"$build/$t.log" 2>&1
}
pids=()
for t in "${targets[@]}"; do
  echo "fuzz: $t for ${seconds} s"
  fuzz "$t" &
  pids+=($!)
done
for k in "${!targets[@]}"; do
  t=${targets[$k]}
  if ! wait "${pids[$k]}"; then
    tail -40 "$build/$t.log"
    mkdir -p "$root/tests/fuzz/regressions/$t"
    cp "$build/artifacts/$t"/* "$root/tests/fuzz/regressions/$t/" 2>/dev/null || true
    echo "fuzz: $t failed; the input is now in tests/fuzz/regressions/$t/" >&2
    status=1
    continue
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$t.log" | tail -1 | sed "s/^/fuzz: $t: /"
  grep -E 'stat::(number_of_executed_units|average_exec_per_sec)' "$build/$t.log" | sed "s/^/fuzz: $t: /"
done
exit "$status"
