#!/usr/bin/env bash
# Every unit test built and run with AddressSanitizer + UndefinedBehavior-
# Sanitizer; the first report fails the test that hit it.
set -euo pipefail
cd "$(dirname "$0")/../.."

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset asan
cmake --build --preset asan -j "${JOBS:-8}"
ctest --preset asan
