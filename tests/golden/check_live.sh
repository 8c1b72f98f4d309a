#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Live cross-check with protoc, the independent encoder:
#   1. re-encodes every *.txtpb into a temporary directory and compares the
#      result with the committed golden vectors (stale goldens fail);
#   2. runs the oracle test so that it writes the library's bytes for every
#      record, decodes them with protoc --decode and compares the text with
#      protoc's decoding of the golden vector, printing a readable diff.
#
#   check_live.sh PROTOC ORACLE_TEST
#
# Exits 77 (reported by ctest as skipped) when PROTOC is not an executable.
set -u

protoc=$1
oracle_test=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
type=com.vantor.wireless.pellmar.tirel.wifi.FirmwareConfigInfo

if ! [ -x "$protoc" ]; then
  echo "check_live.sh: protoc not found; live oracle check skipped"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

PROTOC=$protoc "$here/make_golden.sh" "$tmp/golden" || exit 1
for input in "$here"/*.txtpb; do
  name=$(basename "$input" .txtpb)
  if ! cmp -s "$tmp/golden/$name.bin" "$here/$name.bin"; then
    echo "stale golden: $name.bin does not match $name.txtpb;" \
      "run tests/golden/make_golden.sh"
    status=1
  fi
done

mkdir "$tmp/library"
if ! VANTOR_WIFI_ORACLE_OUT=$tmp/library "$oracle_test" \
  --gtest_filter=OracleTest.LibraryBytesEqualTheIndependentEncoding \
  >"$tmp/oracle.log" 2>&1; then
  cat "$tmp/oracle.log"
  status=1
fi

decode() {
  (cd "$root" && "$protoc" --decode="$type" --proto_path=schema \
    schema/wifi_firmware_config_info.proto) <"$1" >"$2" 2>"$tmp/decode.log"
}
for input in "$here"/*.txtpb; do
  name=$(basename "$input" .txtpb)
  if ! [ -f "$tmp/library/$name.bin" ]; then
    echo "the oracle test wrote no bytes for $name"
    status=1
    continue
  fi
  if ! decode "$tmp/library/$name.bin" "$tmp/library.txt"; then
    echo "protoc cannot decode the library's bytes for $name:"
    cat "$tmp/decode.log"
    status=1
    continue
  fi
  decode "$here/$name.bin" "$tmp/golden.txt" || { cat "$tmp/decode.log"; exit 1; }
  if ! diff -u "$tmp/golden.txt" "$tmp/library.txt" >"$tmp/diff.txt"; then
    echo "protoc reads the library's $name differently (golden, library):"
    cat "$tmp/diff.txt"
    status=1
  fi
done

[ "$status" -eq 0 ] && echo "check_live.sh: all records agree with protoc"
exit "$status"
