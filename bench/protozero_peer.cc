// SPDX-License-Identifier: BSD-3-Clause
// Decoding and encoding of the peer structs with protozero. Decoding walks
// each record once with a pbf_reader and overwrites the destination in place;
// encoding sizes first and then appends with pbf_writer.
#include "protozero_peer.h"

#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/pbf_writer.hpp>
#include <protozero/varint.hpp>

namespace vantor_wifi_bench {
namespace peer {
namespace {

using protozero::pbf_wire_type;
using protozero::tag_and_type;

// FirmwareConfigInfo.
constexpr std::uint32_t kConfigVersionField = 1;
constexpr std::uint32_t kConfigNameField = 2;
constexpr std::uint32_t kVendorFirmwareVersionsField = 3;
constexpr std::uint32_t kReleaseTypeField = 4;
constexpr std::uint32_t kEnablingMethodField = 5;
constexpr std::uint32_t kConfigFilesField = 6;
// FirmwareVersionList.
constexpr std::uint32_t kVersionsField = 1;
// ConfigFile.
constexpr std::uint32_t kNameField = 1;
constexpr std::uint32_t kContentField = 2;

constexpr std::uint32_t kTagConfigVersion =
    tag_and_type(kConfigVersionField, pbf_wire_type::varint);
constexpr std::uint32_t kTagConfigName =
    tag_and_type(kConfigNameField, pbf_wire_type::length_delimited);
constexpr std::uint32_t kTagVendorFirmwareVersions =
    tag_and_type(kVendorFirmwareVersionsField, pbf_wire_type::length_delimited);
constexpr std::uint32_t kTagReleaseType =
    tag_and_type(kReleaseTypeField, pbf_wire_type::varint);
constexpr std::uint32_t kTagEnablingMethod =
    tag_and_type(kEnablingMethodField, pbf_wire_type::varint);
constexpr std::uint32_t kTagConfigFiles =
    tag_and_type(kConfigFilesField, pbf_wire_type::length_delimited);
constexpr std::uint32_t kTagVersions =
    tag_and_type(kVersionsField, pbf_wire_type::length_delimited);
constexpr std::uint32_t kTagName =
    tag_and_type(kNameField, pbf_wire_type::length_delimited);
constexpr std::uint32_t kTagContent =
    tag_and_type(kContentField, pbf_wire_type::length_delimited);

constexpr std::uint32_t kWireTypeBits = 3;

// ---------------------------------------------------------------- decode --

// Overwrites a present string in place so that it keeps its capacity.
void AssignString(protozero::data_view value, std::optional<std::string>* s) {
  if (*s) {
    (*s)->assign(value.data(), value.size());
  } else {
    s->emplace(value.data(), value.size());
  }
}

// Overwrites element `index`, or appends one when the vector is that short.
void AssignElement(protozero::data_view value, std::size_t index,
                   std::vector<std::string>* v) {
  if (index < v->size()) {
    (*v)[index].assign(value.data(), value.size());
  } else {
    v->emplace_back(value.data(), value.size());
  }
}

// Keeps the field whose key the reader has just read, from `start` (the
// position before the key) to the end of its value, as it arrived.
void KeepUnknown(const char* start, protozero::pbf_reader* reader,
                 std::string* unknown_fields) {
  reader->skip();
  unknown_fields->append(start, reader->data().data());
}

// A closed enum's out-of-range value goes to the unknown-field bytes with the
// full 64-bit value as read, as the records keep it.
void KeepEnumValue(std::uint32_t field, std::uint64_t value,
                   std::string* unknown_fields) {
  char buf[2 * protozero::max_varint_length];
  int n = protozero::add_varint_to_buffer(buf, field << kWireTypeBits);
  n += protozero::add_varint_to_buffer(buf + n, value);
  unknown_fields->append(buf, static_cast<std::size_t>(n));
}

void DecodeConfigFile(protozero::pbf_reader reader, ConfigFile* file) {
  file->unknown_fields.clear();
  bool has_name = false;
  bool has_content = false;
  for (;;) {
    const char* start = reader.data().data();
    if (!reader.next()) break;
    switch (reader.tag_and_type()) {
      case kTagName:
        AssignString(reader.get_view(), &file->name);
        has_name = true;
        break;
      case kTagContent:
        AssignString(reader.get_view(), &file->content);
        has_content = true;
        break;
      default:
        KeepUnknown(start, &reader, &file->unknown_fields);
    }
  }
  // A reused element may hold fields that this input does not.
  if (!has_name) file->name.reset();
  if (!has_content) file->content.reset();
}

// One occurrence of the nested list; later occurrences append to it.
// *count is the number of versions this decode has stored so far.
void DecodeVersionList(protozero::pbf_reader reader, FirmwareVersionList* list,
                       std::size_t* count) {
  for (;;) {
    const char* start = reader.data().data();
    if (!reader.next()) break;
    if (reader.tag_and_type() == kTagVersions) {
      AssignElement(reader.get_view(), (*count)++, &list->versions);
    } else {
      KeepUnknown(start, &reader, &list->unknown_fields);
    }
  }
}

// ---------------------------------------------------------------- encode --

// Every key of this schema is one byte long.
std::size_t LengthDelimitedSize(std::size_t length) {
  return 1 + static_cast<std::size_t>(protozero::length_of_varint(length)) +
         length;
}

std::size_t VarintFieldSize(std::int32_t value) {
  // int32 and enum values are sign-extended, as protozero writes them.
  return 1 + static_cast<std::size_t>(protozero::length_of_varint(
                 static_cast<std::uint64_t>(static_cast<std::int64_t>(value))));
}

std::size_t ConfigFileSize(const ConfigFile& file) {
  std::size_t size = file.unknown_fields.size();
  if (file.name) size += LengthDelimitedSize(file.name->size());
  if (file.content) size += LengthDelimitedSize(file.content->size());
  return size;
}

std::size_t VersionListSize(const FirmwareVersionList& list) {
  std::size_t size = list.unknown_fields.size();
  for (const std::string& version : list.versions) {
    size += LengthDelimitedSize(version.size());
  }
  return size;
}

// Writes the key and length of a nested record whose size is known; its
// fields then follow through a writer of its own over the same buffer. This
// writes each length once, where protozero's open-ended submessage reserves
// five bytes and moves the body back when it closes.
void AddNestedHeader(std::uint32_t field, std::size_t size, std::string* out) {
  protozero::add_varint_to_buffer(
      out, tag_and_type(field, pbf_wire_type::length_delimited));
  protozero::add_varint_to_buffer(out, size);
}

void EncodeVersionList(const FirmwareVersionList& list, std::string* out) {
  AddNestedHeader(kVendorFirmwareVersionsField, VersionListSize(list), out);
  protozero::pbf_writer writer{*out};
  for (const std::string& version : list.versions) {
    writer.add_bytes(kVersionsField, version);
  }
  out->append(list.unknown_fields);
}

void EncodeConfigFile(const ConfigFile& file, std::string* out) {
  AddNestedHeader(kConfigFilesField, ConfigFileSize(file), out);
  protozero::pbf_writer writer{*out};
  if (file.name) writer.add_bytes(kNameField, *file.name);
  if (file.content) writer.add_bytes(kContentField, *file.content);
  out->append(file.unknown_fields);
}

}  // namespace

bool ConfigFile::operator==(const ConfigFile& other) const {
  return name == other.name && content == other.content &&
         unknown_fields == other.unknown_fields;
}

bool FirmwareVersionList::operator==(const FirmwareVersionList& other) const {
  return versions == other.versions && unknown_fields == other.unknown_fields;
}

bool FirmwareConfigInfo::operator==(const FirmwareConfigInfo& other) const {
  return config_version == other.config_version &&
         config_name == other.config_name &&
         vendor_firmware_versions == other.vendor_firmware_versions &&
         release_type == other.release_type &&
         enabling_method == other.enabling_method &&
         config_files == other.config_files &&
         unknown_fields == other.unknown_fields;
}

bool Decode(std::string_view data, FirmwareConfigInfo* info) {
  info->unknown_fields.clear();
  bool has_config_version = false;
  bool has_config_name = false;
  bool has_versions = false;
  bool has_release_type = false;
  bool has_enabling_method = false;
  std::size_t version_count = 0;
  std::size_t file_count = 0;
  bool ok = true;
  try {
    protozero::pbf_reader reader{data.data(), data.size()};
    for (;;) {
      const char* start = reader.data().data();
      if (!reader.next()) break;
      switch (reader.tag_and_type()) {
        case kTagConfigVersion:
          info->config_version = reader.get_int32();
          has_config_version = true;
          break;
        case kTagConfigName:
          AssignString(reader.get_view(), &info->config_name);
          has_config_name = true;
          break;
        case kTagVendorFirmwareVersions:
          if (!has_versions) {
            has_versions = true;
            if (!info->vendor_firmware_versions) {
              info->vendor_firmware_versions.emplace();
            }
            info->vendor_firmware_versions->unknown_fields.clear();
          }
          DecodeVersionList(reader.get_message(),
                            &*info->vendor_firmware_versions, &version_count);
          break;
        case kTagReleaseType: {
          const std::uint64_t value = reader.get_uint64();
          // One unsigned test of the low 32 bits rejects negative values too.
          if (static_cast<std::uint32_t>(value) <= 1) {
            info->release_type = static_cast<ReleaseType>(value);
            has_release_type = true;
          } else {
            KeepEnumValue(kReleaseTypeField, value, &info->unknown_fields);
          }
          break;
        }
        case kTagEnablingMethod: {
          const std::uint64_t value = reader.get_uint64();
          if (static_cast<std::uint32_t>(value) <= 2) {
            info->enabling_method = static_cast<EnablingMethod>(value);
            has_enabling_method = true;
          } else {
            KeepEnumValue(kEnablingMethodField, value, &info->unknown_fields);
          }
          break;
        }
        case kTagConfigFiles:
          if (file_count == info->config_files.size()) {
            info->config_files.emplace_back();
          }
          DecodeConfigFile(reader.get_message(),
                           &info->config_files[file_count++]);
          break;
        default:
          KeepUnknown(start, &reader, &info->unknown_fields);
      }
    }
  } catch (const protozero::exception&) {
    ok = false;
  }

  // Drop what an earlier decode left and this input did not overwrite.
  if (!has_config_version) info->config_version.reset();
  if (!has_config_name) info->config_name.reset();
  if (!has_release_type) info->release_type.reset();
  if (!has_enabling_method) info->enabling_method.reset();
  if (has_versions) {
    std::vector<std::string>& versions =
        info->vendor_firmware_versions->versions;
    versions.erase(
        versions.begin() + static_cast<std::ptrdiff_t>(version_count),
        versions.end());
  } else {
    info->vendor_firmware_versions.reset();
  }
  info->config_files.erase(
      info->config_files.begin() + static_cast<std::ptrdiff_t>(file_count),
      info->config_files.end());
  return ok;
}

std::size_t EncodedSize(const FirmwareConfigInfo& info) {
  std::size_t size = info.unknown_fields.size();
  if (info.config_version) size += VarintFieldSize(*info.config_version);
  if (info.config_name) size += LengthDelimitedSize(info.config_name->size());
  if (info.vendor_firmware_versions) {
    size +=
        LengthDelimitedSize(VersionListSize(*info.vendor_firmware_versions));
  }
  if (info.release_type) {
    size += VarintFieldSize(static_cast<std::int32_t>(*info.release_type));
  }
  if (info.enabling_method) {
    size += VarintFieldSize(static_cast<std::int32_t>(*info.enabling_method));
  }
  for (const ConfigFile& file : info.config_files) {
    size += LengthDelimitedSize(ConfigFileSize(file));
  }
  return size;
}

void Encode(const FirmwareConfigInfo& info, std::string* out) {
  out->clear();
  out->reserve(EncodedSize(info));
  {
    protozero::pbf_writer writer{*out};
    if (info.config_version) {
      writer.add_int32(kConfigVersionField, *info.config_version);
    }
    if (info.config_name) writer.add_bytes(kConfigNameField, *info.config_name);
  }
  if (info.vendor_firmware_versions) {
    EncodeVersionList(*info.vendor_firmware_versions, out);
  }
  {
    protozero::pbf_writer writer{*out};
    if (info.release_type) {
      writer.add_enum(kReleaseTypeField,
                      static_cast<std::int32_t>(*info.release_type));
    }
    if (info.enabling_method) {
      writer.add_enum(kEnablingMethodField,
                      static_cast<std::int32_t>(*info.enabling_method));
    }
  }
  for (const ConfigFile& file : info.config_files) {
    EncodeConfigFile(file, out);
  }
  out->append(info.unknown_fields);
}

}  // namespace peer
}  // namespace vantor_wifi_bench
