// SPDX-License-Identifier: BSD-3-Clause
// wire.h: a small reader of the protobuf wire format, for looking at bytes
// that the records do not interpret: the unknown-field bytes of a record, and
// a blob that failed to parse, to say where and why it stopped.
//
// The runtime's CodedInputStream reads the keys, varints and fixed values and
// skips the payloads. What is ours is where the walk stops and why: the
// records' parser is stricter than CodedInputStream (keys and lengths of at
// most five bytes, no field number 0 inside a group), so the walk stops
// where that parser would fail or end the record: a zero key, a stray
// end-group key, field number 0, wire type 6 or 7, a malformed varint, a
// value that runs past the end, or groups nested past the runtime's
// recursion limit. It only explains: whether bytes are acceptable is decided
// by parsing them with the records (blob.h).

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_WIRE_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_WIRE_H_

#include <google/protobuf/io/coded_stream.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fwconfig {

enum class WireType : uint8_t {
  kVarint = 0,      // int32, enums
  kFixed64 = 1,     // no field of the schema
  kLen = 2,         // strings and nested records
  kStartGroup = 3,  // no field of the schema; kept as an unknown group
  kEndGroup = 4,    // closes a group; ends the record anywhere else
  kFixed32 = 5,     // no field of the schema
};

// Name as shown to people: "varint", "fixed64", "len", "group", "fixed32".
const char* WireTypeName(WireType type);

struct WireField {
  uint32_t number = 0;
  WireType type = WireType::kVarint;
  size_t offset = 0;       // of the key, from the start of the reader's data
  uint64_t integer = 0;    // the value of a varint, fixed32 or fixed64 field
  std::string_view value;  // varint bytes, fixed bytes, len payload, or the
                           // group's body without its end key
};

// Why a reader stopped.
enum class WireStop {
  kEnd,          // all bytes read
  kZeroTag,      // a key of 0
  kEndGroup,     // an end-group key outside a group
  kBadKey,       // a key varint longer than 5 bytes
  kFieldZero,    // field number 0
  kBadWireType,  // wire type 6 or 7
  kBadVarint,    // a value varint longer than 10 bytes
  kBadLength,    // a length varint longer than 5 bytes, or 2 GiB or more
  kTruncated,    // a key or value that runs past the end
  kBadGroup,     // a group closed by another field's end key
  kTooDeep,      // groups nested deeper than the runtime allows
};

// One line saying what a stop means, e.g. "a zero key".
const char* DescribeStop(WireStop stop);

class WireReader {
 public:
  // `depth` is how many records deep the bytes are (0 for a blob, 1 for a
  // nested record's bytes): each one uses up a level of the runtime's
  // recursion limit, as groups do.
  explicit WireReader(std::string_view data, int depth = 0);
  WireReader(const WireReader&) = delete;
  WireReader& operator=(const WireReader&) = delete;

  // Reads the next field into *field. Returns false at the end of the data or
  // at a problem; stop() and offset() then say which and where.
  bool Next(WireField* field);

  WireStop stop() const { return stop_; }
  // The offset of the next unread byte, or of the field where it stopped.
  size_t offset() const { return offset_; }

 private:
  size_t Position() const;
  size_t Remaining() const { return data_.size() - Position(); }
  bool ReadShort(uint64_t* value, WireStop too_long);
  bool ReadKey(uint32_t* number, uint32_t* type);
  bool ReadValue(uint32_t number, uint32_t type, WireField* field);
  bool SkipGroup(uint32_t number, size_t* end_key);
  bool Fail(WireStop stop);

  std::string_view data_;
  ::google::protobuf::io::CodedInputStream input_;
  size_t offset_ = 0;
  WireStop stop_ = WireStop::kEnd;
};

// Lower-case hex bytes separated by blanks, e.g. "0a 03 61".
std::string HexBytes(std::string_view bytes);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_WIRE_H_
