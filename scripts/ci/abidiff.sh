#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Holds the library's binary interface to its libabigail description in
# abi/: abidiff compares the library of each package build (x86-64 from
# package-host, aarch64 from package-aarch64: the unstripped file the
# packages are made from) with abi/<arch>.abi and fails on any change, of a
# function, a variable, or a type or layout behind them. The description
# covers what the version script exports and the types those reach, so a
# change inside the library that keeps its interface leaves it alone.
# Before comparing, the stage checks that abidiff still sees a change: a
# copy of the description without one exported function, and one with a
# record class one word larger, must both fail.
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

# No paths, source lines or parameter names, and type ids by hash, so that
# a refresh after an internal change rewrites little.
abidw_options=(--no-corpus-path --no-show-locs --no-comp-dir-path
  --drop-undefined-syms --no-parameter-names --type-id-style hash)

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
  # A live comparison: the baseline less its first exported function
  # (removed) and with FirmwareVersionList 64 bits larger (larger) are
  # changes abidiff must see.
  sed '0,/<elf-symbol name=.*type=.func-type/{//d}' "$baseline" >"$scratch/removed.abi"
  perl -pe 's/(<class-decl name=\x27FirmwareVersionList\x27 size-in-bits=\x27)(\d+)/$1 . ($2 + 64)/e' \
    "$baseline" >"$scratch/larger.abi"
  for changed in removed larger; do
    if cmp -s "$scratch/$changed.abi" "$baseline" || abidiff "$scratch/$changed.abi" "$built" >/dev/null; then
      echo "FAIL: $arch: abidiff sees no change against the $changed baseline" >&2
      failures=$((failures + 1))
    fi
  done
  if abidiff "$baseline" "$built"; then
    echo "$arch: $built has the interface of $baseline"
  else
    echo "FAIL: $arch: $built differs from $baseline; after a deliberate change run $0 --update" >&2
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]]
