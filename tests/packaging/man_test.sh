#!/usr/bin/env bash
# The manual page renders without a warning and names every command, every
# option the program's help shows, the exit statuses and the environment.
# usage: man_test.sh PAGE KORVEN_PROGRAM
set -euo pipefail
page=$1 cli=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E ascii -l "$page" >"$scratch/page.txt" 2>"$scratch/warnings.txt"
if [[ -s $scratch/warnings.txt ]]; then
  cat "$scratch/warnings.txt"
  exit 1
fi
text=$(tr -s ' \n' ' ' <"$scratch/page.txt")
missing=0
need() {
  if ! grep -qF -- "$1" <<<"$text"; then
    echo "the manual page does not mention: $1"
    missing=1
  fi
}
for word in "korven run INPUT" "korven report RUNDIR" "korven reference [RECORD]" --markdown --out --html "--json FILE" "--csv DIR" \
  "--jobs N" --help --version SOURCE_DATE_EPOCH NAMES.dat "EXIT STATUS" "0 every problem of every input completed" \
  "1 a problem did not complete" "MAX ALLOWABLE DEFLECTION EXCEEDED" "2 usage error" \
  "inputs did not complete" EXAMPLES; do
  need "$word"
done
"$cli" --help >"$scratch/help.txt" 2>&1 || true
for option in $(grep -o -- '--[a-z][a-z-]*' "$scratch/help.txt" | sort -u); do
  need "$option"
done
# The page's title line carries the program's version.
version=$("$cli" --version)
if ! grep -q "^\.TH KORVEN 1 .* \"$version\"" "$page"; then
  echo "the title line of the manual page does not name $version"
  missing=1
fi
exit $missing
