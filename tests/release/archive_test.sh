#!/usr/bin/env bash
# The release archive as a Windows user meets it: unpacked into a folder whose
# name has spaces, run from that folder in a Wine prefix of its own (a plain
# Windows, on which nothing has run), with nothing of the project on the path
# or in the environment. Its tools work there on what it carries; its modules
# are byte for byte those of dist/; panelhost.exe needs only what every
# Windows has; and its output reads right on a console of another code page.
#
# Making a prefix (wineboot) costs a quarter of a minute of processor under
# the emulator, as much as the rest of the test: the first run makes a
# pristine one in PLAIN_DIR, in which nothing else ever runs, and every run
# copies it into a folder of its own (made anew when Wine changes).
# Usage: archive_test.sh ARCHIVE DIST_DIR PLAIN_DIR
set -euo pipefail
archive=$1
dist=$(cd "$2" && pwd)
pristine=$3
name=$(basename "$archive" .zip)                  # panel-gauges-<version>-win32
version=${name#panel-gauges-}
version=${version%-win32}

work=$(mktemp -d "${TMPDIR:-/tmp}/panel-gauges-archive.XXXXXX")
prefix=$work/prefix
folder="$work/Downloads/Panel Gauges $version"
trap '[ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

# Wine as on a plain machine: a prefix and Wine's own settings (no debug
# output, no runtime installers, no desktop menus), nothing else.
# The loader's own settings, as the project's Wine runs take them.
mapfile -t loader < <(. "$(dirname "$0")/../../scripts/wine-env.sh" && wine_loader_settings)
wine_env() {
  local env=(env -i HOME="$work" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 WINEPREFIX="$1" WINEARCH=win32
             WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" "${loader[@]}")
  printf '%s\0' "${env[@]}"
}
mapfile -d '' plain < <(wine_env "$prefix")

# (The loader's variables wine-env.sh sets make it take --version for a program.)
wine_version=$(env -u WINELOADER -u WINELOADERNOEXEC wine --version 2>/dev/null || echo unknown)
if [ "$(cat "$pristine/wine-version" 2>/dev/null)" != "$wine_version" ]; then
  rm -rf "$pristine"
  mkdir -p "$pristine/prefix"
  mapfile -d '' boot < <(wine_env "$pristine/prefix")
  "${boot[@]}" wine wineboot -i </dev/null >/dev/null 2>&1
  "${boot[@]}" wineserver -w
  echo "$wine_version" > "$pristine/wine-version"
fi
cp -a "$pristine/prefix" "$prefix"
mkdir -p "$work/Downloads"
# Its server stays for the whole test, so that the session's services, which
# its first program starts, start once (seconds each time under an emulator);
# they keep that program's output open while they run, so it writes none.
"${plain[@]}" wineserver -p
"${plain[@]}" wine hostname </dev/null >/dev/null 2>&1

failures=0
fail() { echo "FAILED $1"; failures=$((failures + 1)); }
pass() { echo "ok $1"; }

python3 - "$archive" "$work/Downloads" <<'EOF'
import sys, zipfile
zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])
EOF
mv "$work/Downloads/$name" "$folder"

for f in panelhost.exe README.txt CHANGES.txt LICENSES/DejaVu-Sans.txt examples/panel.toml docs/commands.md; do
  [ -s "$folder/$f" ] || fail "the archive holds $f"
done
modules=$(cd "$dist" && ls -- *.gau)
same=yes
for m in $modules; do cmp -s "$dist/$m" "$folder/dist/$m" || same=no; done
[ "$same" = yes ] && [ "$(ls "$folder/dist" | wc -l)" = "$(wc -w <<<"$modules")" ] &&
  pass "its modules are dist/'s, byte for byte" || fail "its modules are dist/'s, byte for byte"
imports=$(i686-w64-mingw32-objdump -p "$folder/panelhost.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$imports" = "kernel32.dll msvcrt.dll " ] && pass "panelhost.exe imports $imports" ||
  fail "panelhost.exe imports only kernel32.dll and msvcrt.dll: $imports"


# run NAME STATUS EXPECTED -- ARGS...: panelhost.exe from the archive's
# folder; STATUS its exit status (a pattern: 0|1), EXPECTED a fixed string a
# line must hold. A line of the program's own errors ("panelhost: ...") is a
# failure.
run() {
  local name=$1 status=$2 expected=$3 out got=0
  shift 4
  out=$(cd "$folder" && "${plain[@]}" wine panelhost.exe "$@" 2>&1) || got=$?
  out=$(tr -d '\r' <<<"$out")
  if [[ ! $got =~ ^($status)$ ]] || ! grep -qF -- "$expected" <<<"$out" || grep -q '^panelhost: ' <<<"$out"; then
    fail "$name (exit $got, expected $status; no line with '$expected'):"
    sed 's/^/  /' <<<"$out"
  else
    pass "$name"
  fi
}

first=$(head -n 1 <<<"$modules")
run "its version" 0 "panelhost $version (drawing version" -- --version
run "the example panel" 0 "" -- panel --layout 'examples\panel.toml' --out panel.png
[ "$(head -c 4 "$folder/panel.png" 2>/dev/null)" = $'\x89PNG' ] || fail "the example panel is drawn"
# The example panel is the designer's to change: audited, whatever it finds.
run "the example panel audited" '0|1' 'examples\panel.toml' -- audit --layout 'examples\panel.toml'
run "a module rendered" 0 "" -- render "dist\\$first" --out "$first.png"
[ "$(head -c 4 "$folder/$first.png" 2>/dev/null)" = $'\x89PNG' ] || fail "a module is rendered"
run "golden frames saved" 0 'golden: ' -- compare --save golden "dist\\$first"
run "golden frames held" 0 'no pixel differs' -- compare --golden golden "dist\\$first"

# A layout naming a module that is not there: one line naming it.
sed "0,/^module = .*/s//module = \"..\/dist\/Missing.gau\"/" "$folder/examples/panel.toml" > "$folder/examples/missing.toml"
line=$(grep -n 'Missing.gau' "$folder/examples/missing.toml" | cut -d: -f1)
run "a missing module" 1 "examples\\missing.toml:$line: ../dist/Missing.gau: cannot be loaded as a module: no such file" \
  -- panel --layout 'examples\missing.toml' --out missing.png
[ ! -e "$folder/missing.png" ] || fail "no picture of a layout with a missing module"

# The modules checked by a pattern as a user types it in a console: in code
# page 850 (Western Europe's), on a terminal of its own, with a module of
# theirs whose name has an accent, shown as written and not as its UTF-8
# bytes read in the code page. The console's renderer moves the cursor over
# spaces: lines are read with the moves taken out.
mkdir -p "$folder/mine"
cp "$dist/$first" "$folder/mine/Müller.gau"
shown=$(cd "$folder" && script -qec "stty cols 200; $(printf '%q ' "${plain[@]}") wine cmd /c 'chcp 850 >nul & panelhost.exe check dist\*.gau mine\M*.gau'" /dev/null |
        sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r') || true
for m in $modules; do
  grep -qE "^dist\\\\$m: *ok" <<<"$shown" || { fail "check by a pattern: dist\\$m: ok"; sed 's/^/  /' <<<"$shown"; }
done
grep -qF 'mine\Müller.gau:' <<<"$shown" && ! grep -qF 'MÃ' <<<"$shown" && pass "check by a pattern, on a console in code page 850" ||
  { fail "a console in code page 850 shows 'Müller':"; sed 's/^/  /' <<<"$shown"; }

[ "$failures" -eq 0 ] || { echo "$failures cases failed"; exit 1; }
