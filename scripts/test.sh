#!/usr/bin/env bash
# Builds under AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test; runs the threaded entry's test under ThreadSanitizer; then builds the
# benchmark, and runs the fuzzers for a short while.
set -euo pipefail
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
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

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEN_TESTS=OFF -DKORVEN_FUZZ=ON
fuzzers="fuzz_reader fuzz_format fuzz_run fuzz_structured fuzz_named"
# shellcheck disable=SC2086
cmake --build build/fuzz -j "$jobs" --target $fuzzers
# The seeds (the golden inputs, the soil, water and surcharge inputs of
# fuzz/corpus, and for the named input the converted ones of
# fuzz/corpus-named) are only read; new inputs go to each fuzzer's own folder.
seeds="$PWD/build/fuzz/seeds"
mkdir -p "$seeds"
for case_dir in tests/golden/*/; do
  cp "$case_dir/input.dat" "$seeds/$(basename "$case_dir").dat"
done
# The fuzzers run side by side, each for 30 s with a log of its own: one
# more fuzzer does not make the run longer.
declare -A fuzz_pid=()
for target in $fuzzers; do
  corpus="$PWD/build/fuzz/corpus-$target"
  mkdir -p "$corpus"
  dict="$PWD/fuzz/korven.dict"
  extra=()
  if [ "$target" = fuzz_named ]; then
    dict="$PWD/fuzz/named.dict"
    extra=("$PWD/fuzz/corpus-named")
  fi
  # -close_fd_mask=2 keeps the engine's own standard-error lines out of the log.
  "build/fuzz/fuzz/$target" -max_total_time=30 -timeout=10 -rss_limit_mb=4096 -close_fd_mask=2 \
    -dict="$dict" -artifact_prefix="$PWD/build/fuzz/$target-" \
    "$corpus" "$seeds" "$PWD/fuzz/corpus" "${extra[@]}" >"build/fuzz/$target.log" 2>&1 &
  fuzz_pid[$target]=$!
done
# Each job's status is its own: `wait PID` returns it, and a failure is
# counted rather than ending the script before the other logs are shown.
fuzz_failed=""
for target in $fuzzers; do
  status=0
  wait "${fuzz_pid[$target]}" || status=$?
  echo "== $target (exit $status)"
  tail -n 3 "build/fuzz/$target.log"
  if [ "$status" -ne 0 ]; then fuzz_failed="$fuzz_failed $target"; fi
done
if [ -n "$fuzz_failed" ]; then
  echo "fuzzers that failed:$fuzz_failed (logs in build/fuzz/)" >&2
  exit 1
fi

# The test summary closes the output.
tail -n 4 build/test/ctest.log
