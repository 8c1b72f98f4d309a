// SPDX-License-Identifier: BSD-3-Clause
// wire_size_write.h: sizing and writing the fields the three records share
// in kind: int32 and enum varints, length-delimited strings, a nested
// record's key and length, and the unknown-field bytes. Internal to the
// library: everything here is inline and hidden, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_WIRE_SIZE_WRITE_H_
#define VANTOR_WIFI_SRC_WIRE_SIZE_WRITE_H_

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/repeated_ptr_field.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "wire_common.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN
namespace wire {

// The one-byte form of a length varint, for the lengths most strings have.
constexpr size_t kMaxOneByteLength = 0x7f;

// The runtime's varint sizes compute the length from the bit length of the
// value, without a loop. int32 and enum values travel sign-extended, so every
// negative one takes 10 bytes (WireFormatLite::Int32Size).
inline size_t Int32FieldSize(int32_t value) {
  return kTagSize + WireFormatLite::Int32Size(value);
}

// Key, length varint (of the low 32 bits) and the bytes. A length below 128
// is one byte: a compare, where the general size takes the bit length.
inline size_t LengthDelimitedFieldSize(size_t length) {
  if (length <= kMaxOneByteLength) return kTagSize + 1 + length;
  return kTagSize + WireFormatLite::LengthDelimitedSize(length);
}

inline size_t UnknownFieldsSize(const pb::internal::InternalMetadata& meta) {
  return meta.have_unknown_fields()
             ? meta.unknown_fields<std::string>(nullptr).size()
             : 0;
}

// The size of a FirmwareVersionList's encoding. FirmwareConfigInfo computes
// its nested list's size in place with it, FirmwareVersionList its own.
inline size_t VersionListSize(const pb::RepeatedPtrField<std::string>& versions,
                              const pb::internal::InternalMetadata& meta) {
  size_t total = 0;
  for (const std::string& version : versions) {
    total += LengthDelimitedFieldSize(version.size());
  }
  return total + UnknownFieldsSize(meta);
}

// Strings shorter than this are written inline after one space test:
// EnsureSpace leaves at least kSlopBytes + 1 bytes of room, which hold a
// key, a one-byte length and 15 bytes.
constexpr size_t kShortString = 16;

// Copies n < kShortString bytes with at most two moves of a fixed width, the
// first and the last 8, 4 or 2 bytes (overlapping where n is not a power of
// two), or the one byte: no call, and no byte read or written outside the n.
[[gnu::always_inline]] inline uint8_t* CopyShort(const char* from, size_t n,
                                                 uint8_t* to) {
  const auto two_moves = [from, n, to](auto word) {
    decltype(word) head, tail;
    std::memcpy(&head, from, sizeof word);
    std::memcpy(&tail, from + n - sizeof word, sizeof word);
    std::memcpy(to, &head, sizeof word);
    std::memcpy(to + n - sizeof word, &tail, sizeof word);
  };
  if (n >= 8) {
    two_moves(uint64_t{});
  } else if (n >= 4) {
    two_moves(uint32_t{});
  } else if (n >= 2) {
    two_moves(uint16_t{});
  } else if (n == 1) {
    *to = static_cast<uint8_t>(*from);
  }
  return to + n;
}

// A length-delimited string field, the same bytes as the stream's
// WriteString and WriteStringMaybeAliased. A string shorter than
// kShortString, what most names and versions are, goes inline after one
// space test, where the stream's own writers call memcpy. Strings up to 127
// bytes take the stream's inline path, whose one test covers key, length and
// bytes. Longer ones, which the stream sends to an out-of-line call, get
// their key and length inline after one space test (a key and a length take
// at most 6 of the 16 bytes EnsureSpace guarantees), then their bytes
// through WriteRaw, which copies inline when they fit the buffer. With
// kMaybeAliased, WriteRawMaybeAliased keeps the runtime's choice for a
// stream with aliasing on; a short string is copied whatever the stream,
// as the stream itself copies what fits its buffer.
template <bool kMaybeAliased>
[[gnu::always_inline]] inline uint8_t* WriteStringField(
    uint32_t tag, const std::string& value, uint8_t* target,
    pb::io::EpsCopyOutputStream* stream) {
  static_assert(kTagSize == 1, "every key of the schema is one byte");
  const size_t size = value.size();
  if (size < kShortString) {
    target = stream->EnsureSpace(target);
    *target++ = static_cast<uint8_t>(tag);
    *target++ = static_cast<uint8_t>(size);
    return CopyShort(value.data(), size, target);
  }
  if (size <= kMaxOneByteLength) {
    const uint32_t field_number = tag >> WireFormatLite::kTagTypeBits;
    return kMaybeAliased
               ? stream->WriteStringMaybeAliased(field_number, value, target)
               : stream->WriteString(field_number, value, target);
  }
  target = stream->EnsureSpace(target);
  *target++ = static_cast<uint8_t>(tag);
  target = pb::io::CodedOutputStream::WriteVarint32ToArray(
      static_cast<uint32_t>(size), target);
  return kMaybeAliased
             ? stream->WriteRawMaybeAliased(value.data(),
                                            static_cast<int>(size), target)
             : stream->WriteRaw(value.data(), static_cast<int>(size), target);
}

// A nested record's key and length, the length its cached size: the bytes
// WireFormatLite::InternalWriteMessage writes before the record's fields,
// without its call, whose body then goes through the virtual table. The
// runtime's entry points size a record before they write it, so the cached
// size is the length.
[[gnu::always_inline]] inline uint8_t* WriteNestedHeader(
    uint32_t tag, int cached_size, uint8_t* target,
    pb::io::EpsCopyOutputStream* stream) {
  target = stream->EnsureSpace(target);
  *target++ = static_cast<uint8_t>(tag);
  return pb::io::CodedOutputStream::WriteVarint32ToArray(
      static_cast<uint32_t>(cached_size), target);
}

// The unknown-field bytes go out last, unchanged.
inline uint8_t* WriteUnknownFields(const pb::internal::InternalMetadata& meta,
                                   uint8_t* target,
                                   pb::io::EpsCopyOutputStream* stream) {
  if (!meta.have_unknown_fields()) return target;
  const std::string& bytes = meta.unknown_fields<std::string>(nullptr);
  return stream->WriteRaw(bytes.data(), static_cast<int>(bytes.size()), target);
}

// A FirmwareVersionList's fields: the versions, then its unknown-field bytes.
[[gnu::always_inline]] inline uint8_t* WriteVersionList(
    const pb::RepeatedPtrField<std::string>& versions,
    const pb::internal::InternalMetadata& meta, uint8_t* target,
    pb::io::EpsCopyOutputStream* stream) {
  for (const std::string& version : versions) {
    target = WriteStringField<false>(kVersionsTag, version, target, stream);
  }
  return WriteUnknownFields(meta, target, stream);
}

}  // namespace wire
VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_WIRE_SIZE_WRITE_H_
