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
cmake --build build/tsan -j "$jobs" --target korven_c_threads_test korven_cli
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -R '^c_threads$' --output-on-failure
# The program's worker threads: a batch of every golden input (some of which
# do not complete: exit status 1) and a study; a race ends either with 66.
tsan_dir=$(mktemp -d)
tsan_run() {
  local rc=0
  TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$@" > /dev/null 2> "$tsan_dir/err" || rc=$?
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ]; then cat "$tsan_dir/err"; exit 1; fi
}
for case in tests/golden/*/; do cp "$case/input.dat" "$tsan_dir/$(basename "$case").dat"; done
tsan_run build/tsan/korven run "$tsan_dir"/*.dat --out "$tsan_dir/runs" --jobs 4 \
  --json "$tsan_dir/runs.json" --csv "$tsan_dir/csv" --html
tsan_run build/tsan/korven study examples/section-comparison.toml --out "$tsan_dir/study" --jobs 3
rm -rf "$tsan_dir"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEN_TESTS=OFF -DKORVEN_BENCH=ON
cmake --build build/bench -j "$jobs" --target korven_bench

# The fuzzers, side by side for 30 s each; a finding fails the run.
bash scripts/fuzz-long.sh 30

# The test summary closes the output.
tail -n 4 build/test/ctest.log
