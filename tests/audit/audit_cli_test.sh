#!/usr/bin/env bash
# panelhost audit from the command line, as a designer runs it: the cluster
# layouts (tests/fixtures/layouts) audit clean on their own backgrounds; over
# a light panel the gear lamp's and lever's dark rims are fringes and the
# airspeed dial's dark bezel is none; the lamp's rim is as plain a fringe at
# twice its size, and the dials at two and three times theirs have none; the
# exit status follows --severity; gauges side by side, with --min-target; the
# sheet is drawn; a command line it cannot take is refused.
# Usage: audit_cli_test.sh PANELHOST.EXE DIST_DIR BIN_DIR
set -euo pipefail
exe=$1
dist=$2
bin=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output
work=$bin/audit_cli_test
rm -rf "$work"
mkdir -p "$work/layouts"
cp "$root"/tests/fixtures/layouts/* "$work/layouts/"
ln -sfn "$dist" "$work/dist"
for f in fixture_badge.gau fixture_icon.gau audit; do ln -sfn "$bin/$f" "$work/$f"; done
cd "$work"

light='#E4E0D4'
failed=0
declare -A said statuses   # each command line runs once, however many rows ask of it
# arguments | exit status | has: a line holds this, lacks: no line holds it,
# only: the whole output (\n between lines)
while IFS='|' read -r args status kind text; do
  [ -n "$args" ] || continue
  if [ -z "${said[$args]+ran}" ]; then
    set +e
    said[$args]=$(eval "wine \"\$exe\" audit $args" 2>&1 | tr -d '\r')
    statuses[$args]=$?
    set -e
  fi
  out=${said[$args]} got=${statuses[$args]}
  case $kind in
    has) grep -qF -- "$text" <<<"$out" && ok=1 || ok=0 ;;
    lacks) grep -qF -- "$text" <<<"$out" && ok=0 || ok=1 ;;
    only) [ "$out" = "$(printf '%b' "$text")" ] && ok=1 || ok=0 ;;
  esac
  if [ "$got" -ne "$status" ] || [ "$ok" -ne 1 ]; then
    echo "FAILED: audit $args: exit $got (expected $status), expected output that $kind: $text"
    echo "$out" | sed 's/^/  /'
    failed=1
  else
    echo "ok: audit $args ($kind $text)"
  fi
done <<CASES
--layout layouts/cluster.toml|0|only|layouts/cluster.toml: ok
--layout layouts/two_sizes.toml --scale 1.5|0|only|layouts/two_sizes.toml: ok
--layout layouts/cluster.toml --background '$light' --out sheet.png|1|has|layouts/cluster.toml:18: ../dist/OrvikGear_POS_Indicator.gau: a dark fringe round its transparent surround
--layout layouts/cluster.toml --background '$light'|1|has|layouts/cluster.toml:22: ../dist/OrvikGear_LeverXXX.gau: a dark fringe
--layout layouts/cluster.toml --background '$light'|1|lacks|VellorOrvik_Airspeed.gau
--layout layouts/cluster.toml --background '$light' --severity unusable|0|has|[panel-fringe]
--layout layouts/lamp_large.toml|1|has|layouts/lamp_large.toml:7: ../dist/OrvikGear_POS_Indicator.gau: a dark fringe round its transparent surround
--layout layouts/dials_large.toml|0|only|layouts/dials_large.toml: ok
--layout layouts/dials_large.toml --background '$light'|0|only|layouts/dials_large.toml: ok
--layout audit/panel-overlap.toml|1|has|[panel-overlap]
--layout audit/panel-overlap.toml --severity advisory|0|has|[panel-overlap]
--layout audit/panel-off.toml --severity unusable|1|has|[panel-off]
fixture_icon.gau fixture_badge.gau|1|only|fixture_icon.gau: mouse area 1 is shown 12 x 10 pixels, under the minimum target of 24 x 24 [panel-target]\nfixture_badge.gau: ok
fixture_icon.gau fixture_badge.gau --min-target 10|0|has|fixture_icon.gau: ok
fixture_badge.gau --scale 0.5|1|has|fixture_badge.gau: mouse area 1 is shown 12 x 12 pixels
--layout layouts/cluster.toml --background '#E4E0D'|2|has|panelhost: --background takes a colour "#RRGGBB", not '#E4E0D'
--layout layouts/cluster.toml fixture_badge.gau|2|has|panelhost: audit takes gauge modules or --layout, not both
CASES

# The sheet: a PNG wider than the panel, for the list beside it.
width=$(python3 -c 'import struct,sys; print(struct.unpack(">I", open(sys.argv[1],"rb").read()[16:20])[0])' sheet.png)
[ "$width" -gt 540 ] || { echo "FAILED: sheet.png is $width pixels wide"; failed=1; }
exit $failed
