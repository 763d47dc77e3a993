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
