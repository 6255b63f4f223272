#!/usr/bin/env bash
# Installs the Debian packages one use of the sources needs, when they are missing:
#   install-deps.sh run     building and running the program (make run)
#   install-deps.sh test    that, and what the tests build with and drive (make test)
#   install-deps.sh bench   that of run, and the benchmark libraries (make bench)
#   install-deps.sh all     every one of them
set -euo pipefail

# The compilers and the libraries the program links; the font is the one page printers draw in.
run_packages=(
  g++ cmake ninja-build make pkg-config
  libncurses-dev
  # page printers: PDF drawn with cairo in a monospace font with every Polish letter
  libcairo2-dev fonts-dejavu-core
  # printers are the print server's destinations, reached through libcups
  libcups2-dev
  # the spreadsheet export writes .xlsx files; produced files are opened with the desktop's program
  libxlsxwriter-dev xdg-utils
  # mail is sent through libcurl's SMTP client
  libcurl4-openssl-dev
)
test_packages=(
  libgtest-dev libgmock-dev googletest
  # the tests drive the real program in a terminal multiplexer
  tmux
  # a private print server for the printing tests
  cups-daemon cups-client
  # terminal emulation to check the renderer, DBF readers and writers of other tools
  libvterm-dev python3 python3-dbfread python3-dbf
  # PDF printouts read back as text with positions
  poppler-utils
  # the XML export checked by an XML parser, the .xlsx export read back
  libxml2-utils python3-openpyxl
  # a private mail server (with AUTH and STARTTLS) and the test certificate made for it
  python3-aiosmtpd openssl
)
bench_packages=(
  libbenchmark-dev
  # the engine's speed is compared with SQLite's on the same rows
  libsqlite3-dev
)

use=${1:-all}
case "$use" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  bench) packages=("${run_packages[@]}" "${bench_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
  *)
    echo "install-deps: unknown use '$use' (run, test, bench or all)" >&2
    exit 2
    ;;
esac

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
