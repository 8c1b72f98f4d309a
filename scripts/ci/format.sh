#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Every C++ source follows .clang-format (Google style).
set -euo pipefail
cd "$(dirname "$0")/../.."
find include src tests tools fuzz bench examples \
  -name build -prune -o \( -name '*.cc' -o -name '*.h' \) -print0 |
  xargs -0 clang-format-14 --dry-run -Werror
echo "format: every source follows .clang-format"
