#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the fuzz preset and runs each fuzz target from its seed corpus for
# FUZZ_SECONDS (default 60). Any crash, sanitizer report, broken property,
# leak, timeout or out-of-memory fails the run. Inputs found along the way
# and crash files go to fuzz/findings/<target>/ (git-ignored).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-60}
# A small quarantine (ASan keeps freed blocks for a while to catch uses after
# free) keeps -rss_limit_mb a test of the parser's own growth.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake --preset fuzz
cmake --build --preset fuzz -j "${JOBS:-8}"

# Inputs are at most 64 KiB, and a parse, through any entry point, allocates
# a small multiple of what it has read, so any single allocation above 16 MB
# is an amplification finding.
status=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  findings=fuzz/findings/$target
  mkdir -p "$findings/corpus"
  echo "== $target for ${seconds}s"
  # The first corpus directory takes new inputs; the seeds stay untouched.
  if ! "build/fuzz/fuzz/${target}_fuzzer" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=16 \
      -max_len=65536 -print_final_stats=1 \
      -dict=fuzz/wifi_firmware_config_info.dict \
      -artifact_prefix="$findings/" \
      "$findings/corpus" "$corpus"; then
    echo "!! $target: finding in $findings/" >&2
    status=1
  fi
done
exit $status
