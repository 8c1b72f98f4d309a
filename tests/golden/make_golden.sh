#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Encodes every text-format record in this directory (*.txtpb) with protoc,
# an encoder independent of this library, into the golden vector <name>.bin
# that the oracle test compares the library's bytes with.
#
#   tests/golden/make_golden.sh [OUTPUT_DIR]
#
# OUTPUT_DIR defaults to this directory; the live check passes a temporary
# one to find goldens that no longer match their inputs. PROTOC overrides
# the protoc found on PATH.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$here}
protoc=${PROTOC:-protoc}
type=com.vantor.wireless.pellmar.tirel.wifi.FirmwareConfigInfo

mkdir -p "$out"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd "$root"
for input in "$here"/*.txtpb; do
  name=$(basename "$input" .txtpb)
  # protoc logs an error for each string that is not valid UTF-8 but still
  # encodes it as it stands (proto2 strings are bytes): show its messages
  # only when it fails.
  if ! "$protoc" --encode="$type" --proto_path=schema \
    schema/wifi_firmware_config_info.proto <"$input" >"$out/$name.bin" \
    2>"$log"; then
    cat "$log" >&2
    echo "make_golden.sh: protoc failed on $input" >&2
    exit 1
  fi
done
