#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# (Re)creates the seed corpora under fuzz/corpus/<target>/. Well-formed seeds
# are encoded by protoc from text, independently of the library; malformed
# ones are written byte by byte. Run from anywhere; needs protoc.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$root/fuzz/corpus
package=com.vantor.wireless.pellmar.tirel.wifi

# enc <target> <seed> <type> <text>: protoc's encoding of the text record.
enc() {
  protoc --encode="$package.$3" -I"$root/schema" \
    "$root/schema/wifi_firmware_config_info.proto" <<<"$4" >"$corpus/$1/$2"
}
# raw <target> <seed> <printf format> [args]: bytes as written.
raw() {
  local target=$1 seed=$2
  shift 2
  # shellcheck disable=SC2059  # the format is the seed's bytes
  printf "$@" >"$corpus/$target/$seed"
}
# times <n> <text>: the text n times.
times() { local i; for ((i = 0; i < $1; ++i)); do printf '%s' "$2"; done; }

rm -rf "$corpus"
mkdir -p "$corpus"/{firmware_config_info,firmware_version_list,config_file,wire_reader}

# ------------------------------------------------------ FirmwareConfigInfo --
t=firmware_config_info
raw $t empty ''
enc $t all_fields FirmwareConfigInfo 'config_version: 7 config_name: "wifi-fw"
  vendor_firmware_versions { versions: "1.2.3" versions: "" }
  release_type: OTA enabling_method: RESET_WIFI
  config_files { name: "a.ini" content: "k=v" } config_files { }'
enc $t defaults_present FirmwareConfigInfo 'config_version: 0 config_name: ""
  vendor_firmware_versions { } release_type: PRODUCT
  enabling_method: UNSPECIFIED'
enc $t negative_version FirmwareConfigInfo 'config_version: -1'
enc $t long_strings FirmwareConfigInfo "config_name: \"$(times 200 n)\"
  vendor_firmware_versions { versions: \"$(times 128 v)\" }
  config_files { name: \"$(times 127 f)\" content: \"$(times 20000 c)\" }"
enc $t many_files FirmwareConfigInfo "$(times 500 'config_files { } ')"
enc $t many_versions FirmwareConfigInfo \
  "vendor_firmware_versions { $(times 1000 'versions: "x" ') }"
raw $t fields_reversed '\x32\x00\x28\x01\x20\x01\x1a\x00\x12\x01a\x08\x05'
raw $t repeated_scalars '\x08\x01\x08\x02\x12\x01a\x12\x02bc'
raw $t nested_merge '\x1a\x03\x0a\x01a\x1a\x03\x0a\x01b'
raw $t two_byte_key '\x88\x00\x05\x92\x00\x01a'
raw $t enum_out_of_range '\x20\x02\x28\x03\x32\x00'
raw $t enum_high_bits '\x20\x81\x80\x80\x80\x10\x28\x82\x80\x80\x80\x10'
raw $t enum_negative '\x28\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01'
raw $t enum_long_form '\x28\x83\x00\x20\x81\x80\x00'
raw $t version_five_bytes '\x08\xff\xff\xff\xff\x0f'
raw $t wrong_wire_types '\x10\x05\x0d\x01\x02\x03\x04\x19\x01\x02\x03\x04\x05\x06\x07\x08'
raw $t unknown_every_wire_type \
  '\x78\x01\x81\x01\x01\x02\x03\x04\x05\x06\x07\x08\x8a\x01\x02hi\x93\x01\x08\x01\x94\x01\x9d\x01\x01\x02\x03\x04'
raw $t unknown_in_files '\x32\x04\x38\x01\x0a\x00\x32\x02\x18\x01'
raw $t files_after_unknown '\x32\x00\x38\x01\x32\x00'
raw $t nested_groups "\\x93\\x01$(times 50 '\x9b\x01')$(times 50 '\x9c\x01')\\x94\\x01"
# Malformed.
raw $t truncated_varint '\x08\xff'
raw $t overlong_varint '\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01'
raw $t overlong_key '\xff\xff\xff\xff\xff\xff\x01'
raw $t truncated_length '\x12\x05a'
raw $t truncated_nested '\x32\x05\x0a\x10a'
raw $t nested_past_parent '\x1a\x02\x0a\x05abcde'
raw $t huge_length_string '\x12\xff\xff\xff\xff\x07a'
raw $t negative_length '\x12\xff\xff\xff\xff\x0fa'
raw $t huge_length_nested '\x32\xff\xff\xff\x7f\x0a\x00'
raw $t huge_length_unknown '\x8a\x01\xff\xff\xff\xff\x07'
raw $t lying_content_in_lying_file '\x32\xe0\xff\xff\xff\x07\x12\x80\x80\xfc\xff\x07\x78'
raw $t key_zero '\x08\x01\x00\x08\x02'
raw $t end_group '\x08\x01\x0c'
raw $t end_group_in_file '\x32\x01\x0c'
raw $t field_number_zero '\x02\x00'
raw $t wire_types_six_seven '\x0e\x0f'
raw $t unterminated_group '\x93\x01\x08\x01'
raw $t mismatched_group '\x93\x01\x9c\x01'
raw $t deep_groups "$(times 200 '\x9b\x01')$(times 200 '\x9c\x01')"
raw $t truncated_fixed64 '\x81\x01\x01\x02\x03'
raw $t truncated_after_files "$(times 40 '\x32\x00')\\x32"

# ---------------------------------------------------- FirmwareVersionList --
t=firmware_version_list
raw $t empty ''
enc $t two_versions FirmwareVersionList 'versions: "a" versions: ""'
enc $t long_versions FirmwareVersionList \
  "versions: \"$(times 127 a)\" versions: \"$(times 128 b)\" versions: \"$(times 5000 c)\""
enc $t many_versions FirmwareVersionList "$(times 2000 'versions: "1.0" ')"
raw $t wrong_wire_type '\x08\x01\x0a\x01b'
raw $t unknown_after '\x10\x05\x0a\x01b'
raw $t two_byte_key '\x8a\x00\x01a'
raw $t unknown_group '\x13\x0a\x01a\x14\x0a\x01b'
raw $t truncated_length '\x0a\x05ab'
raw $t huge_length '\x0a\xff\xff\xff\xff\x07'
raw $t negative_length '\x0a\xff\xff\xff\xff\x0f'
raw $t overlong_key '\x8a\x80\x80\x80\x80\x80\x01'
raw $t key_zero '\x0a\x01a\x00\x0a\x01b'
raw $t end_group '\x0c'
raw $t truncated_in_run "$(times 30 '\x0a\x01v')\\x0a\\x02v"

# ------------------------------------------------------------- ConfigFile --
t=config_file
raw $t empty ''
enc $t both_fields ConfigFile 'name: "modem.cfg" content: "reset=1\n"'
enc $t empty_strings ConfigFile 'name: "" content: ""'
enc $t long_content ConfigFile "name: \"$(times 300 n)\" content: \"$(times 30000 c)\""
raw $t repeated_fields '\x0a\x01a\x0a\x02bc\x12\x01x\x12\x00'
raw $t reversed '\x12\x01x\x0a\x01a'
raw $t wrong_wire_types '\x08\x01\x10\x02\x0d\x01\x02\x03\x04'
raw $t unknown_fields '\x18\x01\x22\x02hi\x2b\x08\x01\x2c'
raw $t truncated_name '\x0a\x03ab'
raw $t truncated_content '\x0a\x01a\x12\x7f'
raw $t huge_length '\x12\xff\xff\xff\xff\x07'
raw $t negative_length '\x0a\x80\x80\x80\x80\x08'
raw $t key_zero '\x0a\x01a\x00'
raw $t end_group '\x12\x01x\x0c'
raw $t unterminated_group '\x1b\x0a\x01a'

# ------------------------------------------------ fwconfig's wire reader --
t=wire_reader
raw $t every_wire_type \
  '\x08\x96\x01\x11\x01\x02\x03\x04\x05\x06\x07\x08\x1a\x02hi\x23\x08\x01\x24\x2d\x01\x00\x00\x00'
raw $t groups '\x0b\x0b\x0b\x0c\x0c\x0c'
# A key in three bytes, the last of them zero (overlong), then an end-group.
raw $t overlong_key '\x80\xff\x00\x0c'
raw $t zero_padding '\x08\x01\x00\x00'

# ------------------------------------------------------------- parse paths --
# The fast-path target parses every input as each record kind: every seed of
# the three record targets.
mkdir -p "$corpus/parse_paths"
for t in firmware_config_info firmware_version_list config_file; do
  for seed in "$corpus/$t"/*; do
    cp "$seed" "$corpus/parse_paths/${t}.$(basename "$seed")"
  done
done
