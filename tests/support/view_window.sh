# Sourced by the window tests: panelhost view in a Wine desktop of its own on
# a virtual X display of its own, and what they read back off the screen.
# Needs scripts/wine-env.sh sourced and the test in its work folder.
#
#   view_open OUT SIZE ARGS...  starts a display of SIZE (WIDTHxHEIGHT), then
#                               panelhost view ARGS... on it, its output in
#                               OUT; waits for the window's "panel at" line.
#                               Sets px py (the panel's place on the screen)
#                               and window (its X id); OUT.layout holds the
#                               lines so far without Wine's carriage returns.
#   screen_grab FILE            the whole screen, as an X window dump
#   screen_pixel FILE X Y       "r g b" of one pixel of a dump
#   view_close                  Escape, and waits for the window to go
#   wait_gone PATH SECONDS      waits for a file or folder to go; false if not
#   unix_path WINDOWS_PATH      the Unix path a drive path names, through the
#                               prefix's drive links (no Wine program started)

view_pids=()
view_cleanup() { for p in "${view_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap view_cleanup EXIT

view_open() {
  local out=$1 size=$2 display
  shift 2
  # A display of our own; Xvfb names the free number it took.
  exec 5< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null)
  view_pids+=($!)
  read -r -t 30 display <&5
  export DISPLAY=:$display
  # A Wine desktop of its own: its window station starts on our display, even
  # while other Wine programs of the same prefix run without one.
  wine explorer "/desktop=panelhost_view_${display}_$$,$size" "$exe" view "$@" > "$out" 2>&1 &
  view_pids+=($!)
  for _ in $(seq 1 240); do
    grep -q '^panel at' "$out" 2>/dev/null && break
    sleep 0.5
  done
  grep -q '^panel at' "$out" || { echo "the panel window did not open:"; cat "$out"; exit 1; }
  tr -d '\r' < "$out" > "$out.layout"
  read -r px py < <(awk '/^panel at/ { print $3, $4 }' "$out.layout")
  window=$(xdotool search --name 'panelhost view' | head -n1)
}

screen_grab() { xwd -root -silent > "$1"; }

screen_pixel() {
  python3 - "$@" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', d[:100])
off, bpl, bpp = h[0] + h[19] * 12, h[12], h[11] // 8
i = off + int(sys.argv[3]) * bpl + int(sys.argv[2]) * bpp
print(d[i + 2], d[i + 1], d[i])
PY
}

view_close() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" Escape
  for _ in $(seq 1 100); do
    [ -n "$(xdotool search --name 'panelhost view' 2>/dev/null)" ] || return 0
    sleep 0.2
  done
  echo "Escape did not close the window"
  exit 1
}

wait_gone() {
  for _ in $(seq 1 $(($2 * 5))); do
    [ -e "$1" ] || return 0
    sleep 0.2
  done
  return 1
}

unix_path() {
  local p=${1//\\//}
  local drive=${p:0:2}
  printf '%s\n' "$WINEPREFIX/dosdevices/${drive,,}${p:2}"
}
