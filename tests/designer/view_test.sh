#!/usr/bin/env bash
# The live panel window end to end: panelhost view runs under Wine on a
# virtual X display with the gear up (from a trace); a synthetic left click
# on the lever must light the position indicator's green arrows, and arrow
# keys must change the airspeed the window's title reports.
# Usage: view_test.sh PANELHOST.EXE WORK_DIR
set -euo pipefail
exe=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
cd "$work"

. "$root/tests/support/view_window.sh"

printf '0 %d 0\n' 331 > view_test_trace.txt      # gear up from the start
view_open view_test.out 1280x800 --trace view_test_trace.txt --seconds 240
read -r lx ly lw lh < <(awk '/^gauge .*OrvikGear_LeverXXX/ { print $4, $5, $7, $8 }' view_test.out.layout)
read -r ix iy iw ih < <(awk '/^gauge .*OrvikGear_POS_Indicator/ { print $4, $5, $7, $8 }' view_test.out.layout)

# Counts of lit green and red pixels in the indicator's box on the screen.
lamp() {
  screen_grab view_test.xwd
  python3 - view_test.xwd $((px + ix)) $((py + iy)) "$iw" "$ih" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', d[:100])
off, bpl, bpp = h[0] + h[19] * 12, h[12], h[11] // 8
x0, y0, w, hh = map(int, sys.argv[2:6])
green = red = 0
for y in range(y0, y0 + hh):
    for x in range(x0, x0 + w):
        i = off + y * bpl + x * bpp
        b, g, r = d[i], d[i + 1], d[i + 2]
        green += g > 150 and r < 110 and b < 110
        red += r > 150 and g < 90 and b < 90
print(green, red)
PY
}

# Waits up to ten seconds for the indicator to show one colour and not the other.
wait_for() {
  local want=$1 green red
  for _ in $(seq 1 20); do
    read -r green red < <(lamp)
    if [ "$want" = green ] && [ "$green" -gt 20 ] && [ "$red" -lt 5 ]; then return 0; fi
    if [ "$want" = red ] && [ "$red" -gt 20 ] && [ "$green" -lt 5 ]; then return 0; fi
    sleep 0.5
  done
  echo "the indicator should show $want: green $green, red $red pixels"
  return 1
}

wait_for red
xdotool mousemove $((px + lx + lw / 2)) $((py + ly + lh / 2)) click 1
wait_for green
title=$(xdotool getwindowname "$window")
case "$title" in *"gear down"*) ;; *) echo "title after the click: $title"; exit 1 ;; esac

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Up Up Left
for _ in $(seq 1 20); do
  title=$(xdotool getwindowname "$window")
  case "$title" in *"airspeed 130 kt"*"hydraulic 2900 psi"*) echo "ok: $title"; exit 0 ;; esac
  sleep 0.5
done
echo "title after the keys: $title"
exit 1
