#!/usr/bin/env bash
# x86-64, clang-14: the whole unit and end-to-end test suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)"
ctest --preset host
