// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target for FirmwareVersionList on its own, outside the enclosing
// record: the shared record properties.

#include <cstdint>
#include <string>

#include "fuzz_properties.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

// More versions than most inputs hold, so that parses into a cleared copy
// reuse elements and leave some cleared.
const wifi::FirmwareVersionList& Other() {
  static const wifi::FirmwareVersionList* const other = [] {
    auto* record = new wifi::FirmwareVersionList();
    for (size_t i = 0; i < 5; ++i)
      record->add_versions(std::string(40 * i, 'v'));
    record->mutable_unknown_fields()->append("\x10\x05", 2);
    return record;
  }();
  return *other;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vantor_wifi_fuzz::CheckRecord(data, size, Other());
  return 0;
}
