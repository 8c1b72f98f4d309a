#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Benchmark smoke run: the already-built benchmark binary runs every row once,
# a single iteration each, so that it keeps building and running. It asserts
# no timing; it fails only when the binary is missing, crashes, or aborts on a
# failed parse or write (every row checks its own result) or on a peer that
# disagrees with the library (checked before any row runs). The fresh-record
# rows run once more with tcmalloc and with jemalloc preloaded, as
# bench/run --allocator runs them (scripts/setup-deps installs both).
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

multiarch=$(gcc -print-multiarch 2>/dev/null || true)
fresh='^BM_Parse_(Library_Heap|Library_Arena|Library_ArenaInitBlock|Protozero_Fresh|Handwritten_Fresh)/'
for lib in libtcmalloc_minimal.so.4 libjemalloc.so.2; do
  path=/usr/lib/$multiarch/$lib
  [[ -n $multiarch && -e $path ]] || { echo "bench-smoke: no $path" >&2; exit 1; }
  LD_PRELOAD=$path "$bench" --iterations=1 --benchmark_filter="$fresh" >/dev/null
  echo "bench-smoke: the fresh-record rows ran under $lib"
done
