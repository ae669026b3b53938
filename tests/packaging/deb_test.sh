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

# The fields Debian asks for: a maintainer as Name <address>, a summary and
# an extended description, the library's shlibs entry and the trigger that
# updates the loader's cache.
contact='^[^<>]+ <[^@ <>]+@[^@ <>]+\.[^@ <>]+>$'
[[ $(dpkg-deb -f "$deb" Maintainer) =~ $contact ]] ||
  { echo "malformed maintainer: $(dpkg-deb -f "$deb" Maintainer)"; exit 1; }
(($(dpkg-deb -f "$deb" Description | wc -l) > 3)) || { echo "no extended description"; exit 1; }
dpkg-deb -e "$deb" "$scratch/control"
grep -qx 'libkorven 0 korven (>= [0-9.]*)' "$scratch/control/shlibs" || { echo "no shlibs"; exit 1; }
grep -qx 'activate-noawait ldconfig' "$scratch/control/triggers" || { echo "no ldconfig trigger"; exit 1; }

root=$scratch/root
dpkg -x "$deb" "$root"
doc=usr/share/doc/korven
for f in usr/bin/korven usr/include/korven.h usr/share/man/man1/korven.1.gz \
  usr/lib/python3/dist-packages/korven/__init__.py usr/lib/python3/dist-packages/korven/_settings.py \
  $doc/copyright $doc/changelog.gz $doc/README.md $doc/docs/input.md $doc/docs/architecture.md \
  $doc/examples/anchored-wall.dat $doc/examples/embedment_study.py; do
  [[ -f $root/$f ]] || { echo "not in the package: $f"; exit 1; }
done
for f in libkorven.so.0 libkorven.so cmake/korven/korvenConfig.cmake pkgconfig/korven.pc; do
  [[ -n $(find "$root/usr/lib" -path "*/$f") ]] || { echo "not in the package: $f"; exit 1; }
done
# Compressed as gzip -9n does: no name and no time in the header (flags
# byte 0, time bytes 0), so that two builds give the same package, and the
# best compression (extra flags byte 2).
for f in usr/share/man/man1/korven.1.gz $doc/changelog.gz; do
  [[ $(od -An -tx1 -j3 -N6 "$root/$f" | tr -d ' ') == 000000000002 ]] ||
    { echo "$f is not compressed as gzip -9n does"; exit 1; }
done
# The changelog's latest entry is this version's; the page is the source's.
[[ $(gzip -dc "$root/$doc/changelog.gz" | head -n 1) == "korven ($version) unstable; urgency=medium" ]] ||
  { echo "the changelog does not begin with $version"; exit 1; }
gzip -dc "$root/usr/share/man/man1/korven.1.gz" | cmp - "$source/man/korven.1"
# Stripped: no symbol table left in the program or the library.
for f in usr/bin/korven "$(cd "$root" && find usr/lib -name 'libkorven.so.*.*')"; do
  sections=$(readelf -SW "$root/$f")
  if grep -q '\.symtab' <<<"$sections"; then
    echo "not stripped: $f"
    exit 1
  fi
done
# Debian's python3 searches the package's folder (when it is the python3 here).
"$python" -c "
import sys, sysconfig
if 'deb_system' in sysconfig.get_scheme_names():
    assert '/usr/lib/python3/dist-packages' in sys.path, sys.path
"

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
