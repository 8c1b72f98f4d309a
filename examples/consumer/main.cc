// A caller built outside the library's own tree, against the installed
// header and shared object only: it fills a record with the accessors,
// writes it with the runtime's entry points, compares the bytes with a
// vector encoded by hand, parses them back into an arena record, and uses
// the enumeration functions and a default instance. Exits non-zero on the
// first difference, so the build scripts can run it as a check.

#include <google/protobuf/arena.h>

#include <cstdio>
#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "consumer: FAIL: %s\n", what);
    ++failures;
  }
}

// The record that Fill() builds, in field-number order.
const char kEncoded[] =
    "\x08\x07"  // field 1 config_version, VARINT, 7
    "\x12\x07"  // field 2 config_name, LEN, 7 bytes
    "wifi-fw"   //
    "\x1a\x07"  // field 3 vendor_firmware_versions, LEN 7
    "\x0a\x05"  //   field 1 versions, LEN, 5 bytes
    "1.2.3"     //
    "\x20\x01"  // field 4 release_type, VARINT, OTA
    "\x28\x02"  // field 5 enabling_method, RESET_WIFI
    "\x32\x0c"  // field 6 config_files, LEN, 12 bytes
    "\x0a\x05"  //   field 1 name, LEN, 5 bytes
    "a.ini"     //
    "\x12\x03"  //   field 2 content, LEN, 3 bytes
    "x=1";      //
constexpr size_t kEncodedSize = sizeof(kEncoded) - 1;

void Fill(wifi::FirmwareConfigInfo* info) {
  info->set_config_version(7);
  info->set_config_name("wifi-fw");
  info->mutable_vendor_firmware_versions()->add_versions("1.2.3");
  info->set_release_type(wifi::FirmwareConfigInfo::OTA);
  info->set_enabling_method(wifi::FirmwareConfigInfo::RESET_WIFI);
  wifi::ConfigFile* file = info->add_config_files();
  file->set_name("a.ini");
  file->set_content("x=1");
}

}  // namespace

int main() {
  // Nothing is called before this: the default instance is ready at load.
  const wifi::FirmwareConfigInfo& empty =
      wifi::FirmwareConfigInfo::default_instance();
  Expect(!empty.has_config_name() && empty.config_name().empty() &&
             empty.config_files_size() == 0 &&
             &empty.vendor_firmware_versions() ==
                 &wifi::FirmwareVersionList::default_instance(),
         "default instance is empty");
  Expect(empty.GetTypeName() ==
             "com.vantor.wireless.pellmar.tirel.wifi.FirmwareConfigInfo",
         "type name");

  wifi::FirmwareConfigInfo info;
  Fill(&info);
  const std::string bytes = info.SerializeAsString();
  Expect(bytes == std::string(kEncoded, kEncodedSize), "encoded bytes");
  Expect(info.ByteSizeLong() == kEncodedSize, "ByteSizeLong");

  google::protobuf::Arena arena;
  auto* parsed =
      google::protobuf::Arena::CreateMessage<wifi::FirmwareConfigInfo>(&arena);
  Expect(parsed->ParseFromString(bytes), "parse");
  Expect(parsed->GetArena() == &arena, "parsed record lives in the arena");
  Expect(parsed->config_version() == 7 && parsed->config_name() == "wifi-fw",
         "parsed scalar and string fields");
  Expect(parsed->has_vendor_firmware_versions() &&
             parsed->vendor_firmware_versions().versions_size() == 1 &&
             parsed->vendor_firmware_versions().versions(0) == "1.2.3",
         "parsed nested list");
  Expect(parsed->release_type() == wifi::FirmwareConfigInfo::OTA &&
             parsed->enabling_method() == wifi::FirmwareConfigInfo::RESET_WIFI,
         "parsed enumerations");
  Expect(parsed->config_files_size() == 1 &&
             parsed->config_files(0).name() == "a.ini" &&
             parsed->config_files(0).content() == "x=1",
         "parsed config file");
  Expect(parsed->SerializeAsString() == bytes, "parsed record writes the same");

  // A truncated input fails and leaves a record still fit for use.
  wifi::FirmwareConfigInfo partial;
  Expect(
      !partial.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()) - 1),
      "truncated input is refused");
  partial.Clear();
  Expect(partial.ByteSizeLong() == 0, "cleared after a failed parse");

  wifi::FirmwareConfigInfo::EnablingMethod method;
  Expect(
      wifi::FirmwareConfigInfo::EnablingMethod_Parse("RESET_MODEM", &method) &&
          method == wifi::FirmwareConfigInfo::RESET_MODEM,
      "EnablingMethod_Parse");
  Expect(wifi::FirmwareConfigInfo::ReleaseType_Name(
             wifi::FirmwareConfigInfo::PRODUCT) == "PRODUCT",
         "ReleaseType_Name");
  Expect(!wifi::FirmwareConfigInfo::ReleaseType_IsValid(2),
         "ReleaseType_IsValid");

  if (failures != 0) return 1;
  std::printf("consumer: ok, %zu bytes written and read back\n", bytes.size());
  return 0;
}
