#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# One preset's configure, build and test, as `cmake --workflow --preset
# PRESET` runs them, with the caller's share of the cores for the build and
# for ctest, and the results in JUnit form for scripts/test-all. ctest's
# exit status is the script's.
#
# Usage: scripts/ci/preset.sh PRESET   (host, aarch64, asan or tsan)
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
preset=${1:?usage: $0 PRESET}

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(core_share)"
run_ctest --preset "$preset"
