#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the amd64 and arm64 library packages side by side, with dpkg,
# into a fresh root, as a developer who cross-builds has them, then builds
# the consumer project against each architecture's files there.
#
# The root is empty but for dpkg's database, which starts with the packages
# ours depend on, copied from this machine's database (the same Debian
# releases, files not unpacked). So dpkg itself checks what co-installation
# needs: each dependency of each architecture satisfied, the same version for
# both Multi-Arch: same instances, and their shared files identical.
#
# Usage: scripts/ci/coinstall.sh   (after scripts/ci/package.sh for
#                                  package-host and package-aarch64)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
if [[ $# -ne 0 ]]; then
  echo "usage: $0" >&2
  exit 2
fi
runtime=libvantor-wifi-firmware-config-info
dev=$runtime-dev
tool=fwconfig
lib=vantor_wifi_firmware_config_info_cc_proto
version=$(sed -n -E '1s/^[^ ]+ \(([^)]+)\).*/\1/p' packaging/deb/changelog)

debs=()
for arch_preset in amd64:package-host arm64:package-aarch64; do
  arch=${arch_preset%%:*}
  for package in "$runtime" "$dev"; do
    deb=build/${arch_preset#*:}/packages/${package}_${version}_${arch}.deb
    [[ -f "$deb" ]] || { echo "no $deb: run scripts/ci/package.sh ${arch_preset#*:} first" >&2; exit 1; }
    debs+=("$PWD/$deb")
  done
done
# The amd64 tool too, which runs from the root.
debs+=("$PWD/build/package-host/packages/${tool}_${version}_amd64.deb")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"

# The dependencies, each of the architecture of the package that names it.
for deb in "${debs[@]}"; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *([^ (]+).*/\1/' |
    grep -vxE "$runtime|$dev" | sed "s/\$/:$arch/"
done | LC_ALL=C sort -u >"$scratch/dependencies"
while read -r dependency; do
  if ! dpkg-query --status "$dependency" >>"$admin/status" 2>/dev/null; then
    fail "$dependency is not installed on this machine (scripts/setup-deps installs it)"
    continue
  fi
  echo >>"$admin/status"
  # No files of it are in the root, and dpkg is told so (the list file is
  # arch-qualified for Multi-Arch: same packages only).
  if [[ "$(dpkg-query -W -f='${Multi-Arch}' "$dependency")" == same ]]; then
    : >"$admin/info/$dependency.list"
  else
    : >"$admin/info/${dependency%:*}.list"
  fi
done <"$scratch/dependencies"
echo "root seeded with: $(tr '\n' ' ' <"$scratch/dependencies")"
[[ $failures -eq 0 ]] || exit 1

start=$SECONDS
dpkg --root="$root" --add-architecture arm64
dpkg --root="$root" --log=/dev/null --install "${debs[@]}" ||
  fail "dpkg cannot install the amd64 and arm64 packages together"
for qualified in "$runtime:amd64" "$runtime:arm64" "$dev:amd64" "$dev:arm64" "$tool:amd64"; do
  status=$(dpkg-query --admindir="$admin" -W -f='${Status} ${Version}' "$qualified" 2>/dev/null) || status=missing
  [[ "$status" == "install ok installed $version" ]] ||
    fail "$qualified in the root: $status"
done
echo "installed together in $((SECONDS - start)) s:"
dpkg-query --admindir="$admin" -W -f='  ${Package}:${Architecture} ${Version} ${Multi-Arch}\n' \
  "$runtime" "$dev" "$tool"
for triplet in x86_64-linux-gnu aarch64-linux-gnu; do
  [[ -f "$root/usr/lib/$triplet/$lib.so" ]] || fail "the root has no /usr/lib/$triplet/$lib.so"
done

# The installed tool, no run path of its own, finds the library where the
# loader looks on a real system; here LD_LIBRARY_PATH names that place.
LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu "$root/usr/bin/fwconfig" --version ||
  fail "fwconfig in the root does not run"

for preset in host aarch64; do
  scripts/ci/consumer.sh --root "$root" "$preset" || fail "consumer ($preset) against the root"
done

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "coinstall: the amd64 and arm64 packages install together, the consumer builds against either"
