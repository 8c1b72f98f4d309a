#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# ELF facts of the shared object that callers, the loader and the device
# rely on: a position-independent ELF64 shared object for the target
# machine, named by its SONAME, linked against the protobuf lite runtime of
# release 21.12 (libprotobuf-lite.so.32) and not the full runtime, with a
# non-executable stack and no run-time type information for the records.
#
# Usage: elf_test.sh READELF NM CXXFILT LIBRARY ARCH (x86_64 or aarch64)
set -euo pipefail
if [[ $# -ne 5 ]]; then
  echo "usage: $0 READELF NM CXXFILT LIBRARY ARCH" >&2
  exit 2
fi
readelf=$1
nm=$2
cxxfilt=$3
library=$4
arch=$5

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

case "$arch" in
  x86_64) machine="Advanced Micro Devices X86-64" ;;
  aarch64) machine="AArch64" ;;
  *) echo "unknown architecture $arch" >&2; exit 2 ;;
esac

header=$("$readelf" -hW "$library")
field() { sed -n -E "s/^ *$1: *(.*[^ ]) *$/\1/p" <<<"$header"; }
[[ "$(field Class)" == ELF64 ]] || fail "class is $(field Class), not ELF64"
[[ "$(field Machine)" == "$machine" ]] ||
  fail "machine is '$(field Machine)', not '$machine'"
[[ "$(field Type)" == "DYN (Shared object file)" ]] ||
  fail "type is '$(field Type)', not a shared object"

dynamic=$("$readelf" -dW "$library")
soname=$(sed -n -E 's/.*\(SONAME\) +Library soname: \[(.*)\]$/\1/p' <<<"$dynamic")
[[ "$soname" == vantor_wifi_firmware_config_info_cc_proto.so ]] ||
  fail "SONAME is '$soname'"
needed=$(sed -n -E 's/.*\(NEEDED\) +Shared library: \[(.*)\]$/\1/p' <<<"$dynamic")
grep -qx 'libprotobuf-lite\.so\.32' <<<"$needed" ||
  fail "not linked against libprotobuf-lite.so.32 (NEEDED: ${needed//$'\n'/ })"
if grep -q '^libprotobuf\.so' <<<"$needed"; then
  fail "linked against the full runtime: $(grep '^libprotobuf\.so' <<<"$needed")"
fi
# Position-independent code needs no relocation of its text at load.
if grep -q -E '\(TEXTREL\)|\(FLAGS\).*TEXTREL' <<<"$dynamic"; then
  fail "text relocations: the code is not position-independent"
fi

stack=$("$readelf" -lW "$library" | awk '$1 == "GNU_STACK" { print $(NF-1) }')
[[ "$stack" == RW ]] || fail "stack flags '$stack', expected RW (not executable)"

# Neither the dynamic nor the full symbol table names a type_info object
# (or its name string) of a class in the records' namespace.
class_rtti='^typeinfo (name )?for com::vantor::wireless::pellmar::tirel::wifi::[A-Za-z0-9_:]+$'
for table in dynamic full; do
  option=()
  [[ $table == dynamic ]] && option=(-D)
  rtti=$("$nm" "${option[@]}" --defined-only "$library" 2>/dev/null |
    awk '{ print $NF }' | grep -E '^_ZT[IS]' | "$cxxfilt" |
    grep -E "$class_rtti" || true)
  [[ -z "$rtti" ]] || fail "type_info in the $table symbol table: $rtti"
done

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "elf: ELF64 $machine shared object, SONAME $soname, NEEDED ${needed//$'\n'/ }"
