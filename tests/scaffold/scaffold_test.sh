#!/usr/bin/env bash
# scripts/new-gauge into a scratch copy of the sources that modules are built
# from: a needle dial on a range of its own and a lamp, each as generated,
# must build, pass check, and the dial calibrate; a variable the host does not
# know, and a gauge that exists already, are refused in one line naming what
# to mend, with nothing written.
# Usage: scaffold_test.sh PANELHOST.EXE SCRATCH_DIR TOOLCHAIN_FILE
set -euo pipefail
exe=$1
scratch=$2
toolchain=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$root/CMakeLists.txt" "$root/cmake" "$root/frame" "$root/gauges" "$root/tools" "$scratch/"
mkdir -p "$scratch/scripts"
cp "$root/scripts/new-gauge" "$scratch/scripts/"
rm -f "$scratch"/gauges/*/*.bmp
cd "$scratch"

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# args | exit status | a line the output must hold
while IFS='|' read -r args status says; do
  set +e
  out=$(scripts/new-gauge $args --no-artwork 2>&1)
  got=$?
  set -e
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$says" <<<"$out"; then
    fail "new-gauge $args: exit $got (expected $status), expected a line with: $says"
    echo "$out"
  fi
done <<'CASES'
flaps OrvikFlaps --needle airspeed_knots --range 0 40|0|new-gauge: flaps added to PANEL_GAUGES in gauges/CMakeLists.txt
door_lamp OrvikDoor --icon GEAR_HANDLE_POSITION|0|new-gauge: wrote gauges/door_lamp/door_lamp.rc
flaps OrvikFlaps2 --needle 61|1|new-gauge: gauges/flaps exists already
oil OrvikFlaps --needle 61|1|module OrvikFlaps exists already
oil OrvikOil --needle oil_temp|1|new-gauge: no variable 'oil_temp' in frame/variables.h
Oil OrvikOil --needle 61|1|a gauge's name is its folder's
CASES
[ -e gauges/oil ] && fail "a refused gauge left gauges/oil behind"
[ "$(grep -c '^set(PANEL_GAUGES .* flaps door_lamp)$' gauges/CMakeLists.txt)" = 1 ] ||
  fail "PANEL_GAUGES does not end in the two new gauges once each: $(grep '^set(PANEL_GAUGES' gauges/CMakeLists.txt)"

# Their bitmaps, by the artwork generator built with their two drawings only.
find tools/artgen -name '*.cpp' ! -name artkit.cpp ! -name main.cpp ! -name flaps.cpp ! -name door_lamp.cpp -delete
cmake -S tools/artgen -B build/native >/dev/null
cmake --build build/native -j2 >/dev/null
build/native/artgen write . >/dev/null

# The two modules alone, with the toolchain of the build running this test.
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGAUGES_TESTS=OFF -DGAUGES_HOST=OFF \
  -DGAUGES_DIST_DIR="$scratch/dist" >/dev/null
cmake --build build/win32 -j2 --target OrvikFlaps OrvikDoor >/dev/null

. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
cd dist
# command | a line the output must hold (exit status 0)
while IFS='|' read -r command says; do
  set +e
  out=$(wine "$exe" $command 2>&1)
  got=$?
  set -e
  if [ "$got" -ne 0 ] || ! grep -qF -- "$says" <<<"$out"; then
    fail "panelhost $command: exit $got, expected a line with: $says"
    echo "$out"
  fi
done <<'CASES'
check OrvikFlaps.gau OrvikDoor.gau|OrvikDoor.gau: ok
check OrvikFlaps.gau|OrvikFlaps.gau: ok
calibrate OrvikFlaps.gau|OrvikFlaps.gau: every mark within 1 degrees
calibrate OrvikFlaps.gau|41 marks found on the face (9 long, 32 short); 41 read
CASES
exit $failed
