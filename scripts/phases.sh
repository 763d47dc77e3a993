# Sourced by build.sh and test.sh: `phase NAME` ends the phase under way,
# printing how long it took, and starts the next; `phase` alone ends the last
# and prints the whole. scripts/time-tests reads these lines. Also
# `configure_win32 BUILD`, the cross build tree both build in.
#
# Build trees made from here on (and by the scripts and tests these start) use
# Ninja, which keeps both cores busy across targets where Make builds target
# after target: a new clone's builds take about a third less. A tree made
# before keeps the generator it was made with.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
_phase_name=
_phase_from=
_phase_first=

_phase_now() { date +%s.%N; }

phase() {
  local now
  now=$(_phase_now)
  [ -n "$_phase_first" ] || _phase_first=$now
  if [ -n "$_phase_name" ]; then
    awk -v script="${0##*/}" -v name="$_phase_name" -v a="$_phase_from" -v b="$now" \
      'BEGIN { printf "%s: phase %s took %.1f s\n", script, name, b - a }'
  fi
  _phase_name=${1:-}
  _phase_from=$now
  if [ -z "$_phase_name" ]; then
    awk -v script="${0##*/}" -v a="$_phase_first" -v b="$now" 'BEGIN { printf "%s: all took %.1f s\n", script, b - a }'
  fi
}

# The cross build tree with the tests, configured when it is not yet: once it
# is, the build itself configures again whenever a CMake file has changed.
configure_win32() {
  local build=$1
  if ! grep -qsx 'GAUGES_TESTS:BOOL=ON' "$build/CMakeCache.txt" ||
     { [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; }; then
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DGAUGES_TESTS=ON >/dev/null
  fi
}
