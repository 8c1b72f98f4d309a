// SPDX-License-Identifier: BSD-3-Clause
// Fills a FirmwareConfigInfo with versions and config files, writes it to
// bytes, parses the bytes back and prints the record field by field.

#include <cstdio>
#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

namespace {

// Reads the getters without asking has_ first, so an absent field prints as its default and an
// absent version list prints no entries.
void Print(const wifi::FirmwareConfigInfo& info) {
  std::printf("config_version: %d\n", info.config_version());
  std::printf("config_name: \"%s\"\n", info.config_name().c_str());
  std::printf("vendor_firmware_versions:\n");
  for (const std::string& version :
       info.vendor_firmware_versions().versions()) {
    std::printf("  - \"%s\"\n", version.c_str());
  }
  std::printf(
      "release_type: %s\n",
      wifi::FirmwareConfigInfo::ReleaseType_Name(info.release_type()).c_str());
  std::printf(
      "enabling_method: %s\n",
      wifi::FirmwareConfigInfo::EnablingMethod_Name(info.enabling_method())
          .c_str());
  for (const wifi::ConfigFile& file : info.config_files()) {
    // Prints the length and not the content, which may be binary: %s would stop at the first zero
    // byte.
    std::printf("config_file \"%s\": %zu bytes\n", file.name().c_str(),
                file.content().size());
  }
}

}  // namespace

int main() {
  wifi::FirmwareConfigInfo info;
  info.set_config_version(7);
  info.set_config_name("lab-bench");
  // The mutable_ call makes the list present and returns a pointer that info still owns, so it
  // must not be deleted. The same ownership holds for the add_config_files pointers below.
  wifi::FirmwareVersionList* versions = info.mutable_vendor_firmware_versions();
  versions->add_versions("wl-fw 7.45.98");
  versions->add_versions("wl-fw 7.45.100");
  info.set_release_type(wifi::FirmwareConfigInfo::OTA);
  info.set_enabling_method(wifi::FirmwareConfigInfo::RESET_WIFI);
  wifi::ConfigFile* nvram = info.add_config_files();
  nvram->set_name("nvram.txt");
  nvram->set_content("boardtype=0x0a\nmacaddr=00:11:22:33:44:55\n");
  wifi::ConfigFile* clm = info.add_config_files();
  clm->set_name("regulatory.clm");
  // The explicit length 4 is needed because the first byte is zero: built from the bare literal,
  // the string would end there and be empty.
  clm->set_content(std::string("\x00\x01\x02\xff", 4));

  std::string bytes;
  if (!info.SerializeToString(&bytes)) {
    std::fprintf(stderr, "wifi_config_example: serialising failed\n");
    return 1;
  }
  std::printf("serialised %zu bytes (ByteSizeLong %zu)\n", bytes.size(),
              info.ByteSizeLong());

  wifi::FirmwareConfigInfo parsed;
  if (!parsed.ParseFromString(bytes)) {
    std::fprintf(stderr, "wifi_config_example: parsing failed\n");
    return 1;
  }
  Print(parsed);
  // Writing the parsed record again and comparing bytes checks the fields that Print shows only in
  // part, such as the file contents.
  if (parsed.SerializeAsString() != bytes) {
    std::fprintf(stderr, "wifi_config_example: round trip differs\n");
    return 1;
  }
  std::printf("round trip: identical bytes\n");
  return 0;
}
