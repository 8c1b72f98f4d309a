#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs shellcheck over every shell script in the tree: each file of the tree
# (tree_files in lib.sh: git's list, or the files themselves outside a
# checkout) whose first line runs sh, bash, dash or ksh, and every *.sh,
# which without such a line is a finding of its own. Any finding fails;
# where one is wrong for its line, that line disables it and says why.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh

scripts=()
while IFS= read -r -d '' file; do
  [[ -f "$file" ]] || continue
  if [[ "$file" == *.sh ]] ||
    head -n 1 "$file" | grep -qE '^#! *(/usr)?/bin/(env +)?(sh|bash|dash|ksh)( |$)'; then
    scripts+=("$file")
  fi
done < <(tree_files)
[[ ${#scripts[@]} -gt 0 ]] || { echo "shellcheck: no shell scripts found" >&2; exit 1; }

if ! shellcheck --external-sources "${scripts[@]}"; then
  echo "shellcheck: findings in the scripts above (of ${#scripts[@]})" >&2
  exit 1
fi
echo "shellcheck: ${#scripts[@]} scripts, no findings"
