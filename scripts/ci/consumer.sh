#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs one build into a scratch prefix the way the README says, checks
# what the install holds (the library and its package files, fwconfig with
# its manual page and completion, an installed fwconfig that runs), then runs
# the README's linking lines against it exactly as they stand: the block
# marked "<!-- consumer: link.sh -->" and, on x86-64, the sanitized build of
# "<!-- consumer: sanitize.sh -->", in a copy of examples/consumer, whose
# main.cc and CMakeLists.txt must be the README's blocks of those names.
#
# With --root, ROOT is a tree where the Debian packages are installed (see
# scripts/ci/coinstall.sh) and the lines are those of
# "<!-- consumer: packages.sh -->", which name no path: CMake, pkg-config
# and the loader are pointed at ROOT's /usr as they look in /usr on a
# system with the packages installed.
#
# For aarch64 the same lines cross-compile: c++ is the cross compiler, CMake
# takes the library's toolchain file from CMAKE_TOOLCHAIN_FILE and
# pkg-config reads the arm64 .pc files, and each program the lines run goes
# under qemu-aarch64. Every program must name the library by its SONAME.
#
# Usage: scripts/ci/consumer.sh BUILD_DIR PRESET     (e.g. build/aarch64 aarch64)
#        scripts/ci/consumer.sh --root ROOT PRESET   (PRESET host or aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
build=
root=
if [[ $# -eq 3 && "$1" == --root ]]; then
  root=$(cd "$2" && pwd)
  preset=$3
elif [[ $# -eq 2 ]]; then
  build=$(cd "$1" && pwd)
  preset=$2
else
  echo "usage: $0 BUILD_DIR PRESET | --root ROOT PRESET" >&2
  exit 2
fi
source_dir=$PWD
lib=vantor_wifi_firmware_config_info_cc_proto

if [[ -n "$build" && ! -f "$build/CMakeCache.txt" ]]; then
  echo "no configured build in $build" >&2
  exit 1
fi

# readme_block NAME: the fenced block after "<!-- consumer: NAME -->".
readme_block() {
  awk -v marker="<!-- consumer: $1 -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }
  ' "$source_dir/README.md"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
PREFIX=$scratch/prefix

# The example the README shows is the one in the tree.
mkdir -p "$scratch/src/examples/consumer"
for file in main.cc CMakeLists.txt; do
  readme_block "$file" >"$scratch/src/examples/consumer/$file"
  [[ -s "$scratch/src/examples/consumer/$file" ]] || fail "README has no block $file"
  diff -u --label "README.md $file" --label "examples/consumer/$file" \
    "$scratch/src/examples/consumer/$file" "examples/consumer/$file" ||
    fail "README.md shows another examples/consumer/$file"
done

if [[ -n "$build" ]]; then
  cmake --build "$build"
  cmake --install "$build" --prefix "$PREFIX" >/dev/null
  libdir=$(cache "$build" CMAKE_INSTALL_LIBDIR)
  cmake_dir=./$libdir/cmake/VantorWifiFirmwareConfigInfo
  build_type=$(cache "$build" CMAKE_BUILD_TYPE | tr '[:upper:]' '[:lower:]')
  diff -u --label "expected install" --label "$PREFIX" <(LC_ALL=C sort <<EOF_FILES
./bin/fwconfig
./include/wifi_firmware_config_info.pb.h
./$libdir/$lib.so
./$libdir/pkgconfig/vantor_wifi_firmware_config_info.pc
$cmake_dir/VantorWifiFirmwareConfigInfoConfig.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoConfigVersion.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoTargets-$build_type.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoTargets.cmake
./share/bash-completion/completions/fwconfig
./share/man/man1/fwconfig.1.gz
./share/vantor-wifi-firmware-config-info/wifi_firmware_config_info.proto
EOF_FILES
) <(cd "$PREFIX" && find . ! -type d | LC_ALL=C sort) || fail "installed files"
  # The imported target names the include folder once.
  # shellcheck disable=SC2016  # CMake's variable, not the shell's
  grep -qxF '  INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include"' \
    "$PREFIX/$cmake_dir/VantorWifiFirmwareConfigInfoTargets.cmake" ||
    fail "the CMake package does not name the include folder once"
fi

case "$preset" in
  aarch64)
    target=aarch64-linux-gnu
    export CMAKE_TOOLCHAIN_FILE
    if [[ -n "$build" ]]; then
      cross_cxx=$(cache "$build" CMAKE_CXX_COMPILER)
      CMAKE_TOOLCHAIN_FILE=$(cache "$build" CMAKE_TOOLCHAIN_FILE)
    else
      CMAKE_TOOLCHAIN_FILE=$source_dir/cmake/aarch64-linux-gnu.cmake
      cross_cxx=$(sed -n -E 's/^set\(CMAKE_CXX_COMPILER ([^)]+)\)$/\1/p' "$CMAKE_TOOLCHAIN_FILE")
    fi
    c++() { "$cross_cxx" --target="$target" -fuse-ld=lld "$@"; }
    export PKG_CONFIG_LIBDIR=/usr/lib/$target/pkgconfig:/usr/share/pkgconfig
    readelf=$target-readelf
    emulator=(qemu-aarch64)
    ;;
  *)
    target=x86_64-linux-gnu
    unset PKG_CONFIG_LIBDIR CMAKE_TOOLCHAIN_FILE
    readelf=readelf
    emulator=()
    ;;
esac
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH
if [[ -n "$root" ]]; then
  # What /usr is on a system with the packages installed, ROOT/usr is here.
  export CMAKE_PREFIX_PATH=$root/usr
  export PKG_CONFIG_LIBDIR=$root/usr/lib/$target/pkgconfig:/usr/lib/$target/pkgconfig:/usr/share/pkgconfig
  export LD_LIBRARY_PATH=$root/usr/lib/$target
fi
# CMake's default generator wants make; the build already needs ninja.
export CMAKE_GENERATOR=Ninja

# The installed tool finds the installed library through its run path.
if [[ -n "$build" ]]; then
  "${emulator[@]}" "$PREFIX/bin/fwconfig" --version || fail "the installed fwconfig does not run"
fi

check_needed() {
  local needed
  needed=$("$readelf" -dW "$1" | sed -n -E 's/.*\(NEEDED\).*\[(.*)\]$/\1/p')
  grep -qx "$lib.so" <<<"$needed" ||
    fail "$1 does not name $lib.so by its SONAME (NEEDED: ${needed//$'\n'/ })"
}

# run_block NAME: runs the README block line by line in this shell (so that
# "cd" holds), a line ending in '\' joined to the next as bash does. A line
# that starts with a path runs a program the block built: under the
# emulator, and its NEEDED entries checked.
run_block() {
  local line=
  local part
  while IFS= read -r part; do
    if [[ "$part" == *\\ ]]; then
      line+=${part%\\}
      continue
    fi
    line+=$part
    echo "+ $line"
    local first=${line%% *}
    if [[ "$first" == */* ]]; then
      eval "${emulator[*]} $line" || fail "'$line' exits with $?"
      check_needed "$first"
    else
      eval "$line" || fail "'$line' exits with $?"
    fi
    line=
  done < <(readme_block "$1")
}

cd "$scratch/src"
if [[ -n "$root" ]]; then
  echo "== README: packages.sh ($preset, against $root)"
  run_block packages.sh
else
  echo "== README: link.sh ($preset)"
  run_block link.sh
  if [[ "$preset" != aarch64 ]]; then
    echo "== README: sanitize.sh ($preset)"
    run_block sanitize.sh
  fi
fi

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "consumer ($preset): the README's lines build and run against ${root:-the install}"
