// SPDX-License-Identifier: BSD-3-Clause
// The fast paths against the general path, live: every input is parsed by
// every entry point into the library's records and into a copy of the same
// records built with the general path only (testing/parse_paths.h), and the
// two must leave the same outcome, line for line: the result, the whole
// record with its unknown fields, its encoding written flat and through a
// stream, the stream's reads and position, the end and the last key, under
// each recursion budget. The inputs: the fuzz seeds and golden vectors, cut
// at every length, and seeded random wire data built to reach every way out
// of a fast path (unknown fields and groups at every level, long and lying
// lengths, long and malformed varints, end keys, fields across the 16-byte
// edge of the flat buffer). The parse_paths fuzz target does the same on
// the fuzzer's inputs.

#include "testing/parse_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "testing/wire_vectors.h"

namespace {

using vantor_wifi_testing::FastPathOutcomes;
using vantor_wifi_testing::GeneralPathOutcomes;
using vantor_wifi_testing::Hex;
using vantor_wifi_testing::kRecordKinds;
using vantor_wifi_testing::RecordKind;
using vantor_wifi_testing::Varint;

// Random wire data in the shape of a record of each kind, with every kind of
// oddity now and then.
class WireGenerator {
 public:
  explicit WireGenerator(uint32_t seed) : random_(seed) {}

  std::string Record(RecordKind kind, int depth) {
    std::string out;
    const int fields = Below(depth == 0 ? 12 : 5);
    for (int i = 0; i < fields; ++i) out += FieldOf(kind, depth);
    return out;
  }

 private:
  // A number in [0, n), of the type the caller computes with.
  template <typename T>
  T Below(T n) {
    return std::uniform_int_distribution<T>(0, n - 1)(random_);
  }
  bool OneIn(int n) { return Below(n) == 0; }

  std::string Key(int field, int wire_type) {
    // Both are never negative: the generator draws them from 0 up.
    return Varint(static_cast<uint64_t>(field) << 3 |
                  static_cast<uint64_t>(wire_type));
  }

  // Mostly short strings, some with two-byte and three-byte lengths.
  std::string Payload() {
    int size = Below(24);
    if (OneIn(6)) size = 100 + Below(300);
    if (OneIn(250)) size = 16384 + Below(40);
    std::string out(static_cast<size_t>(size), '\0');
    for (char& c : out) c = static_cast<char>('a' + Below(26));
    return out;
  }

  // A length-delimited field: true, lying, non-minimal or cut.
  std::string Delimited(int field, const std::string& payload) {
    const std::string key = Key(field, 2);
    switch (Below(24)) {
      case 0:
        return key + Varint(payload.size() + 1 + Below(size_t{40})) + payload;
      case 1:
        return key + Varint(payload.size() + 1000000) + payload;
      case 2:  // a padded, non-minimal length
        return key + static_cast<char>(0x80 | (payload.size() & 0x7f)) +
               static_cast<char>(0x80 | ((payload.size() >> 7) & 0x7f)) + '\0' +
               payload;
      case 3:
        return key + Varint(payload.size()) +
               payload.substr(0, payload.size() / 2);
      default:
        return key + Varint(payload.size()) + payload;
    }
  }

  std::string VarintValue() {
    switch (Below(10)) {
      case 0:
        return Varint(random_() % 0x4000);
      case 1:
        return Varint(static_cast<uint64_t>(-static_cast<int64_t>(Below(9))));
      case 2:
        return Varint((uint64_t{1} << 32) + Below(uint64_t{5}));
      case 3:
        return std::string(10, '\xff') + '\x01';  // malformed: 11 bytes
      case 4:
        return std::string(1, '\x80');  // cut short
      case 5:
        return Varint(0x80 + Below(uint64_t{3}));
      default:
        return Varint(Below(uint64_t{6}));
    }
  }

  std::string Unknown(int depth) {
    const int field = OneIn(4) ? 16 + Below(2000) : 7 + Below(8);
    switch (Below(9)) {
      case 0:
        return Key(field, 0) + VarintValue();
      case 1:
        return Key(field, 1) + "12345678";
      case 2:
        return Delimited(field, Payload());
      case 3:
        return Key(field, 5) + "1234";
      case 4: {
        std::string body = depth < 4 ? Unknown(depth + 1) : "";
        if (OneIn(3) && depth < 6) body += Unknown(depth + 1);
        return Key(field, 3) + body + (OneIn(8) ? "" : Key(field, 4));
      }
      case 5:
        return Key(field, 4);  // an end-group key that no group opened
      case 6:
        return std::string(1, '\0');  // key 0
      case 7:
        return Key(field, 6 + Below(2));  // no such wire type
      default:
        return Key(1 + Below(6), Below(6));  // a known number, wrong type
    }
  }

  std::string FieldOf(RecordKind kind, int depth) {
    if (OneIn(7)) return Unknown(0);
    switch (kind) {
      case RecordKind::kConfigFile:
        return Delimited(1 + Below(2), Payload());
      case RecordKind::kFirmwareVersionList:
        return Delimited(1, Payload());
      case RecordKind::kFirmwareConfigInfo:
        break;
    }
    switch (Below(8)) {
      case 0:
        return Key(1, 0) + VarintValue();
      case 1:
        return Delimited(2, Payload());
      case 2:
        return Delimited(3,
                         Record(RecordKind::kFirmwareVersionList, depth + 1));
      case 3:
        return Key(4, 0) + VarintValue();
      case 4:
        return Key(5, 0) + VarintValue();
      default:
        return Delimited(6, Record(RecordKind::kConfigFile, depth + 1));
    }
  }

  std::mt19937 random_;
};

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (const char* dir : {VANTOR_WIFI_CORPUS_DIR, VANTOR_WIFI_GOLDEN_DIR}) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir)) {
      // The fast-path target's corpus repeats the record targets' seeds.
      if (!entry.is_regular_file() ||
          entry.path().parent_path().filename() == "parse_paths") {
        continue;
      }
      const std::string path = entry.path().string();
      if (std::string(dir) == VANTOR_WIFI_GOLDEN_DIR &&
          entry.path().extension() != ".bin") {
        continue;
      }
      std::ifstream in(path, std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>());
    }
  }
  return seeds;
}

// Each seed cut at every length up to 32 bytes, and beyond that at about
// 8 lengths spread over the rest, so that each field of the short seeds
// ends early somewhere (the random inputs below cut fields at every
// length). The seeds of many kilobytes repeat one field, and their parses
// through a stream of one-byte chunks are slow under valgrind and qemu:
// they are parsed whole only.
std::vector<std::string> Cuts(const std::vector<std::string>& seeds) {
  std::vector<std::string> inputs;
  for (const std::string& seed : seeds) {
    inputs.push_back(seed);
    if (seed.size() > 2048) continue;
    const size_t step = std::max<size_t>(1, seed.size() / 8);
    for (size_t cut = 0; cut < seed.size(); cut += cut < 32 ? 1 : step) {
      inputs.push_back(seed.substr(0, cut));
    }
  }
  return inputs;
}

// The part of two long outcome lines around where they first differ.
std::string Around(const std::string& line, size_t at) {
  const size_t from = at < 60 ? 0 : at - 60;
  return (from > 0 ? "..." : "") + line.substr(from, 160) +
         (from + 160 < line.size() ? "..." : "");
}

// Compares the two builds on one input as every record kind; reports the
// first line that differs, with the input.
int Compare(const std::string& input) {
  int failures = 0;
  for (const RecordKind kind : kRecordKinds) {
    const std::vector<std::string> fast = FastPathOutcomes(kind, input);
    const std::vector<std::string> general = GeneralPathOutcomes(kind, input);
    EXPECT_EQ(fast.size(), general.size());
    for (size_t i = 0; i < std::min(fast.size(), general.size()); ++i) {
      if (fast[i] == general[i]) continue;
      const size_t at = static_cast<size_t>(
          std::mismatch(fast[i].begin(), fast[i].end(), general[i].begin(),
                        general[i].end())
              .first -
          fast[i].begin());
      ADD_FAILURE() << "record kind " << static_cast<int>(kind) << ", input "
                    << (input.size() > 400
                            ? "of " + std::to_string(input.size()) + " bytes"
                            : Hex(input))
                    << "\n  fast:    " << Around(fast[i], at)
                    << "\n  general: " << Around(general[i], at);
      ++failures;
      break;
    }
  }
  return failures;
}

TEST(ParsePathsTest, SeedsAndEveryCutParseAlikeBothWays) {
  const std::vector<std::string> inputs = Cuts(Seeds());
  ASSERT_GT(inputs.size(), 100u);
  int failures = 0;
  for (const std::string& input : inputs) {
    failures += Compare(input);
    if (failures > 10) break;
  }
}

TEST(ParsePathsTest, RandomWireDataParsesAlikeBothWays) {
  WireGenerator generate(20261231);
  int failures = 0;
  for (int i = 0; i < 150 && failures <= 10; ++i) {
    for (const RecordKind kind : kRecordKinds) {
      failures += Compare(generate.Record(kind, 0));
    }
  }
}

// Every outcome line differs somewhere between two inputs that parse
// differently: the comparison is not blind.
TEST(ParsePathsTest, OutcomesTellInputsApart) {
  const std::string a = vantor_wifi_testing::Bytes("\x08\x01");
  const std::string b = vantor_wifi_testing::Bytes("\x08\x02");
  const std::vector<std::string> first =
      FastPathOutcomes(RecordKind::kFirmwareConfigInfo, a);
  const std::vector<std::string> second =
      GeneralPathOutcomes(RecordKind::kFirmwareConfigInfo, b);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i], second[i]);
}

}  // namespace
