#!/usr/bin/env bash
# Starts the program on a demo installation, laying the installation out first when it is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/release/src/app"
demo="${KVOR_DEMO_DIR:-$top/build/demo}"
# A relative folder is taken from where the command was given: the script changes folder below.
case "$demo" in /*) ;; *) demo="$PWD/$demo" ;; esac
if [ ! -x "$bin/wtary" ]; then
  echo "The program wtary is not built yet; once it is, this starts:"
  echo "  $bin/wtary-demo $demo   (lays out the demo installation when missing)"
  echo "  cd $demo && KVOR_ROOT=$demo $bin/wtary"
  exit 0
fi
[ -d "$demo" ] || "$bin/wtary-demo" "$demo"
cd "$demo"
KVOR_ROOT="$demo" exec "$bin/wtary" "$@"
