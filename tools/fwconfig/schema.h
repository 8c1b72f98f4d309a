// schema.h: what fwconfig needs to know about the records beyond their
// accessors: which wire fields each record keeps as unknown-field bytes, and
// the names of the fields as the manifest writes them.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_

#include <string>

#include "wifi_firmware_config_info.pb.h"
#include "wire.h"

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

// The manifest name (lowerCamelCase) of field `number` of a record, or null
// when the record has no such field.
const char* FieldName(RecordKind kind, uint32_t number);

// True when `field` is one the record would store: a known number with its
// own wire type, and for the two enumerations a value in range. Everything
// else a parse keeps as unknown-field bytes.
bool IsStoredField(RecordKind kind, const WireField& field);

// True for a varint on an enumeration field whose value is out of range:
// kept as unknown-field bytes although the field number is known.
bool IsOutOfRangeEnum(RecordKind kind, const WireField& field);

// "PRODUCT, OTA" and "UNSPECIFIED, RESET_MODEM, RESET_WIFI", from the
// library's own name tables.
std::string ReleaseTypeNames();
std::string EnablingMethodNames();

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_
