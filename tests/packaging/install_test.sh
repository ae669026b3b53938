#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as others would: a
# CMake project and a pkg-config build of the same consumer, the installed
# program and the installed Python package, each found without help.
# usage: install_test.sh BUILD_DIR SOURCE_DIR PYTHON3
set -euo pipefail
build=$1 source=$2 python=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
example=$source/examples/anchored-wall.dat
# Only the programs that load libkorven get the sanitizer runtime (KORVEN_PRELOAD).
host=(env)
if [[ -n ${KORVEN_PRELOAD:-} ]]; then
  host=(env "LD_PRELOAD=$KORVEN_PRELOAD" ASAN_OPTIONS=detect_leaks=0)
fi

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && dirname "$(find . -name 'libkorven.so.*.*' | head -n 1)")
# The folder the interpreter searches for packages under this prefix: where
# Debian's python3 searches /usr/local (lib/python3.X/dist-packages), moved
# to the prefix; for another python3, its own scheme's folder for the prefix.
site=$("$python" - "$prefix" <<'EOF_PY'
import sys, sysconfig
prefix = sys.argv[1]
local = [p for p in sys.path if p.startswith("/usr/local/lib/") and p.endswith("-packages")]
if local:
    print(prefix + local[0][len("/usr/local"):])
else:
    print(sysconfig.get_path("purelib", "posix_prefix", vars={"base": prefix, "platbase": prefix}))
EOF_PY
)
for f in bin/korven "$libdir/libkorven.so" "$libdir/cmake/korven/korvenConfig.cmake" \
  "$libdir/cmake/korven/korvenConfigVersion.cmake" "$libdir/pkgconfig/korven.pc" \
  include/korven.h share/man/man1/korven.1.gz share/doc/korven/README.md \
  share/doc/korven/copyright share/doc/korven/changelog.gz share/doc/korven/docs/input.md \
  share/doc/korven/docs/architecture.md share/doc/korven/examples/anchored-wall.dat \
  "${site#"$prefix"/}/korven/__init__.py" "${site#"$prefix"/}/korven/_child.py"; do
  [[ -e $prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
# The examples are those of the source, without the output of a run of them.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  diff <(git -C "$source/examples" ls-files | sort) \
    <(cd "$prefix/share/doc/korven/examples" && find . -type f -printf '%P\n' | sort)
fi
soname=$(objdump -p "$prefix/$libdir/libkorven.so" | awk '/SONAME/ {print $2}')
[[ $soname == libkorven.so.0 ]] || { echo "SONAME is '$soname'"; exit 1; }
[[ -e $prefix/$libdir/$soname ]] || { echo "no $soname"; exit 1; }

# find_package(korven) gives korven::korven.
cmake -S "$source/tests/consumer" -B "$scratch/cmake-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/cmake-build" >/dev/null
mkdir "$scratch/run-cmake" && cd "$scratch/run-cmake"
"${host[@]}" "$scratch/cmake-build/consumer" "$example" | tee out.txt
grep -q '^status 1$' out.txt && grep -q 'ANALYSIS COMPLETED' wall.out

# pkg-config gives the flags and the library.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[[ $(pkg-config --modversion korven) == "$(sed -n 's/^Version: //p' "$PKG_CONFIG_PATH/korven.pc")" ]]
# shellcheck disable=SC2046
cc -o "$scratch/pc-consumer" "$source/tests/consumer/consumer.c" $(pkg-config --cflags --libs korven)
mkdir "$scratch/run-pc" && cd "$scratch/run-pc"
LD_LIBRARY_PATH=$prefix/$libdir "${host[@]}" "$scratch/pc-consumer" "$example" | tee out.txt
grep -q '^status 1$' out.txt
cmp wall.plt "$scratch/run-cmake/wall.plt"

# The installed program finds its library through its run path.
"${host[@]}" "$prefix/bin/korven" run "$example" --out "$scratch/run-cli" >/dev/null
cmp "$scratch/run-cli/anchored-wall.plt" "$scratch/run-cmake/wall.plt"

# The installed Python package, imported from the interpreter's own folder
# for the prefix, finds the installed library and program by itself.
cd "$scratch"
env -u KORVEN_LIBRARY -u KORVEN_PROGRAM PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 \
  "${host[@]}" "$python" -c "
import korven, os, sys
run = korven.run(sys.argv[1])
print(run)
assert run.completed and len(run.problems[0].stations) == 31
assert os.path.realpath(korven.find_library()).startswith(os.path.realpath(sys.argv[2]))
assert os.path.realpath(korven.find_program()) == os.path.realpath(sys.argv[2] + '/bin/korven')
assert os.path.realpath(korven.__file__).startswith(os.path.realpath(sys.argv[3]))
korven.save_named(korven.load_named(sys.argv[1]), 'wall.json')
assert korven.run('wall.json').problems[0].stations == run.problems[0].stations
" "$example" "$prefix" "$site"
echo "install test passed"
