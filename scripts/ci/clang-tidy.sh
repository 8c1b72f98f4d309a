#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# clang-tidy with the tree's .clang-tidy over every C++ source the host
# build compiles (the library, the example, fwconfig and its tests, the
# unit tests and the ABI probe, the benchmarks) and the fuzz targets, with
# the headers each includes (HeaderFilterRegex); any finding fails.
#
# The sources come from the compile_commands.json of a configure of the
# host preset, the fuzz targets from one of the fuzz preset: a configure
# alone is enough. Both go to directories of their own, build/clang-tidy-*,
# so that this runs beside the stages that build those presets.
#
# Usage: scripts/ci/clang-tidy.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh

cmake --preset host -B build/clang-tidy-host >/dev/null
cmake --preset fuzz -B build/clang-tidy-fuzz >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# run-clang-tidy colours its output whatever it writes to; the log is text,
# without the count of the warnings in other code that each run hides.
tidy() {
  run-clang-tidy-14 -quiet -j "$(core_share)" "$@" 2>&1 |
    sed -E 's/\x1b\[[0-9;]*m//g; /^[0-9]+ warnings? generated\.$/d' | tee -a "$log"
  return "${PIPESTATUS[0]}"
}
tidy -p build/clang-tidy-host || status=1
# Only the fuzz targets themselves: the library, which the fuzz build
# compiles too, is checked above.
tidy -p build/clang-tidy-fuzz '/fuzz/[^/]*\.cc$' || status=1

# A header's finding comes once for every source that includes it.
mapfile -t findings < <(grep -E '^[^ :]+:[0-9]+:[0-9]+: (warning|error):' "$log" |
  sed "s|^$PWD/||" | LC_ALL=C sort -u)
if [[ ${#findings[@]} -gt 0 ]]; then
  echo "clang-tidy: ${#findings[@]} findings:"
  printf '  %s\n' "${findings[@]}"
  exit 1
fi
if [[ $status -ne 0 ]]; then
  echo "clang-tidy: failed (see above)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
