// SPDX-License-Identifier: BSD-3-Clause
// What a parse leaves behind that a caller can observe and relies on, input
// by input and entry point by entry point, held against
// golden/parse_outcomes.txt: first recorded from the library when its
// records still read every nested record through ParseContext::ParseMessage
// and every string through the runtime's string parser, and kept since.
//
// Each line of the table is "<record> <input> <entry point>: <outcome>", and
// each column of the outcome guards one thing:
//   ok / fail        the entry point's result: which inputs parse
//   record bytes     the record afterwards, written out (hex, or size and
//                    hash): what a parse stores, a failed one included, and
//                    what a reused record keeps of its earlier content
//   at N             a stream form's position after a parse that succeeded:
//                    where the record's input ended
//   position N       the coded-stream form's position when it succeeded
//   last 0           that it stopped on a key of 0, the tag a caller checks
// How a parse reads ahead (the stream's Next and BackUp calls, the position
// of a stream after a failure) is the runtime's business and no column
// here: parse_paths_test holds the library's fast paths to its general path
// on those live, input by input.
//
// To record a new table (only after a deliberate change of behaviour), run
// the test with VANTOR_WIFI_RECORD_PARSE_OUTCOMES=<file> and replace the
// golden file.

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/counting_stream.h"
#include "testing/firmware_config_info_util.h"
#include "testing/malformed_inputs.h"
#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using namespace std::string_literals;
using vantor_wifi_testing::KeyedField;
using vantor_wifi_testing::Repeat;

// Short encodings as hex, longer ones as their size and 64-bit FNV-1a hash,
// which keeps the table small and still tells any two states apart.
std::string Digest(const std::string& bytes) {
  char out[48];  // the longest size, " bytes " and 16 digits
  if (bytes.size() > 24) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
      hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
    }
    std::snprintf(out, sizeof out, "%zu bytes %016llx", bytes.size(),
                  static_cast<unsigned long long>(hash));
    return out;
  }
  std::string hex;
  for (const char c : bytes) {
    std::snprintf(out, sizeof out, "%02x", static_cast<uint8_t>(c));
    hex += out;
  }
  return hex.empty() ? "-" : hex;
}

// Unknown groups of field 15 nested `depth` deep.
std::string Groups(int depth) {
  return Repeat(depth, "\x7b") + Repeat(depth, "\x7c");
}

using vantor_wifi_testing::CountingInputStream;
using vantor_wifi_testing::MergeThroughCodedStream;

// The result and the record afterwards.
template <typename T>
std::string State(bool ok, const T& record) {
  return std::string(ok ? "ok " : "fail ") +
         Digest(record.SerializePartialAsString());
}

// Where a stream form left its stream, after a parse that succeeded.
std::string EndOf(bool ok, const CountingInputStream& in) {
  return ok ? " at " + std::to_string(in.ByteCount()) : "";
}

// The entry points, each returning its outcome for the input.
template <typename T>
std::vector<
    std::pair<std::string, std::function<std::string(const std::string&)>>>
EntryPoints() {
  return {
      {"flat",
       [](const std::string& b) {
         T record;
         const bool ok = record.MergeFromString(b);
         return State(ok, record);
       }},
      // Cleared elements and emptied strings are reused, not created.
      {"flat reused",
       [](const std::string& b) {
         T record;
         const bool filled = record.ParseFromString(b + b);
         record.Clear();
         const bool ok = record.MergeFromString(b);
         return std::string(filled ? "" : "(unfilled) ") + State(ok, record);
       }},
      {"arena",
       [](const std::string& b) {
         pb::Arena arena;
         T* record = pb::Arena::CreateMessage<T>(&arena);
         const bool ok = record->MergeFromString(b);
         return State(ok, *record);
       }},
      {"stream/3",
       [](const std::string& b) {
         CountingInputStream in(b, 3);
         T record;
         const bool ok = record.ParsePartialFromZeroCopyStream(&in);
         return State(ok, record) + EndOf(ok, in);
       }},
      // The coded stream form tracks group endings across chunk seams.
      {"coded/1",
       [](const std::string& b) {
         CountingInputStream blocks(b, 1);
         T record;
         const auto [ok, end] = MergeThroughCodedStream(&blocks, &record);
         return State(ok, record) + (ok ? end : "");
       }},
      {"bounded",
       [](const std::string& b) {
         CountingInputStream in(b, static_cast<int>(b.size()) + 1);
         T record;
         const bool ok = record.MergePartialFromBoundedZeroCopyStream(
             &in, static_cast<int>(b.size()));
         return State(ok, record) + EndOf(ok, in);
       }},
  };
}

// A recursion budget below the default, through the coded stream form.
template <typename T>
std::string WithRecursionLimit(const std::string& b, int limit) {
  pb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(b.data()),
                              static_cast<int>(b.size()));
  in.SetRecursionLimit(limit);
  T record;
  const bool ok = record.MergePartialFromCodedStream(&in);
  return State(ok, record);
}

struct Input {
  std::string name;
  std::string bytes;
};

void AddCuts(const std::string& name, const std::string& bytes,
             std::vector<Input>* inputs) {
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    inputs->push_back(
        {name + "[:" + std::to_string(cut) + "]", bytes.substr(0, cut)});
  }
}

// Endings that break the bytes they follow, for use inside an element: the
// short cases of the malformed table that break both nested records.
std::vector<Input> BadEndings() {
  std::vector<Input> endings;
  for (const vantor_wifi_testing::MalformedInput& c :
       vantor_wifi_testing::MalformedInputs()) {
    constexpr unsigned kNested =
        vantor_wifi_testing::kList | vantor_wifi_testing::kFile;
    if ((c.refused_by & kNested) == kNested && c.bytes.size() <= 16) {
      endings.push_back({c.name, c.bytes});
    }
  }
  return endings;
}

std::vector<Input> InfoInputs() {
  std::vector<Input> inputs;
  const std::string file = KeyedField('\x0a', "cfg.ini") +
                           KeyedField('\x12', Repeat(40, "c")) + "\x78\x05"s +
                           Groups(2);
  const std::string list = KeyedField('\x0a', "1.2.3") +
                           KeyedField('\x0a', "") + "\x10\x07"s + Groups(1);
  const std::string all =
      "\x08\x96\x01"s + KeyedField('\x12', "wifi-fw") +
      KeyedField('\x1a', list) + "\x20\x01\x28\x02"s +
      KeyedField('\x32', file) + KeyedField('\x32', "") +
      KeyedField('\x32', KeyedField('\x12', Repeat(200, "z"))) +
      "\x20\x05\x78\x01"s;
  AddCuts("all fields", all, &inputs);
  AddCuts("set fields", vantor_wifi_testing::AllFieldsBytes(), &inputs);
  for (const Input& bad : BadEndings()) {
    inputs.push_back({"file, then " + bad.name,
                      "\x08\x01"s +
                          KeyedField('\x32', "\x0a\x01n"s + bad.bytes) +
                          KeyedField('\x32', "\x12\x01x"s)});
    inputs.push_back({"list, then " + bad.name,
                      "\x08\x01"s +
                          KeyedField('\x1a', "\x0a\x01v"s + bad.bytes) +
                          KeyedField('\x32', "")});
  }
  // Groups at the default depth limit of 100: at top level, inside a file
  // (one level down) and inside the list (one level down); the record last
  // in the input and followed by other fields.
  const std::string trailer = KeyedField('\x7a', Repeat(20, "t"));
  for (int depth = 97; depth <= 101; ++depth) {
    const std::string d = std::to_string(depth);
    const std::string file = KeyedField('\x32', "\x0a\x01n"s + Groups(depth));
    const std::string list = KeyedField('\x1a', Groups(depth) + "\x0a\x01v"s);
    inputs.push_back({"groups " + d, Groups(depth)});
    inputs.push_back({"groups " + d + " in a file", file});
    inputs.push_back({"groups " + d + " in a file, then more", file + trailer});
    inputs.push_back({"groups " + d + " in the list", list});
    inputs.push_back(
        {"groups " + d + " in the list, then more", list + trailer});
  }
  return inputs;
}

// Inputs for the recursion budget table: groups 0 to 3 deep at top level,
// inside a file and inside the list.
std::vector<Input> DepthInputs() {
  std::vector<Input> inputs;
  for (int depth = 0; depth <= 3; ++depth) {
    const std::string d = std::to_string(depth);
    inputs.push_back({"groups " + d, Groups(depth) + "\x08\x01"s});
    inputs.push_back({"groups " + d + " in a file",
                      KeyedField('\x32', Groups(depth) + "\x0a\x01n"s)});
    inputs.push_back({"groups " + d + " in the list",
                      KeyedField('\x1a', Groups(depth) + "\x0a\x01v"s)});
  }
  return inputs;
}

std::vector<Input> ListInputs() {
  std::vector<Input> inputs;
  AddCuts("versions",
          KeyedField('\x0a', "1.0") + KeyedField('\x0a', "") +
              KeyedField('\x0a', Repeat(150, "v")) + "\x10\x01"s + Groups(2) +
              KeyedField('\x0a', "x"),
          &inputs);
  for (int depth = 98; depth <= 101; ++depth) {
    inputs.push_back({"groups " + std::to_string(depth), Groups(depth)});
  }
  return inputs;
}

std::vector<Input> FileInputs() {
  std::vector<Input> inputs;
  AddCuts("file",
          KeyedField('\x0a', "n.bin") + KeyedField('\x12', Repeat(130, "c")) +
              "\x08\x01"s + Groups(1) + KeyedField('\x0a', "m"),
          &inputs);
  return inputs;
}

template <typename T>
void AddOutcomes(const std::string& type, const std::vector<Input>& inputs,
                 std::vector<std::string>* lines) {
  for (const Input& input : inputs) {
    for (const auto& entry : EntryPoints<T>()) {
      // Cuts skip the forms that read as the flat one does, for a smaller
      // table.
      const bool cut = input.name.find("[:") != std::string::npos;
      if (cut && (entry.first == "arena" || entry.first == "bounded")) {
        continue;
      }
      lines->push_back(type + " " + input.name + " " + entry.first + ": " +
                       entry.second(input.bytes));
    }
  }
}

std::vector<std::string> Outcomes() {
  std::vector<std::string> lines;
  AddOutcomes<wifi::FirmwareConfigInfo>("info", InfoInputs(), &lines);
  AddOutcomes<wifi::FirmwareVersionList>("list", ListInputs(), &lines);
  AddOutcomes<wifi::ConfigFile>("file", FileInputs(), &lines);
  for (const Input& input : DepthInputs()) {
    for (int limit = 0; limit <= 4; ++limit) {
      lines.push_back(
          "info " + input.name + " recursion limit " + std::to_string(limit) +
          ": " +
          WithRecursionLimit<wifi::FirmwareConfigInfo>(input.bytes, limit));
    }
  }
  return lines;
}

TEST(ParseOutcomesTest, MatchTheRecordedTable) {
  const std::vector<std::string> lines = Outcomes();
  if (const char* path = std::getenv("VANTOR_WIFI_RECORD_PARSE_OUTCOMES")) {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << "\n";
    GTEST_SKIP() << "recorded " << lines.size() << " outcomes to " << path;
  }
  std::ifstream in(VANTOR_WIFI_GOLDEN_DIR "/parse_outcomes.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]);
  }
}

}  // namespace
