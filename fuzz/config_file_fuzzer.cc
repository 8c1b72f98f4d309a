// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target for ConfigFile on its own, outside the enclosing record: the
// shared record properties.

#include <cstdint>
#include <string>

#include "fuzz_properties.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

// Both strings present and long, so that a cleared copy keeps emptied
// storage that later parses write into.
const wifi::ConfigFile& Other() {
  static const wifi::ConfigFile* const other = [] {
    auto* record = new wifi::ConfigFile();
    record->set_name(std::string(64, 'n'));
    record->set_content(std::string(1000, 'c'));
    record->mutable_unknown_fields()->append("\x18\x01", 2);
    return record;
  }();
  return *other;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantor_wifi_fuzz::CheckRecord(data, size, Other());
  return 0;
}
