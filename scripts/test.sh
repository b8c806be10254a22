#!/usr/bin/env bash
# Runs every test: Release, AddressSanitizer + UBSan (whole suite), ThreadSanitizer (concurrency
# tests), a short smoke run of each benchmark, and a bounded fuzzing run (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in release asan tsan; do
  echo "=== ${preset} ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "=== benchmark smoke run ==="
for bench in build/release/bench/qt_bench_*; do
  [ -x "$bench" ] || continue
  "$bench" --benchmark_min_time=0.001 >/dev/null
  echo "ran $(basename "$bench")"
done

echo "=== fuzz (every reader of outside data, side by side; bounded) ==="
scripts/fuzz.sh
