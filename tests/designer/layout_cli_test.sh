#!/usr/bin/env bash
# Layout files from the command line, as a designer runs them: the cluster
# (tests/fixtures/layouts/cluster.toml, beside a copy of the built modules'
# dist/) drawn at its size and at a scale, benchmarked at 1.5, a bad layout
# refused with one line "FILE:LINE: what is wrong", exit 1 and no picture, a
# background of another shape than the panel's drawn with one warning, and a
# variable set by a name the simulator does not know refused in one line
# naming every variable of frame/variables.h.
# Usage: layout_cli_test.sh PANELHOST.EXE DIST_DIR WORK_DIR
set -euo pipefail
exe=$1
dist=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
work=$3/layout_cli_test
rm -rf "$work"
mkdir -p "$work/layouts"
cp "$root"/tests/fixtures/layouts/* "$work/layouts/"
ln -sfn "$dist" "$work/dist"
cd "$work"

# PNG width and height from its header.
size_of() { python3 -c 'import struct,sys; print(*struct.unpack(">II", open(sys.argv[1],"rb").read()[16:24]))' "$1"; }

wine "$exe" panel --layout layouts/cluster.toml --out panel.png
[ "$(size_of panel.png)" = "540 260" ] || { echo "panel.png is $(size_of panel.png), not 540 260"; exit 1; }
wine "$exe" panel --layout layouts/cluster.toml --scale 1.5 --set airspeed_knots=80 --out panel_15.png
[ "$(size_of panel_15.png)" = "810 390" ] || { echo "panel_15.png is $(size_of panel_15.png), not 810 390"; exit 1; }
wine "$exe" bench --layout layouts/cluster.toml --scale 1.5 --frames 50 | tr -d '\r' | tee bench.out
grep -q '^ratio: ' bench.out

# A gauge half off the panel: refused before anything is drawn.
sed 's/^position = \[360, 50\]/position = [460, 50]/' layouts/cluster.toml > layouts/bad.toml
set +e
wine "$exe" panel --layout layouts/bad.toml --out bad.png > bad.out 2>&1
status=$?
set -e
tr -d '\r' < bad.out > bad.txt
line=$(grep -n '^position = \[460, 50\]' layouts/bad.toml | cut -d: -f1)
expected="layouts/bad.toml:$line: ../dist/jorm_hydr.gau: the gauge at 460, 50 size 160x160 reaches outside the panel 540x260 [panel-off]"
[ "$status" = 1 ] || { echo "exit status $status, expected 1"; cat bad.txt; exit 1; }
[ "$(cat bad.txt)" = "$expected" ] || { echo "said: $(cat bad.txt)"; echo "expected: $expected"; exit 1; }
[ ! -e bad.png ] || { echo "a picture was drawn for a bad layout"; exit 1; }

# A background drawn for a smaller panel: shown unstretched, with one warning
# naming both sizes.
python3 - layouts/narrow.bmp <<'PY'
import struct, sys
w, h = 270, 260
row = (b"\x33\x2e\x2b" * w).ljust((w * 3 + 3) // 4 * 4, b"\0")
head = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(row) * h, 0, 0, 54, 40, w, h, 1, 24, 0, len(row) * h, 0, 0, 0, 0)
open(sys.argv[1], "wb").write(head + row * h)
PY
sed 's/^background = .*/background = "narrow.bmp"/' layouts/cluster.toml > layouts/narrow.toml
wine "$exe" panel --layout layouts/narrow.toml --out narrow.png 2> narrow.err
line=$(grep -n '^background = ' layouts/narrow.toml | cut -d: -f1)
expected="layouts/narrow.toml:$line: narrow.bmp: the background picture is 270x260, the panel 540x260: another shape"
[ "$(tr -d '\r' < narrow.err | wc -l)" = 1 ] && grep -qF "$expected" narrow.err ||
  { echo "a background of another shape gave:"; cat narrow.err; echo "expected one line with: $expected"; exit 1; }
[ "$(size_of narrow.png)" = "540 260" ] || { echo "narrow.png is $(size_of narrow.png), not 540 260"; exit 1; }

# A variable by a name the simulator does not know: one line naming the ones it
# knows, every one of frame/variables.h.
set +e
wine "$exe" panel --layout layouts/cluster.toml --set airspeed=80 --out unknown.png > unknown.out 2>&1
status=$?
set -e
known=$(python3 - "$root/frame/variables.h" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
numbers = dict(re.findall(r"^\s*([A-Z][A-Z0-9_]*)\s*=\s*(\d+),", text, re.M))
rows = re.findall(r"\.token\s*=\s*([A-Z][A-Z0-9_]*),\s*\.name\s*=\s*\"([^\"]+)\"", text)
print(", ".join(f"{name} ({numbers[token]})" for token, name in rows))
PY
)
expected="panelhost: --set: unknown variable 'airspeed'; the simulator knows $known"
[ "$status" = 1 ] && [ "$(tr -d '\r' < unknown.out)" = "$expected" ] ||
  { echo "an unknown variable name gave status $status:"; cat unknown.out; exit 1; }
echo "ok"
