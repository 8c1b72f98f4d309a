#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# End-to-end tests of the fwconfig executable, one group of cases per run.
#
#   e2e.sh GROUP FWCONFIG SCHEMA PROTOC [EMULATOR ARGS...]
#
# GROUP is roundtrip, errors, unpack, inspect, hostile, atomic, agree,
# everyday, plaintext or racing. FWCONFIG is the built tool,
# run through EMULATOR (qemu-aarch64) in the cross build. PROTOC, when
# it is an executable, encodes text-format records as an independent oracle
# for the bytes that pack writes. Blobs that pack cannot make (unknown
# fields, out-of-range values, broken encodings) are written byte by byte.
set -uo pipefail

group=$1
fwconfig=$(realpath "$2")
schema=$(realpath "$3")
protoc=$4
shift 4
emulator=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/fwconfig-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
status=0

# run ARGS...: runs fwconfig with standard input as given; leaves the exit
# status in $status and the output in out and err.
run() {
  "${emulator[@]}" "$fwconfig" "$@" >out 2>err
  status=$?
}

# run_timeout SECONDS ARGS...: as run, but gives up after SECONDS.
run_timeout() {
  local seconds=$1
  shift
  timeout "$seconds" "${emulator[@]}" "$fwconfig" "$@" >out 2>err
  status=$?
}

pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*" >&2
  sed 's/^/    stderr: /' err >&2 2>/dev/null
}

# expect NAME STATUS ARGS...: runs fwconfig and checks its exit status.
expect() {
  local name=$1 want=$2
  shift 2
  run "$@"
  if [[ $status == "$want" ]]; then pass; else fail "$name: exit $status, want $want"; fi
}

# err_is NAME TEXT: the last run printed exactly the one line "fwconfig: TEXT"
# on standard error.
err_is() {
  local want="fwconfig: $2"
  if [[ $(cat err) == "$want" ]]; then pass; else fail "$1: stderr is not '$want'"; fi
}
err_has() { if grep -qF -- "$2" err; then pass; else fail "$1: stderr lacks '$2'"; fi; }
out_has() { if grep -qF -- "$2" out; then pass; else fail "$1: stdout lacks '$2'"; fi; }
out_lacks() { if grep -qF -- "$2" out; then fail "$1: stdout has '$2'"; else pass; fi; }
one_line_err() {
  if [[ $(wc -l <err) == 1 ]]; then pass; else fail "$1: stderr is not one line"; fi
}
same() { if cmp -s "$2" "$3"; then pass; else fail "$1: $2 and $3 differ"; fi; }
absent() { if [[ ! -e $2 && ! -L $2 ]]; then pass; else fail "$1: $2 exists"; fi; }
# hex FILE: the bytes of FILE as one line of lower-case hex pairs.
hex() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
bytes_are() {
  local got
  got=$(hex "$2")
  if [[ $got == "$3" ]]; then pass; else fail "$1: bytes are '$got', want '$3'"; fi
}
# empty_dir NAME DIR: DIR holds nothing (no stray temporary file either).
empty_dir() {
  if [[ -z $(ls -A "$2" 2>/dev/null) ]]; then pass; else fail "$1: $2 is not empty: $(ls -A "$2")"; fi
}

# oracle NAME BLOB TEXTPROTO: protoc encodes TEXTPROTO to the bytes of BLOB.
oracle() {
  [[ -x $protoc ]] || return 0
  if ! "$protoc" --encode=com.vantor.wireless.pellmar.tirel.wifi.FirmwareConfigInfo \
      -I "$(dirname "$schema")" "$(basename "$schema")" <"$3" >oracle.bin 2>/dev/null; then
    fail "$1: protoc could not encode $3"
    return
  fi
  same "$1 (protoc oracle)" oracle.bin "$2"
}

# pack_ok NAME MANIFEST BLOB: packs and expects success.
pack_ok() {
  expect "$1: pack" 0 pack "$2" -o "$3"
}

# roundtrip NAME BLOB: show --json then pack, and unpack then pack, both give
# BLOB's bytes back.
roundtrip() {
  local name=$1 blob=$2
  expect "$name: show --json" 0 show "$blob" --json
  cp out "$name.json"
  expect "$name: pack json" 0 pack "$name.json" -o "$name.repacked.bin"
  same "$name: show --json, pack" "$blob" "$name.repacked.bin"
  rm -rf "$name.dir"
  expect "$name: unpack" 0 unpack "$blob" -d "$name.dir"
  expect "$name: pack unpacked" 0 pack "$name.dir/manifest.json" -o "$name.unpacked.bin"
  same "$name: unpack, pack" "$blob" "$name.unpacked.bin"
}

# ------------------------------------------------------------- round trips --
group_roundtrip() {
  mkdir -p m
  printf '\x00\x01\x02\xff\xfe\x80binary\x00' >m/cal.bin
  : >m/empty.txt
  printf 'ccode=EU\n' >m/country.conf
  cat >m/full.json <<'EOF'
{
  "configVersion": -7,
  "configName": "",
  "vendorFirmwareVersions": {"versions": ["7.45.100", "", "ünïcødé 😀"]},
  "releaseType": "PRODUCT",
  "enablingMethod": "UNSPECIFIED",
  "configFiles": [
    {"name": "cal.bin", "contentFile": "cal.bin"},
    {"name": "empty.txt", "contentFile": "empty.txt"},
    {"name": "inline.txt", "content": "a\u0000b\n\"quoted\" é"},
    {"name": "b64.bin", "contentBase64": "AP8Q"},
    {"name": "sub/dir/country.conf", "contentFile": "country.conf"},
    {"name": "no-content"},
    {"content": ""},
    {}
  ]
}
EOF
  cat >m/full.txt <<'EOF'
config_version: -7
config_name: ""
vendor_firmware_versions { versions: "7.45.100" versions: "" versions: "ünïcødé 😀" }
release_type: PRODUCT
enabling_method: UNSPECIFIED
config_files { name: "cal.bin" content: "\000\001\002\377\376\200binary\000" }
config_files { name: "empty.txt" content: "" }
config_files { name: "inline.txt" content: "a\000b\n\"quoted\" é" }
config_files { name: "b64.bin" content: "\000\377\020" }
config_files { name: "sub/dir/country.conf" content: "ccode=EU\n" }
config_files { name: "no-content" }
config_files { content: "" }
config_files { }
EOF
  pack_ok full m/full.json full.bin
  oracle full full.bin m/full.txt
  expect "full: show --json" 0 show full.bin --json
  out_has "binary content as base64" '"contentBase64": "AAEC//6AYmluYXJ5AA=="'
  out_has "empty name kept" '"configName": ""'
  out_has "default enum kept" '"releaseType": "PRODUCT"'
  out_has "default enum kept" '"enablingMethod": "UNSPECIFIED"'
  out_has "empty content kept" '"content": ""'
  # The unpack of full.bin refuses the entries without a name; drop them for
  # the unpack round trip and keep them for the JSON one.
  expect "full: show --json again" 0 show full.bin --json
  cp out full.json
  expect "full: pack json" 0 pack full.json -o full.repacked.bin
  same "full: show --json, pack" full.bin full.repacked.bin

  # Defaults, other spellings and the strict UTF-8 test are in
  # manifest_test.cc.
  echo '{}' >m/empty.json
  pack_ok "empty manifest" m/empty.json empty.bin
  bytes_are "empty manifest: no bytes" empty.bin ""
  roundtrip empty empty.bin

  # Names for unpack, binary and empty content, subdirectories.
  cat >m/files.json <<'EOF'
{"configVersion": 2147483647, "configName": "eu",
 "vendorFirmwareVersions": {"versions": ["1.0"]},
 "releaseType": "OTA", "enablingMethod": "RESET_MODEM",
 "configFiles": [
   {"name": "cal.bin", "contentFile": "cal.bin"},
   {"name": "empty.txt", "content": ""},
   {"name": "wifi/nvram.txt", "content": "boardtype=0x0812\n"},
   {"name": "names-only"}
 ]}
EOF
  pack_ok files m/files.json files.bin
  roundtrip files files.bin
  same "files: unpacked binary content" m/cal.bin files.dir/cal.bin
  if [[ -f files.dir/empty.txt && ! -s files.dir/empty.txt ]]; then pass; else fail "files: empty.txt not an empty file"; fi
  absent "files: no file for an entry without content" files.dir/names-only

  # Strings that are not UTF-8, in every string field.
  cat >m/bytes.json <<'EOF'
{"configNameBase64": "/w==",
 "vendorFirmwareVersions": {"versionsBase64": ["MS4w", "gA=="]},
 "configFiles": [{"nameBase64": "/v8=", "contentBase64": "wK8="}]}
EOF
  pack_ok bytes m/bytes.json bytes.bin
  cat >m/bytes.txt <<'EOF'
config_name: "\377"
vendor_firmware_versions { versions: "1.0" versions: "\200" }
config_files { name: "\376\377" content: "\300\257" }
EOF
  oracle bytes bytes.bin m/bytes.txt
  expect "bytes: show --json" 0 show bytes.bin --json
  out_has "bytes: configNameBase64" '"configNameBase64": "/w=="'
  out_has "bytes: versionsBase64" '"versionsBase64": ['
  out_has "bytes: nameBase64" '"nameBase64": "/v8="'
  cp out bytes.json
  expect "bytes: pack json" 0 pack bytes.json -o bytes.repacked.bin
  same "bytes: show --json, pack" bytes.bin bytes.repacked.bin

  # Standard input and output.
  cat >m/camel.json <<'EOF'
{"configVersion": 42, "configName": "n",
 "vendorFirmwareVersions": {"versions": ["v"]},
 "releaseType": "OTA", "enablingMethod": "RESET_WIFI",
 "configFiles": [{"name": "a", "contentBase64": "+/8="}]}
EOF
  pack_ok camel m/camel.json camel.bin
  run pack - -o - <m/camel.json
  cp out stdio.bin
  if [[ $status == 0 ]]; then pass; else fail "pack - -o -: exit $status"; fi
  same "pack from stdin to stdout" camel.bin stdio.bin
  run show - --json <camel.bin
  cp out stdin.json
  expect "pack of show - --json" 0 pack stdin.json -o stdin.bin
  same "show from stdin" camel.bin stdin.bin
  run unpack - -d stdin.dir <camel.bin
  if [[ $status == 0 && -f stdin.dir/a ]]; then pass; else fail "unpack from stdin"; fi

  # The example that ships with the project.
  local example
  example=$(dirname "$schema")/../examples/manifest/manifest.json
  if [[ -f $example ]]; then
    pack_ok example "$example" example.bin
    roundtrip example example.bin
  fi
}

# ------------------------------------------------------------ error paths --
group_errors() {
  mkdir -p m
  # What pack refuses in a manifest, and the JSON path it names, is in
  # manifest_test.cc.
  expect "missing manifest" 1 pack nope.json -o bad.bin
  err_is "missing manifest" "nope.json: no such file"

  # Outputs: see output_test.cc.
  echo '{"configVersion": 1}' >m/one.json
  echo '{"configVersion": 2}' >m/two.json
  pack_ok "pack one" m/one.json one.bin

  # Usage errors exit 2 and point at the help.
  expect "no arguments" 2
  expect "unknown command" 2 frobnicate
  err_has "unknown command" "fwconfig: unknown command 'frobnicate'"
  expect "unknown option" 2 show --jsn x.bin
  err_has "unknown option" "fwconfig show: unknown option '--jsn'"
  err_has "unknown option" "Try 'fwconfig show --help' for more information."
  expect "pack without -o" 2 pack m/one.json
  err_has "pack without -o" "fwconfig pack: missing -o BLOB"
  expect "unpack without -d" 2 unpack x.bin
  expect "two blobs to show" 2 show a.bin b.bin
  expect "option twice" 2 pack m/one.json -o a -o b
  expect "bad manifest name" 2 unpack x.bin -d d --manifest ../m.json

  # Help and version.
  expect "--help" 0 --help
  out_has "--help" "Usage: fwconfig COMMAND"
  local command
  for command in pack show unpack check; do
    expect "$command --help" 0 "$command" --help
    out_has "$command --help" "Usage: fwconfig $command"
  done
  expect "help pack" 0 help pack
  out_has "help pack" "Usage: fwconfig pack"
  expect "--version" 0 --version
  if [[ $(cat out) == "fwconfig 1.0.0" ]]; then pass; else fail "--version prints '$(cat out)'"; fi
  expect "--version with an argument" 2 --version show
  expect "a mistyped command" 2 shwo x.bin
  err_has "a mistyped command" "fwconfig: unknown command 'shwo'; did you mean 'show'?"

  # The built binary dispatches as the in-process tests do: '--' before the
  # command, abbreviations, and diff's status alone with -q.
  pack_ok "diff -q" m/two.json q-two.bin
  expect "-- before the command" 0 -- list one.bin
  expect "diff -q: differ" 1 diff -q one.bin q-two.bin
  if [[ ! -s out ]]; then pass; else fail "diff -q prints '$(cat out)'"; fi
  expect "diff --qui: same" 0 diff --qui one.bin one.bin
  expect "diff -q: trouble" 2 diff -q one.bin none.bin
}

# ---------------------- unpack safety (unpack_test.cc), and terminal input --
group_unpack() {
  # A blob read from standard input that is a terminal is refused at once,
  # as tar refuses to read an archive there, instead of waiting in silence.
  local command
  for command in show list check unpack; do
    python3 - "$command" "${emulator[@]}" "$fwconfig" >out 2>err <<'PY'
import pty, subprocess, sys
command, tool = sys.argv[1], sys.argv[2:]
_, terminal = pty.openpty()
extra = ["-d", "tty.dir"] if command == "unpack" else []
try:
    run = subprocess.run(tool + [command, "-"] + extra, stdin=terminal,
                         capture_output=True, text=True, timeout=20)
except subprocess.TimeoutExpired:
    sys.exit("waited for the terminal")
sys.stdout.write("%d\n%s" % (run.returncode, run.stderr))
PY
    if [[ $(cat out) == $'1\nfwconfig: <stdin>: refusing to read a blob from a terminal (name a file, or redirect standard input)' ]]; then pass; else fail "$command - on a terminal: $(cat out err)"; fi
  done
}

# ---------------------------------------------- unknown fields and checks --
group_inspect() {
  # A blob with everything a newer or broken writer might put in it:
  local parts=(
    '\x08\x03'                           # configVersion 3
    '\x1a\x07\x0a\x01v\x18\x01\x20\x02'  # versions ["v"], unknown 3 and 4 (varint)
    '\x20\x07'                           # releaseType 7: out of range
    '\x28\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01'  # enablingMethod -1: out of range
    '\x32\x08\x0a\x01a\x12\x01x\x18\x05'  # file "a" "x", unknown field 3 = 5
    '\x32\x06\x0a\x01a\x12\x01y'         # file "a" again
    '\x78\x05'                           # field 15, varint 5
    '\x82\x01\x03abc'                    # field 16, len "abc"
    '\x8d\x01\x01\x00\x00\x00'           # field 17, fixed32 1
    '\x91\x01\x02\x00\x00\x00\x00\x00\x00\x00'  # field 18, fixed64 2
    '\x9b\x01\x08\x01\x9c\x01'           # field 19, group {1: 1}
    '\x10\x05'                           # field 2 as a varint: wrong wire type
  )
  printf '%b' "${parts[@]}" >odd.bin
  # What show and check print is checked in-process (read_commands_test.cc);
  # here, the exit statuses of the binary.
  expect "odd: show" 0 show odd.bin
  expect "odd: check" 0 check odd.bin
  expect "odd: check --strict" 1 check --strict odd.bin
  printf '\x08' >bad.bin
  expect "several" 1 check odd.bin bad.bin
}

# ------------------------------------------------ manifests from elsewhere --
group_hostile() {
  mkdir -p proj/m/sub
  echo ok >proj/m/ok.txt
  echo inner >proj/m/sub/inner.txt
  ln -s sub/inner.txt proj/m/in-link
  mkfifo proj/m/fifo
  # content_error NAME CONTENTFILE REASON: pack refuses the manifest with
  # REASON for configFiles[0].contentFile, quickly and writing nothing.
  content_error() {
    printf '{"configFiles": [{"name": "s", "contentFile": "%s"}]}' "$2" >proj/m/x.json
    run_timeout 20 pack proj/m/x.json -o x.bin
    if [[ $status == 1 ]]; then pass; else fail "$1: exit $status, want 1"; fi
    err_is "$1" "proj/m/x.json: configFiles[0].contentFile: \"$2\" $3"
    absent "$1: no blob" x.bin
  }
  # The names and links that lead out of the root are in manifest_test.cc.
  content_error "FIFO" fifo 'is a FIFO, not a regular file'
  if mknod proj/m/zero c 1 5 2>/dev/null; then
    content_error "device" zero 'is a device, not a regular file'
  else
    echo "note: mknod not permitted, the device case is covered by the link cases" >&2
  fi

  # Standard input names content from the current directory.
  printf '{"configFiles": [{"name": "a", "contentFile": "sub/../ok.txt"}, {"name": "b", "contentFile": "in-link"}]}' >proj/m/in.json
  expect "inside the root" 0 pack proj/m/in.json -o in.bin
  run pack - -o stdin.bin <proj/m/in.json
  if [[ $status == 1 ]] && grep -qF '<stdin>: configFiles[0].contentFile: "sub/../ok.txt" does not exist' err; then pass; else fail "stdin: content from the current directory"; fi
  (cd proj/m && "${emulator[@]}" "$fwconfig" pack - -o ../../stdin.bin <in.json) 2>err
  same "stdin: content from the current directory" in.bin stdin.bin

  # Sizes: a 2.5 GB sparse content file is refused before it is read, and so
  # is a blob that never ends or is invalid from its first byte.
  if truncate -s 2500M proj/m/sparse 2>/dev/null; then
    content_error "larger than a blob" sparse \
      'makes the configuration larger than 2 GiB, the most it can hold'
    rm -f proj/m/sparse
  fi
  local command
  for command in show check unpack; do
    run_timeout 20 "$command" /dev/zero -d zero.dir
    [[ $command == unpack ]] || run_timeout 20 "$command" /dev/zero
    if [[ $status == 1 ]]; then pass; else fail "$command /dev/zero: exit $status"; fi
    if [[ $command == check ]]; then
      out_has "check /dev/zero" "/dev/zero: not a valid configuration: a zero key at offset 0"
    else
      err_is "$command /dev/zero" "/dev/zero: not a valid configuration: a zero key at offset 0"
    fi
  done
  absent "unpack /dev/zero" zero.dir
  run_timeout 20 pack - -o zero.bin </dev/zero
  if [[ $status == 1 ]]; then pass; else fail "pack - </dev/zero: exit $status"; fi
  err_is "pack - </dev/zero" "<stdin>: not a manifest: a manifest is a JSON object, which begins with '{', not with \"\\x00\""
  absent "pack - </dev/zero" zero.bin

  mkdir -p adir.blob
  expect "directory as blob" 1 show adir.blob
  err_is "directory as blob" "adir.blob: is a directory"
  printf '\x08\x01' >one.bin
  if [[ -w /dev/full ]]; then
    "${emulator[@]}" "$fwconfig" check one.bin >/dev/full 2>err
    status=$?
    if [[ $status == 1 ]]; then pass; else fail "check > /dev/full: exit $status"; fi
    err_is "check > /dev/full" "<stdout>: cannot write: No space left on device"
    rm -rf full.dir
    "${emulator[@]}" "$fwconfig" unpack one.bin -d full.dir -v >/dev/full 2>err
    status=$?
    if [[ $status == 1 ]]; then pass; else fail "unpack -v > /dev/full: exit $status"; fi
    err_is "unpack -v > /dev/full" "<stdout>: cannot write: No space left on device (every file is in place in full.dir; only the list of them is missing)"
  fi

  # Outputs that are inputs.
  echo '{"configFiles": [{"name": "ok", "contentFile": "ok.txt"}]}' >proj/m/self.json
  cp proj/m/self.json self.copy
  expect "output is the manifest" 1 pack proj/m/self.json -o proj/m/self.json --force
  err_is "output is the manifest" "proj/m/self.json: refusing to replace an input of proj/m/self.json (the manifest or one of its content files)"
  same "output is the manifest: kept" self.copy proj/m/self.json
  expect "output is a content file" 1 pack proj/m/self.json -o proj/m/ok.txt --force
  if [[ $(cat proj/m/ok.txt) == ok ]]; then pass; else fail "output is a content file: changed"; fi
}

# ------------------------------------------------------ all or nothing --
group_atomic() {
  mkdir -p m
  # A: three small files; B: the same names with more content.
  printf '{"configFiles": [{"name": "f1", "content": "a1"}, {"name": "d/f2", "content": "a2"}, {"name": "f3", "content": "a3"}]}' >m/a.json
  head -c 300000 /dev/urandom | base64 -w0 >m/big.b64
  printf '{"configFiles": [{"name": "f1", "content": "b1"}, {"name": "d/f2", "contentBase64": "%s"}, {"name": "f3", "content": "b3"}, {"name": "new/f4", "content": "b4"}]}' "$(cat m/big.b64)" >m/b.json
  expect "A: pack" 0 pack m/a.json -o a.bin
  expect "B: pack" 0 pack m/b.json -o b.bin

  # snapshot DIR: every entry below DIR with its type and content.
  snapshot() {
    (cd "$1" && find . -print0 | sort -z | while IFS= read -r -d '' f; do
      if [[ -f $f ]]; then echo "$f $(sha256sum <"$f")"; else echo "$f dir"; fi
    done)
  }

  if mkdir -p full && mount -t tmpfs -o size=256k fwconfig-e2e full 2>/dev/null; then
    trap 'umount "$work/full" 2>/dev/null; rm -rf "$work"' EXIT
    # unpack B over A on a full file system: DIR keeps A, byte for byte.
    expect "full: unpack A" 0 unpack a.bin -d full/u
    snapshot full/u >full.before
    expect "full: unpack B --force" 1 unpack b.bin -d full/u --force
    err_has "full: unpack B --force" "No space left on device"
    one_line_err "full: unpack B --force"
    snapshot full/u >full.after
    same "full: DIR as it was" full.before full.after
    # A new DIR does not appear.
    expect "full: unpack B to a new DIR" 1 unpack b.bin -d full/v
    absent "full: no new DIR" full/v
    # pack keeps the old output, byte for byte.
    expect "full: pack A" 0 pack m/a.json -o full/out.bin
    expect "full: pack B --force" 1 pack m/b.json -o full/out.bin --force
    err_has "full: pack B --force" "full/out.bin: cannot write: No space left on device"
    same "full: old output kept" a.bin full/out.bin
    if [[ -z $(find full -name '.fwconfig-*') ]]; then pass; else fail "full: temporary files left: $(find full -name '.fwconfig-*')"; fi
    umount full
    trap 'rm -rf "$work"' EXIT
  else
    echo "note: cannot mount a small tmpfs here; the full file system cases are skipped" >&2
  fi

  # With few descriptors, unpack names the files it cannot keep open with
  # temporary names, and cleans those up on a signal or a failure as well.
  printf '{"configFiles": [%s{"name": "last", "content": "z"}]}' \
    "$(for i in $(seq 1 150); do printf '{"name": "d%d/f%d", "content": "%d"},' $((i % 7)) "$i" "$i"; done)" >m/many.json
  expect "many: pack" 0 pack m/many.json -o many.bin
  (ulimit -n 100 && "${emulator[@]}" "$fwconfig" unpack many.bin -d many.dir) 2>err
  status=$?
  if [[ $status == 0 ]]; then pass; else fail "few descriptors: unpack exit $status"; fi
  expect "few descriptors: pack again" 0 pack many.dir/manifest.json -o many2.bin
  same "few descriptors: round trip" many.bin many2.bin
  echo old >many.dir/last
  (ulimit -n 100 && "${emulator[@]}" "$fwconfig" unpack many.bin -d many.dir) 2>err
  status=$?
  if [[ $status == 1 ]]; then pass; else fail "few descriptors, existing file: exit $status"; fi
  if [[ -z $(find . -name '.fwconfig-*') ]]; then pass; else fail "few descriptors: temporary files left: $(find . -name '.fwconfig-*')"; fi

  # Killed half-way, pack and unpack leave no temporary file, and the
  # output is either absent or whole.
  mkdir -p kill
  head -c 200000000 /dev/zero >m/huge.bin
  printf '{"configFiles": [{"name": "huge", "contentFile": "huge.bin"}]}' >m/huge.json
  expect "huge: pack" 0 pack m/huge.json -o huge.bin
  local signal delay
  for signal in KILL TERM INT; do
    for delay in 0.05 0.3; do
      rm -rf kill/*
      "${emulator[@]}" "$fwconfig" pack m/huge.json -o kill/out.bin 2>/dev/null &
      sleep $delay
      kill -s $signal $! 2>/dev/null
      wait $! 2>/dev/null
      "${emulator[@]}" "$fwconfig" unpack huge.bin -d kill/dir 2>/dev/null &
      sleep $delay
      kill -s $signal $! 2>/dev/null
      wait $! 2>/dev/null
      if [[ -z $(find kill -name '.fwconfig-*') ]]; then pass; else fail "SIG$signal after ${delay}s: left $(find kill -name '.fwconfig-*')"; fi
      if [[ ! -e kill/out.bin ]] || cmp -s kill/out.bin huge.bin; then pass; else fail "SIG$signal after ${delay}s: partial blob"; fi
      if [[ ! -e kill/dir ]] || cmp -s kill/dir/huge m/huge.bin; then pass; else fail "SIG$signal after ${delay}s: partial unpack"; fi
    done
  done
  # The same with named temporaries: few descriptors make unpack name most
  # files early, and the signal handlers must remove those names.
  head -c 2000000 /dev/zero >m/two-mb.bin
  printf '{"configFiles": [%s{"name": "last", "content": "z"}]}' \
    "$(for i in $(seq 1 100); do printf '{"name": "f%d", "contentFile": "two-mb.bin"},' "$i"; done)" >m/named.json
  expect "named: pack" 0 pack m/named.json -o named.bin
  # Every signal that ends the process and can be caught cleans up as
  # SIGTERM does.
  for signal in TERM INT HUP QUIT PIPE USR1 USR2 ALRM; do
    local delays="0.3"
    [[ $signal == TERM || $signal == INT ]] && delays="0.1 0.4"
    for delay in $delays; do
      rm -rf kill/*
      (ulimit -n 80 && exec "${emulator[@]}" "$fwconfig" unpack named.bin -d kill/dir) 2>/dev/null &
      sleep "$delay"
      kill -s $signal $! 2>/dev/null
      wait $! 2>/dev/null
      if [[ -z $(find kill -name '.fwconfig-*') ]]; then pass; else fail "named, SIG$signal after ${delay}s: left $(find kill -name '.fwconfig-*' | head -3)"; fi
      if [[ ! -e kill/dir ]] || [[ -f kill/dir/manifest.json ]]; then pass; else fail "named, SIG$signal after ${delay}s: partial unpack"; fi
    done
  done
  rm -f m/huge.bin huge.bin m/two-mb.bin named.bin

  # SIGKILL at many points of a long unpack, over an existing DIR with
  # --force and into a new one, with few descriptors so that most files
  # are named temporaries: what each killed run leaves, the next run
  # removes before it writes.
  printf '{"configFiles": [%s{"name": "last", "content": "z"}]}' \
    "$(for i in $(seq 1 150); do printf '{"name": "d%d/f%d", "content": "%d"},' $((i % 5)) "$i" "$i"; done)" >m/long.json
  expect "SIGKILL: pack" 0 pack m/long.json -o long.bin
  rm -rf kill/*
  local start took left=0 i
  start=$(date +%s%N)
  (ulimit -n 80 && exec "${emulator[@]}" "$fwconfig" unpack long.bin -d kill/dir) 2>/dev/null
  took=$((($(date +%s%N) - start) / 1000))
  for i in $(seq 1 12); do
    local target=kill/dir extra=(--force)
    ((i % 3 == 0)) && target=kill/new$i extra=()
    # Spread over the whole run: staging, naming, the old files' removal.
    (ulimit -n 80 && exec "${emulator[@]}" "$fwconfig" unpack long.bin -d "$target" "${extra[@]}") 2>/dev/null &
    local at=$((took * i / 13))
    sleep "$(printf '%d.%06d' $((at / 1000000)) $((at % 1000000)))"
    kill -s KILL $! 2>/dev/null
    wait $! 2>/dev/null
    left=$((left + $(find kill -name '.fwconfig-*' -prune | wc -l)))
  done
  if ((left > 0)); then pass; else fail "SIGKILL: no run was killed while it had temporaries"; fi
  expect "SIGKILL: unpack --force after" 0 unpack long.bin -d kill/dir --force
  expect "SIGKILL: unpack beside after" 0 unpack long.bin -d kill/fresh
  if [[ -z $(find kill -name '.fwconfig-*') ]]; then pass; else fail "SIGKILL: left $(find kill -name '.fwconfig-*' | wc -l), such as $(find kill -name '.fwconfig-*' | head -2)"; fi
  expect "SIGKILL: pack the unpacked" 0 pack kill/dir/manifest.json -o long2.bin
  same "SIGKILL: DIR whole again" long.bin long2.bin

  # An output that is a FIFO or a device is written into, as the shell's '>'
  # does: the FIFO's reader gets the blob, and the node stays what it is.
  mkfifo out.fifo
  timeout 20 cat out.fifo >fifo.got &  # bounded, should pack never open it
  expect "FIFO: pack" 0 pack m/a.json -o out.fifo
  wait $!
  same "FIFO: the reader gets the blob" a.bin fifo.got
  if [[ -p out.fifo ]]; then pass; else fail "FIFO: replaced"; fi
  if mknod null c 1 3 2>/dev/null; then
    expect "own null device: pack" 0 pack m/a.json -o null
    expect "own null device: pack --force" 0 pack m/a.json -o null --force
    if [[ -c null ]]; then pass; else fail "own null device: replaced"; fi
  else
    echo "note: cannot make a device node here; the device case is skipped" >&2
  fi
}

# ------------------------------------- pack and check agree on the bytes --
group_agree() {
  # The table of values, at the top level, in the version list and in a
  # config file, runs in-process (read_commands_test.cc); here, the exit
  # statuses of the binary for a value pack writes and one it refuses.
  echo '{"unknownFieldsBase64": "eAU="}' >kept.json
  expect "kept: pack" 0 pack kept.json -o kept.bin
  expect "kept: check" 0 check kept.bin
  expect "kept: check --strict" 1 check --strict kept.bin
  echo '{"unknownFieldsBase64": "gP8ADA=="}' >refused.json
  expect "refused: pack" 1 pack refused.json -o refused.bin
  absent "refused: no blob" refused.bin
}

# --------------------------------------------------- the everyday commands --
group_everyday() {
  mkdir -p m
  printf 'ccode=EU\n' >m/country.conf
  printf '\x00\x01\x02\x03' >m/cal.bin
  cat >m/a.json <<'EOF'
{"configVersion": 3, "configName": "eu", "releaseType": "PRODUCT",
 "vendorFirmwareVersions": {"versions": ["1.0"]},
 "configFiles": [
   {"name": "country.conf", "contentFile": "country.conf"},
   {"name": "wifi/cal.bin", "contentFile": "cal.bin"},
   {"name": "old.txt", "content": "x"},
   {"name": "a\nb", "content": ""},
   {"name": "bare"}
 ]}
EOF
  pack_ok "a" m/a.json a.bin

  run list - <a.bin
  if [[ $status == 0 && $(wc -l <out) == 5 ]]; then pass; else fail "list from stdin"; fi

  # Extracting to standard output, from standard input (the other cases
  # are in unpack_test.cc).
  run unpack - country.conf --to-stdout <a.bin
  same "unpack --to-stdout from stdin" m/country.conf out

  # diff: what it prints is checked in-process (read_commands_test.cc); here,
  # the statuses of the binary, standard input and diff -u as the oracle.
  printf 'a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n' >m/long1.txt
  printf 'a\nB\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm' >m/long2.txt
  # Two hunks far apart, a line inserted at the start and one deleted.
  seq 1 60 >m/seq1.txt
  { echo 0; seq 1 4; echo five; seq 6 44; seq 46 60; } >m/seq2.txt
  expect "diff: same" 0 diff a.bin a.bin
  expect "diff: usage" 2 diff a.bin
  run diff - - <a.bin
  if [[ $status == 2 ]]; then pass; else fail "diff: stdin twice: exit $status"; fi
  # The unified diff agrees with diff -u on the hunks.
  local from to
  for from in long1 long2 seq1 seq2; do
    case $from in
      long1) to=long2 ;; long2) to=long1 ;; seq1) to=seq2 ;; seq2) to=seq1 ;;
    esac
    printf '{"configFiles": [{"name": "t", "contentFile": "%s.txt"}]}' "$from" >m/l1.json
    printf '{"configFiles": [{"name": "t", "contentFile": "%s.txt"}]}' "$to" >m/l2.json
    expect "unified $from: pack" 0 pack m/l1.json -o l1.bin --force
    expect "unified $to: pack" 0 pack m/l2.json -o l2.bin --force
    expect "unified $from $to: diff" 1 diff l1.bin l2.bin
    sed -n '/^@@/,$p' out >ours.txt
    diff -u "m/$from.txt" "m/$to.txt" | sed -n '/^@@/,$p' >theirs.txt
    same "unified $from $to: as diff -u" theirs.txt ours.txt
  done
  run check - - <a.bin
  if [[ $status == 2 ]]; then pass; else fail "check: stdin twice: exit $status"; fi
  err_has "check: stdin twice" "fwconfig check: standard input ('-') given twice; it can be read only once"
  # On standard input, content files are named from the current directory.
  (cd m && "${emulator[@]}" "$fwconfig" check - <a.json >../out 2>../err)
  status=$?
  if [[ $status == 0 ]]; then pass; else fail "manifest on stdin to check: exit $status"; fi
  out_has "manifest on stdin to check" '<stdin>: configFiles[1] "wifi/cal.bin": 4 bytes, binary'
  out_has "manifest on stdin to check" "<stdin>: valid manifest (packs into "
  local command
  for command in list diff; do
    expect "$command --help" 0 "$command" --help
    out_has "$command --help" "Usage: fwconfig $command"
  done
}

# ------------------------------------------- text that is not plain text --
# Controls (C0, DEL, C1), format characters and line and paragraph
# separators in names and values: escaped wherever they are printed,
# refused or reported wherever a name becomes a file.
group_plaintext() {
  mkdir -p m
  # U+009B (CSI), U+202E (right-to-left override), U+2066/U+2069 (an
  # isolate), U+200B (zero width), U+FEFF (BOM), U+2028 (line separator).
  printf '%s' '{"configName": "eu\u2066x\u2069", "configFiles": [
    {"name": "a\u009b31m", "content": "c1"},
    {"name": "report\u202etxt.exe", "content": "rlo"},
    {"name": "zero\u200bwidth", "content": "zw"},
    {"name": "\ufeffbom", "content": "bom"},
    {"name": "line\u2028sep", "content": "ls"},
    {"name": "del\u007f", "content": "del\u202e\n"}]}' >m/np.json
  expect "pack" 0 pack m/np.json -o np.bin
  err_has "pack warns: C1" 'm/np.json: configFiles[0]: warning: name "a\u009b31m" contains a control character (U+009B)'
  err_has "pack warns: bidi" 'm/np.json: configFiles[1]: warning: name "report\u202etxt.exe" contains U+202E'
  err_has "pack warns: DEL" 'm/np.json: configFiles[5]: warning: name "del\x7f" contains a control character (U+007F)'

  # unpack refuses controls, with or without --force, writing nothing.
  expect "unpack" 1 unpack np.bin -d np.dir
  err_is "unpack" 'np.bin: configFiles[0]: cannot unpack: name "a\u009b31m" contains a control character (U+009B) (and 5 more problems)'
  absent "unpack: nothing written" np.dir
  expect "unpack --force: controls" 1 unpack np.bin -d np.dir --force
  err_has "unpack --force: still refuses C1" 'name "a\u009b31m" contains a control character (U+009B) (and 1 more problem)'
  absent "unpack --force: nothing written" np.dir
  # Format characters alone are refused unless --force.
  expect "format names" 0 unpack np.bin "report"$'\xe2\x80\xae'"txt.exe" $'\xef\xbb\xbf'"bom" -d fmt.dir --force
  if [[ -f fmt.dir/report$'\xe2\x80\xae'txt.exe && -f fmt.dir/$'\xef\xbb\xbf'bom ]]; then pass; else fail "format names: not written with --force"; fi
  expect "format names without --force" 1 unpack np.bin "zero"$'\xe2\x80\x8b'"width" -d fmt2.dir
  err_has "format names without --force" 'configFiles[2]: cannot unpack: name "zero\u200bwidth" contains U+200B'
  absent "format names without --force: nothing written" fmt2.dir

  # A NUL in a path from the manifest is refused, naming the field.
  printf 'ok' >m/ok.txt
  printf 'other' >"m/ok.txt.other"
  printf '%s' '{"configFiles": [{"name": "x", "contentFile": "ok.txt\u0000.other"}]}' >m/nul.json
  expect "NUL in contentFile" 1 pack m/nul.json -o nul.bin
  err_is "NUL in contentFile" 'm/nul.json: configFiles[0].contentFile: "ok.txt\x00.other" contains a NUL byte, which no file name can hold'
  absent "NUL in contentFile: nothing written" nul.bin
}

# ------------------------------------------------- a directory that moves --
# unpack --force while another process keeps swapping a subdirectory of
# DIR for a symbolic link: whatever each run reports, no old file that it
# moved aside is left behind, and nothing is written outside DIR.
group_racing() {
  mkdir -p m outside
  local i entries=()
  for i in $(seq 1 40); do entries+=("{\"name\": \"sub/f$i\", \"content\": \"new\"}"); done
  (IFS=,; printf '{"configFiles": [%s]}' "${entries[*]}") >m/new.json
  expect "pack" 0 pack m/new.json -o new.bin
  local tries=20 left=0
  while ((tries-- > 0)); do
    rm -rf D
    run unpack new.bin -d D
    (
      for i in $(seq 1 30); do
        mv D/sub D/sub.real 2>/dev/null && ln -s ../outside D/sub 2>/dev/null
        rm -f D/sub 2>/dev/null
        mv D/sub.real D/sub 2>/dev/null
      done
    ) &
    run unpack new.bin -d D --force
    wait
    left=$((left + $(find D -name '.fwconfig-*' | wc -l)))
  done
  if [[ $left == 0 ]]; then pass; else fail "$left moved-aside files left behind in 20 runs"; fi
  empty_dir "nothing written outside DIR" outside
}

case $group in
  roundtrip | errors | unpack | inspect | hostile | atomic | agree | everyday | plaintext | racing) "group_$group" ;;
  *)
    echo "unknown group $group" >&2
    exit 2
    ;;
esac

echo "$group: $passed passed, $failed failed"
[[ $failed == 0 ]]
