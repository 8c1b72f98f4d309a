// SPDX-License-Identifier: BSD-3-Clause
// wire.cc: the wire-format reader behind `show`'s unknown fields and the
// reasons given for a blob that does not parse.

#include "wire.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/parse_context.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace fwconfig {
namespace {

namespace io = ::google::protobuf::io;
using ::google::protobuf::internal::WireFormatLite;

// The records' parser reads a key or a length of at most five bytes, where
// CodedInputStream takes ten, and a value varint of at most ten.
constexpr size_t kMaxShortBytes = 5;
constexpr size_t kMaxVarintBytes = 10;
// A length must leave the parser its slop bytes below 2 GiB.
constexpr uint64_t kMaxLength =
    INT_MAX - ::google::protobuf::internal::EpsCopyInputStream::kSlopBytes;

static_assert(static_cast<int>(WireType::kVarint) ==
              WireFormatLite::WIRETYPE_VARINT);
static_assert(static_cast<int>(WireType::kFixed64) ==
              WireFormatLite::WIRETYPE_FIXED64);
static_assert(static_cast<int>(WireType::kLen) ==
              WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
static_assert(static_cast<int>(WireType::kStartGroup) ==
              WireFormatLite::WIRETYPE_START_GROUP);
static_assert(static_cast<int>(WireType::kEndGroup) ==
              WireFormatLite::WIRETYPE_END_GROUP);
static_assert(static_cast<int>(WireType::kFixed32) ==
              WireFormatLite::WIRETYPE_FIXED32);

}  // namespace

// Blobs and unknown-field bytes are below 2 GiB, which CodedInputStream
// counts in int.
WireReader::WireReader(std::string_view data, int depth)
    : data_(data),
      input_(reinterpret_cast<const uint8_t*>(data.data()),
             static_cast<int>(std::min<size_t>(data.size(), INT_MAX))) {
  input_.SetRecursionLimit(io::CodedInputStream::GetDefaultRecursionLimit() -
                           depth);
}

const char* WireTypeName(WireType type) {
  switch (type) {
    case WireType::kVarint:
      return "varint";
    case WireType::kFixed64:
      return "fixed64";
    case WireType::kLen:
      return "len";
    case WireType::kStartGroup:
      return "group";
    case WireType::kEndGroup:
      return "end-group";
    case WireType::kFixed32:
      return "fixed32";
  }
  return "?";
}

const char* DescribeStop(WireStop stop) {
  switch (stop) {
    case WireStop::kEnd:
      return "the end of the data";
    case WireStop::kZeroTag:
      return "a zero key";
    case WireStop::kEndGroup:
      return "an end-group key outside a group";
    case WireStop::kBadKey:
      return "a malformed key";
    case WireStop::kFieldZero:
      return "a key with field number 0";
    case WireStop::kBadWireType:
      return "a key with wire type 6 or 7";
    case WireStop::kBadVarint:
      return "a varint longer than 10 bytes";
    case WireStop::kBadLength:
      return "a length longer than 5 bytes or of 2 GiB or more";
    case WireStop::kTruncated:
      return "a field cut short by the end of the data";
    case WireStop::kBadGroup:
      return "a group closed by another field's end key";
    case WireStop::kTooDeep:
      return "groups nested too deep";
  }
  return "?";
}

size_t WireReader::Position() const {
  return static_cast<size_t>(input_.CurrentPosition());
}

bool WireReader::Fail(WireStop stop) {
  stop_ = stop;
  return false;
}

// A varint that fails within the five bytes the records' parser allows is
// cut short when fewer remain, and too long otherwise.
bool WireReader::ReadShort(uint64_t* value, WireStop too_long) {
  const size_t remaining = Remaining();
  const io::CodedInputStream::Limit limit =
      input_.PushLimit(static_cast<int>(std::min(kMaxShortBytes, remaining)));
  const bool read = input_.ReadVarint64(value);
  input_.PopLimit(limit);
  if (read) return true;
  return Fail(remaining < kMaxShortBytes ? WireStop::kTruncated : too_long);
}

bool WireReader::ReadKey(uint32_t* number, uint32_t* type) {
  uint64_t key = 0;
  if (!ReadShort(&key, WireStop::kBadKey)) return false;
  // As the records' parser does, bits past the 32nd are dropped.
  const auto tag = static_cast<uint32_t>(key);
  if (tag == 0) return Fail(WireStop::kZeroTag);
  *number = static_cast<uint32_t>(WireFormatLite::GetTagFieldNumber(tag));
  *type = static_cast<uint32_t>(WireFormatLite::GetTagWireType(tag));
  return true;
}

// Reads the value after a key of `number` and `type`; for a group, its
// body and end key. Sets field->value and field->integer when field is set.
bool WireReader::ReadValue(uint32_t number, uint32_t type, WireField* field) {
  const size_t remaining = Remaining();
  size_t start = Position();
  size_t end = 0;
  uint64_t integer = 0;
  switch (type) {
    case WireFormatLite::WIRETYPE_VARINT:
      if (!input_.ReadVarint64(&integer)) {
        return Fail(remaining < kMaxVarintBytes ? WireStop::kTruncated
                                                : WireStop::kBadVarint);
      }
      break;
    case WireFormatLite::WIRETYPE_FIXED32: {
      uint32_t value = 0;
      if (!input_.ReadLittleEndian32(&value)) return Fail(WireStop::kTruncated);
      integer = value;
      break;
    }
    case WireFormatLite::WIRETYPE_FIXED64:
      if (!input_.ReadLittleEndian64(&integer)) {
        return Fail(WireStop::kTruncated);
      }
      break;
    case WireFormatLite::WIRETYPE_LENGTH_DELIMITED: {
      uint64_t length = 0;
      if (!ReadShort(&length, WireStop::kBadLength)) return false;
      if (length > kMaxLength) return Fail(WireStop::kBadLength);
      start = Position();
      if (length > Remaining()) return Fail(WireStop::kTruncated);
      input_.Skip(static_cast<int>(length));
      break;
    }
    case WireFormatLite::WIRETYPE_START_GROUP:
      if (!SkipGroup(number, &end)) return false;
      break;
    default:
      return Fail(WireStop::kBadWireType);
  }
  if (field != nullptr) {
    if (type != WireFormatLite::WIRETYPE_START_GROUP) end = Position();
    field->value = data_.substr(start, end - start);
    field->integer = integer;
  }
  return true;
}

// Skips a group body and its end key; *end_key is the offset of that key.
// Each group uses up a level of the runtime's recursion limit.
bool WireReader::SkipGroup(uint32_t number, size_t* end_key) {
  if (!input_.IncrementRecursionDepth()) return Fail(WireStop::kTooDeep);
  while (true) {
    const size_t at = Position();
    if (at == data_.size()) return Fail(WireStop::kTruncated);
    uint32_t field = 0;
    uint32_t type = 0;
    if (!ReadKey(&field, &type)) return false;
    if (type == WireFormatLite::WIRETYPE_END_GROUP) {
      if (field != number) return Fail(WireStop::kBadGroup);
      *end_key = at;
      input_.DecrementRecursionDepth();
      return true;
    }
    if (field == 0) return Fail(WireStop::kFieldZero);
    if (!ReadValue(field, type, nullptr)) return false;
  }
}

bool WireReader::Next(WireField* field) {
  // After a stop the position is no longer a field's.
  if (stop_ != WireStop::kEnd) return false;
  offset_ = Position();
  if (offset_ == data_.size()) return Fail(WireStop::kEnd);
  uint32_t number = 0;
  uint32_t type = 0;
  if (!ReadKey(&number, &type)) return false;
  if (type == WireFormatLite::WIRETYPE_END_GROUP) {
    return Fail(WireStop::kEndGroup);
  }
  if (number == 0) return Fail(WireStop::kFieldZero);
  if (!ReadValue(number, type, field)) return false;
  field->number = number;
  field->type = static_cast<WireType>(type);
  field->offset = offset_;
  offset_ = Position();
  return true;
}

std::string HexBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  char buffer[4];
  for (const char c : bytes) {
    if (!out.empty()) out += ' ';
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<uint8_t>(c));
    out += buffer;
  }
  return out;
}

}  // namespace fwconfig
