# Sourced: the environment every Wine run of this project uses, so nothing prompts.
_wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${PANELHOST_WINEPREFIX:-$_wine_root/.wine}"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# File names and arguments in any script: Wine reads the Unix side's names and
# arguments, and writes its output, in the locale's character set.
export LC_ALL=C.UTF-8
unset _wine_root
# Debian's 32-bit Wine has no preloader: its loader only sets these two and
# starts itself once more, which under an emulator costs each program a tenth
# of its start. Set beforehand, it starts once, in the same environment. One
# NAME=VALUE a line, none where Wine has a preloader.
wine_loader_settings() {
  if [ -x /usr/lib/wine/wine ] && [ ! -e /usr/lib/wine/wine-preloader ]; then
    printf '%s\n' WINELOADER=/usr/lib/wine/wine WINELOADERNOEXEC=1
  fi
}
for _wine_setting in $(wine_loader_settings); do export "$_wine_setting"; done
unset _wine_setting

# Keeps one wineserver running for the prefix: for SECONDS after its last
# program ends, or with no argument until it is killed; false, with one line
# on standard error, when the environment does not come up (a stuck start-up
# would otherwise make every program wait minutes). A server that stops
# between two programs and is started again by the next one races with that
# program's start, which then dies with "wine client error: recvmsg:
# Connection reset by peer"; and the first program of each new server takes
# seconds more. With a server running already, it only checks that the
# prefix's start-up has ended.
#
# A new server's session starts its own services with its first program, and
# they keep that program's standard error for as long as they run: with a
# server that stays, a test runner reading a test's output from a pipe would
# wait for its end forever. So the first program of a new session is one of
# ours, with nothing to hand down.
#
# Programs that start together (CTest's parallel tests) take turns here: the
# one that starts the server runs the first program before any other goes on,
# else another's program could become the session's first and have its
# standard error held.
wine_keep_server() {
  local lock status=0
  lock="${TMPDIR:-/tmp}/wine-start-$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-16).lock"
  exec {_wine_lock}>>"$lock"
  flock -w $((WINE_READY_SECONDS + 10)) "$_wine_lock" || true
  if wineserver "-p${1:-}" >/dev/null 2>&1; then
    wine_first_program || status=1
  elif wine_boot_stuck; then
    wine_not_ready "its start-up (wineboot) has run for $WINE_READY_SECONDS s and more" || status=1
  fi
  flock -u "$_wine_lock"
  exec {_wine_lock}>&-
  return $status
}

# How long the environment may take to come up before we say it will not.
WINE_READY_SECONDS=60

# The first program of a new server's session (a small one: the command
# interpreter costs a third of a second more), which also waits for the
# prefix's start-up to end; false, with one line on standard error, when it
# does not run within WINE_READY_SECONDS.
wine_first_program() {
  timeout "$WINE_READY_SECONDS" wine hostname </dev/null >/dev/null 2>&1 ||
    wine_not_ready "a trivial program did not run within $WINE_READY_SECONDS s"
}

# True when a start-up (wineboot) of this prefix has been running for a minute
# or more: every program waits for it, minutes each, without a word.
wine_boot_stuck() {
  local pid age
  for pid in $(pgrep -f wineboot 2>/dev/null); do
    tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    age=$(ps -o etimes= -p "$pid" 2>/dev/null | tr -d ' ')
    [ "${age:-0}" -lt "$WINE_READY_SECONDS" ] || return 0
  done
  return 1
}

# One line that says the environment is not up, and what to do; false.
wine_not_ready() {
  echo "${0##*/}: the Wine environment in $WINEPREFIX is not coming up: $1;" \
    "end it with 'WINEPREFIX=$WINEPREFIX wineserver -k' and run again (or delete that folder to have it made anew)" >&2
  return 1
}
