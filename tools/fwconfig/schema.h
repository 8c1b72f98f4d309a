// schema.h: the schema's fields as fwconfig names them, in one table: the
// manifest reader and writer, `show`, `check` and every message that names
// a field take their names from it. What a field may hold, and which bytes
// a record keeps as unknown fields, is the library's to decide: the tool
// asks the records (see blob.h), never a copy of their rules.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_

#include <cstdint>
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

struct FieldDef {
  RecordKind record;
  uint32_t number;
  const char* name;      // lowerCamelCase, as the manifest writes it
  const char* original;  // the schema's spelling, also accepted
  WireType wire_type;
  FieldForm form;
};

// The field `number` of `record`, or null when the record has none.
const FieldDef* FindField(RecordKind record, uint32_t number);

// The manifest name of a field the record has.
const char* FieldName(RecordKind record, uint32_t number);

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

// "PRODUCT, OTA" and "UNSPECIFIED, RESET_MODEM, RESET_WIFI", from the
// library's own name tables.
std::string ReleaseTypeNames();
std::string EnablingMethodNames();

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_SCHEMA_H_
