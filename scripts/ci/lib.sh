# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# Helpers the CI scripts share; each script sources this file after its own
# "cd" to the top of the tree:
#   source "$(dirname "$0")/lib.sh"   (from scripts/ci)

# fail MESSAGE: reports a failed check and counts it; a script that keeps
# checking after a failure ends with "[[ $failures -eq 0 ]]" or the like.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# cache BUILD_DIR NAME: the value of cache variable NAME in BUILD_DIR.
cache() { sed -n -E "s/^$2:[A-Z]+=(.*)$/\1/p" "$1/CMakeCache.txt"; }

# core_share: the cores this script may use. scripts/test-all gives each
# stage its share in CMAKE_BUILD_PARALLEL_LEVEL; run alone, a script has
# them all.
core_share() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; }

# in_parallel FUNCTION ITEM...: FUNCTION ITEM for every ITEM, as many at
# once as core_share; fails when any of them fails.
in_parallel() {
  local function=$1 item status=0 running=0 share
  share=$(core_share)
  shift
  for item in "$@"; do
    if [[ $running -ge $share ]]; then
      wait -n || status=1
      running=$((running - 1))
    fi
    "$function" "$item" &
    running=$((running + 1))
  done
  for ((; running > 0; --running)); do
    wait -n || status=1
  done
  return $status
}

# run_ctest ARGS...: ctest with the script's share of the cores and, under
# scripts/test-all, a JUnit file of the results in VANTOR_CI_RESULTS, from
# which the run counts the tests. Its exit status is ctest's.
run_ctest() {
  local junit=()
  if [[ -n "${VANTOR_CI_RESULTS:-}" ]]; then
    junit=(--output-junit "$(mktemp -p "$VANTOR_CI_RESULTS" ctest.XXXXXX.xml)")
  fi
  ctest -j "$(core_share)" "${junit[@]}" "$@"
}

# tree_files: every file of the tree, NUL-separated, relative to the top:
# those git tracks or would add, or, outside a git checkout (an unpacked
# source archive) or without git, every file but the build trees and what
# .gitignore names as generated.
tree_files() {
  if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
    return
  fi
  find . \( -path ./.git -o -path ./build -o -path ./out -o -path ./fuzz/findings \
    -o -path ./examples/consumer/build -o -name __pycache__ \) -prune -o \
    -type f ! -name '*.swp' ! -name compile_commands.json \
    ! -path ./examples/consumer/consumer ! -path ./examples/consumer/consumer-sanitized \
    -printf '%P\0'
}
