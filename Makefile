# Norv: `make run` builds and starts the instrument, `make test` builds and runs every test.
# Both install missing Debian packages first.

JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_SLOPPINESS := time_macros

CMAKE_FLAGS = -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: run test build-release build-test deps bench screenshots fuzz clean

deps:
	@scripts/install-deps.sh

build-release: deps
	@cmake -S . -B build/release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DNORV_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS) --target norv

run: build-release
	@scripts/run-app.sh build/release/norv

build-test: deps
	@cmake -S . -B build/test $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORV_TESTS=ON >/dev/null
	@cmake --build build/test -j $(JOBS)

test: build-test
	@scripts/run-tests.sh build/test

bench: build-test
	@build/test/bench/norv_bench $(BENCH_ARGS)

# Every fuzz target under AddressSanitizer and UndefinedBehaviorSanitizer,
# each for FUZZ_SECONDS from its seed corpus.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORV_TESTS=OFF -DNORV_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

screenshots: build-test
	@scripts/screenshots.sh build/test/norv

clean:
	rm -rf build
