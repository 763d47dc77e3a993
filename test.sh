#!/usr/bin/env bash
# Builds everything and runs every test: the Windows test programs under Wine
# against the built modules, and the check that the committed artwork is
# exactly what the generator draws. The test build also builds the modules a
# second time in MSVC's ABI and compares the two (tests/msvc_abi). At the end
# the host's readers of module data are fuzzed natively for a while
# (scripts/fuzz.sh). Installs whatever the machine is missing.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

if [ -f tools/artgen/CMakeLists.txt ]; then
  cmake -S tools/artgen -B build/native >/dev/null
  cmake --build build/native -j"$(nproc)"
  build/native/artgen check .
fi

build=build/test
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DGAUGES_TESTS=ON \
  -DGAUGES_DIST_DIR="$(pwd)/$build/dist" >/dev/null
cmake --build "$build" -j"$(nproc)"
. scripts/wine-env.sh
# One wineserver for the whole run (see wine_keep_server), started afresh.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wine_keep_server
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"

# The host's readers of module data, fuzzed natively from the modules just
# built, after every input that ever failed.
scripts/fuzz.sh 30 "$build/dist"
