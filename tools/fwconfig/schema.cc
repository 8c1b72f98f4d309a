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

// Accessors of a singular field of record type R, from its generated-style
// members.
template <typename R, typename V, bool (R::*kHas)() const, V (R::*kGet)() const,
          void (R::*kSet)(V)>
constexpr FieldAccess NumberField() {
  return {
      [](const MessageLite& m) { return (static_cast<const R&>(m).*kHas)(); },
      [](const MessageLite& m) {
        return static_cast<int>((static_cast<const R&>(m).*kGet)());
      },
      [](MessageLite* m, int v) {
        (static_cast<R*>(m)->*kSet)(static_cast<V>(v));
      },
      nullptr,
      nullptr,
  };
}

template <typename R, bool (R::*kHas)() const,
          const std::string& (R::*kGet)() const, std::string* (R::*kMutable)()>
constexpr FieldAccess StringField() {
  return {
      [](const MessageLite& m) { return (static_cast<const R&>(m).*kHas)(); },
      nullptr,
      nullptr,
      [](const MessageLite& m) -> const std::string& {
        return (static_cast<const R&>(m).*kGet)();
      },
      [](MessageLite* m, std::string&& v) {
        *(static_cast<R*>(m)->*kMutable)() = std::move(v);
      },
  };
}

template <typename E, const std::string& (*kName)(E),
          bool (*kParse)(const std::string&, E*), bool (*kIsValid)(int),
          int kCount>
constexpr EnumDef Enumeration() {
  return {
      [](int v) -> const std::string& { return kName(static_cast<E>(v)); },
      [](const std::string& name, int* v) {
        E value{};
        if (!kParse(name, &value)) return false;
        *v = value;
        return true;
      },
      kIsValid,
      kCount,
  };
}

using wifi::FirmwareConfigInfo_EnablingMethod;
using wifi::FirmwareConfigInfo_ReleaseType;

constexpr FieldAccess kConfigVersion =
    NumberField<Info, int32_t, &Info::has_config_version, &Info::config_version,
                &Info::set_config_version>();
constexpr FieldAccess kConfigName =
    StringField<Info, &Info::has_config_name, &Info::config_name,
                &Info::mutable_config_name>();
constexpr FieldAccess kReleaseType =
    NumberField<Info, FirmwareConfigInfo_ReleaseType, &Info::has_release_type,
                &Info::release_type, &Info::set_release_type>();
constexpr FieldAccess kEnablingMethod =
    NumberField<Info, FirmwareConfigInfo_EnablingMethod,
                &Info::has_enabling_method, &Info::enabling_method,
                &Info::set_enabling_method>();
constexpr FieldAccess kName =
    StringField<File, &File::has_name, &File::name, &File::mutable_name>();
constexpr FieldAccess kContent =
    StringField<File, &File::has_content, &File::content,
                &File::mutable_content>();
constexpr EnumDef kReleaseTypes =
    Enumeration<FirmwareConfigInfo_ReleaseType,
                wifi::FirmwareConfigInfo_ReleaseType_Name,
                wifi::FirmwareConfigInfo_ReleaseType_Parse,
                wifi::FirmwareConfigInfo_ReleaseType_IsValid,
                wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE>();
constexpr EnumDef kEnablingMethods = Enumeration<
    FirmwareConfigInfo_EnablingMethod,
    wifi::FirmwareConfigInfo_EnablingMethod_Name,
    wifi::FirmwareConfigInfo_EnablingMethod_Parse,
    wifi::FirmwareConfigInfo_EnablingMethod_IsValid,
    wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE>();

// Grouped by record, each group in field-number order: the order in which
// the manifest, show and diff give them. A field is one row here; only a
// new record or list needs code of its own elsewhere.
constexpr FieldDef kFields[] = {
    {kInfo, Info::kConfigVersionFieldNumber, "configVersion", "config_version",
     FieldForm::kInt32, &kConfigVersion, nullptr},
    {kInfo, Info::kConfigNameFieldNumber, "configName", "config_name",
     FieldForm::kString, &kConfigName, nullptr},
    {kInfo, Info::kVendorFirmwareVersionsFieldNumber, "vendorFirmwareVersions",
     "vendor_firmware_versions", FieldForm::kRecord, nullptr, nullptr},
    {kInfo, Info::kReleaseTypeFieldNumber, "releaseType", "release_type",
     FieldForm::kEnum, &kReleaseType, &kReleaseTypes},
    {kInfo, Info::kEnablingMethodFieldNumber, "enablingMethod",
     "enabling_method", FieldForm::kEnum, &kEnablingMethod, &kEnablingMethods},
    {kInfo, Info::kConfigFilesFieldNumber, "configFiles", "config_files",
     FieldForm::kRecordArray, nullptr, nullptr},
    {kList, List::kVersionsFieldNumber, "versions", "versions",
     FieldForm::kStringArray, nullptr, nullptr},
    {kFile, File::kNameFieldNumber, "name", "name", FieldForm::kString, &kName,
     nullptr},
    {kFile, File::kContentFieldNumber, "content", "content",
     FieldForm::kContent, &kContent, nullptr},
};

template <typename R>
constexpr auto kUnknownFieldsOf =
    [](const MessageLite& m) -> const std::string& {
  return static_cast<const R&>(m).unknown_fields();
};
template <typename R>
constexpr auto kMutableUnknownFieldsOf =
    [](MessageLite* m) { return static_cast<R*>(m)->mutable_unknown_fields(); };

// In RecordKind order.
constexpr RecordDef kRecords[] = {
    {kInfo, 0, kUnknownFieldsOf<Info>, kMutableUnknownFieldsOf<Info>,
     [](Info* info) -> MessageLite* { return info; },
     [](const Info& info) -> const MessageLite* { return &info; }},
    {kList, 1, kUnknownFieldsOf<List>, kMutableUnknownFieldsOf<List>,
     [](Info* info) -> MessageLite* {
       return info->mutable_vendor_firmware_versions();
     },
     [](const Info& info) -> const MessageLite* {
       return info.has_vendor_firmware_versions()
                  ? &info.vendor_firmware_versions()
                  : nullptr;
     }},
    {kFile, 1, kUnknownFieldsOf<File>, kMutableUnknownFieldsOf<File>,
     [](Info* info) -> MessageLite* { return info->add_config_files(); },
     [](const Info& info) -> const MessageLite* {
       return info.config_files_size() > 0 ? &info.config_files(0) : nullptr;
     }},
};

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

std::string EnumNames(const EnumDef& enum_def) {
  std::string out;
  for (int value = 0; value < enum_def.count; ++value) {
    if (!out.empty()) out += ", ";
    out += enum_def.name(value);
  }
  return out;
}

}  // namespace fwconfig
