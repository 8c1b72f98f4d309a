// SPDX-License-Identifier: BSD-3-Clause
// A fully populated FirmwareConfigInfo and its expected encoding, for the
// copy, merge, swap, clear and arena tests: SetAllFields fills every field
// with a value other than its default, ExpectAllFieldsSet checks each one,
// and ExpectClear checks the state that Clear and a fresh record share.
//
// The strings are longer than the standard library's inline buffer, so that
// copying or reusing them is visible to the counting allocator.
#ifndef VANTOR_WIFI_TESTS_TESTING_FIRMWARE_CONFIG_INFO_UTIL_H_
#define VANTOR_WIFI_TESTS_TESTING_FIRMWARE_CONFIG_INFO_UTIL_H_

#include <gtest/gtest.h>

#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace vantor_wifi_testing {

namespace fci {
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

inline constexpr int kConfigVersion = 300;
inline const char kConfigName[] = "wlan-fw-config-2024";
inline const char kVersion0[] = "FW-1.2.3-release";
inline const char kVersion1[] = "FW-2.0.0-beta-long-name";
inline const char kFile0Name[] = "board-settings.ini";
inline const char kFile0Content[] = "country=DE\nchannel=11\n";
inline const char kFile1Name[] = "calibration-data.bin";
// Binary content: a NUL, bytes >= 0x80, and more than the inline buffer.
inline std::string File1Content() {
  return std::string(
      "\x00\x80\xff\x01\x00\x7f\xfe\xc3\x28\x00"
      "abcdefghij",
      20);
}
}  // namespace fci

inline void SetAllFields(fci::wifi::FirmwareConfigInfo* r) {
  r->set_config_version(fci::kConfigVersion);
  r->set_config_name(fci::kConfigName);
  r->mutable_vendor_firmware_versions()->add_versions(fci::kVersion0);
  r->mutable_vendor_firmware_versions()->add_versions(fci::kVersion1);
  r->set_release_type(fci::wifi::FirmwareConfigInfo::OTA);
  r->set_enabling_method(fci::wifi::FirmwareConfigInfo::RESET_WIFI);
  fci::wifi::ConfigFile* file = r->add_config_files();
  file->set_name(fci::kFile0Name);
  file->set_content(fci::kFile0Content);
  file = r->add_config_files();
  file->set_name(fci::kFile1Name);
  file->set_content(fci::File1Content());
}

// The encoding of a record filled by SetAllFields, in field-number order.
inline std::string AllFieldsBytes() {
  std::string b;
  b += std::string("\x08\xac\x02", 3);  // field 1, varint 300
  b += "\x12\x13";                      // field 2, LEN 19
  b += fci::kConfigName;
  b += "\x1a\x2b";  // field 3, LEN 43: two versions
  b += "\x0a\x10";  //   versions, LEN 16
  b += fci::kVersion0;
  b += "\x0a\x17";  //   versions, LEN 23
  b += fci::kVersion1;
  b += "\x20\x01";  // field 4, OTA
  b += "\x28\x02";  // field 5, RESET_WIFI
  b += "\x32\x2c";  // field 6, LEN 44
  b += "\x0a\x12";  //   name, LEN 18
  b += fci::kFile0Name;
  b += "\x12\x16";  //   content, LEN 22
  b += fci::kFile0Content;
  b += "\x32\x2c";  // field 6, LEN 44
  b += "\x0a\x14";  //   name, LEN 20
  b += fci::kFile1Name;
  b += "\x12\x14";  //   content, LEN 20
  b += fci::File1Content();
  return b;
}

inline void ExpectAllFieldsSet(const fci::wifi::FirmwareConfigInfo& r) {
  EXPECT_TRUE(r.has_config_version());
  EXPECT_EQ(r.config_version(), fci::kConfigVersion);
  EXPECT_TRUE(r.has_config_name());
  EXPECT_EQ(r.config_name(), fci::kConfigName);
  EXPECT_TRUE(r.has_vendor_firmware_versions());
  ASSERT_EQ(r.vendor_firmware_versions().versions_size(), 2);
  EXPECT_EQ(r.vendor_firmware_versions().versions(0), fci::kVersion0);
  EXPECT_EQ(r.vendor_firmware_versions().versions(1), fci::kVersion1);
  EXPECT_TRUE(r.has_release_type());
  EXPECT_EQ(r.release_type(), fci::wifi::FirmwareConfigInfo::OTA);
  EXPECT_TRUE(r.has_enabling_method());
  EXPECT_EQ(r.enabling_method(), fci::wifi::FirmwareConfigInfo::RESET_WIFI);
  ASSERT_EQ(r.config_files_size(), 2);
  EXPECT_TRUE(r.config_files(0).has_name());
  EXPECT_EQ(r.config_files(0).name(), fci::kFile0Name);
  EXPECT_TRUE(r.config_files(0).has_content());
  EXPECT_EQ(r.config_files(0).content(), fci::kFile0Content);
  EXPECT_TRUE(r.config_files(1).has_name());
  EXPECT_EQ(r.config_files(1).name(), fci::kFile1Name);
  EXPECT_TRUE(r.config_files(1).has_content());
  EXPECT_EQ(r.config_files(1).content(), fci::File1Content());
}

// Every field absent or empty and no unknown-field bytes; says nothing about
// storage kept for reuse.
inline void ExpectClear(const fci::wifi::FirmwareConfigInfo& r) {
  EXPECT_FALSE(r.has_config_version());
  EXPECT_EQ(r.config_version(), 0);
  EXPECT_FALSE(r.has_config_name());
  EXPECT_EQ(r.config_name(), "");
  EXPECT_FALSE(r.has_vendor_firmware_versions());
  EXPECT_EQ(r.vendor_firmware_versions().versions_size(), 0);
  EXPECT_FALSE(r.has_release_type());
  EXPECT_EQ(r.release_type(), fci::wifi::FirmwareConfigInfo::PRODUCT);
  EXPECT_FALSE(r.has_enabling_method());
  EXPECT_EQ(r.enabling_method(), fci::wifi::FirmwareConfigInfo::UNSPECIFIED);
  EXPECT_EQ(r.config_files_size(), 0);
  EXPECT_EQ(r.unknown_fields(), "");
  EXPECT_EQ(r.SerializeAsString(), "");
}

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_FIRMWARE_CONFIG_INFO_UTIL_H_
