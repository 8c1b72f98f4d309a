// SPDX-License-Identifier: BSD-3-Clause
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

// Grouped by record, each group in field-number order: the order in which
// the manifest, show and diff give them. A field is one row here, one call
// in each visitor walk (schema.h) and one case in the manifest reader's.
constexpr FieldDef kFields[] = {
    {kInfo, Info::kConfigVersionFieldNumber, "configVersion", "config_version",
     FieldForm::kInt32},
    {kInfo, Info::kConfigNameFieldNumber, "configName", "config_name",
     FieldForm::kString},
    {kInfo, Info::kVendorFirmwareVersionsFieldNumber, "vendorFirmwareVersions",
     "vendor_firmware_versions", FieldForm::kRecord},
    {kInfo, Info::kReleaseTypeFieldNumber, "releaseType", "release_type",
     FieldForm::kEnum},
    {kInfo, Info::kEnablingMethodFieldNumber, "enablingMethod",
     "enabling_method", FieldForm::kEnum},
    {kInfo, Info::kConfigFilesFieldNumber, "configFiles", "config_files",
     FieldForm::kRecordArray},
    {kList, List::kVersionsFieldNumber, "versions", "versions",
     FieldForm::kStringArray},
    {kFile, File::kNameFieldNumber, "name", "name", FieldForm::kString},
    {kFile, File::kContentFieldNumber, "content", "content",
     FieldForm::kContent},
};

// In RecordKind order.
constexpr RecordDef kRecords[] = {{kInfo, 0}, {kList, 1}, {kFile, 1}};

}  // namespace

const RecordDef& RecordOf(RecordKind kind) {
  return kRecords[static_cast<int>(kind)];
}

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

const FieldDef& FieldOf(RecordKind record, uint32_t number) {
  return *FindField(record, number);
}

std::string ConfigFilePath(int index) {
  return std::string(FieldName(kInfo, Info::kConfigFilesFieldNumber)) + "[" +
         std::to_string(index) + "]";
}

}  // namespace fwconfig
