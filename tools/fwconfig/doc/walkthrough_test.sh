#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs the README's fwconfig walkthrough and compares what each command
# prints with what the README shows, so that the walkthrough stays true:
# twice as typed at a terminal (the second run in the tree the first one
# left), then once more with output to a pipe.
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
mode=
expected=$scratch/expected
# check: runs the pending command and compares its output with the lines
# collected for it. An export runs in this shell too, so that it holds for
# the next commands. At a terminal, script(1) gives the command one for its
# input and both outputs, as a person typing it has.
check() {
  [[ -n "$command" ]] || return 0
  commands=$((commands + 1))
  [[ "$command" == "export "* ]] && eval "$command"
  if [[ $mode == terminal ]]; then
    SHELL=$BASH script -q -e -c "$command" /dev/null </dev/null 2>&1 |
      tr -d '\r' >"$scratch/got" || true
  else
    eval "$command" >"$scratch/got" 2>&1 </dev/null || true
  fi
  if ! diff -u --label "README ($mode): \$ $command" --label "printed" \
    "$expected" "$scratch/got"; then
    failures=$((failures + 1))
  fi
  command=
}
walk() {
  mode=$1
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
}
command -v script >/dev/null || { echo "FAIL: script(1) is missing (bsdutils)" >&2; exit 1; }
walk terminal
walk terminal
walk pipe

if [[ $failures -ne 0 ]]; then
  echo "FAIL: $failures of $commands walkthrough commands print something else than README.md shows" >&2
  exit 1
fi
echo "walkthrough: $commands commands print what README.md shows (twice at a terminal, once to a pipe)"
