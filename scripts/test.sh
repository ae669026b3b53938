#!/usr/bin/env bash
# Builds under AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test; then builds the benchmark, and runs the fuzzers for a short while.
set -euo pipefail
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEN_SANITIZE=ON
cmake --build build/test -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/test --output-on-failure -j "$jobs" \
  | tee build/test/ctest.log

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEN_TESTS=OFF -DKORVEN_BENCH=ON
cmake --build build/bench -j "$jobs" --target korven_bench

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEN_TESTS=OFF -DKORVEN_FUZZ=ON
cmake --build build/fuzz -j "$jobs" --target fuzz_reader fuzz_format fuzz_run fuzz_structured
for target in fuzz_reader fuzz_format fuzz_run fuzz_structured; do
  # New inputs go to the first folder; the seeds (the golden inputs and the
  # soil, water and surcharge inputs of fuzz/corpus) are only read.
  corpus="$PWD/build/fuzz/corpus-$target"
  seeds="$PWD/build/fuzz/seeds"
  mkdir -p "$corpus" "$seeds"
  for case_dir in tests/golden/*/; do
    cp "$case_dir/input.dat" "$seeds/$(basename "$case_dir").dat"
  done
  # -close_fd_mask=2 keeps the engine's own standard-error lines out of the log.
  "build/fuzz/fuzz/$target" -max_total_time=30 -timeout=10 -rss_limit_mb=4096 -close_fd_mask=2 \
    -dict="$PWD/fuzz/korven.dict" -artifact_prefix="$PWD/build/fuzz/" \
    "$corpus" "$seeds" "$PWD/fuzz/corpus" 2>&1 | tail -n 3
done

# The test summary closes the output.
tail -n 4 build/test/ctest.log
