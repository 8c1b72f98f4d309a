// schema.cc: the table of the schema's fields.

#include "schema.h"

#include <iterator>

namespace fwconfig {
namespace {

using Info = FirmwareConfigInfo;
using List = FirmwareVersionList;
using File = ConfigFile;
constexpr RecordKind kInfo = RecordKind::kFirmwareConfigInfo;
constexpr RecordKind kList = RecordKind::kFirmwareVersionList;
constexpr RecordKind kFile = RecordKind::kConfigFile;

// Grouped by record, each group in field-number order.
constexpr FieldDef kFields[] = {
    {kInfo, Info::kConfigVersionFieldNumber, "configVersion", "config_version",
     WireType::kVarint, FieldForm::kInt32},
    {kInfo, Info::kConfigNameFieldNumber, "configName", "config_name",
     WireType::kLen, FieldForm::kString},
    {kInfo, Info::kVendorFirmwareVersionsFieldNumber, "vendorFirmwareVersions",
     "vendor_firmware_versions", WireType::kLen, FieldForm::kRecord},
    {kInfo, Info::kReleaseTypeFieldNumber, "releaseType", "release_type",
     WireType::kVarint, FieldForm::kEnum},
    {kInfo, Info::kEnablingMethodFieldNumber, "enablingMethod",
     "enabling_method", WireType::kVarint, FieldForm::kEnum},
    {kInfo, Info::kConfigFilesFieldNumber, "configFiles", "config_files",
     WireType::kLen, FieldForm::kRecordArray},
    {kList, List::kVersionsFieldNumber, "versions", "versions", WireType::kLen,
     FieldForm::kStringArray},
    {kFile, File::kNameFieldNumber, "name", "name", WireType::kLen,
     FieldForm::kString},
    {kFile, File::kContentFieldNumber, "content", "content", WireType::kLen,
     FieldForm::kContent},
};

template <typename Enum>
std::string JoinNames(int count, const std::string& (*name)(Enum)) {
  std::string out;
  for (int value = 0; value < count; ++value) {
    if (!out.empty()) out += ", ";
    out += name(static_cast<Enum>(value));
  }
  return out;
}

}  // namespace

FieldRange FieldsOf(RecordKind record) {
  const FieldDef* begin = std::begin(kFields);
  while (begin != std::end(kFields) && begin->record != record) ++begin;
  const FieldDef* end = begin;
  while (end != std::end(kFields) && end->record == record) ++end;
  return {begin, end};
}

const FieldDef* FindField(RecordKind record, uint32_t number) {
  for (const FieldDef& field : FieldsOf(record)) {
    if (field.number == number) return &field;
  }
  return nullptr;
}

const char* FieldName(RecordKind record, uint32_t number) {
  const FieldDef* field = FindField(record, number);
  return field == nullptr ? nullptr : field->name;
}

std::string ConfigFilePath(int index) {
  return std::string(FieldName(kInfo, Info::kConfigFilesFieldNumber)) + "[" +
         std::to_string(index) + "]";
}

std::string ReleaseTypeNames() {
  return JoinNames<wifi::FirmwareConfigInfo_ReleaseType>(
      wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE,
      wifi::FirmwareConfigInfo_ReleaseType_Name);
}

std::string EnablingMethodNames() {
  return JoinNames<wifi::FirmwareConfigInfo_EnablingMethod>(
      wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE,
      wifi::FirmwareConfigInfo_EnablingMethod_Name);
}

}  // namespace fwconfig
