// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target for FirmwareConfigInfo, the top-level record that devices
// receive from outside: the shared record properties, merging a record into
// itself, and the two enumerations' functions on values and names taken from
// the same input.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_properties.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using vantor_wifi_fuzz::Require;
using vantor_wifi_fuzz::Write;

// Content in every field, with unknown-field bytes, nested unknown-field
// bytes and strings long enough to own heap storage.
const wifi::FirmwareConfigInfo& Other() {
  // Built on the first call and then shared by every run, so it must stay const. It is never
  // deleted, but the static pointer keeps it reachable.
  static const wifi::FirmwareConfigInfo* const other = [] {
    auto* record = new wifi::FirmwareConfigInfo();
    record->set_config_version(-3);
    record->set_config_name(std::string(40, 'n'));
    auto* versions = record->mutable_vendor_firmware_versions();
    versions->add_versions(std::string(33, 'v'));
    versions->add_versions("");
    versions->mutable_unknown_fields()->append("\x10\x07", 2);
    record->set_release_type(wifi::FirmwareConfigInfo::OTA);
    record->set_enabling_method(wifi::FirmwareConfigInfo::RESET_MODEM);
    for (size_t i = 0; i < 3; ++i) {
      auto* file = record->add_config_files();
      // The names are 20, 21 and 22 characters long, so elements that are lost or change places
      // alter the encoding.
      file->set_name(std::string(20 + i, 'f'));
      file->set_content(std::string(300, 'c'));
      file->mutable_unknown_fields()->append("\x18\x01", 2);
    }
    record->mutable_unknown_fields()->append("\x38\x01", 2);
    return record;
  }();
  return *other;
}

// Merging a record into itself behaves as merging a copy of it.
void CheckSelfMerge(const uint8_t* data, size_t size) {
  // The input is parsed afresh, since CheckRecord returns only a bool. Its size limit, applied
  // earlier, keeps the cast to int in range.
  wifi::FirmwareConfigInfo self;
  if (!self.ParseFromArray(data, static_cast<int>(size))) return;
  wifi::FirmwareConfigInfo expected(self);
  const wifi::FirmwareConfigInfo copy(self);
  expected.MergeFrom(copy);
  // Here source and destination are one object, so the repeated fields grow while they are being
  // read: two config files must become four, not more. The expected result is merged from a
  // separate copy, which cannot change underneath it.
  self.MergeFrom(self);
  Require(Write(self) == Write(expected), "MergeFrom(self) == MergeFrom(copy)");
}

template <typename E>
void CheckEnum(int value, const std::string& text, int count,
               bool (*is_valid)(int), const std::string& (*name)(E),
               bool (*parse)(vantor_wifi_fuzz::pb::ConstStringParam, E*)) {
  // Assumes the valid values run from 0 without gaps: with count 3, 0 to 2 are valid while -1 and
  // 3 are not.
  const bool in_range = value >= 0 && value < count;
  Require(is_valid(value) == in_range, "_IsValid agrees with the range");
  const std::string& value_name = name(static_cast<E>(value));
  Require(value_name.empty() != in_range,
          "_Name is non-empty exactly for valid values");
  if (in_range) {
    // Starts at -1, which is never in range, so a parse that reports success without storing a
    // value is caught.
    E parsed = static_cast<E>(-1);
    Require(parse(value_name, &parsed) && parsed == value,
            "_Parse(_Name(v)) gives v");
  }
  // Lies beyond the last valid value, so any write by a failed parse shows up.
  const E untouched = static_cast<E>(count + 7);
  E parsed = untouched;
  if (parse(text, &parsed)) {
    Require(is_valid(parsed) && name(parsed) == text,
            "a parsed name is the name of a valid value");
  } else {
    Require(parsed == untouched, "a failed _Parse leaves the output alone");
  }
}

void CheckEnums(const uint8_t* data, size_t size) {
  // Starting from 0 matters for inputs shorter than an int, as memcpy then fills only some of the
  // bytes.
  int value = 0;
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  // A single signed byte falls in the small valid ranges far more often than a whole int does, and
  // still covers negatives: 0xFF becomes -1.
  const int small = size == 0 ? 0 : static_cast<int8_t>(data[0]);
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int v : {value, small}) {
    CheckEnum<wifi::FirmwareConfigInfo_ReleaseType>(
        v, text, wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE,
        wifi::FirmwareConfigInfo_ReleaseType_IsValid,
        wifi::FirmwareConfigInfo_ReleaseType_Name,
        wifi::FirmwareConfigInfo_ReleaseType_Parse);
    CheckEnum<wifi::FirmwareConfigInfo_EnablingMethod>(
        v, text,
        wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE,
        wifi::FirmwareConfigInfo_EnablingMethod_IsValid,
        wifi::FirmwareConfigInfo_EnablingMethod_Name,
        wifi::FirmwareConfigInfo_EnablingMethod_Parse);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (vantor_wifi_fuzz::CheckRecord(data, size, Other())) {
    CheckSelfMerge(data, size);
  }
  // Runs even when the record did not parse, because an input that spells an enum name is seldom a
  // valid record as well.
  CheckEnums(data, size);
  return 0;
}
