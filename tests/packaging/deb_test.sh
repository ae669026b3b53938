#!/usr/bin/env bash
# Builds the Debian package with cpack, unpacks it into a scratch root and
# checks its fields and files; the unpacked program and Python package run.
# usage: deb_test.sh BUILD_DIR SOURCE_DIR PYTHON3
set -euo pipefail
build=$1 source=$2 python=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
host=(env)
if [[ -n ${KORVEN_PRELOAD:-} ]]; then
  host=(env "LD_PRELOAD=$KORVEN_PRELOAD" ASAN_OPTIONS=detect_leaks=0)
fi

cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >/dev/null
debs=("$scratch"/pkg/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "cpack made no single .deb"; exit 1; }
deb=${debs[0]}
version=$(sed -n 's/^Version: //p' "$build/korven.pc")
[[ $(dpkg-deb -f "$deb" Package) == korven ]]
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]]
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]]

root=$scratch/root
dpkg -x "$deb" "$root"
dpkg-deb -c "$deb" >"$scratch/contents.txt"
for f in usr/bin/korven usr/include/korven.h usr/share/man/man1/korven.1 \
  usr/lib/python3/dist-packages/korven/__init__.py usr/lib/python3/dist-packages/korven/_settings.py; do
  [[ -f $root/$f ]] || { echo "not in the package: $f"; exit 1; }
done
for f in libkorven.so.0 libkorven.so cmake/korven/korvenConfig.cmake pkgconfig/korven.pc; do
  [[ -n $(find "$root/usr/lib" -path "*/$f") ]] || { echo "not in the package: $f"; exit 1; }
done

cd "$scratch"
[[ $("${host[@]}" "$root/usr/bin/korven" --version) == "korven $version" ]]
env -u KORVEN_LIBRARY -u KORVEN_PROGRAM PYTHONPATH="$root/usr/lib/python3/dist-packages" \
  PYTHONDONTWRITEBYTECODE=1 "${host[@]}" "$python" -c "
import korven, os, sys
run = korven.run(sys.argv[1])
assert run.completed and run.problems[0].supports[0]['kind'] == 'tie back', run
assert korven.__version__ == sys.argv[2]
assert os.path.realpath(korven.find_program()) == os.path.realpath(sys.argv[3] + '/usr/bin/korven')
assert korven.load_named(sys.argv[1])['wall']['increments'] == 30
" "$source/examples/anchored-wall.dat" "$version" "$root"
echo "deb test passed: $(basename "$deb")"
