#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Holds the library's binary interface to its libabigail description in
# abi/: abidiff compares the library of each package build (x86-64 from
# package-host, aarch64 from package-aarch64: the unstripped file the
# packages are made from) with abi/<arch>.abi and fails on any change, of a
# function, a variable, or a type or layout behind them. The description
# covers what the version script exports and the types those reach, as the
# public header declares them (the header's types only: the others are the
# runtime's and the standard library's, whose releases the build pins), so
# a change inside the library that keeps its interface leaves it alone.
# Before comparing, the stage checks that abidiff still sees a change: a
# copy of the description without one exported function must fail.
#
# Usage: scripts/ci/abidiff.sh            compare both architectures
#        scripts/ci/abidiff.sh --update   rewrite abi/*.abi from the builds,
#                                         after a deliberate change
set -euo pipefail
cd "$(dirname "$0")/../.."
lib=vantor_wifi_firmware_config_info_cc_proto.so
update=0
case "${1:-}" in
  "") ;;
  --update) update=1 ;;
  *)
    echo "usage: $0 [--update]" >&2
    exit 2
    ;;
esac

# What the description holds, the same for writing and for comparing.
public=(--headers-dir include --drop-private-types)
abidw_options=("${public[@]}" --no-corpus-path --no-show-locs --no-comp-dir-path
  --drop-undefined-syms --type-id-style hash)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
for pair in "package-host x86_64" "package-aarch64 aarch64"; do
  read -r preset arch <<<"$pair"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target "${lib%.so}" \
    -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
  built=build/$preset/$lib
  baseline=abi/$arch.abi
  if [[ $update -eq 1 ]]; then
    abidw "${abidw_options[@]}" --out-file "$baseline" "$built"
    echo "wrote $baseline from $built"
    continue
  fi
  # A live comparison: the baseline less its first exported function is a
  # change abidiff must report.
  sed '0,/<elf-symbol name=.*type=.func-type/{//d}' "$baseline" >"$scratch/$arch.abi"
  if abidiff --headers-dir2 include --drop-private-types "$scratch/$arch.abi" "$built" >/dev/null; then
    echo "FAIL: $arch: abidiff sees no change against a baseline with a function removed" >&2
    failures=$((failures + 1))
  fi
  if abidiff --headers-dir2 include --drop-private-types "$baseline" "$built"; then
    echo "$arch: $built has the interface of $baseline"
  else
    echo "FAIL: $arch: $built differs from $baseline; after a deliberate change run $0 --update" >&2
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]]
