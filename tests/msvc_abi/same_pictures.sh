#!/usr/bin/env bash
# The panel host on both builds of each gauge, MinGW's and MSVC's ABI: the
# same records, and each command must print the same lines and draw the same
# picture, byte for byte.
# Usage: same_pictures.sh PANELHOST.EXE MINGW_MODULE_DIR MSVC_ABI_MODULE_DIR
set -euo pipefail
exe=$(realpath "$1")
mingw=$(realpath "$2")
msvc_abi=$(realpath "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A Unix path as Wine's Z: drive shows it.
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# Gauge, then the command's arguments after the module; each draws into out.png.
# The sweeps run past both ends of each dial and between the lever's states.
cases=(
  "VellorOrvik_Airspeed sweep --token 61 --from -50 --to 250 --steps 31 --out out.png"
  "jorm_hydr sweep --token 732 --from -144000 --to 720000 --steps 25 --out out.png"
  "OrvikGear_LeverXXX sweep --token 331 --from -1 --to 2 --steps 7 --out out.png"
  "OrvikGear_POS_Indicator sweep --token 331 --from -1 --to 2 --steps 7 --out out.png"
  "OrvikGear_LeverXXX click 25 50 --set 331=0 --out out.png"
  "OrvikGear_LeverXXX click 1 1 --set 331=1 --out out.png"
)

failed=0
# Every record the host reads, field by field, pointers as the records they
# point to: the same listing from both builds.
# The panel's gauges from the build's list, and the frame tests' two fixtures.
panel=$(sed 's/\.gau$//' "$(dirname "$mingw")/panel_gauges.txt")
for gauge in $panel fixture_forwarding fixture_host_default; do
  for flavour in mingw msvc_abi; do
    dir=${!flavour}
    wine "$exe" records "$(windows_path "$dir/$gauge.gau")" > "$flavour.txt" 2>&1 || { echo "FAIL $flavour: records $gauge"; cat "$flavour.txt"; failed=1; }
  done
  if cmp -s mingw.txt msvc_abi.txt; then
    echo "same records $gauge ($(grep -c . mingw.txt) lines)"
  else
    echo "FAIL $gauge: the builds hand the host different records"; diff mingw.txt msvc_abi.txt || true
    failed=1
  fi
done

for c in "${cases[@]}"; do
  read -r gauge command rest <<< "$c"
  for flavour in mingw msvc_abi; do
    dir=${!flavour}
    rm -f out.png
    # shellcheck disable=SC2086
    if ! wine "$exe" "$command" "$(windows_path "$dir/$gauge.gau")" $rest > "$flavour.txt" 2>&1; then
      echo "FAIL $flavour: panelhost $command $gauge.gau $rest:"; cat "$flavour.txt"
      failed=1
      continue 2
    fi
    mv out.png "$flavour.png"
  done
  if ! cmp -s mingw.txt msvc_abi.txt; then
    echo "FAIL $gauge $command $rest: the builds print differently"; diff mingw.txt msvc_abi.txt || true
    failed=1
  elif ! cmp -s mingw.png msvc_abi.png; then
    echo "FAIL $gauge $command $rest: the builds draw differently"
    failed=1
  else
    echo "same $gauge $command $rest ($(stat -c %s mingw.png) bytes drawn)"
  fi
done
exit $failed
