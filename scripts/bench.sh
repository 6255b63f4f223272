#!/usr/bin/env bash
# Runs every benchmark program of the release build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
found=0
for b in "$top"/build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" "$@"
done
[ $found -eq 1 ] || echo "no benchmark programs built"
