#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Prints the dynamic symbols that a shared object defines, one a line, in
# the form abi/exports.txt keeps them:
#
#   T <demangled function>[ [complete object|base object|deleting]]
#   D <demangled object> (<size> bytes)
#
# The letter is nm's symbol class (T text, D initialised data, B zero-filled
# data, R read-only data, W/V weak). Constructors and destructors demangle to
# the same name in all their variants, so the variant is named after it.
# Objects carry their size because a caller's copy relocation copies exactly
# that many bytes.
#
# Usage: abi/list-exports.sh NM CXXFILT LIBRARY
set -euo pipefail
if [[ $# -ne 3 ]]; then
  echo "usage: $0 NM CXXFILT LIBRARY" >&2
  exit 2
fi
nm=$1
cxxfilt=$2
library=$3

# posix format: name class value [size]; undefined symbols are left out.
"$nm" -D --defined-only --format=posix "$library" |
  while read -r name class _ size; do
    # Version nodes would appear as name@VERSION; the library has none.
    demangled=$("$cxxfilt" -- "$name")
    case "$name" in
      *C1E*) variant=" [complete object]" ;;
      *C2E*) variant=" [base object]" ;;
      *D0Ev) variant=" [deleting]" ;;
      *D1Ev) variant=" [complete object]" ;;
      *D2Ev) variant=" [base object]" ;;
      *) variant="" ;;
    esac
    case "$class" in
      [TtWwi]) echo "$class $demangled$variant" ;;
      *) echo "$class $demangled ($((16#${size:-0})) bytes)" ;;
    esac
  done | LC_ALL=C sort
