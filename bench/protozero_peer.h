// SPDX-License-Identifier: BSD-3-Clause
// The peer: the same schema as plain C++ structs, decoded and encoded with
// protozero, the lean generic wire-format library a C++ user might pick
// instead of generated classes. It keeps the records' semantics where plain
// structs can: optional fields have presence (std::optional), closed enums
// divert out-of-range values to the unknown-field bytes, unknown fields are
// kept in arrival order and written back after the known fields, a repeated
// nested version list merges, and empty nested records are written.
//
// Where protozero itself differs, on malformed input only: it rejects a key
// of 0 and field numbers 19000 to 19999 and group wire types, where the
// records end the record at a key of 0 or keep the field. The benchmark
// workloads hold none of these.
#ifndef VANTOR_WIFI_BENCH_PROTOZERO_PEER_H_
#define VANTOR_WIFI_BENCH_PROTOZERO_PEER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor_wifi_bench {
namespace peer {

enum class ReleaseType : std::int32_t { kProduct = 0, kOta = 1 };
enum class EnablingMethod : std::int32_t {
  kUnspecified = 0,
  kResetModem = 1,
  kResetWifi = 2,
};

struct ConfigFile {
  std::optional<std::string> name;
  std::optional<std::string> content;
  std::string unknown_fields;

  bool operator==(const ConfigFile& other) const;
};

struct FirmwareVersionList {
  std::vector<std::string> versions;
  std::string unknown_fields;

  bool operator==(const FirmwareVersionList& other) const;
};

struct FirmwareConfigInfo {
  std::optional<std::int32_t> config_version;
  std::optional<std::string> config_name;
  std::optional<FirmwareVersionList> vendor_firmware_versions;
  std::optional<ReleaseType> release_type;
  std::optional<EnablingMethod> enabling_method;
  std::vector<ConfigFile> config_files;
  std::string unknown_fields;

  bool operator==(const FirmwareConfigInfo& other) const;
};

// Makes *info hold exactly what `data` encodes. Whatever *info already holds
// is overwritten in place: present strings keep their capacity, and list
// elements are reused in order, so decoding the same shape again into the
// same struct allocates nothing. Returns false on malformed input, leaving
// *info valid but partly filled.
bool Decode(std::string_view data, FirmwareConfigInfo* info);

// The size of Encode's output, computed without writing.
std::size_t EncodedSize(const FirmwareConfigInfo& info);

// Replaces *out with the encoding of `info`, in field-number order with the
// unknown-field bytes last. Sizes come first (the total to reserve, and each
// nested record's length so that it is written in place); the buffer's
// capacity is kept.
void Encode(const FirmwareConfigInfo& info, std::string* out);

}  // namespace peer
}  // namespace vantor_wifi_bench

#endif  // VANTOR_WIFI_BENCH_PROTOZERO_PEER_H_
