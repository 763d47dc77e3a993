#!/usr/bin/env bash
# panelhost calibrate from the command line: its exit status, the report's
# last line, and the sheet it draws.
# Usage: calibrate_cli.sh PANELHOST.EXE WORK_DIR
set -euo pipefail
exe=$1
cd "$2"
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
wine_keep_server 120 || exit 1     # else a program of ours may start a new session, which holds its output

failed=0
# arguments | exit status | a line the output must hold
while IFS='|' read -r args status says; do
  set +e
  out=$(wine "$exe" calibrate $args 2>&1)
  got=$?
  set -e
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$says" <<<"$out"; then
    echo "FAILED: calibrate $args: exit $got (expected $status), expected a line with: $says"
    echo "$out"
    failed=1
  fi
done <<'CASES'
jorm_hydr.gau --out calibrate_sheet.png|0|jorm_hydr.gau: every mark within 1 degrees
calibrate_hyd_two_entry.gau|1|calibrate_hyd_two_entry.gau: 37 marks beyond 1 degrees
calibrate_hyd_two_entry.gau --tolerance 12|0|calibrate_hyd_two_entry.gau: every mark within 12 degrees
fixture_icon.gau|1|panelhost: fixture_icon.gau: the gauge has no needle to calibrate
CASES

# The sheet is a PNG as wide as the face twice over and its table.
if ! head -c 8 calibrate_sheet.png | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"; then
  echo "FAILED: calibrate_sheet.png is not a PNG"
  failed=1
fi
exit $failed
