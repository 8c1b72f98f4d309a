# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# Sourced by the stages that look at the packaged binaries
# (scripts/ci/hardening.sh, scripts/ci/debug-symbols.sh), with the helpers
# of lib.sh.

# shellcheck source=scripts/ci/lib.sh
source scripts/ci/lib.sh

# packaged PRESET ROOT: brings PRESET's build up to date, packages it again
# when a binary is newer than its packages (the package stage has usually
# just made them), and unpacks every .deb and .ddeb into ROOT. Sets arch
# (amd64 or arm64), triplet, packages (the folder of the .deb files) and
# binaries (the library and fwconfig under ROOT).
packaged() {
  local preset=$1 root=$2
  local build=build/$preset
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
  packages=$build/packages
  local lib=$build/vantor_wifi_firmware_config_info_cc_proto.so
  local tool=$build/tools/fwconfig/fwconfig
  local deb
  deb=$(find "$packages" -maxdepth 1 -name 'libvantor-wifi-firmware-config-info_*.deb' 2>/dev/null | head -n 1)
  if [[ -z "$deb" || "$lib" -nt "$deb" || "$tool" -nt "$deb" ]]; then
    rm -rf "$packages"
    (cd "$build" && cpack -G DEB >/dev/null)
  fi
  arch=$(dpkg-deb -f "$(find "$packages" -maxdepth 1 -name '*.deb' | head -n 1)" Architecture)
  case "$arch" in
    amd64) triplet=x86_64-linux-gnu ;;
    arm64) triplet=aarch64-linux-gnu ;;
    *)
      echo "packaged: no checks for architecture $arch" >&2
      return 1
      ;;
  esac
  mkdir -p "$root"
  for deb in "$packages"/*.deb "$packages"/*.ddeb; do
    dpkg -x "$deb" "$root"
  done
  # shellcheck disable=SC2034 # for the stage that sources this file
  binaries=("$root/usr/lib/$triplet/vantor_wifi_firmware_config_info_cc_proto.so"
    "$root/usr/bin/fwconfig")
}

# build_id FILE: the GNU build ID of an ELF file, in hex.
build_id() {
  llvm-readelf-14 -n "$1" 2>/dev/null | sed -n -E 's/^ *Build ID: ([0-9a-f]+)$/\1/p'
}
