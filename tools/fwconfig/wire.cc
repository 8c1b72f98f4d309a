// SPDX-License-Identifier: BSD-3-Clause
// wire.cc: the wire-format reader behind `show`'s unknown fields and the
// reasons given for a blob that does not parse.

#include "wire.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/parse_context.h>
#include <google/protobuf/wire_format_lite.h>

#include <climits>
#include <cstdio>

namespace fwconfig {
namespace {

using ::google::protobuf::internal::WireFormatLite;

constexpr int kTagTypeBits = WireFormatLite::kTagTypeBits;
constexpr uint32_t kTagTypeMask = WireFormatLite::kTagTypeMask;
constexpr size_t kBitsPerVarintByte = 7;
// The records' parser reads a key of at most 32 bits, a value of 64.
constexpr size_t kMaxKeyBytes =
    (32 + kBitsPerVarintByte - 1) / kBitsPerVarintByte;
constexpr size_t kMaxVarintBytes =
    (64 + kBitsPerVarintByte - 1) / kBitsPerVarintByte;
// A length is read like a key, and must leave the parser its slop bytes
// below 2 GiB.
constexpr size_t kMaxLengthBytes = kMaxKeyBytes;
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

size_t FixedSize(uint32_t type) {
  return type == WireFormatLite::WIRETYPE_FIXED64
             ? WireFormatLite::kFixed64Size
             : WireFormatLite::kFixed32Size;
}

}  // namespace

WireReader::WireReader(std::string_view data, int depth)
    : data_(data),
      depth_budget_(
          ::google::protobuf::io::CodedInputStream::GetDefaultRecursionLimit() -
          depth) {}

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

bool WireReader::Fail(WireStop stop) {
  stop_ = stop;
  return false;
}

bool WireReader::ReadKey(uint32_t* key) {
  uint64_t value = 0;
  for (size_t i = 0; i < kMaxKeyBytes; ++i) {
    if (pos_ + i >= data_.size()) return Fail(WireStop::kTruncated);
    const uint8_t byte = static_cast<uint8_t>(data_[pos_ + i]);
    value |= static_cast<uint64_t>(byte & 0x7f) << (7 * i);
    if ((byte & 0x80) == 0) {
      // As the records' parser does, bits past the 32nd are dropped.
      pos_ += i + 1;
      *key = static_cast<uint32_t>(value);
      return true;
    }
  }
  return Fail(WireStop::kBadKey);
}

bool WireReader::ReadLength(uint64_t* length) {
  uint64_t result = 0;
  for (size_t i = 0; i < kMaxLengthBytes; ++i) {
    if (pos_ + i >= data_.size()) return Fail(WireStop::kTruncated);
    const uint8_t byte = static_cast<uint8_t>(data_[pos_ + i]);
    result |= static_cast<uint64_t>(byte & 0x7f) << (kBitsPerVarintByte * i);
    if ((byte & 0x80) == 0) {
      if (result > kMaxLength) return Fail(WireStop::kBadLength);
      pos_ += i + 1;
      *length = result;
      return true;
    }
  }
  return Fail(WireStop::kBadLength);
}

bool WireReader::ReadVarint(uint64_t* value) {
  uint64_t result = 0;
  for (size_t i = 0; i < kMaxVarintBytes; ++i) {
    if (pos_ + i >= data_.size()) return Fail(WireStop::kTruncated);
    const uint8_t byte = static_cast<uint8_t>(data_[pos_ + i]);
    result |= static_cast<uint64_t>(byte & 0x7f) << (7 * i);
    if ((byte & 0x80) == 0) {
      pos_ += i + 1;
      *value = result;
      return true;
    }
  }
  return Fail(WireStop::kBadVarint);
}

// Skips the fields of a group body up to and including the end key of
// `number`; pos_ is then after that key, and *end_key_offset at its start.
bool WireReader::SkipGroup(uint32_t number, int depth, size_t* end_key_offset) {
  if (depth > depth_budget_) return Fail(WireStop::kTooDeep);
  while (true) {
    if (pos_ >= data_.size()) return Fail(WireStop::kTruncated);
    const size_t key_offset = pos_;
    uint32_t key = 0;
    if (!ReadKey(&key)) return false;
    const uint32_t field = key >> kTagTypeBits;
    const uint32_t type = key & kTagTypeMask;
    if (field == 0) {
      pos_ = key_offset;
      return Fail(key == 0 ? WireStop::kZeroTag : WireStop::kFieldZero);
    }
    uint64_t value = 0;
    switch (static_cast<WireType>(type)) {
      case WireType::kVarint:
        if (!ReadVarint(&value)) return false;
        break;
      case WireType::kFixed64:
      case WireType::kFixed32: {
        const size_t size = FixedSize(type);
        if (data_.size() - pos_ < size) return Fail(WireStop::kTruncated);
        pos_ += size;
        break;
      }
      case WireType::kLen:
        if (!ReadLength(&value)) return false;
        if (value > data_.size() - pos_) return Fail(WireStop::kTruncated);
        pos_ += value;
        break;
      case WireType::kStartGroup: {
        size_t nested_end = 0;
        if (!SkipGroup(field, depth + 1, &nested_end)) return false;
        break;
      }
      case WireType::kEndGroup:
        if (field != number) {
          pos_ = key_offset;
          return Fail(WireStop::kBadGroup);
        }
        *end_key_offset = key_offset;
        return true;
      default:
        pos_ = key_offset;
        return Fail(WireStop::kBadWireType);
    }
  }
}

bool WireReader::Next(WireField* field) {
  if (pos_ >= data_.size()) return Fail(WireStop::kEnd);
  const size_t start = pos_;
  // On a problem, offset() points at the field that holds it.
  auto fail_at_start = [&](WireStop stop) {
    pos_ = start;
    return Fail(stop);
  };
  uint32_t key = 0;
  if (!ReadKey(&key)) return fail_at_start(stop_);
  if (key == 0) return fail_at_start(WireStop::kZeroTag);
  const uint32_t number = key >> kTagTypeBits;
  const uint32_t type = key & kTagTypeMask;
  if (type == static_cast<uint32_t>(WireType::kEndGroup)) {
    return fail_at_start(WireStop::kEndGroup);
  }
  if (number == 0) return fail_at_start(WireStop::kFieldZero);

  field->number = number;
  field->offset = start;
  field->varint = 0;
  const size_t value_start = pos_;
  switch (static_cast<WireType>(type)) {
    case WireType::kVarint:
      if (!ReadVarint(&field->varint)) return fail_at_start(stop_);
      field->value = data_.substr(value_start, pos_ - value_start);
      break;
    case WireType::kFixed64:
    case WireType::kFixed32: {
      const size_t size = FixedSize(type);
      if (data_.size() - pos_ < size) {
        return fail_at_start(WireStop::kTruncated);
      }
      field->value = data_.substr(pos_, size);
      pos_ += size;
      break;
    }
    case WireType::kLen: {
      uint64_t length = 0;
      if (!ReadLength(&length)) return fail_at_start(stop_);
      if (length > data_.size() - pos_) {
        return fail_at_start(WireStop::kTruncated);
      }
      field->value = data_.substr(pos_, length);
      pos_ += length;
      break;
    }
    case WireType::kStartGroup: {
      size_t end_key_offset = 0;
      if (!SkipGroup(number, 1, &end_key_offset)) return fail_at_start(stop_);
      field->value = data_.substr(value_start, end_key_offset - value_start);
      break;
    }
    default:
      return fail_at_start(WireStop::kBadWireType);
  }
  field->type = static_cast<WireType>(type);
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
