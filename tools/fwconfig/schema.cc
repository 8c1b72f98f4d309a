// schema.cc: field names and the parse's keep-or-store rule, per record.

#include "schema.h"

#include <iterator>

namespace fwconfig {
namespace {

struct FieldInfo {
  uint32_t number;
  const char* name;
  WireType type;
};

constexpr FieldInfo kFirmwareConfigInfoFields[] = {
    {FirmwareConfigInfo::kConfigVersionFieldNumber, "configVersion",
     WireType::kVarint},
    {FirmwareConfigInfo::kConfigNameFieldNumber, "configName", WireType::kLen},
    {FirmwareConfigInfo::kVendorFirmwareVersionsFieldNumber,
     "vendorFirmwareVersions", WireType::kLen},
    {FirmwareConfigInfo::kReleaseTypeFieldNumber, "releaseType",
     WireType::kVarint},
    {FirmwareConfigInfo::kEnablingMethodFieldNumber, "enablingMethod",
     WireType::kVarint},
    {FirmwareConfigInfo::kConfigFilesFieldNumber, "configFiles",
     WireType::kLen},
};
constexpr FieldInfo kFirmwareVersionListFields[] = {
    {FirmwareVersionList::kVersionsFieldNumber, "versions", WireType::kLen},
};
constexpr FieldInfo kConfigFileFields[] = {
    {ConfigFile::kNameFieldNumber, "name", WireType::kLen},
    {ConfigFile::kContentFieldNumber, "content", WireType::kLen},
};

const FieldInfo* FindField(RecordKind kind, uint32_t number) {
  const FieldInfo* begin = nullptr;
  const FieldInfo* end = nullptr;
  switch (kind) {
    case RecordKind::kFirmwareConfigInfo:
      begin = std::begin(kFirmwareConfigInfoFields);
      end = std::end(kFirmwareConfigInfoFields);
      break;
    case RecordKind::kFirmwareVersionList:
      begin = std::begin(kFirmwareVersionListFields);
      end = std::end(kFirmwareVersionListFields);
      break;
    case RecordKind::kConfigFile:
      begin = std::begin(kConfigFileFields);
      end = std::end(kConfigFileFields);
      break;
  }
  for (const FieldInfo* f = begin; f != end; ++f) {
    if (f->number == number) return f;
  }
  return nullptr;
}

// The parse tests the low 32 bits of an enumeration varint, as unsigned.
bool EnumValueInRange(uint32_t number, uint64_t value) {
  const int low = static_cast<int>(static_cast<uint32_t>(value));
  if (number == FirmwareConfigInfo::kReleaseTypeFieldNumber) {
    return wifi::FirmwareConfigInfo_ReleaseType_IsValid(low);
  }
  return wifi::FirmwareConfigInfo_EnablingMethod_IsValid(low);
}

bool IsEnumField(RecordKind kind, uint32_t number) {
  return kind == RecordKind::kFirmwareConfigInfo &&
         (number == FirmwareConfigInfo::kReleaseTypeFieldNumber ||
          number == FirmwareConfigInfo::kEnablingMethodFieldNumber);
}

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

const char* FieldName(RecordKind kind, uint32_t number) {
  const FieldInfo* field = FindField(kind, number);
  return field == nullptr ? nullptr : field->name;
}

bool IsStoredField(RecordKind kind, const WireField& field) {
  const FieldInfo* known = FindField(kind, field.number);
  if (known == nullptr || known->type != field.type) return false;
  if (IsEnumField(kind, field.number)) {
    return EnumValueInRange(field.number, field.varint);
  }
  return true;
}

bool IsOutOfRangeEnum(RecordKind kind, const WireField& field) {
  return IsEnumField(kind, field.number) && field.type == WireType::kVarint &&
         !EnumValueInRange(field.number, field.varint);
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
