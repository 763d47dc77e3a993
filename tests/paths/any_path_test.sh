#!/usr/bin/env bash
# Modules, pictures, animations, traces, layouts and golden frames under
# Cyrillic and Chinese folders and names, some with spaces, through
# ./panelhost as a user runs it: with absolute Unix paths and with relative
# ones. Every message names a file as it was written, on the command line or
# in the layout file, never as the Windows path Wine opens it by. Each case
# runs one command and looks for a line of its output, and for the file it
# writes, which must start with the format's signature.
# Usage: any_path_test.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
export PANELHOST_EXE=$bin/panelhost.exe

work=$bin/any_path_test
rm -rf "$work"
mkdir -p "$work/Приборы" "$work/仪表"
cp "$bin/VellorOrvik_Airspeed.gau" "$work/Приборы/"
cp "$bin/OrvikGear_LeverXXX.gau" "$work/仪表/"
cp "$bin/variable-token.unknown.gau" "$work/仪表/坏的.gau"
printf '0 331 0\n1.5 61 skipped\n' > "$work/Приборы/след.txt"
# A panel whose lever reaches past its right edge, the modules named from
# the layout's folder.
printf '[panel]\nsize = [150, 120]\n\n[[gauge]]\nmodule = "VellorOrvik_Airspeed.gau"\nposition = [0, 0]\nsize = [100, 103]\n\n[[gauge]]\nmodule = "../仪表/OrvikGear_LeverXXX.gau"\nposition = [110, 10]\n' \
  > "$work/Приборы/моя панель.toml"
asi=$work/Приборы/VellorOrvik_Airspeed.gau
lever=仪表/OrvikGear_LeverXXX.gau     # relative to $work
layout="$work/Приборы/моя панель.toml"

failures=0
declare -A said   # the output of each command line run so far: each runs once
# run NAME EXPECTED_LINE [FILE SIGNATURE] -- ARGS...: runs panelhost in $work;
# EXPECTED_LINE is a fixed string some line of its output must contain.
run() {
  local name=$1 expected=$2 file='' signature=''
  shift 2
  if [ "$1" != -- ]; then file=$1 signature=$2; shift 2; fi
  shift
  local out key
  key=$(printf '%q ' "$@")
  if [ -z "${said[$key]+ran}" ]; then
    said[$key]=$(cd "$work" && "$root/panelhost" "$@" 2>&1 | tr -d '\r') || true
  fi
  out=${said[$key]}
  if ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAILED $name: no line with '$expected' in:"; echo "$out" | sed 's/^/  /'; failures=$((failures + 1)); return
  fi
  if [ -n "$file" ] && [ "$(head -c ${#signature} "$file" 2>/dev/null)" != "$signature" ]; then
    echo "FAILED $name: $file is missing or not a ${signature#?} file"; failures=$((failures + 1)); return
  fi
  echo "ok $name"
}

run "check, absolute Cyrillic and relative Chinese" "$asi: ok" \
  -- check "$asi" "$lever"
run "check names a Chinese path" "$lever: ok" -- check "$asi" "$lever"
run "render to a Cyrillic picture" '' "$work/Приборы/снимок.png" $'\x89PNG' \
  -- render "$asi" --set 61=125 --out "$work/Приборы/снимок.png"
run "render to a Chinese picture, relative" '' "$work/仪表/图片.png" $'\x89PNG' \
  -- render "$lever" --out 仪表/图片.png
run "click under a Chinese folder" 'event 65570 value 0' "$work/仪表/点击.png" $'\x89PNG' \
  -- click "$lever" 25 50 --set 331=0 --out "$work/仪表/点击.png"
run "panel of both" '' "$work/面板.png" $'\x89PNG' -- panel --out 面板.png "$asi" "$lever"
run "sweep to a Cyrillic animation" '' "$work/Приборы/стрелка.gif" 'GIF89a' \
  -- sweep "$asi" --token 61 --from 0 --to 200 --steps 3 --gif --out "$work/Приборы/стрелка.gif"
run "a trace under a Cyrillic name, absolute" "$work/Приборы/след.txt:2: expected \"time variable value\"" \
  -- view --trace "$work/Приборы/след.txt"
run "a trace under a Cyrillic name, relative" 'Приборы/след.txt:2: expected "time variable value"' \
  -- view --trace Приборы/след.txt
run "golden frames saved into a Cyrillic folder" "$work/Приборы/эталон: 2 gauge sizes" \
  -- compare --save "$work/Приборы/эталон" "$asi" "$lever"
run "golden frames held from a relative Cyrillic folder" 'same: 24 states, no pixel differs' \
  -- compare --golden Приборы/эталон "$asi" "$lever"
run "a refused module under a Chinese name" \
  '仪表/坏的.gau: element 0x1100: bound to unknown variable token 9999, not one of the host'"'"'s variables (frame/variables.h) [variable-token]' \
  -- render 仪表/坏的.gau --out 仪表/坏的.png
run "a refused module, absolute" "panelhost: $work/仪表/坏的.gau: element 0x1100: bound to unknown variable token 9999" \
  -- render "$work/仪表/坏的.gau" --out 仪表/坏的.png
run "an audit of a layout with a space in its name, absolute" \
  "$layout:11: ../仪表/OrvikGear_LeverXXX.gau: the gauge at 110, 10 size 54x101 reaches outside the panel 150x120 [panel-off]" \
  "$work/Приборы/лист аудита.png" $'\x89PNG' -- audit --layout "$layout" --out "$work/Приборы/лист аудита.png"
run "an audit of a layout with a space in its name, relative" \
  "Приборы/моя панель.toml:11: ../仪表/OrvikGear_LeverXXX.gau: the gauge at 110, 10 size 54x101" \
  -- audit --layout "Приборы/моя панель.toml"

# As a Windows console hands them over: a drive letter with backslashes or
# forward slashes, a UNC path (Wine maps \\server\share to a link under its
# prefix's dosdevices/unc), and patterns the program expands itself.
. "$root/scripts/wine-env.sh"
mkdir -p "$WINEPREFIX/dosdevices/unc/panelhost"
ln -sfn "$work" "$WINEPREFIX/dosdevices/unc/panelhost/any_path"
drive='Z:'${work//\//\\}
unc='\\panelhost\any_path'
windows_check=(check "$drive\Приборы\*.gau" "$unc\仪表\Orvik*.GAU")
run "a drive path with backslashes, by a pattern" "$drive\Приборы\VellorOrvik_Airspeed.gau: ok" -- "${windows_check[@]}"
run "a UNC path, by a pattern of other case" "$unc\仪表\OrvikGear_LeverXXX.gau: ok" -- "${windows_check[@]}"
run "a pattern that matches nothing" "panelhost: 仪表/*.toml: no file matches" -- check "$asi" '仪表/*.toml'
run "a drive path with forward slashes, by a pattern for a command of one module" \
  "panelhost: ${drive//\\//}/仪表/*.gau: matches 2 files; records takes one" -- records "${drive//\\//}/仪表/*.gau"

[ "$failures" -eq 0 ] || { echo "$failures cases failed"; exit 1; }
