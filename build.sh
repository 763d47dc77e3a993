#!/usr/bin/env bash
# Builds the four gauge modules into dist/, and the panel host that shows them.
# Installs whatever the machine is missing first (see scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
build=build/win32
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DGAUGES_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "build.sh: modules in $(pwd)/dist:"
ls -1 dist/*.gau 2>/dev/null | sed 's/^/  /' || echo "  (none yet)"

# The whole panel at the simulator's default state, drawn by the panel host:
# every gauge that has been built, in panel order (the build writes the list of
# gauges/CMakeLists.txt out as panel_gauges.txt).
panel=()
while read -r module; do
  if [ -f "dist/$module" ]; then panel+=("dist/$module"); fi
done < "$build/panel_gauges.txt"
if [ ${#panel[@]} -gt 0 ] && [ -f "$build/bin/panelhost.exe" ]; then
  PANELHOST_EXE="$(pwd)/$build/bin/panelhost.exe" ./panelhost panel --out dist/panel.png "${panel[@]}"
  echo "build.sh: the panel at its default state: $(pwd)/dist/panel.png"
fi
