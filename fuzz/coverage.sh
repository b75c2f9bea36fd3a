#!/usr/bin/env bash
# Line coverage that the corpus a `make fuzz` run kept reaches in the code a
# fuzz target exercises: fuzz/coverage.sh <target> [source files...]
# (default: the project archive target over src/io).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz-coverage
name=${1:-project_archive_fuzz}
shift || true
sources=("$@")
if [[ ${#sources[@]} -eq 0 ]]; then sources=("$root"/src/io/zip_archive.cpp "$root"/src/io/json_writer.cpp \
  "$root"/src/io/project_*.cpp); fi

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORV_FUZZ_COVERAGE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "$name"
rm -f "$build"/*.profraw
LLVM_PROFILE_FILE="$build/$name.profraw" "$build/$name" -runs=0 \
  "$root/build/fuzz/corpus/$name" "$root/build/fuzz/seeds/$name" >/dev/null 2>&1
llvm-profdata merge -sparse "$build/$name.profraw" -o "$build/$name.profdata"
llvm-cov report "$build/$name" -instr-profile="$build/$name.profdata" "${sources[@]}"
