#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the fuzz preset and runs each fuzz target from its seed corpus for
# FUZZ_SECONDS (default 60), as many targets at once as the script's share
# of the cores. Any crash, sanitizer report, broken property, leak, timeout
# or out-of-memory fails the run. Inputs found along the way and crash
# files go to fuzz/findings/<target>/ (git-ignored).
#
# Usage: scripts/ci/fuzz.sh                 builds, then runs every target
#        scripts/ci/fuzz.sh --build         only builds
#        scripts/ci/fuzz.sh --run TARGET... only runs these targets (as
#                                           named in fuzz/corpus/) of the
#                                           built tree
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
build=1
corpora=(fuzz/corpus/*/)
case "${1-}" in
  --build) corpora=() ;;
  --run)
    shift
    build=0
    corpora=("${@/#/fuzz/corpus/}")
    ;;
  "") ;;
  *)
    echo "usage: $0 [--build | --run TARGET...]" >&2
    exit 2
    ;;
esac

seconds=${FUZZ_SECONDS:-60}
# Memory: a healthy target peaks at 100 to 200 MB of RSS in a minute
# (libFuzzer and ASan's own, blocks ASan's allocator keeps mapped per size
# class, a corpus under 1 MB) with ASan's quarantine of freed blocks held to
# 16 MB, which still covers the frees of many inputs for use-after-free;
# left at its default of 256 MB, the quarantine alone stopped targets at a
# 256 MB limit. A limit of 1 GB is five times that peak: a target that
# reaches it keeps memory from input to input, which is a leak.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [[ $build -eq 1 ]]; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$(core_share)"
fi
[[ ${#corpora[@]} -gt 0 ]] || exit 0

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# fuzz_one CORPUS: one target from its seeds, its output in its own log.
# Inputs are at most 64 KiB, and a parse, through any entry point,
# allocates a small multiple of what it has read, so any single allocation
# above 16 MB is an amplification finding.
# shellcheck disable=SC2317  # called through in_parallel
fuzz_one() {
  local corpus=${1%/} target findings
  target=$(basename "$corpus")
  if [[ ! -d $corpus || ! -x build/fuzz/fuzz/${target}_fuzzer ]]; then
    echo "!! $target: no seeds in $corpus or no build/fuzz/fuzz/${target}_fuzzer" >"$logs/$target.log"
    return
  fi
  findings=fuzz/findings/$target
  mkdir -p "$findings/corpus"
  # The first corpus directory takes new inputs; the seeds stay untouched.
  "build/fuzz/fuzz/${target}_fuzzer" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=16 \
    -max_len=65536 -print_final_stats=1 \
    -dict=fuzz/wifi_firmware_config_info.dict \
    -artifact_prefix="$findings/" \
    "$findings/corpus" "$corpus" >"$logs/$target.log" 2>&1 ||
    echo "!! $target: finding in $findings/" >>"$logs/$target.log"
}
in_parallel fuzz_one "${corpora[@]}" || true

status=0
for corpus in "${corpora[@]}"; do
  target=$(basename "$corpus")
  echo "== $target for ${seconds}s"
  cat "$logs/$target.log"
  if grep -q '^!! ' "$logs/$target.log"; then
    status=1
  fi
done
exit $status
