# Norv: `make run` builds and starts the instrument, `make test` builds and runs every test.
# Both install missing Debian packages first.

JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_SLOPPINESS := time_macros

CMAKE_FLAGS = -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: run test build-release build-test deps bench screenshots fuzz install deb clean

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

# Fuzz targets (fuzz/*_fuzz.cpp), built with clang and sanitizers, each run for
# FUZZ_SECONDS from its seed corpus. Not part of `make test`.
FUZZ_SECONDS ?= 600
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) fuzz/run.sh

# Installs the release build under PREFIX (inside DESTDIR when given).
PREFIX ?= /usr/local
install: build-release
	@DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# A Debian package of the release build, in build/deb.
deb: build-release
	@cd build/release && cpack -G DEB -B $(CURDIR)/build/deb >/dev/null && ls $(CURDIR)/build/deb/*.deb

screenshots: build-test
	@scripts/screenshots.sh build/test/norv

clean:
	rm -rf build
