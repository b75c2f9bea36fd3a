#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*_fuzz.cpp) with clang and runs each for
# FUZZ_SECONDS (default 600) from its seed corpus: what fuzz/<name>_seeds
# writes and any files in fuzz/corpus/<name>. What a target finds is kept in
# build/fuzz/corpus/<name> for the next run; crashes go to build/fuzz/artifacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
seconds=${FUZZ_SECONDS:-600}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
for source in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  base=${name%_fuzz}
  corpus=$build/corpus/$name
  seeds=$build/seeds/$name
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  if [[ -x $build/${base}_seeds ]]; then "$build/${base}_seeds" "$seeds"; fi
  if [[ -d $root/fuzz/corpus/$name ]]; then cp -r "$root/fuzz/corpus/$name/." "$seeds/"; fi
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$name-")
  if [[ -f $root/fuzz/$name.dict ]]; then options+=(-dict="$root/fuzz/$name.dict"); fi
  echo "== $name for ${seconds}s"
  "$build/$name" "${options[@]}" "$corpus" "$seeds" 2>&1 | tee "$build/$name.log"
done
