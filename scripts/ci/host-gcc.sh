#!/usr/bin/env bash
# x86-64, g++ 12: the library must keep building and passing with gcc too.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset host-gcc >/dev/null
cmake --build --preset host-gcc -j "$(nproc)"
ctest --preset host-gcc
