#!/usr/bin/env bash
# Layout files from the command line, as a designer runs them: the example
# panel (examples/panel.toml, beside a copy of the built modules' dist/)
# drawn at its size and at a scale, benchmarked at 1.5, a bad layout refused
# with one line "FILE:LINE: what is wrong", exit 1 and no picture, and a
# variable set by a name the simulator does not know refused in one line.
# Usage: layout_cli_test.sh PANELHOST.EXE DIST_DIR WORK_DIR
set -euo pipefail
exe=$1
dist=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
work=$3/layout_cli_test
rm -rf "$work"
mkdir -p "$work/examples"
cp "$root"/examples/* "$work/examples/"
ln -sfn "$dist" "$work/dist"
cd "$work"

# PNG width and height from its header.
size_of() { python3 -c 'import struct,sys; print(*struct.unpack(">II", open(sys.argv[1],"rb").read()[16:24]))' "$1"; }

wine "$exe" panel --layout examples/panel.toml --out panel.png
[ "$(size_of panel.png)" = "540 260" ] || { echo "panel.png is $(size_of panel.png), not 540 260"; exit 1; }
wine "$exe" panel --layout examples/panel.toml --scale 1.5 --set airspeed_knots=80 --out panel_15.png
[ "$(size_of panel_15.png)" = "810 390" ] || { echo "panel_15.png is $(size_of panel_15.png), not 810 390"; exit 1; }
wine "$exe" bench --layout examples/panel.toml --scale 1.5 --frames 50 | tr -d '\r' | tee bench.out
grep -q '^ratio: ' bench.out

# A gauge half off the panel: refused before anything is drawn.
sed 's/^position = \[360, 50\]/position = [460, 50]/' examples/panel.toml > examples/bad.toml
set +e
wine "$exe" panel --layout examples/bad.toml --out bad.png > bad.out 2>&1
status=$?
set -e
tr -d '\r' < bad.out > bad.txt
line=$(grep -n '^position = \[460, 50\]' examples/bad.toml | cut -d: -f1)
expected="examples/bad.toml:$line: ../dist/jorm_hydr.gau: the gauge at 460, 50 size 160x160 reaches outside the panel 540x260 [panel-off]"
[ "$status" = 1 ] || { echo "exit status $status, expected 1"; cat bad.txt; exit 1; }
[ "$(cat bad.txt)" = "$expected" ] || { echo "said: $(cat bad.txt)"; echo "expected: $expected"; exit 1; }
[ ! -e bad.png ] || { echo "a picture was drawn for a bad layout"; exit 1; }

# A variable by a name the simulator does not know: one line naming the ones it knows.
set +e
wine "$exe" panel --layout examples/panel.toml --set airspeed=80 --out unknown.png > unknown.out 2>&1
status=$?
set -e
expected="panelhost: --set: unknown variable 'airspeed'; the simulator knows airspeed_knots (61), gear_handle (331), hydraulic_psf (732)"
[ "$status" = 1 ] && [ "$(tr -d '\r' < unknown.out)" = "$expected" ] ||
  { echo "an unknown variable name gave status $status:"; cat unknown.out; exit 1; }
echo "ok"
