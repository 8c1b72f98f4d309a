#!/usr/bin/env bash
# Benchmark smoke run: the already-built benchmark binary runs every row once,
# a single iteration each, so that it keeps building and running. It asserts
# no timing; it fails only when the binary is missing, crashes, or aborts on a
# failed parse or write (every row checks its own result).
#
# Usage: scripts/ci/bench-smoke.sh BUILD_DIR    (e.g. build/host)
set -euo pipefail

build_dir=${1:?usage: $0 BUILD_DIR}
bench="$build_dir/bench/vantor_wifi_bench"

if [[ ! -x $bench ]]; then
  echo "bench-smoke: $bench was not built" >&2
  exit 1
fi

"$bench" --iterations=1
echo "bench-smoke: every row ran"
