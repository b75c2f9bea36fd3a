#!/usr/bin/env bash
# Runs every fuzz target built in the given build folder for the given number
# of seconds each, starting from its seed corpus (fuzz/corpus/<name>) and
# keeping what it finds in <build>/corpus/<name>. Stops at the first failure;
# the input that failed is left in <build>/artifacts.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/artifacts"
for source in "$root"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  mkdir -p "$build/corpus/$name" "$root/fuzz/corpus/$name"
  echo "== $name: $seconds s"
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$build/corpus/$name" "$root/fuzz/corpus/$name"
done
