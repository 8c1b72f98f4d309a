#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Every source, script and build file names its licence in an
# "SPDX-License-Identifier: BSD-3-Clause" line at its top: the first line,
# or the second after a "#!" line, in the file's own comment syntax. Data
# (golden vectors, fuzz corpora, JSON, Markdown, the Debian changelog and
# overrides, the manual page and completion templates) has none.
#
# Which files, by name: *.cc *.h *.proto (//), *.map (/* */), *.py *.sh
# CMakeLists.txt *.cmake *.cmake.in *.pc.in (#); and any file whose first
# line is "#!" (#).
#
# Usage: scripts/ci/license.sh          checks, fails naming each file without it
#        scripts/ci/license.sh --add    adds the line where it is missing
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/ci/lib.sh
add=0
case "${1-}" in
  --add) add=1 ;;
  "") ;;
  *)
    echo "usage: $0 [--add]" >&2
    exit 2
    ;;
esac
spdx="SPDX-License-Identifier: BSD-3-Clause"

# Whether FILE starts with an interpreter line (fuzz inputs hold NUL bytes).
shebang() { [[ "$(head -c 2 "$1" | tr -d '\0')" == "#!" ]]; }

# comment_for FILE: the licence line in FILE's comment syntax, or nothing
# for a file that is not a source, script or build file.
comment_for() {
  case "$1" in
    *.cc | *.h | *.proto) echo "// $spdx" ;;
    *.map) echo "/* $spdx */" ;;
    *.py | *.sh | */CMakeLists.txt | CMakeLists.txt | *.cmake | *.cmake.in | *.pc.in) echo "# $spdx" ;;
    *) if shebang "$1"; then echo "# $spdx"; fi ;;
  esac
}

missing=()
while IFS= read -r -d '' file; do
  [[ -f "$file" ]] || continue
  line=$(comment_for "$file")
  [[ -n "$line" ]] || continue
  # The licence line goes after the interpreter line of a script.
  at=1
  if shebang "$file"; then at=2; fi
  [[ "$(sed -n "${at}p" "$file")" == "$line" ]] && continue
  if [[ $add -eq 1 ]]; then
    if [[ $at -eq 1 ]]; then
      { echo "$line"; cat "$file"; } >"$file.spdx"
    else
      { head -n 1 "$file"; echo "$line"; tail -n +2 "$file"; } >"$file.spdx"
    fi
    # Keep the file's mode (scripts stay executable).
    chmod --reference="$file" "$file.spdx"
    mv "$file.spdx" "$file"
    echo "added: $file"
  else
    missing+=("$file")
  fi
done < <(tree_files)

if [[ ${#missing[@]} -gt 0 ]]; then
  for file in "${missing[@]}"; do
    echo "FAIL: $file has no \"$spdx\" line at its top" >&2
  done
  echo "scripts/ci/license.sh --add adds it" >&2
  exit 1
fi
echo "license: every source, script and build file carries its SPDX line"
