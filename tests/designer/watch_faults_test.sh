#!/usr/bin/env bash
# The watching window against a designer's broken work in progress, under
# Wine on a virtual X display: view --watch on a layout of the airspeed dial
# and a watched module, whose file is replaced in turn by a module that hangs
# in module_init, one whose value callback hangs after some updates, one
# whose value callback faults, one that faults in module_init, one whose value
# callback faults after some updates, and last a sound build. After each the
# window is still there, the finding is printed, and the dial still moves
# with the arrow keys; a gauge stopped while it ran is marked in red until
# the sound build replaces it. After Escape no private copy is left, nor one
# that a killed run left behind.
# Usage: watch_faults_test.sh PANELHOST.EXE BIN_DIR DIST_DIR
set -euo pipefail
exe=$1
bin=$2
dist=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
# The limit of a call into a module, short so that each hang is found soon.
export PANELHOST_CALL_SECONDS=2
work=$bin/watch_faults_test
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$dist/VellorOrvik_Airspeed.gau" .
cp "$bin/fixture_icon.gau" watched.gau
cat > watch.toml <<'TOML'
[panel]
size = [260, 140]
background = "#204060"

[[gauge]]
module = "VellorOrvik_Airspeed.gau"
position = [10, 10]
size = [110, 113]

[[gauge]]
module = "watched.gau"
position = [140, 10]
TOML

. "$root/tests/support/view_window.sh"

# A copies folder that a killed run left behind: a process id no process has,
# in the prefix user's temporary folder (checked below against the folder the
# window names).
stale=$WINEPREFIX/dosdevices/c:/users/$(id -un)/Temp/panelhost-view-999999
mkdir -p "$stale/1"
cp "$bin/fixture_icon.gau" "$stale/1/watched.gau"

view_open watch.out 640x480 --layout watch.toml --watch --seconds 600
read -r ax ay aw ah < <(awk '/^gauge VellorOrvik/ { print $4, $5, $7, $8 }' watch.out.layout)
read -r wx wy < <(awk '/^gauge watched/ { print $4, $5 }' watch.out.layout)
copies=$(awk '/^watching: private copies in/ { print $5 }' watch.out.layout)
copies_unix=$(unix_path "$copies")
[ "$(dirname "$copies_unix")" = "$(dirname "$stale")" ] ||
  { echo "the copies are in $copies_unix, not beside the planted $stale"; exit 1; }
[ ! -e "$stale" ] || { echo "the copies a killed run left behind are still there: $stale"; exit 1; }

# The screen, and from it one pixel ("r g b") or a box's checksum.
grab() { screen_grab watch.xwd; }
screen() {
  python3 - watch.xwd "$@" <<'PY'
import hashlib, struct, sys
d = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', d[:100])
off, bpl, bpp = h[0] + h[19] * 12, h[12], h[11] // 8
x, y, w, h_ = (int(v) for v in sys.argv[2:6])
if w == 1 and h_ == 1:
    i = off + y * bpl + x * bpp
    print(d[i + 2], d[i + 1], d[i])
else:
    print(hashlib.sha1(b''.join(d[off + r * bpl + x * bpp: off + r * bpl + (x + w) * bpp] for r in range(y, y + h_))).hexdigest())
PY
}

# Waits up to $2 seconds for a line matching $1 on the window's output.
wait_line() {
  for _ in $(seq 1 $(($2 * 5))); do
    tr -d '\r' < watch.out | grep -Eq "$1" && return 0
    sleep 0.2
  done
  echo "no line matching '$1' within $2 s:"; tr -d '\r' < watch.out; return 1
}

# The window is still there and the dial follows the arrow keys: up and down
# by turns, 20 knots each, so that it stays on its scale.
keys=Up
still_running() {
  [ -n "$(xdotool search --name 'panelhost view' 2>/dev/null)" ] || { echo "the window closed after $1"; cat watch.out; exit 1; }
  grab; local before; before=$(screen $((px + ax)) $((py + ay)) "$aw" "$ah")
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" $keys $keys $keys $keys
  if [ "$keys" = Up ]; then keys=Down; else keys=Up; fi
  for _ in $(seq 1 50); do
    sleep 0.2
    grab
    [ "$(screen $((px + ax)) $((py + ay)) "$aw" "$ah")" != "$before" ] && return 0
  done
  echo "the airspeed dial did not move after $1"; exit 1
}

# Whether the watched gauge's corner shows the red of a stopped gauge.
marked() { grab; read -r r g b < <(screen $((px + wx)) $((py + wy)) 1 1); [ "$r" -gt 180 ] && [ "$g" -lt 90 ]; }

wait_line '^watched.gau: reloaded|^panel at' 5
still_running "the start"

# name  the line the window must print for it
steps=(
  "fault_init_hangs|^watched.gau: Linkage: module_init: did not return within 2 s \[module-hang\]$"
  "fault_value_hangs_later|^watched.gau: element 0x1200: value callback: did not return within 2 s \[module-hang\]$"
  "fault_value_reads|^watched.gau: element 0x1200: value callback: .*\[module-fault\]$"
  "fault_init_reads|^watched.gau: Linkage: module_init: .*\[module-fault\]$"
  "fault_value_reads_later|^watched.gau: element 0x1200: value callback: .*\[module-fault\]$"
)
for step in "${steps[@]}"; do
  gauge=${step%%|*} line=${step#*|}
  before=$(tr -d '\r' < watch.out | grep -Ec "$line" || true)
  cp "$bin/$gauge.gau" watched.gau
  for _ in $(seq 1 300); do
    [ "$(tr -d '\r' < watch.out | grep -Ec "$line" || true)" -gt "$before" ] && break
    sleep 0.2
  done
  [ "$(tr -d '\r' < watch.out | grep -Ec "$line" || true)" -gt "$before" ] ||
    { echo "$gauge: no line matching '$line':"; tr -d '\r' < watch.out; exit 1; }
  echo "$gauge: $(tr -d '\r' < watch.out | grep -E "$line" | tail -n1)"
  still_running "$gauge"
  case $gauge in
    *_later) marked || { echo "$gauge: the stopped gauge is not marked"; exit 1; } ;;
  esac
done

cp "$bin/fixture_icon.gau" watched.gau
reloads=$(tr -d '\r' < watch.out | grep -c '^watched.gau: reloaded' || true)
for _ in $(seq 1 150); do
  [ "$(tr -d '\r' < watch.out | grep -c '^watched.gau: reloaded' || true)" -gt "$reloads" ] && break
  sleep 0.2
done
[ "$(tr -d '\r' < watch.out | grep -c '^watched.gau: reloaded' || true)" -gt "$reloads" ] ||
  { echo "the sound build did not load:"; tr -d '\r' < watch.out; exit 1; }
for _ in $(seq 1 25); do marked || break; sleep 0.2; done
! marked || { echo "the sound build still shows the stopped gauge's mark"; exit 1; }
still_running "the sound build"

view_close
wait_gone "$copies_unix" 20 || { echo "private copies left behind:"; ls -R "$copies_unix"; exit 1; }
echo "ok"
