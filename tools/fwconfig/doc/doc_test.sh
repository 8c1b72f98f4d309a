#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Checks the manual page and the bash completion that the build generates
# from fwconfig's command table against what its help says: the page renders
# without warnings, lists every command once and every option of a
# command's help in that command's subsection; the completion offers every
# command once and every option, file or directory names where a command or
# option takes one, and the config file names inside the blob after
# 'unpack BLOB' and after -O.
#
#   doc_test.sh manpage|completion FWCONFIG_1 FWCONFIG_BASH FWCONFIG [EMULATOR...]
set -euo pipefail

if [[ $# -lt 4 ]]; then
  echo "usage: $0 manpage|completion FWCONFIG_1 FWCONFIG_BASH FWCONFIG [EMULATOR...]" >&2
  exit 2
fi
group=$1
page=$(realpath "$2")
completion=$(realpath "$3")
binary=$(realpath "$4")
shift 4
emulator=("$@")
fwconfig() { "${emulator[@]}" "$binary" "$@"; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The commands the main help lists, and the long and short options on the
# option lines of a command's help: read from the help text, independently
# of the generator, so that a command or option it drops is caught. A
# "help" command would only print the others' help.
commands() {
  fwconfig --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' | grep -vx help
}
options() {
  fwconfig "$1" --help | sed -n '/^Options:$/,/^$/p' |
    grep -oE '^ +(-[A-Za-z0-9], )?--[a-z][a-z-]*' | tr -d ' ' | tr ',' '\n'
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

manpage() {
  local rendered=$scratch/page.txt
  MANWIDTH=80 man --warnings -l "$page" >"$rendered" 2>"$scratch/warnings" ||
    fail "man -l exits with $?"
  [[ -s "$scratch/warnings" ]] && fail "man -l warns: $(cat "$scratch/warnings")"
  # man-db's own reading of NAME, as whatis and apropos will show it.
  lexgrog "$page" | grep -q 'fwconfig - pack' || fail "lexgrog: $(lexgrog "$page")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" "$rendered" || fail "no section $section"
  done
  local command option
  # No command or usage line twice.
  local twice
  twice=$(sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' "$rendered" | grep '^ ' | sort | uniq -d)
  [[ -z "$twice" ]] || fail "SYNOPSIS lists twice: $twice"
  twice=$(grep -oE '^   fwconfig [a-z]+' "$rendered" | sort | uniq -d)
  [[ -z "$twice" ]] || fail "a subsection twice: $twice"
  for command in $(commands); do
    grep -qE "^   fwconfig $command( |$)" "$rendered" || fail "no subsection for $command"
    grep -qE "^       fwconfig $command( |$)" "$rendered" || fail "$command is not in SYNOPSIS"
    # The command's own subsection, up to the next one.
    sed -n "/^   fwconfig $command\( \|$\)/,/^   fwconfig /p" "$rendered" >"$scratch/$command"
    for option in $(options "$command"); do
      grep -qE -- "(^|[ ,])$option( |,|$)" "$scratch/$command" ||
        fail "$command: option $option is not in its subsection"
    done
  done
  grep -q 'contentFile' "$rendered" || fail "the manifest format is missing"
  # Dated by the changelog's newest entry, read here with date(1).
  local changelog newest
  changelog=$(dirname "$(realpath "$0")")/../../../packaging/deb/changelog
  newest=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$changelog" | head -1)" +%Y-%m-%d)
  grep -qx ".TH FWCONFIG 1 \"$newest\" .*" "$page" ||
    fail "the page is not dated $newest: $(grep '^\.TH' "$page")"
  for example in 'fwconfig diff ' 'fwconfig list ' ' \-O' 'fwconfig check manifest.json'; do
    sed -n '/^\.SH EXAMPLES/,/^\.SH/p' "$page" | grep -qF -- "$example" ||
      fail "EXAMPLES lack '$example'"
  done
  grep -qE '^ +0 on success' "$rendered" || fail "exit statuses are missing"
}

# complete_words WORD... : what the completion offers for the last word,
# one per line, sorted.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _fwconfig
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

completion() {
  # shellcheck source=/dev/null
  source "$completion"
  [[ "$(complete -p fwconfig)" == "complete -F _fwconfig fwconfig" ]] ||
    fail "not registered: $(complete -p fwconfig 2>&1)"

  cd "$scratch"
  mkdir outdir
  touch a.json -- -x.json
  # A blob whose names the completion reads with 'fwconfig list'; the one
  # that list quotes (a newline in it) is not offered.
  printf '{"configFiles": [{"name": "nvram.txt", "content": "a"}, {"name": "sub/n&two", "content": "b"}, {"name": "cal.bin", "content": "c"}, {"name": "x\\ny", "content": "d"}]}' >m.json
  fwconfig pack m.json -o blob.bin

  # words (the last is the one completed) | expected offers, sorted
  local cases=(
    "fwconfig p|pack"
    "fwconfig help s|show"
    "fwconfig --v|--version"
    "fwconfig show --j|--json"
    "fwconfig pack a|a.json"
    "fwconfig pack a.json -o b|blob.bin"
    "fwconfig pack a.json --output=b|blob.bin"
    "fwconfig unpack blob.bin -d |outdir"
    "fwconfig unpack blob.bin --directory=|outdir"
    "fwconfig check blob.bin |-x.json a.json blob.bin m.json outdir"
    "fwconfig check -- -|-x.json"
    "fwconfig -- s|show"
    "fwconfig --help u|unpack"
    "fwconfig diff --q|--quiet"
    "fwconfig unpack blob.bin |cal.bin nvram.txt sub/n\\&two"
    "fwconfig unpack blob.bin n|nvram.txt"
    "fwconfig unpack -d outdir blob.bin c|cal.bin"
    "fwconfig unpack blob.bin -O c|cal.bin"
    "fwconfig unpack blob.bin nvram.txt -d |outdir"
    "fwconfig unpack -- blob.bin n|nvram.txt"
    "fwconfig unpack ~/blob.bin c|cal.bin"
    "fwconfig unpack --dir outdir blob.bin c|cal.bin"
    "fwconfig unpack --dir |outdir"
    "fwconfig pack a.json --out=b|blob.bin"
  )
  # For the blob named from ~/.
  HOME=$scratch
  local entry words expected got
  for entry in "${cases[@]}"; do
    words=${entry%%|*}
    expected=$(tr ' ' '\n' <<<"${entry#*|}" | LC_ALL=C sort)
    # Split as bash does for completion: at blanks, and '=' a word of its
    # own (COMP_WORDBREAKS), which is the current word right after it.
    read -r -a split <<<"${words//=/ = }"
    [[ "$words" == *" " ]] && split+=("")
    got=$(complete_words "${split[@]}")
    [[ "$got" == "$expected" ]] ||
      fail "'$words': offers '${got//$'\n'/ }', expected '${expected//$'\n'/ }'"
  done

  # No command twice, and no option twice for a command.
  local twice
  # shellcheck disable=SC2154  # set by the sourced completion
  twice=$(tr ' ' '\n' <<<"$_fwconfig_commands" | sort | uniq -d)
  [[ -z "$twice" ]] || fail "commands offered twice: $twice"
  twice=$(complete_words fwconfig "" | sort | uniq -d)
  [[ -z "$twice" ]] || fail "commands offered twice: $twice"

  # bash-completion loads it on first use from an install under a prefix,
  # with XDG_DATA_DIRS set as the README says.
  local loader=/usr/share/bash-completion/bash_completion
  if [[ -f "$loader" ]]; then
    mkdir -p prefix/share/bash-completion/completions
    cp "$completion" prefix/share/bash-completion/completions/fwconfig
    got=$(PREFIX=$PWD/prefix BASH_COMPLETION_USER_DIR=$PWD/none bash --norc -c '
      export XDG_DATA_DIRS=$PREFIX/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
      . "$1" && __load_completion fwconfig && complete -p fwconfig' - "$loader" 2>&1)
    [[ "$got" == "complete -F _fwconfig fwconfig" ]] ||
      fail "bash-completion does not load it from a prefix: $got"
  else
    echo "completion: $loader is missing (bash-completion), its loading is not tried" >&2
  fi

  # Every command and every option of the help, whatever they are.
  local offered offered_options command option
  offered=$(complete_words fwconfig "")
  for command in $(commands); do
    grep -qx "$command" <<<"$offered" || fail "command $command is not offered"
    offered_options=$(complete_words fwconfig "$command" -)
    twice=$(sort <<<"$offered_options" | uniq -d)
    [[ -z "$twice" ]] || fail "$command: options offered twice: $twice"
    for option in $(options "$command"); do
      grep -qx -- "$option" <<<"$offered_options" ||
        fail "$command: option $option is not offered"
    done
  done
}

case "$group" in
  manpage) manpage ;;
  completion) completion ;;
  *)
    echo "unknown group $group" >&2
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] || exit 1
echo "$group: ok"
