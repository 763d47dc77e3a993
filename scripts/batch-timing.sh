# What the measure scripts share, sourced from them: the Wine environment, a
# work folder removed on exit ($work), and the seconds a batch of command
# lines takes in one panelhost process (panelhost batch: each line run as a
# program run of its own would be, modules loaded afresh), with the best of
# several runs and the program's own start measured apart ($start).
. scripts/wine-env.sh
wine_keep_server 120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

batch_seconds() {
  local copies=$work/copies t0 t1
  rm -rf "$copies"
  t0=$(date +%s.%N)
  wine "${PANELHOST_EXE:-build/win32/bin/panelhost.exe}" batch "$copies" > /dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$t1 $t0" | awk '{ print $1 - $2 }'
}
least() { sort -g | head -1; }
start=$(for _ in 1 2 3; do printf 'check\t--list\n' | batch_seconds; done | least)
printf 'program start: %.2f s\n' "$start"
