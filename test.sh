#!/usr/bin/env bash
# Builds everything and runs every test: the Windows test programs under Wine
# against the built modules, and the check that the committed artwork is
# exactly what the generator draws. The tests share build.sh's build tree and
# add only what they need; that build also builds the modules a second time in
# MSVC's ABI and compares the two (tests/msvc_abi). At the end the host's
# readers of module data are fuzzed natively for a while (scripts/fuzz.sh).
# Installs whatever the machine is missing. Each phase says how long it took.
#
#   ./test.sh              everything
#   ./test.sh -R REGEX     only the tests whose names match, after building only
#                          what they need (no artwork check, no fuzzing); other
#                          ctest options may follow
set -euo pipefail
cd "$(dirname "$0")"
. scripts/phases.sh

phase "set-up"
bash scripts/setup.sh

only=
if [ "${1:-}" = "-R" ] && [ $# -ge 2 ]; then
  only=$2
fi

# One wineserver for the whole run (see wine_keep_server), started afresh
# while the artwork is checked and the tests are built, which need none: its
# session's first program takes seconds under the emulator.
. scripts/wine-env.sh
wineserver -k >/dev/null 2>&1 || true
{ wineserver -w && wine_keep_server; } &
wine_session=$!
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

if [ -z "$only" ] && [ -f tools/artgen/CMakeLists.txt ]; then
  phase "artwork"
  cmake -S tools/artgen -B build/native >/dev/null
  cmake --build build/native -j"$(nproc)"
  build/native/artgen check .
fi

phase "build"
build=build/win32
configure_win32 "$build"
if [ -n "$only" ]; then
  mapfile -t targets < <(scripts/test-targets "$build" "$only")
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" -j"$(nproc)"
fi

phase "wine"
# A stop with one line when the environment does not come up.
wait "$wine_session" || exit 1

phase "ctest"
ctest --test-dir "$build" --output-on-failure --no-label-summary -j"$(nproc)" "$@"

if [ -z "$only" ]; then
  # The host's readers of module data, fuzzed natively from the modules just
  # built, after every input that ever failed.
  phase "fuzz"
  scripts/fuzz.sh 30 dist
fi
phase
