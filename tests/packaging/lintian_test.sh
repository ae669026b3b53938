#!/usr/bin/env bash
# Builds the Debian package with cpack and has lintian check it: no error may
# be reported. Skipped (77) where lintian is not installed.
# usage: lintian_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null
debs=("$scratch"/pkg/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "cpack made no single .deb"; exit 1; }
# Root is warned about on standard error; the tags go to standard output.
lintian --fail-on error --no-tag-display-limit "${debs[0]}" 2>/dev/null | tee "$scratch/tags.txt" ||
  { echo "lintian reports errors"; exit 1; }
if grep -q '^E: ' "$scratch/tags.txt"; then
  echo "lintian reports errors"
  exit 1
fi
echo "lintian test passed: $(basename "${debs[0]}")"
