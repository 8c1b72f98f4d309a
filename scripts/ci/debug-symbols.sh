#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The debug-symbol packages of both architectures symbolise the packaged
# binaries: for the library and for fwconfig, the -dbgsym package holds
# /usr/lib/debug/.build-id/XX/REST.debug for the stripped binary's build
# ID, with the same build ID, the DWARF the binary no longer has, and no
# path of the build machine; lintian passes on them with no error and no
# warning; and an address in the stripped binary (an exported function of
# the library, main of fwconfig) symbolises to its function and source
# line through the unpacked debug folder, as the README's crash recipe does.
#
# Usage: scripts/ci/debug-symbols.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/ci/packaged.sh
source scripts/ci/packaged.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# debug_file ROOT BINARY: where ROOT's debug-symbol packages keep BINARY's.
debug_file() {
  local id
  id=$(build_id "$2")
  echo "$1/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
}

# symbolises ROOT BINARY SYMBOL SOURCE: the address of SYMBOL in BINARY
# (from the symbol table of its debug file) symbolises to SYMBOL at a line
# of SOURCE (a regular expression), through ROOT's debug folder.
symbolises() {
  local root=$1 binary=$2 symbol=$3 source=$4 address answer
  address=$(llvm-nm-14 --defined-only --format=posix "$(debug_file "$root" "$binary")" |
    awk -v s="$symbol" '$1 == s { print "0x" $3; exit }')
  [[ -n "$address" ]] || { fail "${binary##*/}: no $symbol in its debug file"; return; }
  answer=$(llvm-symbolizer-14 --obj="$binary" --debug-file-directory="$root/usr/lib/debug" \
    --functions=linkage --no-demangle --relative-address "$address")
  echo "  $address in ${binary##*/}: ${answer//$'\n'/ }"
  if ! grep -q "^$symbol\$" <<<"$answer" ||
    ! grep -q -E "^/usr/src/vantor-wifi-firmware-config-info/$source:[0-9]+" <<<"$answer"; then
    fail "${binary##*/}: $address does not symbolise to $symbol in $source"
  fi
}

for preset in package-host package-aarch64; do
  root=$scratch/$preset
  packaged "$preset" "$root"
  echo "== $preset ($arch)"
  lintian --fail-on error,warning --pedantic --info "$packages"/*.ddeb ||
    fail "lintian finds errors or warnings in the $arch debug-symbol packages"
  for binary in "${binaries[@]}"; do
    debug=$(debug_file "$root" "$binary")
    name=${binary#"$root"}
    if [[ ! -f "$debug" ]]; then
      fail "$name: no ${debug#"$root"} for its build ID"
      continue
    fi
    echo "  $name: ${debug#"$root"}"
    [[ "$(build_id "$debug")" == "$(build_id "$binary")" ]] || fail "${debug#"$root"} has another build ID"
    # grep reads all: grep -q would stop early and fail the pipe.
    llvm-readelf-14 -S "$debug" 2>/dev/null | grep -c ' \.debug_info ' >/dev/null ||
      fail "${debug#"$root"} has no DWARF"
    ! llvm-readelf-14 -S "$binary" | grep -c -E ' \.(debug_info|symtab) ' >/dev/null ||
      fail "$name is not stripped"
    ! grep -q -a -F "$PWD" "$debug" || fail "${debug#"$root"} names the build machine's $PWD"
  done
  symbolises "$root" "${binaries[0]}" \
    _ZNK3com6vantor8wireless7pellmar5tirel4wifi18FirmwareConfigInfo12ByteSizeLongEv \
    'src/[^:]+\.cc'
  symbolises "$root" "${binaries[1]}" main tools/fwconfig/main.cc
done

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "debug symbols: the library's and fwconfig's -dbgsym packages of amd64 and arm64 symbolise the packaged binaries"
