#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds one package preset, makes its Debian packages (cpack -G DEB), runs
# lintian on every one of them (no error, no warning that the packages do
# not override with a reason), unpacks them into a scratch root with dpkg -x
# and checks what a device or a developer gets: the control fields
# (architecture, Multi-Arch, each dependency once, the ldconfig trigger and
# no maintainer scripts), the exact file lists in the multiarch directory,
# the copyright file and changelog of every package, the library's SONAME
# and exported symbols, a symbols file from which dpkg-shlibdeps derives a
# dependency on the library, a pkg-config file that points into the
# unpacked tree, and a fwconfig without a run path that runs from it with
# its manual page.
#
# Usage: scripts/ci/package.sh PRESET   (package-host or package-aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
if [[ $# -ne 1 ]]; then
  echo "usage: $0 PRESET" >&2
  exit 2
fi
preset=$1
source_dir=$PWD
lib=vantor_wifi_firmware_config_info_cc_proto
runtime=libvantor-wifi-firmware-config-info
dev=$runtime-dev
tool=fwconfig

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(core_share)"
build=$source_dir/build/$preset

# What CMake detected at configure time (not cache variables).
detected() {
  sed -n -E "s/^set\($1 \"(.*)\"\)$/\1/p" "$build"/CMakeFiles/*/"$2" | head -n 1
}
case "$(detected CMAKE_SYSTEM_PROCESSOR CMakeSystem.cmake)" in
  aarch64 | arm64)
    arch=arm64
    triplet=aarch64-linux-gnu
    binutils=aarch64-linux-gnu-
    emulator=(qemu-aarch64)
    ;;
  *)
    arch=amd64
    triplet=x86_64-linux-gnu
    binutils=
    emulator=()
    ;;
esac
system_pc=/usr/lib/$triplet/pkgconfig:/usr/share/pkgconfig
compiler=$(detected CMAKE_CXX_COMPILER_ID CMakeCXXCompiler.cmake)
libdir=usr/lib/$triplet
build_type=$(cache "$build" CMAKE_BUILD_TYPE | tr '[:upper:]' '[:lower:]')
[[ "$(cache "$build" CMAKE_INSTALL_PREFIX)" == /usr && "$(cache "$build" CMAKE_INSTALL_LIBDIR)" == "lib/$triplet" ]] || {
  echo "$preset is not configured for /usr and lib/$triplet" >&2
  exit 1
}

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
changelog=$source_dir/packaging/deb/changelog
version=$(sed -n -E '1s/^[^ ]+ \(([^)]+)\).*/\1/p' "$changelog")
[[ "${version%-*}" == "$(cache "$build" CMAKE_PROJECT_VERSION)" ]] ||
  fail "the changelog's newest entry is $version, the project $(cache "$build" CMAKE_PROJECT_VERSION)"

copyright=$(sed -n -E '1s/^Copyright //p' LICENSE)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
debs=()

for package in "$runtime" "$dev" "$tool"; do
  deb=$build/packages/${package}_${version}_${arch}.deb
  if [[ ! -f "$deb" ]]; then
    fail "no package $deb"
    continue
  fi
  debs+=("$deb")
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" | sed 's/^/  /'
  [[ "$(dpkg-deb -f "$deb" Architecture)" == "$arch" ]] ||
    fail "$package: Architecture is $(dpkg-deb -f "$deb" Architecture)"
  # Each relation names another package: a second one for the same package
  # is one too many (and lintian's duplicate warning).
  duplicates=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' |
    sed -E 's/^ *([^ (]+).*/\1/' | sort | uniq -d)
  [[ -z "$duplicates" ]] || fail "$package depends more than once on: ${duplicates//$'\n'/ }"
  # ldconfig runs from libc's trigger, never from a maintainer script.
  dpkg-deb -e "$deb" "$scratch/$package.control"
  for script in preinst postinst prerm postrm; do
    [[ ! -e "$scratch/$package.control/$script" ]] || fail "$package has a $script script"
  done
  # Each package alone for its file list, all together as installed.
  dpkg -x "$deb" "$scratch/$package"
  (cd "$scratch/$package" && find . ! -type d) | LC_ALL=C sort >"$scratch/$package.files"
  dpkg -x "$deb" "$root"

  # The licence and the changelog kept in the tree, in every package.
  doc=$scratch/$package/usr/share/doc/$package
  cmp -s <(gzip -dc "$doc/changelog.Debian.gz") "$changelog" ||
    fail "$package: changelog.Debian.gz is not packaging/deb/changelog"
  grep -qx "Copyright: $copyright" "$doc/copyright" ||
    fail "$package: copyright does not carry LICENSE's copyright line"
  # The licence text is the last paragraph, indented, " ." for empty lines.
  cmp -s <(awk '/^License: /{text=""; next} {text = text $0 "\n"} END {printf "%s", text}' \
             "$doc/copyright" | sed -E 's/^ //; s/^\.$//') <(tail -n +3 LICENSE) ||
    fail "$package: copyright does not carry LICENSE's text"
done

for package in "$runtime" "$dev"; do
  [[ "$(dpkg-deb -f "$build/packages/${package}_${version}_${arch}.deb" Multi-Arch)" == same ]] ||
    fail "$package is not Multi-Arch: same"
done
[[ "$(cat "$scratch/$runtime.control/triggers" 2>/dev/null)" == "activate-noawait ldconfig" ]] ||
  fail "$runtime does not activate the ldconfig trigger"

depends=$(dpkg-deb -f "$build/packages/${runtime}_${version}_${arch}.deb" Depends)
grep -q 'libprotobuf-lite32 (>= 3\.21\.12)' <<<"$depends" ||
  fail "$runtime does not depend on libprotobuf-lite32 of release 21.12: $depends"
depends=$(dpkg-deb -f "$build/packages/${dev}_${version}_${arch}.deb" Depends)
grep -q "$runtime (= $version)" <<<"$depends" ||
  fail "$dev does not depend on $runtime (= $version): $depends"
depends=$(dpkg-deb -f "$build/packages/${tool}_${version}_${arch}.deb" Depends)
grep -q "$runtime (= $version)" <<<"$depends" ||
  fail "$tool does not depend on $runtime (= $version): $depends"
[[ "$(dpkg-deb -f "$build/packages/${tool}_${version}_${arch}.deb" Section)" == utils ]] ||
  fail "$tool is not in section utils"

docs() { printf './usr/share/doc/%s/changelog.Debian.gz\n./usr/share/doc/%s/copyright\n' "$1" "$1"; }
overrides() { echo "./usr/share/lintian/overrides/$1"; }
cmake_dir=./$libdir/cmake/VantorWifiFirmwareConfigInfo
diff -u --label "expected $runtime" --label "$runtime" <(LC_ALL=C sort <<EOF_FILES
./$libdir/$lib.so
$(docs "$runtime")
$(overrides "$runtime")
EOF_FILES
) "$scratch/$runtime.files" || fail "$runtime file list"
diff -u --label "expected $dev" --label "$dev" <(LC_ALL=C sort <<EOF_FILES
./usr/include/wifi_firmware_config_info.pb.h
./usr/share/vantor-wifi-firmware-config-info/wifi_firmware_config_info.proto
$cmake_dir/VantorWifiFirmwareConfigInfoConfig.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoConfigVersion.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoTargets-$build_type.cmake
$cmake_dir/VantorWifiFirmwareConfigInfoTargets.cmake
./$libdir/pkgconfig/vantor_wifi_firmware_config_info.pc
$(docs "$dev")
$(overrides "$dev")
EOF_FILES
) "$scratch/$dev.files" || fail "$dev file list"
diff -u --label "expected $tool" --label "$tool" <(LC_ALL=C sort <<EOF_FILES
./usr/bin/fwconfig
./usr/share/bash-completion/completions/fwconfig
./usr/share/man/man1/fwconfig.1.gz
$(docs "$tool")
$(overrides "$tool")
EOF_FILES
) "$scratch/$tool.files" || fail "$tool file list"

# Nothing in /usr/bin carries a run path: the loader finds the library in
# the multiarch directory, as it finds every system library. In the scratch
# root LD_LIBRARY_PATH stands in for that.
for program in "$root"/usr/bin/*; do
  ! "${binutils}readelf" -dW "$program" | grep -E '\((RPATH|RUNPATH)\)' ||
    fail "${program#"$root"} has a run path"
done
tool_version=$(LD_LIBRARY_PATH=$root/$libdir "${emulator[@]}" "$root/usr/bin/fwconfig" --version) ||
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

# A package built against the library gets a dependency on it: the symbols
# file lets dpkg-shlibdeps find one for the packaged fwconfig, with the
# library package laid out in a package build directory as debhelper does.
shlibs=$scratch/shlibdeps
mkdir -p "$shlibs/debian/$runtime"
: >"$shlibs/debian/control"
cp -r "$scratch/$runtime/." "$shlibs/debian/$runtime"
cp -r "$scratch/$runtime.control" "$shlibs/debian/$runtime/DEBIAN"
head -n 2 "$shlibs/debian/$runtime/DEBIAN/symbols" | sed 's/^/  /'
shlibdeps=$(cd "$shlibs" && dpkg-shlibdeps -O "$root/usr/bin/fwconfig" 2>/dev/null) ||
  fail "dpkg-shlibdeps fails on fwconfig with the library package beside it"
grep -qE "(=|, )$runtime \\(>= ${version%-*}\\)" <<<"$shlibdeps" ||
  fail "dpkg-shlibdeps gives fwconfig no dependency on $runtime: $shlibdeps"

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

# lintian as a Debian maintainer runs it. Every warning that has to stay is
# overridden in the package, with its reason (packaging/deb/*.lintian-overrides).
echo "== lintian"
lintian --fail-on error,warning --display-info --pedantic --info "${debs[@]}" ||
  fail "lintian finds errors or warnings"

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "packages for $arch: $runtime, $dev and $tool $version, lintian-clean, file lists as expected"
