#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  # benchmark-only: the engine's speed is compared with SQLite's on the same rows
  libsqlite3-dev
  tmux
  libncurses-dev
  # page printers: PDF drawn with cairo in a monospace font with every Polish letter
  libcairo2-dev fonts-dejavu-core
  # printers are the print server's destinations, reached through libcups
  libcups2-dev
  # test-only: a private print server for the printing tests
  cups-daemon cups-client
  # test-only: terminal emulation to check the renderer, DBF readers and writers of other tools
  libvterm-dev python3-dbfread python3-dbf
  # test-only: PDF printouts read back as text with positions
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
