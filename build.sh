#!/usr/bin/env bash
# Builds the panel's gauge modules into dist/, and the panel host that shows
# them, in the build tree the tests share (build/win32; ./test.sh adds the
# tests to it). Installs whatever the machine is missing first (see
# scripts/setup.sh). Each phase says how long it took.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/phases.sh

phase "set-up"
bash scripts/setup.sh

phase "build"
build=build/win32
configure_win32 "$build"
cmake --build "$build" -j"$(nproc)" --target modules_and_host
echo "build.sh: modules in $(pwd)/dist:"
ls -1 dist/*.gau 2>/dev/null | sed 's/^/  /' || echo "  (none yet)"

# The example panel (examples/panel.toml: the panel's gauges as a small cluster
# on a panel background) at the simulator's default state, drawn by the panel
# host once every gauge of the panel's list (gauges/CMakeLists.txt, which the
# build writes out as panel_gauges.txt) has been built. A gauge of the list
# that the example panel does not place is named, as it is not in the picture.
phase "panel picture"
built=yes
while read -r module; do
  [ -f "dist/$module" ] || built=no
  grep -qF "/$module\"" examples/panel.toml ||
    echo "build.sh: $module is not on the example panel: add a [[gauge]] for it to examples/panel.toml"
done < "$build/panel_gauges.txt"
if [ "$built" = yes ] && [ -f "$build/bin/panelhost.exe" ]; then
  PANELHOST_EXE="$(pwd)/$build/bin/panelhost.exe" ./panelhost panel --layout examples/panel.toml --out dist/panel.png
  echo "build.sh: the panel at its default state: $(pwd)/dist/panel.png"
fi
phase
