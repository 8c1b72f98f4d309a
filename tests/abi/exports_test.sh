#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The shared object's dynamic symbol table against abi/exports.txt: nothing
# missing, nothing beyond it.
#
# Usage: exports_test.sh NM CXXFILT LIBRARY EXPORTS COMPILER_ID
set -euo pipefail
if [[ $# -ne 5 ]]; then
  echo "usage: $0 NM CXXFILT LIBRARY EXPORTS COMPILER_ID" >&2
  exit 2
fi
nm=$1
cxxfilt=$2
library=$3
exports=$4
compiler=$5
lister="$(dirname "$0")/../../abi/list-exports.sh"

expected=$(grep -v -e '^#' -e '^[[:space:]]*$' "$exports")
actual=$("$lister" "$nm" "$cxxfilt" "$library")
if [[ "$compiler" == GNU ]]; then
  # g++ emits every virtual table as a weak object in a COMDAT group, also
  # in the translation unit of the key function; the symbol is the same.
  # shellcheck disable=SC2001 # each line's start, which ${//} cannot anchor
  actual=$(sed 's/^V vtable for /D vtable for /' <<<"$actual" | LC_ALL=C sort)
fi

if ! diff -u --label "$exports" --label "$library" \
  <(printf '%s\n' "$expected") <(printf '%s\n' "$actual"); then
  cat >&2 <<MSG
The exported symbols changed ('-' missing from the library, '+' new in it).
A missing symbol breaks every caller built against the header; a new one
becomes part of the interface. If the change is deliberate, update
abi/exports.txt (see its header).
MSG
  exit 1
fi
echo "exports: $(wc -l <<<"$actual") symbols as listed in $(basename "$exports")"
