#!/usr/bin/env bash
# Every C++ source follows .clang-format (Google style).
set -euo pipefail
cd "$(dirname "$0")/../.."
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format-14 --dry-run -Werror
echo "format: every source follows .clang-format"
