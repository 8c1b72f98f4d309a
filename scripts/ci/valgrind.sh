#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs every unit test binary of an existing unsanitised build under
# valgrind's memcheck for what the sanitizer builds cannot see: a read of
# uninitialised memory in the optimised code as it ships. Out-of-bounds
# accesses and uses after free are the ASan build's to find, leaks its
# LeakSanitizer's, so no leak check runs here. Nothing is rebuilt; the
# binaries run side by side, as many as the script's share of the cores.
#
# Usage: scripts/ci/valgrind.sh [BUILD_DIR]   (default build/host)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
build=$(cd "${1:-build/host}" && pwd)

# The unit test binaries (gtest) that ctest runs; scripts and probes that
# other tests drive are skipped.
mapfile -t tests < <(ctest --test-dir "$build" -N -V |
  sed -n 's/^[0-9]*: Test command: \([^ ]*\).*/\1/p' | sort -u |
  while read -r exe; do
    [[ $exe == "$build"/* && -x $exe ]] &&
      grep -qa -- --gtest_list_tests "$exe" && echo "$exe"
  done)
[[ ${#tests[@]} -gt 0 ]] || { echo "no test binaries in $build" >&2; exit 1; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
memcheck=(valgrind --quiet --error-exitcode=1 --leak-check=no)
# One binary, run from its own directory as ctest runs it; its log printed
# whole when it fails.
run_one() {
  local test=$1 log
  log=$logs/$(basename "$test").log
  if (cd "$(dirname "$test")" && "${memcheck[@]}" "$test" --gtest_brief=1) >"$log" 2>&1; then
    echo "ok $test"
  else
    cat "$log"
    echo "!! $test (again with --track-origins=yes to see where the value came from)"
    return 1
  fi
}
in_parallel run_one "${tests[@]}"
