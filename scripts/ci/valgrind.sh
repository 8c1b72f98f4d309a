#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs every unit test binary of an existing build under valgrind's memcheck:
# no error and no leak. Usage: scripts/ci/valgrind.sh [build-dir], default
# build/host. Nothing is rebuilt.
set -euo pipefail
cd "$(dirname "$0")/../.."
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

status=0
for test in "${tests[@]}"; do
  echo "== valgrind $test"
  # Only definite and indirect leaks fail: the protobuf runtime frees its
  # globals (the shared empty string) at exit through its own shutdown list.
  (cd "$(dirname "$test")" &&
    valgrind --quiet --error-exitcode=1 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --track-origins=yes \
      "$test" --gtest_brief=1) || { echo "!! $test" >&2; status=1; }
done
exit $status
