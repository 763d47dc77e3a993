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
