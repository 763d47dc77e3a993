#!/usr/bin/env bash
# The round of adding a gauge, in a scratch copy of the sources that modules
# are built from: a variable added to frame/variables.h as the recipe says
# and a lamp scaffolded on it, a needle dial on a range of its own; each as
# generated builds, the dial passes check and calibrate, and check of the
# lamp names the host's table it is missing from; a description whose marks
# disagree does not build, saying which; the dial put on the example panel,
# widened, whose background is drawn anew for it, passes the artwork check,
# and the panel draws at its new size with no warning and audits. A variable
# the scaffold does not find, and a gauge that exists already, are refused in
# one line naming what to mend, with nothing written.
# Usage: scaffold_test.sh PANELHOST.EXE SCRATCH_DIR TOOLCHAIN_FILE
set -euo pipefail
exe=$1
scratch=$2
toolchain=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$root/CMakeLists.txt" "$root/cmake" "$root/frame" "$root/gauges" "$root/tools" "$root/examples" "$scratch/"
mkdir -p "$scratch/scripts"
cp "$root/scripts/new-gauge" "$scratch/scripts/"
rm -f "$scratch"/gauges/*/*.bmp
cd "$scratch"
# The scratch copy's builds are the same from run to run: compiled once,
# then taken from the compiler cache.
launch=()
if command -v ccache >/dev/null; then
  launch=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# A variable the host does not know yet: its token in the enum, its row in the table.
python3 - frame/variables.h <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
text = re.sub(r"(\n\s*HYDRAULIC_PRESSURE = \d+,[^\n]*)", r"\1\n    DOOR_OPEN = 663,", text, count=1)
text = text.replace("\n};\n\n} // namespace simulator",
                    '\n    { .token = DOOR_OPEN, .name = "door_open", .unit = "0 shut, 1 open", .start = 0.0, .low = 0.0, .high = 1.0 },'
                    "\n};\n\n} // namespace simulator", 1)
open(path, "w").write(text)
PY
grep -q 'DOOR_OPEN = 663' frame/variables.h && grep -q '"door_open"' frame/variables.h ||
  fail "the scratch frame/variables.h did not take the new variable"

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
door_lamp OrvikDoor --icon door_open|0|new-gauge: wrote gauges/door_lamp/door_lamp.rc
flaps OrvikFlaps2 --needle 61|1|new-gauge: gauges/flaps exists already
oil OrvikFlaps --needle 61|1|module OrvikFlaps exists already
oil OrvikOil --needle oil_temp|1|new-gauge: no variable 'oil_temp' in frame/variables.h
Oil OrvikOil --needle 61|1|a gauge's name is its folder's
CASES
[ -e gauges/oil ] && fail "a refused gauge left gauges/oil behind"
[ "$(grep -c '^set(PANEL_GAUGES .* flaps door_lamp)$' gauges/CMakeLists.txt)" = 1 ] ||
  fail "PANEL_GAUGES does not end in the two new gauges once each: $(grep '^set(PANEL_GAUGES' gauges/CMakeLists.txt)"

# Marks that disagree stop the build, saying which.
sed 's/^constexpr double LONG_STEP = .*/constexpr double LONG_STEP = 3.0;/' gauges/flaps/flaps_dial.h > gauges/flaps/moved.h
printf '#include "flaps/moved.h"\n' > moved.cpp
if out=$(c++ -std=c++20 -fsyntax-only -Iframe -Igauges moved.cpp 2>&1) ||
  ! grep -qF "VALUE_MAX - VALUE_MIN must be a whole number of LONG_STEPs" <<<"$out"; then
  fail "a long step that does not divide the range built, or said: $out"
fi
rm gauges/flaps/moved.h moved.cpp

# The dial on the example panel, widened for it, as the recipe says.
sed -i 's/^size = \[540, 260\]/size = [720, 260]/' examples/panel.toml
printf '\n[[gauge]]\nmodule = "../dist/OrvikFlaps.gau"\nposition = [545, 50]\n' >> examples/panel.toml

# Their bitmaps and the panel's background, by the artwork generator built
# with those drawings only.
find tools/artgen -name '*.cpp' ! -name artkit.cpp ! -name main.cpp ! -name flaps.cpp ! -name door_lamp.cpp \
  ! -name panel_background.cpp -delete
cmake -S tools/artgen -B build/native "${launch[@]}" >/dev/null
cmake --build build/native -j2 >/dev/null
build/native/artgen write . >/dev/null
build/native/artgen check . >/dev/null || fail "artgen check after artgen write"
[ "$(python3 -c 'import struct,sys; print(*struct.unpack("<ii", open(sys.argv[1],"rb").read()[18:26]))' \
  examples/panel_background.bmp)" = "720 260" ] || fail "the panel's background was not drawn anew at 720 x 260"

# The two modules alone, with the toolchain of the build running this test.
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGAUGES_TESTS=OFF -DGAUGES_HOST=OFF \
  -DGAUGES_DIST_DIR="$scratch/dist" "${launch[@]}" >/dev/null
cmake --build build/win32 -j2 --target OrvikFlaps OrvikDoor >/dev/null

. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
# The panel's other gauges as the build running this test made them.
for m in VellorOrvik_Airspeed OrvikGear_POS_Indicator OrvikGear_LeverXXX jorm_hydr; do
  cp "$(dirname "$exe")/$m.gau" dist/
done
set +e
out=$(wine "$exe" panel --layout examples/panel.toml --out panel.png 2>&1)
got=$?
set -e
[ "$got" -eq 0 ] && [ -z "$(tr -d '\r' <<<"$out")" ] || fail "panel of the widened example: exit $got, said: $out"
[ "$(python3 -c 'import struct,sys; print(*struct.unpack(">II", open(sys.argv[1],"rb").read()[16:24]))' panel.png)" = "720 260" ] ||
  fail "the widened example panel is not drawn at 720 x 260"
set +e
out=$(wine "$exe" audit --layout examples/panel.toml 2>&1 | tr -d '\r')
set -e
grep -qF 'examples/panel.toml' <<<"$out" && ! grep -qF '[panel-background]' <<<"$out" && ! grep -qF '[panel-off]' <<<"$out" ||
  fail "audit of the widened example panel said: $out"

cd dist
# command | a line the output must hold (exit status 0); each command runs once
declare -A said status
while IFS='|' read -r command says; do
  if [ -z "${said[$command]+ran}" ]; then
    set +e
    said[$command]=$(wine "$exe" $command 2>&1)
    status[$command]=$?
    set -e
  fi
  out=${said[$command]}
  got=${status[$command]}
  if [ "$got" -ne 0 ] || ! grep -qF -- "$says" <<<"$out"; then
    fail "panelhost $command: exit $got, expected a line with: $says"
    echo "$out"
  fi
done <<'CASES'
check OrvikFlaps.gau|OrvikFlaps.gau: ok
calibrate OrvikFlaps.gau|OrvikFlaps.gau: every mark within 1 degrees
calibrate OrvikFlaps.gau|41 marks found on the face (9 long, 32 short); 41 read
calibrate OrvikFlaps.gau --fit|{ .point = { 80, 16 }, .value = 20.0 },
CASES

# The lamp's variable is new to the scratch copy alone: check names the table
# the host lacks it in.
set +e
out=$(wine "$exe" check OrvikDoor.gau 2>&1)
set -e
grep -qF '[variable-token]' <<<"$out" || fail "check of a gauge on a variable the host lacks said: $out"

exit $failed
