#!/bin/sh
# The library as a consumer finds it: `cmake --install` into a scratch
# prefix; swirl.pc there names that prefix itself (no `..`), or, relocatable,
# follows the tree when it is moved; nothing of the Debian packages' own (a
# changelog, lintian overrides) is installed; and the example, built as C
# against swirl::swirl, swirl::swirl_static and by pkg-config, writes
# swirlgen's table.
#   installed_library.sh CMAKE BUILD_DIR SOURCE_DIR SWIRLGEN LIBDIR
set -eu
cmake=$1 build=$2 source=$3 swirlgen=$4 libdir=$5
command -v cc >/dev/null || { echo "no C compiler (cc) to build the example with: skipped"; exit 77; }
command -v pkg-config >/dev/null || { echo "pkg-config not found: skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
leaked=$(cd "$prefix" && find . \( -name 'changelog.Debian*' -o -path ./share/lintian \) -print)
[ -z "$leaked" ] || fail "installed what only the packages hold: $leaked"

flags=$(echo $(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags --libs swirl))
[ "$flags" = "-I$prefix/include -L$prefix/$libdir -lswirl" ] || fail "pkg-config --cflags --libs swirl gives $flags"
static=$(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --static --libs swirl)
case $static in *-lstdc++*-lm*) ;; *) fail "pkg-config --static --libs swirl lacks the C++ runtime or libm: $static" ;; esac

# Relocatable, for each depth of library folder: written for one place,
# moved to another, and its folders are found there.
for dir in lib lib/a-multiarch-name; do
  rm -rf "$scratch/first" "$scratch/moved"
  "$cmake" -DSWIRL_PC_RELOCATABLE=ON -Dswirl_pc_template="$source/cmake/swirl.pc.in" \
    -Dswirl_pc_file="$scratch/swirl.pc" -Dswirl_pc_libdir="$dir" -Dswirl_pc_includedir=include -DPROJECT_VERSION=0 \
    -DCMAKE_INSTALL_PREFIX="$scratch/first" -P "$source/cmake/install_pc.cmake" >/dev/null
  mkdir "$scratch/first/include"
  mv "$scratch/first" "$scratch/moved"
  moved=$(PKG_CONFIG_PATH=$scratch/moved/$dir/pkgconfig pkg-config --cflags-only-I --libs-only-L swirl)
  set -- $moved
  include=$(cd "${1#-I}" && pwd -P) lib=$(cd "${2#-L}" && pwd -P)
  [ "$include" = "$(cd "$scratch/moved/include" && pwd -P)" ] && [ "$lib" = "$(cd "$scratch/moved/$dir" && pwd -P)" ] ||
    fail "relocatable swirl.pc in $dir, moved, gives $moved"
done

# The example, three ways, each run beside swirlgen for the same pair.
"$cmake" -S "$source/examples" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_RPATH="$prefix/$libdir" >/dev/null
"$cmake" --build "$scratch/example" >/dev/null
# shellcheck disable=SC2046  # pkg-config's flags are words
cc -std=c11 -Wall -Wextra -pedantic -Werror -o "$scratch/example/by_pkg_config" "$source/examples/swirl_example.c" \
  $(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --cflags --libs swirl) -Wl,-rpath,"$prefix/$libdir" ${LDFLAGS:-}
mkdir "$scratch/gen"
(cd "$scratch/gen" && "$swirlgen" 800 -3 >/dev/null)
for exe in swirl_example swirl_example_static by_pkg_config; do
  mkdir "$scratch/$exe"
  (cd "$scratch/$exe" && "$scratch/example/$exe" 800 -3 >/dev/null) || fail "$exe failed"
  cmp "$scratch/$exe/vorl.dat" "$scratch/gen/vorl.dat" || fail "$exe wrote another table than swirlgen's"
done
if command -v readelf >/dev/null; then
  readelf -d "$scratch/example/swirl_example" | grep -q 'NEEDED.*libswirl\.so\.1' ||
    fail "swirl_example does not link the shared library"
  if readelf -d "$scratch/example/swirl_example_static" | grep -q 'NEEDED.*libswirl'; then
    fail "swirl_example_static needs the shared library"
  fi
fi
echo "installed at $prefix: swirl.pc gives $flags; the example, by both CMake targets and pkg-config, writes swirlgen's table"
