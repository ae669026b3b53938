#!/usr/bin/env bash
# Installs the pinned JavaScript packages of the workbench's browser test
# (tests/workbench/package-lock.json) into tests/workbench/node_modules,
# from the npm registry, without running any package's install scripts.
set -euo pipefail
cd "$(dirname "$0")/../tests/workbench"
if ! command -v npm >/dev/null 2>&1; then
  echo "vendor-js: npm is not installed; the workbench's browser test will be skipped"
  exit 0
fi
# Installed already from this very lock file: nothing to do.
if cmp -s package-lock.json node_modules/.korven-installed-lock 2>/dev/null; then
  exit 0
fi
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp package-lock.json node_modules/.korven-installed-lock
