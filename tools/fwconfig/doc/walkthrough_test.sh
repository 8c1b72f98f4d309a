#!/usr/bin/env bash
# Runs the README's fwconfig walkthrough and compares what each command
# prints with what the README shows, so that the walkthrough stays true.
#
# Every ```console block of README.md is read as a session: a line starting
# with "$ " is a command, the lines up to the next command or the block's end
# are its output (standard output and error together). The commands run in
# order, from a scratch tree that looks like the top of the source tree:
# examples/ is the real one, and build/host/tools/fwconfig/fwconfig runs the
# fwconfig under test.
#
#   walkthrough_test.sh SOURCE_DIR FWCONFIG [EMULATOR...]
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 SOURCE_DIR FWCONFIG [EMULATOR...]" >&2
  exit 2
fi
source_dir=$(realpath "$1")
binary=$(realpath "$2")
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$source_dir/examples" "$scratch/examples"
mkdir -p "$scratch/build/host/tools/fwconfig"
{
  echo '#!/bin/sh'
  echo "exec $* '$binary' \"\$@\""
} >"$scratch/build/host/tools/fwconfig/fwconfig"
chmod +x "$scratch/build/host/tools/fwconfig/fwconfig"

# The sessions as records: "C command" and "O output line", "E" at a block's
# end.
awk '
  /^```console$/ { in_block = 1; next }
  in_block && /^```$/ { in_block = 0; print "E"; next }
  in_block && /^\$ / { print "C " substr($0, 3); next }
  in_block { print "O " $0 }
' "$source_dir/README.md" >"$scratch/sessions"
[[ -s "$scratch/sessions" ]] || { echo "FAIL: README.md has no console session" >&2; exit 1; }

cd "$scratch"
failures=0
commands=0
command=
expected=$scratch/expected
# check: runs the pending command in this shell (an export holds for the
# next ones) and compares its output with the lines collected for it.
check() {
  [[ -n "$command" ]] || return 0
  commands=$((commands + 1))
  eval "$command" >"$scratch/got" 2>&1 || true
  if ! diff -u --label "README: \$ $command" --label "printed" \
    "$expected" "$scratch/got"; then
    failures=$((failures + 1))
  fi
  command=
}
while IFS= read -r record; do
  case "$record" in
    C*)
      check
      command=${record#C }
      : >"$expected"
      ;;
    O*) printf '%s\n' "${record#O }" >>"$expected" ;;
    E) check ;;
  esac
done <"$scratch/sessions"

if [[ $failures -ne 0 ]]; then
  echo "FAIL: $failures of $commands walkthrough commands print something else than README.md shows" >&2
  exit 1
fi
echo "walkthrough: $commands commands print what README.md shows"
