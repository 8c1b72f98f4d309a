// SPDX-License-Identifier: BSD-3-Clause
// schema.h: the schema's fields as fwconfig names them, in one table of
// names, spellings, numbers and forms: the manifest reader and writer,
// `show`, `check` and every message that names a field take their names
// from it; and one visitor per record, the one walk of its fields in
// field-number order for the commands that print, compare or write them.
// What a field may hold, and which bytes a record keeps as unknown fields,
// is the library's to decide: the tool asks the records (see blob.h), never
// a copy of their rules.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_

#include <cstdint>
#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace fwconfig {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using wifi::ConfigFile;
using wifi::FirmwareConfigInfo;
using wifi::FirmwareVersionList;

enum class RecordKind {
  kFirmwareConfigInfo,
  kFirmwareVersionList,
  kConfigFile
};

// How a field's value is written in a manifest.
enum class FieldForm {
  kInt32,        // a JSON number, or a decimal string
  kEnum,         // a value name, or its number
  kString,       // text, or base64 under "<name>Base64"
  kContent,      // as kString, or a file under "contentFile"
  kRecord,       // a JSON object
  kRecordArray,  // an array of JSON objects
  kStringArray,  // an array of kString
};

// An enumeration of type E, through the library's own functions for it.
template <typename E, const std::string& (*kName)(E),
          bool (*kParse)(const std::string&, E*), bool (*kIsValid)(int),
          int kSize>
struct Enumeration {
  static const std::string& Name(E value) { return kName(value); }
  static bool Parse(const std::string& name, E* value) {
    return kParse(name, value);
  }
  static bool IsValid(int value) { return kIsValid(value); }
  static constexpr int kCount = kSize;  // values 0 to kCount - 1
};

// Each enumeration of the schema: the walks below hand enumeration fields
// over with their own type, and the commands ask EnumOf<E> for the names
// and numbers of its values.
template <typename E>
struct EnumOf;

template <>
struct EnumOf<wifi::FirmwareConfigInfo_ReleaseType>
    : Enumeration<wifi::FirmwareConfigInfo_ReleaseType,
                  wifi::FirmwareConfigInfo_ReleaseType_Name,
                  wifi::FirmwareConfigInfo_ReleaseType_Parse,
                  wifi::FirmwareConfigInfo_ReleaseType_IsValid,
                  wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE> {
};

template <>
struct EnumOf<wifi::FirmwareConfigInfo_EnablingMethod>
    : Enumeration<
          wifi::FirmwareConfigInfo_EnablingMethod,
          wifi::FirmwareConfigInfo_EnablingMethod_Name,
          wifi::FirmwareConfigInfo_EnablingMethod_Parse,
          wifi::FirmwareConfigInfo_EnablingMethod_IsValid,
          wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE> {};

struct FieldDef {
  RecordKind record;
  uint32_t number;
  const char* name;      // lowerCamelCase, as the manifest writes it
  const char* original;  // the schema's spelling, also accepted
  FieldForm form;
};

// A record type's place in a blob.
struct RecordDef {
  RecordKind kind;
  int depth;  // records around it in a blob: 0 for the top level
};

const RecordDef& RecordOf(RecordKind kind);

// "PRODUCT, OTA": the names of an enumeration's values, in value order.
template <typename E>
std::string EnumNames() {
  std::string out;
  for (int value = 0; value < EnumOf<E>::kCount; ++value) {
    if (!out.empty()) out += ", ";
    out += EnumOf<E>::Name(static_cast<E>(value));
  }
  return out;
}

// The field `number` of `record`, or null when the record has none.
const FieldDef* FindField(RecordKind record, uint32_t number);

// The manifest name of a field the record has.
const char* FieldName(RecordKind record, uint32_t number);

// The row of a field the record has.
const FieldDef& FieldOf(RecordKind record, uint32_t number);

// "configFiles[3]": the JSON path of a config file.
std::string ConfigFilePath(int index);

// The rows of `record`, in field-number order.
struct FieldRange {
  const FieldDef* begin_;
  const FieldDef* end_;
  const FieldDef* begin() const { return begin_; }
  const FieldDef* end() const { return end_; }
};
FieldRange FieldsOf(RecordKind record);

// A field's presence and value, as the visitors below hand it over.
template <typename T>
struct Present {
  bool has;
  T value;
};
using PresentString = Present<const std::string&>;
using RepeatedStrings = ::google::protobuf::RepeatedPtrField<std::string>;

// The walks of each record's fields, in field-number order. `visitor` is
// called once per field with its row and that field of each record given
// (one to show, two to compare; enumerations with their own type, for
// EnumOf); the nested list and the config files are
// handed over whole, for the visitor to walk with VisitList and VisitFile
// when it wants them. The record's unknown-field bytes come last. A field
// of the schema is one call here and one row in the table.
template <typename Visitor, typename... Info>
void VisitInfo(Visitor& visitor, const Info&... info) {
  using I = FirmwareConfigInfo;
  const auto field = [](uint32_t number) -> const FieldDef& {
    return FieldOf(RecordKind::kFirmwareConfigInfo, number);
  };
  visitor.Number(
      field(I::kConfigVersionFieldNumber),
      Present<int>{info.has_config_version(), info.config_version()}...);
  visitor.String(field(I::kConfigNameFieldNumber),
                 PresentString{info.has_config_name(), info.config_name()}...);
  visitor.VersionList(
      field(I::kVendorFirmwareVersionsFieldNumber),
      Present<const FirmwareVersionList&>{info.has_vendor_firmware_versions(),
                                          info.vendor_firmware_versions()}...);
  visitor.Enum(field(I::kReleaseTypeFieldNumber),
               Present<wifi::FirmwareConfigInfo_ReleaseType>{
                   info.has_release_type(), info.release_type()}...);
  visitor.Enum(field(I::kEnablingMethodFieldNumber),
               Present<wifi::FirmwareConfigInfo_EnablingMethod>{
                   info.has_enabling_method(), info.enabling_method()}...);
  visitor.ConfigFiles(field(I::kConfigFilesFieldNumber), info...);
  visitor.UnknownFields(RecordKind::kFirmwareConfigInfo,
                        info.unknown_fields()...);
}

template <typename Visitor, typename... List>
void VisitList(Visitor& visitor, const List&... list) {
  visitor.Strings(FieldOf(RecordKind::kFirmwareVersionList,
                          FirmwareVersionList::kVersionsFieldNumber),
                  list.versions()...);
  visitor.UnknownFields(RecordKind::kFirmwareVersionList,
                        list.unknown_fields()...);
}

template <typename Visitor, typename... File>
void VisitFile(Visitor& visitor, const File&... file) {
  visitor.String(FieldOf(RecordKind::kConfigFile, ConfigFile::kNameFieldNumber),
                 PresentString{file.has_name(), file.name()}...);
  visitor.Content(
      FieldOf(RecordKind::kConfigFile, ConfigFile::kContentFieldNumber),
      PresentString{file.has_content(), file.content()}...);
  visitor.UnknownFields(RecordKind::kConfigFile, file.unknown_fields()...);
}

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_
