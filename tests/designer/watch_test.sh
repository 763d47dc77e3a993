#!/usr/bin/env bash
# The watching window end to end, under Wine on a virtual X display: view
# --watch with a layout showing the needle fixture at twice its size. The
# module file is overwritten with a build that prints its face light, and
# the window must show it; then with a broken module, and the light face
# must stay while the finding is printed; then the layout's background
# changes, and the window must follow. Escape closes the window, and the
# private copies it loaded from must be gone. Prints how long each reload
# took from the file settling to the new picture on the screen.
# Usage: watch_test.sh PANELHOST.EXE BIN_DIR
set -euo pipefail
exe=$1
bin=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
work=$bin/watch_test
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$bin/fixture_forwarding.gau" fixture_forwarding.gau
cat > watch.toml <<'EOF'
[panel]
size = [120, 90]
background = "#204060"

[[gauge]]
module = "fixture_forwarding.gau"
position = [10, 10]
size = [64, 64]
EOF

. "$root/tests/support/view_window.sh"
view_open watch.out 640x480 --layout watch.toml --watch --seconds 240
read -r gx gy < <(awk '/^gauge / { print $4, $5 }' watch.out.layout)
copies=$(awk '/^watching: private copies in/ { print $5 }' watch.out.layout)
[ -n "$copies" ] || { echo "no private copies named:"; cat watch.out.layout; exit 1; }
copies_unix=$(unix_path "$copies")
ls "$copies_unix"/*/fixture_forwarding.gau > /dev/null

# The colour of one screen pixel, as "r g b".
pixel() { screen_grab watch.xwd; screen_pixel watch.xwd "$1" "$2"; }

# A point of the face away from the needle (own pixel 8, 24, shown twice
# as large), and one of the background beside the gauge.
face_x=$((px + gx + 17)) face_y=$((py + gy + 49))
back_x=$((px + gx + 90)) back_y=$((py + gy + 60))

# Waits up to 20 seconds for a pixel's red to be above (or below) a level;
# prints the seconds it took.
wait_red() {
  local x=$1 y=$2 op=$3 level=$4 start r g b
  start=$(date +%s.%N)
  for _ in $(seq 1 200); do
    read -r r g b < <(pixel "$x" "$y")
    if [ "$r" "$op" "$level" ]; then awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f\n", b - a }'; return 0; fi
    sleep 0.1
  done
  echo "pixel $x $y: red $r, expected $op $level" >&2
  return 1
}

wait_red "$face_x" "$face_y" -lt 100 > /dev/null      # the dark face, as built

cp "$bin/fixture_light.gau" fixture_forwarding.gau
took=$(wait_red "$face_x" "$face_y" -gt 150) || { echo "the rebuilt module did not show:"; cat watch.out; exit 1; }
echo "rebuilt module on the screen $took s after it was written"

cp "$bin/header-version.gau" fixture_forwarding.gau
for _ in $(seq 1 100); do
  grep -q '\[header-version\]' watch.out && break
  sleep 0.1
done
grep -q 'fixture_forwarding.gau: gauge header: gauge header version 700, expected 800 \[header-version\]' watch.out ||
  { echo "the broken module's finding was not printed:"; cat watch.out; exit 1; }
sleep 1
read -r r g b < <(pixel "$face_x" "$face_y")
[ "$r" -gt 150 ] || { echo "the running gauge did not stay after a broken build: red $r"; exit 1; }

wait_red "$back_x" "$back_y" -lt 64 > /dev/null       # the layout's background, #204060
sed -i 's/^background = "#204060"/background = "#C08040"/' watch.toml
took=$(wait_red "$back_x" "$back_y" -gt 150) || { echo "the changed layout did not show:"; cat watch.out; exit 1; }
echo "changed layout on the screen $took s after it was written"
read -r r g b < <(pixel "$face_x" "$face_y")
[ "$r" -gt 150 ] || { echo "the reloaded layout lost the light gauge: red $r"; exit 1; }

view_close
wait_gone "$copies_unix" 10 || { echo "private copies left behind:"; ls -R "$copies_unix"; exit 1; }
tr -d '\r' < watch.out | grep 'on screen .* ms after the file settled' || true
echo "ok"
