// SPDX-License-Identifier: BSD-3-Clause
// Fills a record, writes it to bytes, parses them back on the heap and in
// an arena, and reads the fields; exits non-zero if anything differs.
#include <google/protobuf/arena.h>

#include <cstdio>
#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

bool Same(const wifi::FirmwareConfigInfo& info) {
  return info.config_version() == 3 && info.config_name() == "eu-retail" &&
         info.vendor_firmware_versions().versions_size() == 1 &&
         info.vendor_firmware_versions().versions(0) == "7.45.100" &&
         info.release_type() == wifi::FirmwareConfigInfo::OTA &&
         info.enabling_method() == wifi::FirmwareConfigInfo::RESET_WIFI &&
         info.config_files_size() == 1 &&
         info.config_files(0).name() == "country.conf" &&
         info.config_files(0).content() == "ccode=EU\n";
}

int main() {
  wifi::FirmwareConfigInfo info;
  info.set_config_version(3);
  info.set_config_name("eu-retail");
  info.mutable_vendor_firmware_versions()->add_versions("7.45.100");
  info.set_release_type(wifi::FirmwareConfigInfo::OTA);
  info.set_enabling_method(wifi::FirmwareConfigInfo::RESET_WIFI);
  wifi::ConfigFile* file = info.add_config_files();
  file->set_name("country.conf");
  file->set_content("ccode=EU\n");

  const std::string bytes = info.SerializeAsString();

  // Parsing returns false for bytes that are not a FirmwareConfigInfo; the
  // record then holds part of them, so clear or discard it.
  wifi::FirmwareConfigInfo parsed;
  if (!parsed.ParseFromString(bytes) || !Same(parsed)) return 1;

  // In an arena the record and all it holds are freed with the arena.
  google::protobuf::Arena arena;
  auto* in_arena =
      google::protobuf::Arena::CreateMessage<wifi::FirmwareConfigInfo>(&arena);
  if (!in_arena->ParseFromString(bytes) || !Same(*in_arena)) return 1;

  const std::string release =
      wifi::FirmwareConfigInfo::ReleaseType_Name(in_arena->release_type());
  std::printf("%zu bytes, release %s, %d config file(s)\n", bytes.size(),
              release.c_str(), in_arena->config_files_size());
  return 0;
}
