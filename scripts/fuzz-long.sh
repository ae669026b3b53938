#!/usr/bin/env bash
# Every fuzzer for the given time (in seconds; default an hour: the long fuzz
# each release gets; scripts/test.sh gives them 30 s), side by side, each on a
# core of its own, then a table of their figures: runs, executions per
# second, coverage, corpus size and findings; exit 1 on a finding. Builds
# build/fuzz. Findings go to build/fuzz/long-TARGET-crash-* (and -leak-,
# -timeout-, -oom-), each fuzzer's log to build/fuzz/long-TARGET.log.
#   bash scripts/fuzz-long.sh 3600
set -euo pipefail
seconds=${1:-3600}
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzzers="fuzz_reader fuzz_format fuzz_run fuzz_structured fuzz_named"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEN_TESTS=OFF -DKORVEN_FUZZ=ON
# shellcheck disable=SC2086
cmake --build build/fuzz -j "$jobs" --target $fuzzers
seeds="$PWD/build/fuzz/seeds"
mkdir -p "$seeds"
for case_dir in tests/golden/*/; do
  cp "$case_dir/input.dat" "$seeds/$(basename "$case_dir").dat"
done

declare -A pid=()
for target in $fuzzers; do
  corpus="$PWD/build/fuzz/corpus-$target"
  mkdir -p "$corpus"
  dict="$PWD/fuzz/korven.dict"
  extra=()
  if [ "$target" = fuzz_named ]; then
    dict="$PWD/fuzz/named.dict"
    extra=("$PWD/fuzz/corpus-named")
  fi
  "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -close_fd_mask=2 -print_final_stats=1 -dict="$dict" \
    -artifact_prefix="$PWD/build/fuzz/long-$target-" \
    "$corpus" "$seeds" "$PWD/fuzz/corpus" "${extra[@]}" >"build/fuzz/long-$target.log" 2>&1 &
  pid[$target]=$!
done
echo "fuzzing for $seconds s: $fuzzers"

failed=0
printf '%-16s %6s %12s %10s %8s %8s %9s\n' fuzzer exit runs exec/s cov corpus findings
for target in $fuzzers; do
  status=0
  wait "${pid[$target]}" || status=$?
  log="build/fuzz/long-$target.log"
  # The last status line of libFuzzer: "#N ... cov: C ft: F corp: K/S ... exec/s: E ...".
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)
  corp=$(grep -oE 'corp: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)
  rate=$(grep -oE 'exec/s: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo -)
  findings=$(find build/fuzz -maxdepth 1 -name "long-$target-*" -type f | wc -l)
  printf '%-16s %6s %12s %10s %8s %8s %9s\n' "$target" "$status" "${runs:--}" "$rate" "$cov" \
    "$corp" "$findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    tail -n 30 "$log" | sed "s/^/  $target: /"
  fi
done
exit $failed
