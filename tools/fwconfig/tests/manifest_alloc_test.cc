// SPDX-License-Identifier: BSD-3-Clause
// manifest_alloc_test.cc: what reading a hostile manifest allocates, counted
// by the tests' counting operator new (testing/alloc_counter.h): deep
// nesting costs the same however deep it goes, and an error's path and a
// long manifest cost in proportion to their size. Counts are facts of the
// code, not of the machine, so they are asserted exactly where they must
// not grow.
//
// Sanitizers replace operator new themselves, so it is left out of their
// builds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_root.h"
#include "error.h"
#include "manifest.h"
#include "testing/alloc_counter.h"

namespace fwconfig {
namespace {

struct Cost {
  size_t allocations;
  size_t bytes;
  std::string error;  // what the reader threw, or empty
};

// What ReadManifest allocates on `text`, which the caller made beforehand.
// The first read makes the reader's tables, once for the process; it is not
// counted.
Cost Read(const std::string& text) {
  const ContentRoot root("", "");
  FirmwareConfigInfo info;
  std::vector<FileId> files;
  static const bool kTablesMade = [&] {
    ReadManifest("{\"configFiles\": [{}]}", "m.json", root, &info, &files);
    info.Clear();
    return true;
  }();
  EXPECT_TRUE(kTablesMade);
  files.reserve(1);
  const vantor_wifi_testing::AllocationScope scope;
  try {
    ReadManifest(text, "m.json", root, &info, &files);
  } catch (const Error& e) {
    // Counted before the message is copied out.
    Cost cost{scope.Count(), scope.Bytes(), ""};
    cost.error = e.what();
    return cost;
  }
  return {scope.Count(), scope.Bytes(), ""};
}

std::string Repeat(const std::string& piece, size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// Past the nesting limit nothing more is read: ten thousand levels and a
// million cost the same, and little.
TEST(ManifestAllocTest, DeepNestingCostsTheSameAtAnyDepth) {
  for (const char* open : {"[", "{\"k\":"}) {
    SCOPED_TRACE(open);
    const Cost shallow = Read("{\"a\":" + Repeat(open, 10'000));
    const Cost deep = Read("{\"a\":" + Repeat(open, 1'000'000));
    EXPECT_NE(deep.error.find("nested more than 100 deep"), std::string::npos)
        << deep.error;
    EXPECT_EQ(deep.error, shallow.error);
    EXPECT_EQ(deep.allocations, shallow.allocations);
    EXPECT_EQ(deep.bytes, shallow.bytes);
    EXPECT_LT(deep.bytes, size_t{1} << 16);
  }
}

// The path of an error under long keys at every level is built once, by
// appending: doubling the keys at most doubles what is allocated.
TEST(ManifestAllocTest, ErrorPathGrowsLinearlyWithItsKeys) {
  const auto nested = [](size_t key_bytes) {
    const std::string key = "\"" + std::string(key_bytes, 'k') + "\":";
    return "{\"a\":" + Repeat("{" + key, 200) + "1";
  };
  const Cost small = Read(nested(10'000));
  const Cost large = Read(nested(20'000));
  ASSERT_NE(small.error.find("nested more than 100 deep"), std::string::npos);
  EXPECT_LE(large.bytes, 2 * small.bytes);
  // A few copies of the 100 keys read (the lexer's, the document's, the
  // path's), not a copy of the path so far at every level, which would be
  // fifty times them.
  EXPECT_LT(large.bytes, 16 * 100 * 20'000);
}

// A manifest of twice the config files allocates about twice as much (the
// list's doublings aside), when it is valid and when its error comes last.
TEST(ManifestAllocTest, LongManifestsGrowLinearly) {
  const auto files = [](size_t count, const std::string& last) {
    return "{\"configFiles\": [" +
           Repeat("{\"name\": \"a\", \"content\": \"b\"}, ", count) + last +
           "]}";
  };
  for (const std::string last : {"{}", "{\"nmae\": 1}"}) {
    SCOPED_TRACE(last);
    const Cost small = Read(files(20'000, last));
    const Cost large = Read(files(40'000, last));
    EXPECT_EQ(small.error.empty(), last == "{}") << small.error;
    EXPECT_LE(large.allocations,
              2 * small.allocations + small.allocations / 16);
    EXPECT_LE(large.bytes, 2 * small.bytes + small.bytes / 16);
  }
}

}  // namespace
}  // namespace fwconfig
