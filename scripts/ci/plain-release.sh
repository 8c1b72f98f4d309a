#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# What a packager or a CMake superproject does first: no preset, the
# default compiler (g++ on Debian), a Release build with the default
# generator. It must build without a single warning, pass its tests and
# install. It is also the tree's g++ build: the library keeps building and
# passing with g++ 12 as well as with the project's clang.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
build=build/plain-release

# The default compiler, not one chosen by the caller's environment.
unset CC CXX CFLAGS CXXFLAGS LDFLAGS
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
log=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$log" "$scratch"' EXIT
cmake --build "$build" -j "$(core_share)" 2>&1 | tee "$log"
if grep -E '(^|: )warning:' "$log"; then
  echo "FAIL: the plain Release build warns (see above)" >&2
  exit 1
fi
run_ctest --test-dir "$build" --output-on-failure --timeout 600 --no-tests=error
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in include/wifi_firmware_config_info.pb.h \
         lib/vantor_wifi_firmware_config_info_cc_proto.so \
         lib/pkgconfig/vantor_wifi_firmware_config_info.pc \
         lib/cmake/VantorWifiFirmwareConfigInfo/VantorWifiFirmwareConfigInfoConfig.cmake; do
  [[ -e "$scratch/prefix/$f" ]] || { echo "FAIL: install lacks $f" >&2; exit 1; }
done
echo "plain-release: built without warnings, tested and installed"
