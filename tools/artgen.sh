#!/usr/bin/env bash
# Regenerates every gauge bitmap from its description in tools/artgen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root/tools/artgen" -B "$root/build/native" >/dev/null
cmake --build "$root/build/native" -j"$(nproc)"
"$root/build/native/artgen" write "$root"
