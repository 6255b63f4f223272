# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)

.PHONY: all deps run test bench format clean

all: test

# Every package of every use; each target below installs only what it needs.
deps:
	@bash scripts/install-deps.sh all

test:
	@bash scripts/install-deps.sh test
	cmake --preset test >/dev/null
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

# Only the two programs it runs are built (without the benchmarks, whose libraries it does not
# install); the compiler's output goes to a log, shown when the build fails, so that it does not
# scroll over the terminal the program then takes.
run:
	@bash scripts/install-deps.sh run
	@cmake --preset release -DKVOR_BENCH=OFF >/dev/null
	@echo "make run: building wtary (this may take some minutes; the compiler's output goes to build/run-build.log)"
	@cmake --build --preset release -j $(JOBS) --target wtary wtary-demo >build/run-build.log 2>&1 || \
	  { cat build/run-build.log; echo "make run: the build failed (build/run-build.log)"; exit 1; }
	@bash scripts/run.sh

bench:
	@bash scripts/install-deps.sh bench
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@bash scripts/bench.sh

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
