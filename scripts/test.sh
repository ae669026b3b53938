#!/usr/bin/env bash
# Builds under AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test; runs the threaded entry's test under ThreadSanitizer; then builds the
# benchmark, and runs the fuzzers for a short while.
set -euo pipefail
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The pinned node modules of the workbench's browser test.
bash scripts/vendor-js.sh
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEN_SANITIZE=ON
cmake --build build/test -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/test --output-on-failure -j "$jobs" \
  | tee build/test/ctest.log

# The re-entrant entry from several threads at once, under ThreadSanitizer.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEN_TSAN=ON
cmake --build build/tsan -j "$jobs" --target korven_c_threads_test
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -R '^c_threads$' --output-on-failure

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEN_TESTS=OFF -DKORVEN_BENCH=ON
cmake --build build/bench -j "$jobs" --target korven_bench

# The fuzzers, side by side for 30 s each; a finding fails the run.
bash scripts/fuzz-long.sh 30

# The test summary closes the output.
tail -n 4 build/test/ctest.log
