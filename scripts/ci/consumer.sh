#!/usr/bin/env bash
# Builds examples/consumer against the installed tree of one build, the way
# callers do: once with find_package (CMake package config) and once from
# the pkg-config file alone, and runs both (aarch64 under qemu-aarch64).
# Each consumer binary must name the library by its SONAME.
#
# Usage: scripts/ci/consumer.sh BUILD_DIR PRESET   (e.g. build/aarch64 aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR PRESET" >&2
  exit 2
fi
build=$1
preset=$2
source_dir=$PWD
lib=vantor_wifi_firmware_config_info_cc_proto

cache() { sed -n -E "s/^$1:[A-Z]+=(.*)$/\1/p" "$build/CMakeCache.txt"; }
[[ -f "$build/CMakeCache.txt" ]] || { echo "no configured build in $build" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --build "$build" --target "$lib"
for component in runtime dev; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
libdir=$prefix/$(cache CMAKE_INSTALL_LIBDIR)
echo "installed into $prefix:"
(cd "$prefix" && find . -type f -o -type l | sort | sed 's/^/  /')

toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
cxx=$(cache CMAKE_CXX_COMPILER)
case "$preset" in
  aarch64)
    target=aarch64-linux-gnu
    cxx_flags=(--target=$target -fuse-ld=lld)
    pc_dirs=/usr/lib/$target/pkgconfig:/usr/share/pkgconfig
    readelf=$target-readelf
    run() { qemu-aarch64 -E "LD_LIBRARY_PATH=${LD_PATH:-}" "$@"; }
    ;;
  *)
    cxx_flags=()
    pc_dirs=$(pkg-config --variable pc_path pkg-config)
    readelf=readelf
    run() { LD_LIBRARY_PATH=${LD_PATH:-} "$@"; }
    ;;
esac

check_needed() {
  local needed
  needed=$("$readelf" -dW "$1" | sed -n -E 's/.*\(NEEDED\).*\[(.*)\]$/\1/p')
  grep -qx "$lib.so" <<<"$needed" || {
    echo "FAIL: $1 does not name $lib.so by its SONAME (NEEDED: $(echo $needed))" >&2
    exit 1
  }
}

echo "== find_package"
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix")
if [[ -n "$toolchain" ]]; then
  cmake_args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
  cmake_args+=(-DCMAKE_CXX_COMPILER="$cxx")
fi
cmake -S "$source_dir/examples/consumer" -B "$scratch/cmake" "${cmake_args[@]}" >/dev/null
cmake --build "$scratch/cmake"
check_needed "$scratch/cmake/consumer"
# The imported target brings the library's directory as the run path.
LD_PATH="" run "$scratch/cmake/consumer"

echo "== pkg-config"
export PKG_CONFIG_LIBDIR="$libdir/pkgconfig:$pc_dirs"
unset PKG_CONFIG_PATH
flags=$(pkg-config --cflags --libs vantor_wifi_firmware_config_info)
echo "pkg-config: $flags"
# shellcheck disable=SC2086  # the flags are words
"$cxx" "${cxx_flags[@]}" -std=c++17 -O2 -Wall -Wextra -Werror \
  "$source_dir/examples/consumer/main.cc" $flags -o "$scratch/consumer-pc"
check_needed "$scratch/consumer-pc"
LD_PATH=$libdir run "$scratch/consumer-pc"
