#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs fwconfig on the example manifest the way a person preparing a device
# configuration would: pack it into a blob, show the blob, list and check it,
# unpack it, pack the unpacked manifest again, diff the two blobs and compare
# them byte for byte.
#
#   scripts/demo-fwconfig.sh FWCONFIG [WORKDIR]
#
# FWCONFIG is the built tool (build/host/tools/fwconfig/fwconfig). Files go
# to WORKDIR, or to a temporary directory removed at the end. FWCONFIG_EMULATOR,
# when set, is the command that runs the tool (qemu-aarch64 for the
# aarch64 build).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 FWCONFIG [WORKDIR]" >&2
  exit 2
fi
fwconfig=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
manifest=$root/examples/manifest/manifest.json

if [[ $# -eq 2 ]]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/fwconfig-demo.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"
rm -rf example.bin unpacked repacked.bin

read -r -a emulator <<<"${FWCONFIG_EMULATOR:-}"
fwconfig() { "${emulator[@]}" "$fwconfig" "$@"; }

step() {
  echo
  echo "\$ fwconfig $*"
  fwconfig "$@"
}

step --version
step pack "$manifest" -o example.bin
step show example.bin
step list -l example.bin
step check example.bin
step unpack example.bin -d unpacked --verbose
step pack unpacked/manifest.json -o repacked.bin
step diff example.bin repacked.bin
echo
echo "\$ cmp example.bin repacked.bin"
cmp example.bin repacked.bin
echo "unpack then pack gives the same $(wc -c <example.bin) bytes"
