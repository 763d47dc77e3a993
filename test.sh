#!/usr/bin/env bash
# Builds everything and runs every test: the Windows test programs under Wine
# against the built modules, and the check that the committed artwork is
# exactly what the generator draws. The test build also builds the modules a
# second time in MSVC's ABI and compares the two (tests/msvc_abi). Installs
# whatever the machine is missing.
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
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
