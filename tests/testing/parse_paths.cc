// SPDX-License-Identifier: BSD-3-Clause
// The outcomes of parse_paths.h. This one source is built twice: into the
// tests against the library (FastPathOutcomes), and with
// VANTOR_WIFI_GENERAL_PATH_COPY into the copy of the records that has the
// general path only (GeneralPathOutcomes), where its record types are that
// copy's.

#include "testing/parse_paths.h"

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/parse_context.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "testing/counting_stream.h"
#include "wifi_firmware_config_info.pb.h"

namespace vantor_wifi_testing {
namespace {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

// Short strings as hex, longer ones as their size and 64-bit FNV-1a hash.
std::string Text(const std::string& bytes) {
  char out[48];
  if (bytes.size() > 32) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
      hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
    }
    std::snprintf(out, sizeof out, "%zu:%016llx", bytes.size(),
                  static_cast<unsigned long long>(hash));
    return out;
  }
  std::string hex = "'";
  for (const char c : bytes) {
    std::snprintf(out, sizeof out, "%02x", static_cast<uint8_t>(c));
    hex += out;
  }
  return hex + "'";
}

std::string Field(const char* name, bool has, const std::string& value) {
  return std::string(" ") + name + (has ? "=" : "~") + value;
}

std::string Describe(const wifi::ConfigFile& file) {
  return "{" + Field("name", file.has_name(), Text(file.name())) +
         Field("content", file.has_content(), Text(file.content())) +
         Field("unknown", true, Text(file.unknown_fields())) + " }";
}

std::string Describe(const wifi::FirmwareVersionList& list) {
  std::string out = "[";
  for (const std::string& version : list.versions()) out += " " + Text(version);
  return out + Field("unknown", true, Text(list.unknown_fields())) + " ]";
}

std::string Describe(const wifi::FirmwareConfigInfo& info) {
  std::string out =
      Field("version", info.has_config_version(),
            std::to_string(info.config_version())) +
      Field("name", info.has_config_name(), Text(info.config_name())) +
      Field("list", info.has_vendor_firmware_versions(),
            Describe(info.vendor_firmware_versions())) +
      Field("release", info.has_release_type(),
            std::to_string(info.release_type())) +
      Field("enabling", info.has_enabling_method(),
            std::to_string(info.enabling_method())) +
      " files";
  for (const wifi::ConfigFile& file : info.config_files()) {
    out += " " + Describe(file);
  }
  return out + Field("unknown", true, Text(info.unknown_fields()));
}

// The record, and its encoding written flat and through a stream of 7-byte
// blocks (each string then crosses a block edge somewhere).
template <typename T>
std::string State(bool ok, const T& record) {
  const size_t size = record.ByteSizeLong();
  std::string flat = record.SerializePartialAsString();
  std::string blocks(size, '\0');
  {
    pb::io::ArrayOutputStream out(&blocks[0], static_cast<int>(size), 7);
    pb::io::CodedOutputStream coded(&out);
    coded.EnableAliasing(true);
    record.SerializePartialToCodedStream(&coded);
  }
  return std::string(ok ? "ok" : "fail") + Describe(record) + " size " +
         std::to_string(size) + " flat " + Text(flat) +
         (blocks == flat ? "" : " blocks " + Text(blocks));
}

// A record with every field, unknown-field bytes at each level and strings
// long enough to own heap storage: what a reused record held before.
template <typename T>
void Fill(T* record);

template <>
void Fill(wifi::ConfigFile* file) {
  file->set_name(std::string(20, 'f'));
  file->set_content(std::string(300, 'c'));
  file->mutable_unknown_fields()->append("\x18\x01", 2);
}

template <>
void Fill(wifi::FirmwareVersionList* list) {
  list->add_versions(std::string(33, 'v'));
  list->add_versions("");
  list->add_versions("7.1");
  list->mutable_unknown_fields()->append("\x10\x07", 2);
}

template <>
void Fill(wifi::FirmwareConfigInfo* info) {
  info->set_config_version(-3);
  info->set_config_name(std::string(40, 'n'));
  Fill(info->mutable_vendor_firmware_versions());
  info->set_release_type(wifi::FirmwareConfigInfo::OTA);
  info->set_enabling_method(wifi::FirmwareConfigInfo::RESET_MODEM);
  for (int i = 0; i < 3; ++i) Fill(info->add_config_files());
  info->mutable_unknown_fields()->append("\x38\x01", 2);
}

// The unbounded stream forms: chunks of several sizes, the coded stream form,
// which tracks group endings across chunk seams, and the coded stream form
// over the whole input under smaller recursion budgets (the runtime reads
// it as an unbounded stream too).
template <typename T, typename Add>
void UnboundedStreamOutcomes(const std::string& input, const Add& add) {
  for (const int chunk : {1, 3, 17}) {
    CountingInputStream in(input, chunk);
    T record;
    Fill(&record);
    const bool ok = record.ParsePartialFromZeroCopyStream(&in);
    add(("stream/" + std::to_string(chunk)).c_str(),
        State(ok, record) + in.Counts());
  }
  {
    CountingInputStream blocks(input, 5);
    T record;
    const auto [ok, end] = MergeThroughCodedStream(&blocks, &record);
    add("coded/5", State(ok, record) + end + blocks.Counts());
  }
  for (const int limit : {0, 1, 3}) {
    pb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(input.data()),
                                static_cast<int>(input.size()));
    in.SetRecursionLimit(limit);
    T record;
    const bool ok = record.MergePartialFromCodedStream(&in);
    add(("recursion " + std::to_string(limit)).c_str(), State(ok, record));
  }
}

template <typename T>
std::vector<std::string> Outcomes(const std::string& input) {
  std::vector<std::string> out;
  const auto add = [&out](const char* entry, const std::string& outcome) {
    out.push_back(std::string(entry) + ": " + outcome);
  };
  {
    T record;
    const bool ok = record.ParseFromString(input);
    add("flat", State(ok, record));
  }
  {
    // Every part of the earlier content is cleared and reused.
    T record;
    Fill(&record);
    const bool ok = record.ParseFromString(input);
    add("flat reused", State(ok, record));
    // And once more, over what this input itself left.
    const bool again = record.ParseFromString(input + input);
    add("flat reused twice", State(again, record));
  }
  {
    T record;
    Fill(&record);
    const bool ok = record.MergeFromString(input);
    add("merge", State(ok, record));
  }
  {
    pb::Arena arena;
    T* record = pb::Arena::CreateMessage<T>(&arena);
    const bool ok = record->ParseFromString(input);
    add("arena", State(ok, *record));
  }
  UnboundedStreamOutcomes<T>(input, add);
  {
    // One chunk holds it all: the bounded form's 21.12 check never fires.
    CountingInputStream in(input, static_cast<int>(input.size()) + 1);
    T record;
    const bool ok = record.MergePartialFromBoundedZeroCopyStream(
        &in, static_cast<int>(input.size()));
    add("bounded", State(ok, record) + in.Counts());
  }
  for (const int depth : {0, 1, 2, 100}) {
    // The record's own parse loop under a context of that depth: where it
    // ended, relative to the input's end, and on which key.
    T record;
    const char* ptr;
    pb::internal::ParseContext ctx(depth, false, &ptr, input);
    ptr = record._InternalParse(ptr, &ctx);
    std::string end = ptr == nullptr
                          ? "null"
                          : "left " + std::to_string(ctx.BytesUntilLimit(ptr));
    add(("context " + std::to_string(depth)).c_str(),
        State(ptr != nullptr, record) + " " + end + " last tag " +
            std::to_string(ctx.LastTag()));
  }
  return out;
}

}  // namespace

#ifdef VANTOR_WIFI_GENERAL_PATH_COPY
std::vector<std::string> GeneralPathOutcomes(RecordKind kind,
                                             const std::string& input) {
#else
std::vector<std::string> FastPathOutcomes(RecordKind kind,
                                          const std::string& input) {
#endif
  switch (kind) {
    case RecordKind::kFirmwareConfigInfo:
      return Outcomes<wifi::FirmwareConfigInfo>(input);
    case RecordKind::kFirmwareVersionList:
      return Outcomes<wifi::FirmwareVersionList>(input);
    case RecordKind::kConfigFile:
      return Outcomes<wifi::ConfigFile>(input);
  }
  return {};
}

}  // namespace vantor_wifi_testing
