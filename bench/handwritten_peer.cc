// SPDX-License-Identifier: BSD-3-Clause
// Decoder and writer of the hand-written peer. Every reader takes the
// position and the end of its record and returns the position after what it
// read, or nullptr when the input is malformed; a record's end is the end of
// its length, so no read can cross it.
#include "handwritten_peer.h"

#include <cstring>

namespace vantor_wifi_bench {
namespace handwritten {
namespace {

constexpr std::uint32_t kWireTypeBits = 3;
constexpr std::uint32_t kWireTypeMask = (1u << kWireTypeBits) - 1;
constexpr std::uint32_t kVarint = 0;
constexpr std::uint32_t kFixed64 = 1;
constexpr std::uint32_t kLengthDelimited = 2;
constexpr std::uint32_t kStartGroup = 3;
constexpr std::uint32_t kEndGroup = 4;
constexpr std::uint32_t kFixed32 = 5;

constexpr std::uint32_t Key(std::uint32_t field, std::uint32_t wire_type) {
  return field << kWireTypeBits | wire_type;
}

// FirmwareConfigInfo.
constexpr std::uint32_t kConfigVersionField = 1;
constexpr std::uint32_t kReleaseTypeField = 4;
constexpr std::uint32_t kEnablingMethodField = 5;
constexpr std::uint8_t kConfigVersionKey = Key(kConfigVersionField, kVarint);
constexpr std::uint8_t kConfigNameKey = Key(2, kLengthDelimited);
constexpr std::uint8_t kVendorFirmwareVersionsKey = Key(3, kLengthDelimited);
constexpr std::uint8_t kReleaseTypeKey = Key(kReleaseTypeField, kVarint);
constexpr std::uint8_t kEnablingMethodKey = Key(kEnablingMethodField, kVarint);
constexpr std::uint8_t kConfigFilesKey = Key(6, kLengthDelimited);
// FirmwareVersionList.
constexpr std::uint8_t kVersionsKey = Key(1, kLengthDelimited);
// ConfigFile.
constexpr std::uint8_t kNameKey = Key(1, kLengthDelimited);
constexpr std::uint8_t kContentKey = Key(2, kLengthDelimited);

constexpr std::uint32_t kMaxReleaseType = 1;     // PRODUCT, OTA
constexpr std::uint32_t kMaxEnablingMethod = 2;  // UNSPECIFIED .. RESET_WIFI

// The runtime's default recursion limit, shared by nested records and
// groups; what is left of it inside the nested records.
constexpr int kRecursionLimit = 100;
constexpr int kNestedDepth = kRecursionLimit - 1;

constexpr int kMaxVarintBytes = 10;
constexpr int kMaxKeyBytes = 5;
constexpr int kMaxSizeBytes = 5;

// ------------------------------------------------------------- reading --

// A varint of at most `max_bytes` bytes; bits past 64 are dropped, as the
// runtime drops them.
const char* ReadVarintSlow(const char* p, const char* end, int max_bytes,
                           std::uint64_t* value) {
  std::uint64_t result = 0;
  for (int i = 0; i < max_bytes && p < end; ++i) {
    const std::uint64_t byte = static_cast<std::uint8_t>(*p++);
    result |= (byte & 0x7F) << (7 * i);
    if (byte < 0x80) {
      *value = result;
      return p;
    }
  }
  // Only the failure path pays for this: callers may store the value
  // before they test the position.
  *value = result;
  return nullptr;
}

inline const char* ReadVarint(const char* p, const char* end,
                              std::uint64_t* value) {
  if (p < end && static_cast<std::uint8_t>(*p) < 0x80) {
    *value = static_cast<std::uint8_t>(*p);
    return p + 1;
  }
  return ReadVarintSlow(p, end, kMaxVarintBytes, value);
}

// Keys are 32-bit and at most five bytes long.
inline const char* ReadKey(const char* p, const char* end, std::uint32_t* key) {
  std::uint64_t value;
  p = ReadVarintSlow(p, end, kMaxKeyBytes, &value);
  *key = static_cast<std::uint32_t>(value);
  return p;
}

// A length: at most five bytes, and no longer than what is left of the
// record.
inline const char* ReadLength(const char* p, const char* end,
                              std::size_t* length) {
  std::uint64_t value;
  if (p < end && static_cast<std::uint8_t>(*p) < 0x80) {
    value = static_cast<std::uint8_t>(*p++);
  } else if (end - p >= 2 && static_cast<std::uint8_t>(p[1]) < 0x80) {
    value = (static_cast<std::uint8_t>(p[0]) & 0x7Fu) |
            static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[1])) << 7;
    p += 2;
  } else {
    p = ReadVarintSlow(p, end, kMaxSizeBytes, &value);
    if (p == nullptr) return nullptr;
  }
  if (value > static_cast<std::uint64_t>(end - p)) return nullptr;
  *length = static_cast<std::size_t>(value);
  return p;
}

// Copies of up to 16 bytes inline, as overlapping moves from both ends,
// since a call costs more than they do; longer ones gain nothing from it.
template <std::size_t kChunk>
inline void CopyEnds(char* to, const char* from, std::size_t n) {
  char head[kChunk];
  char tail[kChunk];
  std::memcpy(head, from, kChunk);
  std::memcpy(tail, from + n - kChunk, kChunk);
  std::memcpy(to, head, kChunk);
  std::memcpy(to + n - kChunk, tail, kChunk);
}

inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    CopyEnds<8>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<4>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// A string longer than the one it replaces may need to grow: out of line,
// so that the common path stays small enough to inline.
[[gnu::noinline]] void AssignLonger(const char* p, std::size_t n,
                                    std::string* s) {
  s->assign(p, n);
}

// Overwrites *s, keeping its capacity. A length up to the current one needs
// no call into the string's out-of-line code.
[[gnu::always_inline]] inline void AssignBytes(const char* p, std::size_t n,
                                               std::string* s) {
  const std::size_t size = s->size();
  if (n <= size) {
    CopyBytes(&(*s)[0], p, n);
    if (n != size) s->erase(n);
  } else {
    AssignLonger(p, n, s);
  }
}

// A string field's length and bytes, into *s.
[[gnu::always_inline]] inline const char* ReadString(const char* p,
                                                     const char* end,
                                                     std::string* s) {
  std::size_t n;
  p = ReadLength(p, end, &n);
  if (p == nullptr) return nullptr;
  AssignBytes(p, n, s);
  return p + n;
}

// ------------------------------------------------------------ unknown --

inline char* PutVarint(std::uint64_t value, char* out) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

void AppendVarint(std::uint64_t value, std::string* out) {
  char buf[kMaxVarintBytes];
  out->append(buf, static_cast<std::size_t>(PutVarint(value, buf) - buf));
}

// A closed enumeration's out-of-range value, kept as a varint field.
void KeepEnumValue(std::uint32_t field, std::uint64_t value,
                   std::string* unknown_fields) {
  AppendVarint(Key(field, kVarint), unknown_fields);
  AppendVarint(value, unknown_fields);
}

inline bool EndsRecord(std::uint32_t key) {
  return key == 0 || (key & kWireTypeMask) == kEndGroup;
}

// Keeps the field whose key has just been read (p is past the key), its key
// and value re-encoded in shortest form. `depth` is what is left of the
// recursion limit.
const char* KeepUnknown(std::uint32_t key, const char* p, const char* end,
                        int depth, std::string* out) {
  if ((key >> kWireTypeBits) == 0) return nullptr;
  switch (key & kWireTypeMask) {
    case kVarint: {
      std::uint64_t value;
      p = ReadVarint(p, end, &value);
      if (p == nullptr) return nullptr;
      AppendVarint(key, out);
      AppendVarint(value, out);
      return p;
    }
    case kFixed64:
    case kFixed32: {
      const std::ptrdiff_t n = (key & kWireTypeMask) == kFixed64 ? 8 : 4;
      if (end - p < n) return nullptr;
      AppendVarint(key, out);
      out->append(p, static_cast<std::size_t>(n));
      return p + n;
    }
    case kLengthDelimited: {
      std::size_t n;
      p = ReadLength(p, end, &n);
      if (p == nullptr) return nullptr;
      AppendVarint(key, out);
      AppendVarint(n, out);
      out->append(p, n);
      return p + n;
    }
    case kStartGroup: {
      if (--depth < 0) return nullptr;
      AppendVarint(key, out);
      while (p < end) {
        std::uint32_t inner;
        p = ReadKey(p, end, &inner);
        if (p == nullptr) return nullptr;
        if (EndsRecord(inner)) {
          // Only the end key of this very group closes it.
          if (inner != key + 1) return nullptr;
          AppendVarint(inner, out);
          return p;
        }
        p = KeepUnknown(inner, p, end, depth, out);
        if (p == nullptr) return nullptr;
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// The next key; one-byte keys, every key of the schema, inline.
inline const char* NextKey(const char* p, const char* end, std::uint32_t* key) {
  if (static_cast<std::uint8_t>(*p) < 0x80) {
    *key = static_cast<std::uint8_t>(*p);
    return p + 1;
  }
  return ReadKey(p, end, key);
}

// A key that no field of the record claims: a key of 0 or an end-group key
// fails the whole-input decode, anything else is kept.
const char* OtherField(std::uint32_t key, const char* p, const char* end,
                       int depth, std::string* unknown_fields) {
  if (EndsRecord(key)) return nullptr;
  return KeepUnknown(key, p, end, depth, unknown_fields);
}

// -------------------------------------------------------------- nested --

// The fields with key `wanted` among the fields from p to end, counted
// without decoding them, so that a list without room for them grows once
// rather than at each doubling, moving every element built so far. Stops at
// the first field it cannot step over; the decode proper judges it.
[[gnu::noinline]] std::size_t CountFields(std::uint32_t wanted, const char* p,
                                          const char* end) {
  std::size_t count = 0;
  while (p != nullptr && p < end) {
    std::uint32_t key;
    p = NextKey(p, end, &key);
    if (p == nullptr) break;
    if (key == wanted) ++count;
    std::uint64_t value;
    std::size_t length;
    switch (key & kWireTypeMask) {
      case kVarint:
        p = ReadVarint(p, end, &value);
        break;
      case kFixed64:
        p = end - p >= 8 ? p + 8 : nullptr;
        break;
      case kLengthDelimited:
        p = ReadLength(p, end, &length);
        if (p != nullptr) p += length;
        break;
      case kFixed32:
        p = end - p >= 4 ? p + 4 : nullptr;
        break;
      default:
        p = nullptr;
    }
  }
  return count;
}

// One ConfigFile, from p to end. Sets the presence word on every way out.
const char* DecodeConfigFile(const char* p, const char* end, int depth,
                             ConfigFile* file) {
  std::uint32_t has = 0;
  file->unknown_fields.clear();
  while (p < end) {
    std::uint32_t key;
    p = NextKey(p, end, &key);
    if (p == nullptr) break;
    if (key == kNameKey) {
      has |= ConfigFile::kHasName;
      p = ReadString(p, end, &file->name);
    } else if (key == kContentKey) {
      has |= ConfigFile::kHasContent;
      p = ReadString(p, end, &file->content);
    } else {
      p = OtherField(key, p, end, depth, &file->unknown_fields);
    }
    if (p == nullptr) break;
  }
  file->has_bits = has;
  return p;
}

// One occurrence of the version list; its versions go after the *count
// stored so far in this decode. Out of line: it runs once or twice a decode,
// and inlined it costs the config-file loop registers.
[[gnu::noinline]] const char* DecodeVersionList(const char* p, const char* end,
                                                int depth,
                                                FirmwareVersionList* list,
                                                std::size_t* count) {
  std::vector<std::string>& slots = list->versions.slots();
  std::size_t n = *count;
  if (n == slots.size()) slots.reserve(n + CountFields(kVersionsKey, p, end));
  while (p < end) {
    std::uint32_t key;
    p = NextKey(p, end, &key);
    if (p == nullptr) break;
    if (key == kVersionsKey) {
      if (n == slots.size()) slots.emplace_back();
      p = ReadString(p, end, &slots[n++]);
    } else {
      p = OtherField(key, p, end, depth, &list->unknown_fields);
    }
    if (p == nullptr) break;
  }
  *count = n;
  return p;
}

// ------------------------------------------------------------- writing --

constexpr std::size_t kKeySize = 1;  // every key of the schema

inline std::size_t VarintSize(std::uint64_t value) {
  const int log2 = 63 ^ __builtin_clzll(value | 1);
  return static_cast<std::size_t>(log2 * 9 + 73) / 64;
}

inline std::size_t LengthDelimitedSize(std::size_t length) {
  return kKeySize + VarintSize(length) + length;
}

// int32 and enum values travel sign-extended to 64 bits.
inline std::uint64_t SignExtended(std::int32_t value) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

inline std::size_t ConfigFileSize(const ConfigFile& file) {
  std::size_t size = file.unknown_fields.size();
  if (file.has_bits & ConfigFile::kHasName) {
    size += LengthDelimitedSize(file.name.size());
  }
  if (file.has_bits & ConfigFile::kHasContent) {
    size += LengthDelimitedSize(file.content.size());
  }
  return size;
}

std::size_t VersionListSize(const FirmwareVersionList& list) {
  std::size_t size = list.unknown_fields.size();
  for (const std::string& version : list.versions) {
    size += LengthDelimitedSize(version.size());
  }
  return size;
}

inline char* PutBytes(const std::string& s, char* out) {
  CopyBytes(out, s.data(), s.size());
  return out + s.size();
}

inline char* PutString(std::uint8_t key, const std::string& s, char* out) {
  *out++ = static_cast<char>(key);
  out = PutVarint(s.size(), out);
  return PutBytes(s, out);
}

}  // namespace

bool Decode(std::string_view data, FirmwareConfigInfo* info) {
  const char* p = data.data();
  const char* const end = p + data.size();
  std::uint32_t has = 0;
  std::size_t version_count = 0;
  std::size_t file_count = 0;
  info->unknown_fields.clear();

  while (p != nullptr && p < end) {
    const char* const field = p;
    std::uint32_t key;
    p = NextKey(p, end, &key);
    if (p == nullptr) break;
    switch (key) {
      case kConfigVersionKey: {
        has |= FirmwareConfigInfo::kHasConfigVersion;
        std::uint64_t value = 0;  // kept when the varint fails
        p = ReadVarint(p, end, &value);
        info->config_version = static_cast<std::int32_t>(value);
        break;
      }
      case kConfigNameKey:
        has |= FirmwareConfigInfo::kHasConfigName;
        p = ReadString(p, end, &info->config_name);
        break;
      case kVendorFirmwareVersionsKey: {
        // The first occurrence starts the list afresh; later ones merge.
        if (!(has & FirmwareConfigInfo::kHasVendorFirmwareVersions)) {
          has |= FirmwareConfigInfo::kHasVendorFirmwareVersions;
          info->vendor_firmware_versions.unknown_fields.clear();
        }
        std::size_t n;
        p = ReadLength(p, end, &n);
        if (p == nullptr) break;
        p = DecodeVersionList(p, p + n, kNestedDepth,
                              &info->vendor_firmware_versions, &version_count);
        break;
      }
      case kReleaseTypeKey:
      case kEnablingMethodKey: {
        std::uint64_t value;
        p = ReadVarint(p, end, &value);
        if (p == nullptr) break;
        // One unsigned test of the low 32 bits rejects negative values too.
        const std::uint32_t low = static_cast<std::uint32_t>(value);
        if (key == kReleaseTypeKey && low <= kMaxReleaseType) {
          info->release_type = static_cast<std::int32_t>(low);
          has |= FirmwareConfigInfo::kHasReleaseType;
        } else if (key == kEnablingMethodKey && low <= kMaxEnablingMethod) {
          info->enabling_method = static_cast<std::int32_t>(low);
          has |= FirmwareConfigInfo::kHasEnablingMethod;
        } else {
          KeepEnumValue(key >> kWireTypeBits, value, &info->unknown_fields);
        }
        break;
      }
      case kConfigFilesKey: {
        // Consecutive elements in one tight loop, straight into the slots.
        std::vector<ConfigFile>& slots = info->config_files.slots();
        if (file_count == slots.size()) {
          slots.reserve(file_count + CountFields(kConfigFilesKey, field, end));
        }
        std::size_t slot_count = slots.size();
        for (;;) {
          std::size_t n;
          p = ReadLength(p, end, &n);
          if (p == nullptr) break;
          if (file_count == slot_count) {
            slots.emplace_back();
            ++slot_count;
          }
          p = DecodeConfigFile(p, p + n, kNestedDepth, &slots[file_count++]);
          if (p == nullptr || p == end ||
              static_cast<std::uint8_t>(*p) != kConfigFilesKey) {
            break;
          }
          ++p;
        }
        break;
      }
      default:
        p = OtherField(key, p, end, kRecursionLimit, &info->unknown_fields);
    }
  }

  info->has_bits = has;
  info->vendor_firmware_versions.versions.set_size(version_count);
  info->config_files.set_size(file_count);
  return p != nullptr;
}

std::size_t EncodedSize(const FirmwareConfigInfo& info) {
  const std::uint32_t has = info.has_bits;
  std::size_t size = info.unknown_fields.size();
  if (has & FirmwareConfigInfo::kHasConfigVersion) {
    size += kKeySize + VarintSize(SignExtended(info.config_version));
  }
  if (has & FirmwareConfigInfo::kHasConfigName) {
    size += LengthDelimitedSize(info.config_name.size());
  }
  if (has & FirmwareConfigInfo::kHasVendorFirmwareVersions) {
    size += LengthDelimitedSize(VersionListSize(info.vendor_firmware_versions));
  }
  if (has & FirmwareConfigInfo::kHasReleaseType) {
    size += kKeySize + VarintSize(SignExtended(info.release_type));
  }
  if (has & FirmwareConfigInfo::kHasEnablingMethod) {
    size += kKeySize + VarintSize(SignExtended(info.enabling_method));
  }
  for (const ConfigFile& file : info.config_files) {
    size += LengthDelimitedSize(ConfigFileSize(file));
  }
  return size;
}

char* Write(const FirmwareConfigInfo& info, char* buffer,
            std::size_t capacity) {
  // One pass: each field is sized where it is written, against the room
  // left, rather than the whole record sized first.
  const std::uint32_t has = info.has_bits;
  char* out = buffer;
  char* const end = buffer + capacity;
  const auto fits = [&out, end](std::size_t n) {
    return n <= static_cast<std::size_t>(end - out);
  };
  const auto put_varint_field = [&](std::uint8_t key, std::int32_t value) {
    const std::uint64_t wire = SignExtended(value);
    if (!fits(kKeySize + VarintSize(wire))) return false;
    *out++ = static_cast<char>(key);
    out = PutVarint(wire, out);
    return true;
  };
  const auto put_string_field = [&](std::uint8_t key, const std::string& s) {
    if (!fits(LengthDelimitedSize(s.size()))) return false;
    out = PutString(key, s, out);
    return true;
  };

  if ((has & FirmwareConfigInfo::kHasConfigVersion) &&
      !put_varint_field(kConfigVersionKey, info.config_version)) {
    return nullptr;
  }
  if ((has & FirmwareConfigInfo::kHasConfigName) &&
      !put_string_field(kConfigNameKey, info.config_name)) {
    return nullptr;
  }
  if (has & FirmwareConfigInfo::kHasVendorFirmwareVersions) {
    const FirmwareVersionList& list = info.vendor_firmware_versions;
    const std::size_t size = VersionListSize(list);
    if (!fits(LengthDelimitedSize(size))) return nullptr;
    *out++ = static_cast<char>(kVendorFirmwareVersionsKey);
    out = PutVarint(size, out);
    for (const std::string& version : list.versions) {
      out = PutString(kVersionsKey, version, out);
    }
    out = PutBytes(list.unknown_fields, out);
  }
  if ((has & FirmwareConfigInfo::kHasReleaseType) &&
      !put_varint_field(kReleaseTypeKey, info.release_type)) {
    return nullptr;
  }
  if ((has & FirmwareConfigInfo::kHasEnablingMethod) &&
      !put_varint_field(kEnablingMethodKey, info.enabling_method)) {
    return nullptr;
  }
  for (const ConfigFile& file : info.config_files) {
    const std::size_t size = ConfigFileSize(file);
    if (!fits(LengthDelimitedSize(size))) return nullptr;
    *out++ = static_cast<char>(kConfigFilesKey);
    out = PutVarint(size, out);
    if (file.has_bits & ConfigFile::kHasName) {
      out = PutString(kNameKey, file.name, out);
    }
    if (file.has_bits & ConfigFile::kHasContent) {
      out = PutString(kContentKey, file.content, out);
    }
    out = PutBytes(file.unknown_fields, out);
  }
  if (!fits(info.unknown_fields.size())) return nullptr;
  return PutBytes(info.unknown_fields, out);
}

}  // namespace handwritten
}  // namespace vantor_wifi_bench
