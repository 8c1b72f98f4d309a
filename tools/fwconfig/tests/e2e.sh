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

  # Blobs that do not parse name the file and say why, on one line; show,
  # check and unpack all refuse them.
  printf '\x08\x01\x12\x05ab' >truncated.bin
  printf '\x08\x01\x32\x02\x0a\x00\x00\x00\x00\x00' >padded.bin
  printf '\x08\x01\xff\xff\xff\xff\xff\xff' >ffpadded.bin
  printf '\x08\x01\x32\x03\x0a\x05a' >nested.bin
  printf '\x0c' >endgroup.bin
  local blob
  for blob in truncated padded ffpadded nested endgroup; do
    expect "$blob: show" 1 show $blob.bin
    err_has "$blob: show" "fwconfig: $blob.bin: not a valid configuration: "
    one_line_err "$blob: show"
    expect "$blob: check" 1 check $blob.bin
    expect "$blob: unpack" 1 unpack $blob.bin -d $blob.dir
    absent "$blob: unpack writes nothing" $blob.dir
  done
  expect truncated 1 show truncated.bin
  err_is truncated "truncated.bin: not a valid configuration: truncated: the field at offset 2 is cut short by the end of the data"
  expect padded 1 show padded.bin
  err_is padded "padded.bin: not a valid configuration: trailing garbage: 4 bytes at offset 6 after a valid configuration (zero padding), starting with a zero key"
  expect "0xff padding" 1 check ffpadded.bin
  out_has "0xff padding" "ffpadded.bin: not a valid configuration: trailing garbage: 6 bytes at offset 2 after a valid configuration (0xff padding)"
  expect "nested" 1 show nested.bin
  err_is nested "nested.bin: not a valid configuration: configFiles[0] at offset 2: a field cut short by the end of the data at offset 4"
  expect "missing blob" 1 show nope.bin
  err_is "missing blob" "nope.bin: no such file"

  # Outputs: no clobbering without --force, nothing half-written, no stray
  # temporary file.
  mkdir -p outdir
  echo '{"configVersion": 1}' >m/one.json
  echo '{"configVersion": 2}' >m/two.json
  expect "pack one" 0 pack m/one.json -o outdir/blob.bin
  cp outdir/blob.bin one.bin
  expect "no clobber" 1 pack m/two.json -o outdir/blob.bin
  err_is "no clobber" "outdir/blob.bin: exists (use --force to replace it)"
  same "no clobber keeps the blob" one.bin outdir/blob.bin
  printf '{"configVersion": "x"}' >m/bad.json
  expect "bad manifest keeps the blob" 1 pack m/bad.json -o outdir/blob.bin --force
  same "bad manifest keeps the blob" one.bin outdir/blob.bin
  expect "--force replaces" 0 pack m/two.json -o outdir/blob.bin --force
  bytes_are "--force replaces" outdir/blob.bin "08 02"
  rm outdir/blob.bin
  empty_dir "no temporary files" outdir
  expect "unwritable directory" 1 pack m/one.json -o no/such/dir/blob.bin
  err_is "unwritable directory" "no/such/dir/blob.bin: cannot write: No such file or directory"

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

# --------------------------------------------------------- unpack safety --
group_unpack() {
  mkdir -p m outside
  # hostile NAME_JSON MESSAGE: a blob whose second config file has the name
  # NAME_JSON (a JSON member) is refused with MESSAGE, and nothing is written.
  hostile() {
    local name=$1 member=$2 want=$3
    printf '{"configFiles": [{"name": "ok.txt", "content": "x"}, {%s, "content": "y"}]}' "$member" >m/h.json
    expect "$name: pack" 0 pack m/h.json -o h.bin --force
    if [[ $want != *manifest* ]]; then
      err_is "$name: pack warns" "m/h.json: configFiles[1]: warning: $want"
    fi
    expect "$name: unpack" 1 unpack h.bin -d h.dir
    err_is "$name" "h.bin: configFiles[1]: cannot unpack: $want"
    absent "$name: nothing written" h.dir
    expect "$name: check" 0 check h.bin
    out_has "$name: check" "h.bin: configFiles[1]: $want"
  }
  hostile "empty" '"name": ""' 'name "" is empty'
  hostile "absolute" '"name": "/etc/passwd"' 'name "/etc/passwd" is absolute'
  hostile "dot-dot" '"name": "../escape"' "name \"../escape\" contains a '..' component"
  hostile "inner dot-dot" '"name": "a/../../escape"' "name \"a/../../escape\" contains a '..' component"
  hostile "dot" '"name": "./ok.txt"' "name \"./ok.txt\" contains a '.' component"
  hostile "empty component" '"name": "a//b"' 'name "a//b" contains an empty component'
  hostile "trailing slash" '"name": "dir/"' "name \"dir/\" ends with '/'"
  hostile "NUL" '"name": "a\u0000b"' 'name "a\x00b" contains a NUL byte'
  hostile "control character" '"name": "a\nb"' 'name "a\nb" contains a control character (U+000A)'
  hostile "not UTF-8" '"nameBase64": "/w=="' 'name "\xff" is not valid UTF-8'
  hostile "no name" '"name": null' 'has no name'
  hostile "twice" '"name": "ok.txt"' 'name "ok.txt" is also used by configFiles[0]'
  hostile "file as directory" '"name": "ok.txt/x"' 'name "ok.txt/x" needs directory "ok.txt", which is a file of configFiles[0]'
  hostile "manifest" '"name": "manifest.json"' 'name "manifest.json" is also used by the manifest (choose another name with --manifest)'

  # A config file may be called manifest.json when the manifest is not.
  expect "--manifest: unpack" 0 unpack h.bin -d named.dir --manifest index.json
  expect "--manifest: pack" 0 pack named.dir/index.json -o named.bin
  same "--manifest: round trip" h.bin named.bin

  # A symbolic link planted in the directory is never followed.
  printf '{"configFiles": [{"name": "sub/x", "content": "evil"}]}' >m/link.json
  expect "link: pack" 0 pack m/link.json -o link.bin
  mkdir -p linked.dir
  ln -s "$work/outside" linked.dir/sub
  expect "link in path" 1 unpack link.bin -d linked.dir --force
  err_is "link in path" "link.bin: configFiles[0]: linked.dir/sub: refusing to follow a symbolic link"
  empty_dir "link in path: outside untouched" outside

  printf '{"configFiles": [{"name": "x", "content": "evil"}]}' >m/leaf.json
  expect "leaf link: pack" 0 pack m/leaf.json -o leaf.bin
  mkdir -p leaf.dir
  ln -s "$work/outside/target" leaf.dir/x
  expect "leaf link without --force" 1 unpack leaf.bin -d leaf.dir
  err_is "leaf link without --force" "leaf.bin: configFiles[0]: leaf.dir/x: exists (use --force to replace it)"
  expect "leaf link with --force" 0 unpack leaf.bin -d leaf.dir --force
  empty_dir "leaf link: outside untouched" outside
  if [[ -f leaf.dir/x && ! -L leaf.dir/x && $(cat leaf.dir/x) == evil ]]; then pass; else fail "leaf link: not replaced by a file"; fi

  # Existing files stay unless --force, and a refusal writes nothing at all.
  printf '{"configFiles": [{"name": "a", "content": "new a"}, {"name": "b", "content": "new b"}]}' >m/two.json
  expect "existing: pack" 0 pack m/two.json -o two.bin
  mkdir -p existing.dir
  echo "old b" >existing.dir/b
  expect "existing file" 1 unpack two.bin -d existing.dir
  err_is "existing file" "two.bin: configFiles[1]: existing.dir/b: exists (use --force to replace it)"
  absent "existing file: nothing written" existing.dir/a
  if [[ $(cat existing.dir/b) == "old b" ]]; then pass; else fail "existing file: b changed"; fi
  echo '{}' >existing.dir/manifest.json
  rm existing.dir/b
  expect "existing manifest" 1 unpack two.bin -d existing.dir
  err_is "existing manifest" "two.bin: existing.dir/manifest.json: exists (use --force to replace it)"
  expect "existing with --force" 0 unpack two.bin -d existing.dir --force -v
  out_has "--verbose lists files" "manifest.json"
  if [[ $(cat existing.dir/a) == "new a" && $(cat existing.dir/b) == "new b" ]]; then pass; else fail "--force: files not written"; fi
  if [[ -z $(find existing.dir -name '.fwconfig-*') ]]; then pass; else fail "temporary files left"; fi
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
  expect "odd: show" 0 show odd.bin
  out_has "odd: show" "configVersion: 3"
  out_lacks "odd: no release type" "releaseType: "
  out_has "odd: show" "unknown field 4 (releaseType), varint: 07 (= 7), out of range"
  out_has "odd: show" "unknown field 5 (enablingMethod), varint: ff ff ff ff ff ff ff ff ff 01 (= -1), out of range"
  out_has "odd: show" "unknown field 15, varint: 05 (= 5)"
  out_has "odd: show" "unknown field 16, len, 3 bytes: 61 62 63"
  out_has "odd: show" "unknown field 17, fixed32: 01 00 00 00 (= 1)"
  out_has "odd: show" "unknown field 18, fixed64: 02 00 00 00 00 00 00 00 (= 2)"
  out_has "odd: show" "unknown field 19, group, 2 bytes: 08 01"
  out_has "odd: show" "unknown field 2 (configName), varint: 05 (= 5)"
  out_has "odd: show versions' unknown" "  unknown field 4, varint: 02 (= 2)"
  out_has "odd: show file's unknown" "    unknown field 3, varint: 05 (= 5)"

  expect "odd: check" 0 check odd.bin
  out_has "odd: check" "odd.bin: releaseType: value 7 is out of range, kept as an unknown field"
  out_has "odd: check" "odd.bin: enablingMethod: value -1 is out of range, kept as an unknown field"
  out_has "odd: check" "odd.bin: unknown field 15 (varint)"
  out_has "odd: check" "odd.bin: unknown field 19 (group)"
  out_has "odd: check" "odd.bin: unknown field 2 (varint): the wire type does not match configName"
  out_has "odd: check" "odd.bin: vendorFirmwareVersions: unknown field 4 (varint)"
  out_has "odd: check" "odd.bin: configFiles[0]: unknown field 3 (varint)"
  out_has "odd: check" 'odd.bin: configFiles[1]: name "a" is also used by configFiles[0]'
  out_has "odd: check" "odd.bin: not in canonical form"
  out_has "odd: check" "odd.bin: valid configuration (74 bytes, 2 config files), 13 findings"
  expect "odd: check --strict" 1 check --strict odd.bin

  # Unknown fields survive show --json and pack, in canonical order.
  printf '%b' '\x08\x03' '\x1a\x05\x0a\x01v\x18\x01' '\x32\x05\x0a\x01a\x18\x05' '\x20\x07\x78\x05' >unknown.bin
  expect "unknown: check" 0 check unknown.bin
  out_lacks "unknown: canonical" "canonical"
  expect "unknown: show --json" 0 show unknown.bin --json
  out_has "unknown: kept" '"unknownFieldsBase64": "IAd4BQ=="'
  cp out unknown.json
  expect "unknown: pack" 0 pack unknown.json -o unknown.repacked.bin
  same "unknown: show --json, pack" unknown.bin unknown.repacked.bin

  # Out of canonical order: still shown, with a warning for the JSON.
  printf '%b' '\x20\x01' '\x08\x03' >reordered.bin
  expect "reordered: show --json" 0 show reordered.bin --json
  err_is "reordered: warning" "reordered.bin: warning: not in canonical form; packing its manifest gives other bytes with the same content"
  expect "reordered: check" 0 check reordered.bin
  out_has "reordered: check" "not in canonical form: fields out of order, repeated or not minimally encoded, so a repack differs from offset 0 on"

  # A clean blob has nothing to report, also with --strict.
  printf '%b' '\x08\x03' '\x32\x06\x0a\x01a\x12\x01x' >clean.bin
  expect "clean: check" 0 check --strict clean.bin
  if [[ $(cat out) == "clean.bin: valid configuration (10 bytes, 1 config file)" ]]; then pass; else fail "clean: check says '$(cat out)'"; fi
  : >empty.bin
  expect "empty: check" 0 check empty.bin
  out_has "empty: check" "empty.bin: holds no fields"

  # Several blobs: each reported, the bad one fails the run.
  printf '\x08' >bad.bin
  expect "several" 1 check clean.bin bad.bin odd.bin
  out_has "several: first" "clean.bin: valid configuration"
  out_has "several: last" "odd.bin: valid configuration"
  out_has "several: bad" "bad.bin: not a valid configuration"

  # Long values are shortened with their size; --full shows them whole.
  local long
  long=$(printf 'line%03d\\n' $(seq 1 40))
  printf '{"configFiles": [{"name": "long.txt", "content": "%s"}, {"name": "bin", "contentBase64": "AAECAwQFBgcICQoLDA0ODxAREhM="}, {"name": "\\u001b[31mred"}]}' \
    "$long" >long.json
  expect "long: pack" 0 pack long.json -o long.bin
  expect "long: show" 0 show long.bin
  out_has "long: size" 'content: 320 bytes, text: "line001\nline002\n'
  out_has "long: shortened" '"...'
  out_lacks "long: shortened" 'line040'
  out_has "long: binary" "content: 20 bytes, binary: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f ..."
  out_has "long: escaped name" 'name: "\x1b[31mred"'
  if grep -q $'\x1b' out; then fail "long: raw escape character on the terminal"; else pass; fi
  expect "long: show --full" 0 show --full long.bin
  out_has "long: --full text" 'line040\n"'
  out_has "long: --full binary" "000010  10 11 12 13"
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

  # A missing parent is an error, not created.
  expect "missing parent" 1 unpack a.bin -d missing/a/b
  err_is "missing parent" "missing/a: no such directory (unpack creates DIR, not its parents)"
  absent "missing parent: nothing created" missing

  # A refused name and an existing file leave DIR as it was.
  expect "A: unpack" 0 unpack a.bin -d u
  snapshot u >u.before
  expect "without --force" 1 unpack b.bin -d u
  snapshot u >u.after
  same "without --force: DIR as it was" u.before u.after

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

  # --force over A gives B's files and keeps what B does not name.
  echo keep >u/other
  expect "--force" 0 unpack b.bin -d u --force
  if [[ $(cat u/f1) == b1 && $(cat u/new/f4) == b4 && $(cat u/other) == keep ]]; then pass; else fail "--force: files not as expected"; fi
  expect "--force: pack again" 0 pack u/manifest.json -o b2.bin
  same "--force: round trip" b.bin b2.bin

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
  for signal in TERM INT HUP; do
    for delay in 0.1 0.4; do
      rm -rf kill/*
      (ulimit -n 80 && exec "${emulator[@]}" "$fwconfig" unpack named.bin -d kill/dir) 2>/dev/null &
      sleep $delay
      kill -s $signal $! 2>/dev/null
      wait $! 2>/dev/null
      if [[ -z $(find kill -name '.fwconfig-*') ]]; then pass; else fail "named, SIG$signal after ${delay}s: left $(find kill -name '.fwconfig-*' | head -3)"; fi
      if [[ ! -e kill/dir ]] || [[ -f kill/dir/manifest.json ]]; then pass; else fail "named, SIG$signal after ${delay}s: partial unpack"; fi
    done
  done
  rm -f m/huge.bin huge.bin m/two-mb.bin named.bin
}

# ------------------------------------- pack and check agree on the bytes --
group_agree() {
  # Each value as the unknown fields of the top level, the version list and
  # the first config file: pack either refuses it, naming the JSON path, or
  # writes a blob that check accepts as canonical and that show --json and
  # pack give back byte for byte. The library decides which.
  groups() { python3 -c "import base64,sys; n=int(sys.argv[1]); print(base64.b64encode(b'\x0b'*n+b'\x0c'*n).decode())" "$1"; }
  local values=(
    "eAU="          # field 15, varint 5
    "ggEDYWJj"      # field 16, len "abc"
    "CAE="          # field 1: a field the top level stores
    "IAc="          # field 4 = 7: an out-of-range release type at the top
    "gP8ADA=="      # overlong key
    "eIAA"          # field 15, overlong varint
    "AA=="          # a zero key
    "DA=="          # an end-group key
    "eg=="          # field 15 cut short
    "Bw=="          # field 0, wire type 7
    "CwwM"          # a group closed twice
    "$(groups 99)"  # 99 nested groups
    "$(groups 100)" # 100: the limit at the top level, one too many inside
    "$(groups 101)" # 101: too deep anywhere
  )
  local where value json i=0 path
  for where in top list file; do
    for value in "${values[@]}"; do
      i=$((i + 1))
      case $where in
        top) json="{\"unknownFieldsBase64\": \"$value\"}"; path=unknownFieldsBase64 ;;
        list) json="{\"vendorFirmwareVersions\": {\"unknownFieldsBase64\": \"$value\"}}"; path=vendorFirmwareVersions.unknownFieldsBase64 ;;
        file) json="{\"configFiles\": [{\"name\": \"n\", \"unknownFieldsBase64\": \"$value\"}]}"; path='configFiles[0].unknownFieldsBase64' ;;
      esac
      echo "$json" >u$i.json
      run pack u$i.json -o u$i.bin
      local what="$where ${value:0:12}"
      if [[ $status == 1 ]]; then
        err_has "$what: refusal names the path" "u$i.json: $path: "
        one_line_err "$what"
        absent "$what: no blob" u$i.bin
        continue
      fi
      if [[ $status != 0 ]]; then fail "$what: pack exit $status"; continue; fi
      expect "$what: check" 0 check u$i.bin
      out_lacks "$what: canonical" "canonical"
      out_lacks "$what: well-formed" "malformed"
      expect "$what: show --json" 0 show u$i.bin --json
      cp out u$i.again.json
      expect "$what: pack again" 0 pack u$i.again.json -o u$i.again.bin
      same "$what: same bytes" u$i.bin u$i.again.bin
    done
  done
  # Which of them the library keeps is fixed by the runtime; pin the ones
  # the tool once got wrong.
  for i in 1 2 4 12 13; do
    if [[ -f u$i.bin ]]; then pass; else fail "top value $i: refused"; fi
  done
  for i in 3 5 6 7 8 9 10 11 14; do absent "top value $i: refused" u$i.bin; done
  absent "100 nested groups in a config file: refused" u41.bin
  if [[ -f u40.bin ]]; then pass; else fail "99 nested groups in a config file: refused"; fi
  run pack u5.json -o x.bin
  err_is "overlong key" "u5.json: unknownFieldsBase64: field 2032 (varint) at offset 0 would be parsed back as other bytes (80 7f 0c): not minimally encoded"
  run pack u41.json -o x.bin
  err_is "100 nested groups in a config file" "u41.json: configFiles[0].unknownFieldsBase64: expected whole wire-format fields, found groups nested too deep at offset 0"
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

  # list: names in blob order, odd names quoted; -l adds size and kind.
  expect "list" 0 list a.bin
  if [[ $(cat out) == $'country.conf\nwifi/cal.bin\nold.txt\n"a\\nb"\nbare' ]]; then pass; else fail "list: got '$(cat out)'"; fi
  expect "list -l" 0 list -l a.bin
  out_has "list -l: text" "           9 text   country.conf"
  out_has "list -l: binary" "           4 binary wifi/cal.bin"
  out_has "list -l: no content" "           - none   bare"
  run list - <a.bin
  if [[ $status == 0 && $(wc -l <out) == 5 ]]; then pass; else fail "list from stdin"; fi

  # Extracting: one file, several, to standard output.
  expect "unpack one" 0 unpack a.bin wifi/cal.bin -d one.dir
  same "unpack one: content" m/cal.bin one.dir/wifi/cal.bin
  if [[ $(cd one.dir && find . -type f) == ./wifi/cal.bin ]]; then pass; else fail "unpack one: other files written: $(cd one.dir && find . -type f)"; fi
  expect "unpack several" 0 unpack a.bin old.txt country.conf -d two.dir -v
  if [[ $(cat out) == $'old.txt\ncountry.conf' ]]; then pass; else fail "unpack several: -v lists '$(cat out)'"; fi
  same "unpack several: content" m/country.conf two.dir/country.conf
  absent "unpack several: no manifest" two.dir/manifest.json
  expect "unpack -O" 0 unpack a.bin wifi/cal.bin -O
  same "unpack -O: binary-safe" m/cal.bin out
  run unpack - country.conf --to-stdout <a.bin
  same "unpack --to-stdout from stdin" m/country.conf out
  expect "unpack a missing name" 1 unpack a.bin nope -d none.dir
  err_is "unpack a missing name" 'a.bin: "nope": no such config file'
  absent "unpack a missing name: nothing written" none.dir
  expect "unpack a name without content" 1 unpack a.bin bare -O
  err_is "unpack a name without content" 'a.bin: configFiles[4]: "bare" has no content'
  expect "-O needs one name" 2 unpack a.bin -O
  expect "-O with two names" 2 unpack a.bin old.txt country.conf -O
  expect "-O and -d" 2 unpack a.bin old.txt -O -d x.dir
  expect "-d -" 2 unpack a.bin -d -
  err_has "-d -" "fwconfig unpack: -d - would make a directory named '-'; use -O NAME for standard output"
  absent "-d -: no directory named -" ./-
  printf '{"configFiles": [{"name": "d", "content": "1"}, {"name": "d", "content": "2"}]}' >m/dup.json
  pack_ok "dup" m/dup.json dup.bin
  expect "unpack an ambiguous name" 1 unpack dup.bin d -O
  err_is "unpack an ambiguous name" 'dup.bin: "d": used by configFiles[0] and configFiles[1]; cannot tell which'

  # diff: the same record, the same record in other bytes, and each kind of
  # difference, with diff's exit statuses.
  expect "diff: same" 0 diff a.bin a.bin
  if [[ ! -s out ]]; then pass; else fail "diff: same prints '$(cat out)'"; fi
  printf '%b' '\x12\x02eu' '\x08\x03' >r1.bin
  printf '%b' '\x08\x03' '\x12\x02eu' >r2.bin
  expect "diff: reordered bytes" 0 diff r1.bin r2.bin
  if [[ $(cat out) == "r1.bin and r2.bin hold the same configuration in different bytes (field order or encoding)" ]]; then pass; else fail "diff: reordered says '$(cat out)'"; fi
  expect "diff --json: reordered" 0 diff --json r1.bin r2.bin
  out_has "diff --json: same" '"same": true'
  out_has "diff --json: other bytes" '"sameBytes": false'
  printf 'a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n' >m/long1.txt
  printf 'a\nB\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm' >m/long2.txt
  # Two hunks far apart, a line inserted at the start and one deleted.
  seq 1 60 >m/seq1.txt
  { echo 0; seq 1 4; echo five; seq 6 44; seq 46 60; } >m/seq2.txt
  cat >m/b.json <<'EOF'
{"configVersion": 4, "configName": "eu", "enablingMethod": "RESET_WIFI",
 "vendorFirmwareVersions": {"versions": ["1.0", "1.1"]},
 "configFiles": [
   {"name": "wifi/cal.bin", "contentBase64": "AAEFAw=="},
   {"name": "country.conf", "content": "ccode=US\n"},
   {"name": "new.txt", "content": "y"},
   {"name": "a\nb", "content": ""},
   {"name": "bare", "unknownFieldsBase64": "GAU="}
 ],
 "unknownFieldsBase64": "eAU="}
EOF
  pack_ok "b" m/b.json b.bin
  expect "diff: differ" 1 diff a.bin b.bin
  out_has "diff: changed" "configVersion: changed, 3 -> 4"
  out_has "diff: list" 'vendorFirmwareVersions.versions: changed, ["1.0"] -> ["1.0", "1.1"]'
  out_has "diff: removed" "releaseType: removed, PRODUCT"
  out_has "diff: added" "enablingMethod: added, RESET_WIFI"
  out_has "diff: text content" 'configFiles "country.conf": changed, content, 9 bytes -> 9 bytes, text'
  if grep -qzF -- $'--- a.bin country.conf\n+++ b.bin country.conf\n@@ -1 +1 @@\n-ccode=EU\n+ccode=US\n' out; then pass; else fail "diff: unified diff of country.conf"; fi
  out_has "diff: binary content" 'configFiles "wifi/cal.bin": changed, content, 4 bytes -> 4 bytes, binary, first difference at offset 2'
  out_has "diff: file added" 'configFiles "new.txt": added, 1 byte'
  out_has "diff: file removed" 'configFiles "old.txt": removed, 1 byte'
  out_has "diff: order" "configFiles: reordered, the names both hold in another order"
  out_has "diff: unknown fields" "unknownFieldsBase64: added, field 15, varint: 05 (= 5)"
  out_has "diff: a file's unknown fields" 'configFiles "bare".unknownFieldsBase64: added, field 3, varint: 05 (= 5)'
  out_lacks "diff: an unchanged file" '"a\nb"'
  expect "diff --json" 1 diff --json a.bin b.bin
  out_has "diff --json: not same" '"same": false'
  out_has "diff --json: a path" '"path": "configFiles \"new.txt\""'
  if python3 -c 'import json; json.load(open("out"))' 2>/dev/null; then pass; else fail "diff --json: not JSON"; fi
  expect "diff: trouble" 2 diff a.bin nope.bin
  err_is "diff: trouble" "nope.bin: no such file"
  expect "diff: usage" 2 diff a.bin
  run diff - - <a.bin
  if [[ $status == 2 ]]; then pass; else fail "diff: stdin twice: exit $status"; fi
  # Only "the same names" when none was added or removed.
  printf '{"configFiles": [{"name": "x"}, {"name": "y"}]}' >m/xy.json
  printf '{"configFiles": [{"name": "y"}, {"name": "x"}]}' >m/yx.json
  pack_ok "xy" m/xy.json xy.bin
  pack_ok "yx" m/yx.json yx.bin
  expect "diff: swapped" 1 diff xy.bin yx.bin
  if [[ $(cat out) == "configFiles: reordered, the same names in another order" ]]; then pass; else fail "diff: swapped says '$(cat out)'"; fi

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

  # check: every verdict on stdout, failures to run on stderr.
  printf '\x08' >bad.bin
  run check a.bin bad.bin nope.bin
  if [[ $status == 1 ]]; then pass; else fail "check: exit $status"; fi
  out_has "check: valid verdict on stdout" "a.bin: valid configuration"
  out_has "check: invalid verdict on stdout" "bad.bin: not a valid configuration"
  err_is "check: only the unreadable file on stderr" "nope.bin: no such file"
  run check - - <a.bin
  if [[ $status == 2 ]]; then pass; else fail "check: stdin twice: exit $status"; fi
  err_has "check: stdin twice" "fwconfig check: standard input ('-') given twice; it can be read only once"
  # Names that clash on other file systems, and one too long for a path.
  local long_name
  long_name=$(printf 'd%.0s/' $(seq 1 2600))x
  printf '{"configFiles": [{"name": "Readme.txt", "content": "1"}, {"name": "README.TXT", "content": "2"}, {"name": "caf\\u00e9", "content": "3"}, {"name": "cafe\\u0301", "content": "4"}, {"name": "%s", "content": "5"}]}' "$long_name" >m/clash.json
  pack_ok "clash" m/clash.json clash.bin
  err_has "clash: pack warns" "m/clash.json: configFiles[1]: warning: name \"README.TXT\" and configFiles[0]'s \"Readme.txt\" differ only in case"
  expect "clash: check" 0 check clash.bin
  out_has "clash: case" "clash.bin: configFiles[1]: name \"README.TXT\" and configFiles[0]'s \"Readme.txt\" differ only in case: a file system that ignores case keeps one file"
  out_has "clash: normalisation" "clash.bin: configFiles[3]: name \"cafe\\u0301\" and configFiles[2]'s \"caf\\u00e9\" are the same name under Unicode normalisation (NFC/NFD): a file system that normalises names keeps one file"
  out_has "clash: long path" "clash.bin: configFiles[4]: name is 5201 bytes long, more than the 4096 of a path on most systems"
  expect "clash: check --strict" 1 check --strict clash.bin
  # The long name unpacks, and packs again.
  expect "long name: unpack" 0 unpack clash.bin -d clash.dir
  expect "long name: pack again" 0 pack clash.dir/manifest.json -o clash2.bin
  same "long name: round trip" clash.bin clash2.bin

  # A wrong file for a command says what it looks like.
  expect "manifest to show" 1 show m/a.json
  err_is "manifest to show" "m/a.json: this looks like a JSON manifest; did you mean 'fwconfig pack'?"
  expect "manifest to check" 0 check m/a.json
  out_has "manifest to check" "m/a.json: valid manifest (packs into "
  # On standard input, content files are named from the current directory.
  (cd m && "${emulator[@]}" "$fwconfig" check - <a.json >../out 2>../err)
  status=$?
  if [[ $status == 0 ]]; then pass; else fail "manifest on stdin to check: exit $status"; fi
  out_has "manifest on stdin to check" '<stdin>: configFiles[1] "wifi/cal.bin": 4 bytes, binary'
  out_has "manifest on stdin to check" "<stdin>: valid manifest (packs into "
  expect "blob to pack" 1 pack a.bin -o x.bin
  err_is "blob to pack" "a.bin: this looks like a configuration blob; did you mean 'fwconfig show'?"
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

  # No raw character of these reaches standard output.
  local raw
  raw=$'\xc2\x9b|\xe2\x80\xae|\xe2\x81\xa6|\xe2\x81\xa9|\xe2\x80\x8b|\xef\xbb\xbf|\xe2\x80\xa8|\x7f'
  local command
  for command in "list np.bin" "list -l np.bin" "show np.bin" "show --full np.bin" "show --json np.bin" "check np.bin" "diff np.bin clean.bin" "diff --json np.bin clean.bin"; do
    printf '{"configFiles": [{"name": "x", "content": "y"}]}' >m/clean.json
    expect "clean: pack" 0 pack m/clean.json -o clean.bin --force
    # shellcheck disable=SC2086 # the words of the command line
    run $command
    if grep -qaE "$raw" out err; then fail "$command: prints a raw control or format character"; else pass; fi
  done
  expect "list" 0 list np.bin
  out_has "list: C1" '"a\u009b31m"'
  out_has "list: bidi" '"report\u202etxt.exe"'
  out_has "list: BOM" '"\ufeffbom"'
  expect "show" 0 show np.bin
  out_has "show: value" 'configName: "eu\u2066x\u2069"'
  expect "diff" 1 diff np.bin clean.bin
  out_has "diff: name" 'configFiles "line\u2028sep": removed'

  # show --json escapes as \uXXXX: still JSON, and it packs to the same bytes.
  expect "show --json" 0 show --json np.bin
  out_has "show --json: C1" '"name": "a\u009b31m"'
  out_has "show --json: DEL" '"name": "del\u007f"'
  cp out np.json
  expect "show --json: pack" 0 pack np.json -o np2.bin
  same "show --json: same bytes" np.bin np2.bin

  # check reports each name; --strict fails.
  expect "check" 0 check np.bin
  out_has "check: C1" 'np.bin: configFiles[0]: name "a\u009b31m" contains a control character (U+009B)'
  out_has "check: zero width" 'np.bin: configFiles[2]: name "zero\u200bwidth" contains U+200B'
  out_has "check: line separator" 'np.bin: configFiles[4]: name "line\u2028sep" contains U+2028'
  expect "check --strict" 1 check --strict np.bin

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
