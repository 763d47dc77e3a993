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

# Keeps one wineserver running for the prefix: for SECONDS after its last
# program ends, or with no argument until it is killed. A server that stops
# between two programs and is started again by the next one races with that
# program's start, which then dies with "wine client error: recvmsg:
# Connection reset by peer"; and the first program of each new server takes
# seconds more. Does nothing when a server is running already.
#
# A new server's session starts its own services with its first program, and
# they keep that program's standard error for as long as they run: with a
# server that stays, a test runner reading a test's output from a pipe would
# wait for its end forever. So the first program of a new session is one of
# ours, with nothing to hand down.
wine_keep_server() {
  if wineserver "-p${1:-}" >/dev/null 2>&1; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  fi
}
