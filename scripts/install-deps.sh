#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev gfortran)
# The Python package and its tests, installing and packaging, the manual page,
# the GNU parallel form of the README.
pkgs+=(python3 python3-pandas pkg-config dpkg-dev lintian man-db groff-base parallel)
# The command line (CLI11, JSON) and the browser test of its HTML page.
pkgs+=(libcli11-dev nlohmann-json3-dev chromium)
# The named input (TOML).
pkgs+=(libtomlplusplus-dev)
# The workbench server (local HTTP) and studies on a Dask cluster.
pkgs+=(libcpp-httplib-dev python3-distributed)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
