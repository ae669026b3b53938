#!/usr/bin/env bash
# The GNU parallel form of the README, with this machine (":") as the only
# host of the login file: every golden input runs once, to the end, and
# gives what it gives when run alone.
# usage: parallel_test.sh KORVEN_PROGRAM SOURCE_DIR
set -euo pipefail
cli=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir walls
for case_dir in "$source"/tests/golden/*/; do
  cp "$case_dir/input.dat" "walls/$(basename "$case_dir").dat"
done
echo ":" >hosts.txt
# The exit status of parallel counts the runs that ended with status 1.
parallel --will-cite --sshloginfile hosts.txt --workdir "$PWD" --joblog jobs.log \
  "$cli" run {} --out runs/{/.} ::: walls/*.dat >/dev/null 2>&1 || true

inputs=(walls/*.dat)
[[ $(($(wc -l <jobs.log) - 1)) == "${#inputs[@]}" ]] || { cat jobs.log; exit 1; }
failed=0
for input in "${inputs[@]}"; do
  name=$(basename "$input" .dat)
  expected=0
  "$cli" run "$input" --out "alone/$name" >/dev/null 2>&1 || expected=$?
  line=$(awk -v cmd="run $input --out runs/$name" 'index($0, cmd) {print $7, $8}' jobs.log)
  if [[ $line != "$expected 0" ]]; then
    echo "$name: exit and signal '$line', alone it exits $expected"
    failed=1
  fi
  for ext in out plt mon; do
    if ! cmp -s "runs/$name/$name.$ext" "alone/$name/$name.$ext"; then
      echo "$name.$ext differs from the run alone"
      failed=1
    fi
  done
  grep -q "END OF ANALYSIS" "runs/$name/$name.out" || { echo "$name did not end"; failed=1; }
done
exit $failed
