// SPDX-License-Identifier: BSD-3-Clause
// wire_test.cc: the tool's wire reader, field by field and stop by stop,
// against hand-annotated bytes, and against the records' own parse on every
// short input.

#include "wire.h"

#include <google/protobuf/io/coded_stream.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "schema.h"

namespace fwconfig {
namespace {

struct Read {
  std::vector<std::string> fields;  // "number type value-hex"
  WireStop stop;
  size_t offset;
};

Read ReadAll(std::string_view bytes, int depth = 0) {
  WireReader reader(bytes, depth);
  WireField field;
  Read read;
  while (reader.Next(&field)) {
    read.fields.push_back(std::to_string(field.number) + " " +
                          WireTypeName(field.type) + " " +
                          HexBytes(field.value));
  }
  read.stop = reader.stop();
  read.offset = reader.offset();
  return read;
}

// `depth` as the runtime counts it: an int, here never negative.
std::string Groups(int depth) {
  const auto count = static_cast<size_t>(depth);
  return std::string(count, '\x0b') + std::string(count, '\x0c');
}

TEST(WireReaderTest, FieldsAndStops) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> fields;
    WireStop stop;
    size_t offset;
  } kCases[] = {
      {"empty", "", {}, WireStop::kEnd, 0},
      {"every wire type",
       std::string("\x08\x96\x01"  // field 1, varint 150
                   "\x11\x01\x02\x03\x04\x05\x06\x07\x08"  // field 2, fixed64
                   "\x1a\x02hi"                            // field 3, len "hi"
                   "\x23\x08\x01\x24"       // field 4, group {1: 1}
                   "\x2d\x01\x00\x00\x00",  // field 5, fixed32
                   25),
       {"1 varint 96 01", "2 fixed64 01 02 03 04 05 06 07 08", "3 len 68 69",
        "4 group 08 01", "5 fixed32 01 00 00 00"},
       WireStop::kEnd,
       25},
      {"two-byte key",
       "\x80\x01\x05",  // field 16, varint 5
       {"16 varint 05"},
       WireStop::kEnd,
       3},
      {"zero key after a field",
       std::string("\x08\x01\x00", 3),
       {"1 varint 01"},
       WireStop::kZeroTag,
       2},
      {"end-group key at the top", "\x0c", {}, WireStop::kEndGroup, 0},
      {"field number 0",
       std::string("\x02\x00", 2),
       {},
       WireStop::kFieldZero,
       0},
      {"wire type 6", "\x0e", {}, WireStop::kBadWireType, 0},
      {"wire type 7", "\x0f", {}, WireStop::kBadWireType, 0},
      {"key of six bytes",
       std::string("\x88\x80\x80\x80\x80\x00", 6),
       {},
       WireStop::kBadKey,
       0},
      // Bits past the 32nd are dropped, as the records' parser does.
      {"key wider than 32 bits",
       std::string("\x88\x80\x80\x80\x70\x00", 6),
       {"1 varint 00"},
       WireStop::kEnd,
       6},
      {"varint of eleven bytes",
       "\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01",
       {},
       WireStop::kBadVarint,
       0},
      {"varint cut short",
       "\x08\x01\x10\x80",
       {"1 varint 01"},
       WireStop::kTruncated,
       2},
      {"length past the end",
       "\x0a\x05"
       "abc",
       {},
       WireStop::kTruncated,
       0},
      {"fixed32 cut short", "\x0d\x01\x02", {}, WireStop::kTruncated, 0},
      {"group never closed", "\x0b\x08\x01", {}, WireStop::kTruncated, 0},
      {"group closed by another field", "\x0b\x14", {}, WireStop::kBadGroup, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadAll(c.bytes);
    EXPECT_EQ(read.fields, c.fields);
    EXPECT_EQ(read.stop, c.stop);
    EXPECT_EQ(read.offset, c.offset);
  }
}

// Groups count against the runtime's recursion limit, and so does every
// record that encloses the bytes.
TEST(WireReaderTest, GroupDepthFollowsTheRuntimeLimit) {
  const int limit =
      ::google::protobuf::io::CodedInputStream::GetDefaultRecursionLimit();
  EXPECT_EQ(ReadAll(Groups(limit)).stop, WireStop::kEnd);
  EXPECT_EQ(ReadAll(Groups(limit + 1)).stop, WireStop::kTooDeep);
  EXPECT_EQ(ReadAll(Groups(limit - 1), /*depth=*/1).stop, WireStop::kEnd);
  EXPECT_EQ(ReadAll(Groups(limit), /*depth=*/1).stop, WireStop::kTooDeep);
}

// What the walk is for: it explains the records' verdict, so it reaches a
// clean end exactly when a record parses the bytes. A ConfigFile keeps
// every field it does not store, and a config file inside a blob is the
// same walk one level deep. Every input of up to four bytes drawn from the
// bytes that matter to the wire format, and random longer ones.
TEST(WireReaderTest, CleanEndExactlyWhenTheRecordsParse) {
  const std::string kBytes(
      "\x00\x01\x02\x04\x08\x0a\x0b\x0c\x0d\x0e\x0f"
      "\x10\x12\x14\x7f\x80\xff",
      17);
  const auto agree = [](const std::string& bytes) {
    ConfigFile file;
    const bool clean = ReadAll(bytes).stop == WireStop::kEnd;
    EXPECT_EQ(clean, file.ParseFromString(bytes)) << HexBytes(bytes);
    FirmwareConfigInfo info;
    const std::string blob = "\x32" +
                             std::string(1, static_cast<char>(bytes.size())) +
                             bytes;  // field 6, LEN, the bytes
    const bool inner = ReadAll(bytes, /*depth=*/1).stop == WireStop::kEnd;
    EXPECT_EQ(inner, info.ParseFromString(blob)) << HexBytes(bytes);
  };
  std::vector<std::string> inputs = {""};
  for (size_t begin = 0; begin < inputs.size(); ++begin) {
    if (inputs[begin].size() == 4) break;
    for (const char c : kBytes) inputs.push_back(inputs[begin] + c);
  }
  for (const std::string& bytes : inputs) agree(bytes);
  std::mt19937 random(25);
  std::uniform_int_distribution<size_t> length(5, 100);
  std::uniform_int_distribution<size_t> pick(0, kBytes.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes(length(random), '\0');
    for (char& c : bytes) c = kBytes[pick(random)];
    agree(bytes);
  }
}

TEST(WireReaderTest, VarintValueAndHex) {
  WireReader reader("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01");
  WireField field;
  ASSERT_TRUE(reader.Next(&field));
  EXPECT_EQ(field.integer, UINT64_MAX);
  WireReader fixed("\x0d\x01\x02\x03\x04");  // field 1, fixed32
  ASSERT_TRUE(fixed.Next(&field));
  EXPECT_EQ(field.integer, 0x04030201u);
  EXPECT_EQ(HexBytes("\x0a\x03"
                     "a"),
            "0a 03 61");
  EXPECT_EQ(HexBytes(""), "");
}

}  // namespace
}  // namespace fwconfig
