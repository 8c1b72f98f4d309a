#!/usr/bin/env bash
# The threaded enumeration test (label "threads") built and run with
# ThreadSanitizer: many first calls of the name functions at once.
set -euo pipefail
cd "$(dirname "$0")/../.."

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake --preset tsan
cmake --build --preset tsan -j "${JOBS:-8}"
ctest --preset tsan
