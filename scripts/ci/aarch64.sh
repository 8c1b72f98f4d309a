#!/usr/bin/env bash
# aarch64, clang-14 cross build: the same suite, run under qemu-aarch64.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j "$(nproc)"
ctest --preset aarch64
