#!/usr/bin/env bash
# Makes the Debian packages of one build (cpack -G DEB), unpacks them into a
# scratch root with dpkg -x and checks what a device or a developer gets:
# the control fields (architecture, the protobuf 21.12 dependency), the
# exact file list, the library's SONAME and exported symbols, a pkg-config
# file that points into the unpacked tree, and a fwconfig that runs from it
# with its manual page.
#
# Usage: scripts/ci/package.sh BUILD_DIR   (e.g. build/host or build/aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
source_dir=$PWD
lib=vantor_wifi_firmware_config_info_cc_proto
runtime=libvantor-wifi-firmware-config-info
dev=$runtime-dev
tool=fwconfig

cache() { sed -n -E "s/^$1:[A-Z]+=(.*)$/\1/p" "$build/CMakeCache.txt"; }
[[ -f "$build/CMakeCache.txt" ]] || { echo "no configured build in $build" >&2; exit 1; }
# What CMake detected at configure time (not cache variables).
detected() {
  sed -n -E "s/^set\($1 \"(.*)\"\)$/\1/p" "$build"/CMakeFiles/*/"$2" | head -n 1
}
case "$(detected CMAKE_SYSTEM_PROCESSOR CMakeSystem.cmake)" in
  aarch64 | arm64)
    arch=arm64
    binutils=aarch64-linux-gnu-
    system_pc=/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig
    emulator=(qemu-aarch64)
    ;;
  *)
    arch=amd64
    binutils=
    system_pc=$(pkg-config --variable pc_path pkg-config)
    emulator=()
    ;;
esac
compiler=$(detected CMAKE_CXX_COMPILER_ID CMakeCXXCompiler.cmake)
libdir=usr/$(cache CMAKE_INSTALL_LIBDIR)
build_type=$(cache CMAKE_BUILD_TYPE | tr '[:upper:]' '[:lower:]')

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Everything the packages hold: the library, the tool and its documents.
cmake --build "$build"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
version=$(sed -n -E 's/^CMAKE_PROJECT_VERSION:STATIC=(.*)$/\1/p' "$build/CMakeCache.txt")-1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

for package in "$runtime" "$dev" "$tool"; do
  deb=$build/packages/${package}_${version}_${arch}.deb
  if [[ ! -f "$deb" ]]; then
    fail "no package $deb"
    continue
  fi
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" | sed 's/^/  /'
  [[ "$(dpkg-deb -f "$deb" Architecture)" == "$arch" ]] ||
    fail "$package: Architecture is $(dpkg-deb -f "$deb" Architecture)"
  # Each package alone for its file list, both together as installed.
  dpkg -x "$deb" "$scratch/$package"
  (cd "$scratch/$package" && find . ! -type d) | LC_ALL=C sort >"$scratch/$package.files"
  dpkg -x "$deb" "$root"
done

depends=$(dpkg-deb -f "$build/packages/${runtime}_${version}_${arch}.deb" Depends)
grep -q 'libprotobuf-lite32 (>= 3\.21\.12), libprotobuf-lite32 (<< 3\.21\.13)' <<<"$depends" ||
  fail "$runtime does not depend on libprotobuf-lite32 of release 21.12: $depends"
depends=$(dpkg-deb -f "$build/packages/${dev}_${version}_${arch}.deb" Depends)
grep -q "$runtime (= $version)" <<<"$depends" ||
  fail "$dev does not depend on $runtime (= $version): $depends"
depends=$(dpkg-deb -f "$build/packages/${tool}_${version}_${arch}.deb" Depends)
grep -q "$runtime (= $version)" <<<"$depends" ||
  fail "$tool does not depend on $runtime (= $version): $depends"
[[ "$(dpkg-deb -f "$build/packages/${tool}_${version}_${arch}.deb" Section)" == utils ]] ||
  fail "$tool is not in section utils"

cmake_dir=./$libdir/cmake/VantorWifiFirmwareConfigInfo
diff -u --label "expected $runtime" --label "$runtime" \
  <(echo "./$libdir/$lib.so") "$scratch/$runtime.files" ||
  fail "$runtime file list"
diff -u --label "expected $dev" --label "$dev" <(LC_ALL=C sort <<EOF_FILES
./usr/include/wifi_firmware_config_info.pb.h
./usr/share/vantor-wifi-firmware-config-info/wifi_firmware_config_info.proto
$cmake_dir/VantorWifiFirmwareConfigInfoConfig.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoConfigVersion.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoTargets-$build_type.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoTargets.cmake
./$libdir/pkgconfig/vantor_wifi_firmware_config_info.pc
EOF_FILES
) "$scratch/$dev.files" || fail "$dev file list"
diff -u --label "expected $tool" --label "$tool" <(LC_ALL=C sort <<EOF_FILES
./usr/bin/fwconfig
./usr/share/bash-completion/completions/fwconfig
./usr/share/man/man1/fwconfig.1.gz
EOF_FILES
) "$scratch/$tool.files" || fail "$tool file list"

# The packaged tool runs against the packaged library (its run path is
# relative to itself), and its manual page renders.
tool_version=$("${emulator[@]}" "$root/usr/bin/fwconfig" --version) ||
  fail "the packaged fwconfig does not run"
[[ "$tool_version" == "fwconfig ${version%-*}" ]] ||
  fail "the packaged fwconfig prints version '$tool_version'"
warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/fwconfig.1.gz" 2>&1 >/dev/null) ||
  fail "man -l fails on the packaged manual page"
[[ -z "$warnings" ]] || fail "the packaged manual page: $warnings"

# The packaged library is the built one: same SONAME, same interface.
packaged=$root/$libdir/$lib.so
soname=$("${binutils}readelf" -dW "$packaged" | sed -n -E 's/.*\(SONAME\).*\[(.*)\]$/\1/p')
[[ "$soname" == "$lib.so" ]] || fail "packaged library has SONAME '$soname'"
"$source_dir/tests/abi/exports_test.sh" "${binutils}nm" c++filt "$packaged" \
  "$source_dir/abi/exports.txt" "$compiler" || fail "packaged library exports"

# The pkg-config file, read from the unpacked tree, names that tree: its
# directories are either inside it (a relocatable file) or, read as paths
# under it, hold the header and the library (a file for prefix /usr).
export PKG_CONFIG_LIBDIR=$root/$libdir/pkgconfig:$system_pc
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
pc=vantor_wifi_firmware_config_info
if pkg-config --exists --print-errors "$pc"; then
  for pair in "includedir wifi_firmware_config_info.pb.h" "libdir $lib.so"; do
    read -r variable file <<<"$pair"
    dir=$(pkg-config --variable="$variable" "$pc")
    [[ "$dir" == "$root"/* ]] || dir=$root$dir
    [[ -f "$dir/$file" ]] ||
      fail "$pc.pc: $variable=$(pkg-config --variable="$variable" "$pc") holds no $file"
  done
else
  fail "$pc.pc cannot be read from the unpacked tree"
fi

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "packages for $arch: $runtime, $dev and $tool $version, file lists as expected"
