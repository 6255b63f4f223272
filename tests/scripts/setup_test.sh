#!/usr/bin/env bash
# The set-up commands, played in a scratch copy with the package tools and cmake replaced by stubs
# that only note their calls: `make run` installs what the program needs and nothing the tests or
# benchmarks need, says where its build's log goes before the build, and the other uses install
# their own packages.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/Makefile" "$work/"
cp -r "$source_dir/scripts" "$work/"
mkdir -p "$work/stubs" "$work/build"
# dpkg-query answers "installed" only when STUB_INSTALLED is set; apt-get and cmake note their calls.
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
[ -n "${STUB_INSTALLED:-}" ] && echo "install ok installed"
exit 0
STUB
cat >"$work/stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_CALLS"
STUB
cat >"$work/stubs/cmake" <<'STUB'
#!/usr/bin/env bash
echo "cmake $*" >>"$STUB_CALLS"
STUB
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/stubs/sudo"
chmod +x "$work/stubs/"*
export PATH="$work/stubs:$PATH" STUB_CALLS="$work/calls"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

installed_by() {
  : >"$STUB_CALLS"
  (cd "$work" && bash scripts/install-deps.sh "$1" >/dev/null)
  grep -h '^install' "$STUB_CALLS" || true
}

run=$(installed_by run)
test=$(installed_by test)
bench=$(installed_by bench)
for p in libcairo2-dev libcups2-dev fonts-dejavu-core libncurses-dev g++ cmake; do
  [[ " $run " == *" $p "* ]] || fail "make run does not install $p"
  [[ " $test " == *" $p "* ]] || fail "make test does not install $p"
done
for p in googletest libgtest-dev cups-daemon poppler-utils libvterm-dev tmux libbenchmark-dev libsqlite3-dev; do
  [[ " $run " != *" $p "* ]] || fail "make run installs $p, which only tests or benchmarks need"
done
for p in googletest libgtest-dev cups-daemon poppler-utils libvterm-dev tmux; do
  [[ " $test " == *" $p "* ]] || fail "make test does not install $p"
  [[ " $bench " != *" $p "* ]] || fail "make bench installs $p"
done
[[ " $bench " == *" libbenchmark-dev "* ]] || fail "make bench does not install libbenchmark-dev"

# make run with everything installed: one line before the build names the log; the build itself
# and the configuration print nothing.
: >"$STUB_CALLS"
output=$(cd "$work" && STUB_INSTALLED=1 make --no-print-directory run 2>&1) || fail "make run failed: $output"
first=$(printf '%s\n' "$output" | head -n 1)
[[ "$first" == *"build/run-build.log"* ]] || fail "make run's first line does not name the build's log: $first"
grep -q -- '--preset release -DKVOR_BENCH=OFF' "$STUB_CALLS" || fail "make run configures the benchmarks"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "setup scripts: all checks passed"
