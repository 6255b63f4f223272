# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)

.PHONY: all deps run test bench format clean

all: test

deps:
	@bash scripts/install-deps.sh

test: deps
	cmake --preset test >/dev/null
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

run: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@bash scripts/run.sh

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@bash scripts/bench.sh

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
