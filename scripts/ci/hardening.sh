#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The packaged library and fwconfig of both architectures carry the
# hardening that cmake/build-flags.cmake asks for. hardening-check
# (devscripts) must find, in each: the stack protector, read-only
# relocations and immediate binding, and fwconfig position-independent.
# Where it cannot tell, the stage checks what the flags promise instead,
# and says so:
#
# - FORTIFY: hardening-check finds it only where a call was checked at run
#   time; a call whose size is unknown at compile time, or proved to fit,
#   stays plain. The stage requires -D_FORTIFY_SOURCE=3 on every compile
#   command of the package build and lists the plain calls.
# - Stack clash: hardening-check knows g++'s probes, not clang's. The stage
#   requires -fstack-clash-protection on x86-64 and, in the disassembly,
#   a probe right after every page-sized step of the stack pointer. clang
#   14 has no probes for aarch64: there the stage finds no frame sized at
#   run time and none as large as Linux's default stack guard gap (1 MiB),
#   and lists the frames of a page or more.
# - Control-flow integrity: hardening-check looks for the IBT property
#   note, which the linker writes only when every object has it, and
#   bookworm's start files (crt1.o, crti.o) do not. The stage requires the
#   property (IBT and SHSTK; BTI and PAC) in every object file of the
#   package build, and a landing pad (endbr64; bti c or paciasp) at every
#   global function of the packaged binaries but the start files' _start,
#   _init and _fini, found by the symbols of the debug-symbol packages.
#
# Usage: scripts/ci/hardening.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/ci/packaged.sh
source scripts/ci/packaged.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# every_compile PRESET FLAG: every compile command of the build has FLAG.
every_compile() {
  local missing
  missing=$(python3 -c '
import json, sys
for entry in json.load(open(sys.argv[1])):
    if sys.argv[2] not in entry["command"].split():
        print(entry["file"])' "build/$1/compile_commands.json" "$2")
  [[ -z "$missing" ]] || fail "$1: compiled without $2: ${missing//$'\n'/ }"
}

# landing_pads BINARY DEBUG PATTERN: each global function (from DEBUG's
# symbol table) starts, in BINARY, with an instruction matching PATTERN.
landing_pads() {
  local missing
  missing=$(awk -v pad="$3" '
    NR == FNR { address = $3; sub(/^0+/, "", address); want[address] = $1; next }
    { address = $1; sub(":", "", address); sub(/^0+/, "", address) }
    address in want && $0 !~ pad { print want[address] }' \
    <(llvm-nm-14 --defined-only --format=posix "$2" | awk '$2 ~ /^[TW]$/') \
    <(llvm-objdump-14 -d --no-show-raw-insn "$1" | grep -E '^ *[0-9a-f]+:') |
    grep -v -x -E '_start|_init|_fini' || true)
  [[ -z "$missing" ]] || fail "${1##*/}: no landing pad at: ${missing//$'\n'/ }"
}

# stack_frames BINARY NAME: how the stack pointer moves by a page or more.
# x86-64: each step is one page and is probed at once (movq $0, (%rsp)),
# which is clang's probe loop. aarch64, which clang 14 cannot probe: no
# frame sized at run time, and no fixed one as large as Linux's default
# stack guard gap (256 pages), which one step then cannot jump; the frames
# of a page or more are listed.
stack_frames() {
  local report
  report=$(llvm-objdump-14 -d --no-show-raw-insn "$1" | awk -v arch="$arch" '
    function page(n) { return n >= 4096 }
    arch == "amd64" && pending { if ($0 !~ /mov[q]?[[:space:]]+\$0, \(%rsp\)/) print "BAD unprobed: " last; pending = 0 }
    arch == "amd64" && match($0, /subq[[:space:]]+\$[0-9]+, %rsp/) {
      n = substr($0, RSTART, RLENGTH); gsub(/[^0-9,]/, "", n); split(n, part, ","); n = part[1] + 0
      if (page(n)) { probed++; last = $0; pending = 1; if (n > 4096) print "BAD step over a page: " $0 }
    }
    arch == "arm64" && /sub[[:space:]]+sp, sp, x[0-9]+/ { print "BAD sized at run time: " $0 }
    arch == "arm64" && /sub[[:space:]]+sp, sp, #[0-9]+, lsl #12/ {
      n = $0; sub(/.*sp, sp, #/, "", n); n = (n + 0) * 4096
      if (n >= 1048576) print "BAD reaches the guard gap: " $0; else print "page or more: " $0
    }
    arch == "arm64" && /sub[[:space:]]+sp, sp, #[0-9]+$/ {
      n = $0; sub(/.*#/, "", n); if (page(n + 0)) print "page or more: " $0
    }
    END { if (arch == "amd64") print "probed steps: " probed + 0 }')
  if grep -q '^BAD' <<<"$report"; then
    fail "${1##*/}: stack frames:"$'\n'"$(grep '^BAD' <<<"$report")"
  fi
  case "$arch" in
    amd64) echo "  $2: stack clash checked by disassembly instead: every page-sized step of the stack pointer is probed ($(sed -n 's/^probed steps: //p' <<<"$report") steps)" ;;
    arm64)
      echo "  $2: stack clash checked by disassembly instead (clang 14 has no probes for aarch64): no frame sized at run time, none of 1 MiB or more; of a page or more:"
      grep '^page or more' <<<"$report" | sed 's/^page or more: /    /' || echo "    none"
      ;;
  esac
}

for preset in package-host package-aarch64; do
  root=$scratch/$preset
  packaged "$preset" "$root"
  echo "== $preset ($arch)"
  every_compile "$preset" -fstack-protector-strong
  every_compile "$preset" -D_FORTIFY_SOURCE=3
  case "$arch" in
    amd64)
      every_compile "$preset" -fstack-clash-protection
      every_compile "$preset" -fcf-protection=full
      property='x86 feature: IBT, SHSTK'
      pad='endbr64'
      ;;
    arm64)
      every_compile "$preset" -mbranch-protection=standard
      property='AArch64 feature: BTI, PAC'
      # bti c, bti jc, paciasp, pacibsp, as hints when the disassembler
      # is not told of the extensions.
      pad='hint[[:space:]]+#(34|38|25|27)$|bti|paci[ab]sp'
      ;;
  esac

  # Objects without the property note, and whether the start files have it.
  objects=0
  while IFS= read -r -d '' object; do
    objects=$((objects + 1))
    grep -qi "$property" <<<"$(llvm-readelf-14 -n "$object")" || fail "$object has no '$property' note"
  done < <(find "build/$preset" -path "build/$preset/packages" -prune -o -path '*.dir/*.o' -print0)
  crt=/usr/lib/$triplet/crt1.o
  if grep -qi "$property" <<<"$(llvm-readelf-14 -n "$crt")"; then
    crt_state="has it now: the binaries' own notes must show it"
  else
    crt_state="lacks it, so the linked binaries carry no property note"
  fi
  echo "  $objects objects of the package build carry '$property'; $crt $crt_state"

  for binary in "${binaries[@]}"; do
    name=${binary#"$root"}
    # Its own objdump cannot read arm64 code, and says so on stderr.
    report=$(hardening-check --verbose "$binary" 2>/dev/null || true)
    echo "  ${report//$'\n'/$'\n'  }"
    for line in 'Stack protected: yes' 'Read-only relocations: yes' 'Immediate binding: yes'; do
      grep -q "^ $line" <<<"$report" || fail "$name: hardening-check does not say '$line'"
    done
    if [[ "$name" == /usr/bin/* ]]; then
      grep -q '^ Position Independent Executable: yes' <<<"$report" || fail "$name is not PIE"
    fi
    if grep -q '^ Fortify Source functions: no' <<<"$report"; then
      echo "  $name: FORTIFY checked by the compile commands instead: the calls above take sizes unknown at compile time or proved to fit"
    fi
    if ! grep -q '^ Stack clash protection: yes' <<<"$report"; then
      stack_frames "$binary" "$name"
    fi
    if [[ "$(file -b "$binary" | cut -d, -f2)" == *"$(case $arch in amd64) echo x86-64 ;; arm64) echo aarch64 ;; esac)"* ]]; then
      id=$(build_id "$binary")
      debug=$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
      if [[ -f "$debug" ]]; then
        landing_pads "$binary" "$debug" "$pad"
        echo "  $name: control flow checked by disassembly instead: every global function starts with a landing pad"
      else
        fail "$name: no debug file $debug to find its functions by"
      fi
    else
      fail "$name is not an $arch binary"
    fi
  done
done

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "hardening: the packaged library and fwconfig of amd64 and arm64 carry the flags' protections"
