#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one from its starting inputs (fuzz/inputs/<name>):
#   fuzz/run.sh expression 300     # target name, seconds (default 60)
# A crash, an abort, an input that runs longer than 10 seconds (a hang) or takes more than 2 GB is a
# finding: libFuzzer stops and writes the input as crash-*, timeout-* or oom-* in build/fuzz/findings.
set -euo pipefail
target=${1:-expression}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build/fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "${target}_fuzz" >/dev/null
corpus="$build/corpus/$target"
mkdir -p "$corpus" "$build/findings"
inputs=()
[ -d "$here/inputs/$target" ] && inputs=("$here/inputs/$target")
exec "$build/${target}_fuzz" "$corpus" "${inputs[@]}" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -malloc_limit_mb=2048 -max_len=4096 -artifact_prefix="$build/findings/" -print_final_stats=1
