// SPDX-License-Identifier: BSD-3-Clause
// Tests of FirmwareVersionList: decoding and re-encoding tables, malformed
// and truncated input, the two ways a record stops at an end key, the write
// paths at every buffer offset, the element reuse of Clear and the append
// rule, merge (into itself too), copy, swap, and arena ownership.
//
// Most tests are typed: the same body runs on a heap record and on a record
// in an arena (tests/testing/wire_vectors.h).
#include <google/protobuf/arena.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/alloc_counter.h"
#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

namespace {

namespace pb = ::google::protobuf;
using vantor_wifi_testing::AllocationScope;
using vantor_wifi_testing::Bytes;
using wifi::FirmwareVersionList;

using Strings = std::vector<std::string>;

Strings VersionsOf(const FirmwareVersionList& list) {
  return Strings(list.versions().begin(), list.versions().end());
}

// A version longer than the standard library's in-object buffer, so that its
// storage is a heap buffer whose reuse (or not) the allocation count shows.
std::string LongVersion(char c, std::size_t n = 40) {
  return std::string(n, c);
}

// Field 1, LEN: one version.
std::string VersionField(const std::string& value) {
  return vantor_wifi_testing::LenField(1, value);
}

template <typename Mode>
class FirmwareVersionListTest
    : public vantor_wifi_testing::RecordModeTest<Mode> {
 protected:
  FirmwareVersionList* NewList() {
    return this->template Make<FirmwareVersionList>();
  }
  FirmwareVersionList* NewList(const Strings& versions,
                               const std::string& unknown = "") {
    FirmwareVersionList* list = NewList();
    for (const std::string& v : versions) list->add_versions(v);
    if (!unknown.empty()) *list->mutable_unknown_fields() = unknown;
    return list;
  }
};
TYPED_TEST_SUITE(FirmwareVersionListTest, vantor_wifi_testing::RecordModes,
                 vantor_wifi_testing::RecordModeNames);

// ------------------------------------------------------------ decoding ----

struct DecodeCase {
  std::string name;
  std::string bytes;
  Strings versions;
  std::string unknown;
  std::string reencoded;
};

std::vector<DecodeCase> DecodeCases() {
  const std::string v127(127, 'v'), v128(128, 'w'), v300(300, 'x'),
      v16k(16384, 'y');
  const std::string length_1_a = Bytes(
      "\x01"
      "a");
  const std::string version_a = "\x0a" + length_1_a;  // field 1, LEN, 1 byte
  const std::string other_wire_types = Bytes(
      "\x09"
      "\x01\x02\x03\x04\x05\x06\x07\x08"  // field 1, I64
      "\x0d"
      "\x01\x02\x03\x04"  // field 1, I32
      "\x0b"
      "\x0c");  // field 1, SGROUP, EGROUP
  const std::string every_wire_type = Bytes(
      "\x10\x96\x01"  // field 2, VARINT 150
      "\x19"
      "\x01\x02\x03\x04\x05\x06\x07\x08"  // field 3, I64
      "\x22\x02"
      "xy"  // field 4, LEN, 2 bytes
      "\x2b"
      "\x08\x01"
      "\x2c"  // field 5 group: {1: 1}
      "\x35"
      "\x01\x02\x03\x04");  // field 6, I32
  const std::string largest_field = Bytes(
      "\xf8\xff\xff\xff\x0f"  // key (2^29 - 1) << 3, VARINT
      "\x01");                // value 1
  std::vector<DecodeCase> cases = {
      {"empty input", "", {}, "", ""},
      {"one empty version",
       Bytes("\x0a\x00"),  // field 1, LEN, 0 bytes
       {""},
       "",
       Bytes("\x0a\x00")},
      {"two versions",
       Bytes("\x0a\x01"
             "a"  // field 1, LEN, 1 byte
             "\x0a\x01"
             "b"),  // field 1, LEN, 1 byte
       {"a", "b"},
       "",
       Bytes("\x0a\x01"
             "a"
             "\x0a\x01"
             "b")},
      {"a version and an empty one",
       Bytes("\x0a\x01"
             "a"           // field 1, LEN, 1 byte
             "\x0a\x00"),  // field 1, LEN, 0 bytes
       {"a", ""},
       "",
       Bytes("\x0a\x01"
             "a"
             "\x0a\x00")},
      {"bytes that are no text",
       Bytes("\x0a\x04"
             "\x00\xff\x80\x0a"),  // field 1, LEN, 4 raw bytes
       {Bytes("\x00\xff\x80\x0a")},
       "",
       Bytes("\x0a\x04"
             "\x00\xff\x80\x0a")},
      // Key 10 in two bytes (0x8a - 0x80 + 0 * 128) and in three, LEN, 1
      // byte: written back with the one-byte key.
      {"two-byte key", Bytes("\x8a\x00") + length_1_a, {"a"}, "", version_a},
      {"three-byte key",
       Bytes("\x8a\x80\x00") + length_1_a,
       {"a"},
       "",
       version_a},
      {"field 1 sent as a varint",
       Bytes("\x08\x01"),  // field 1, VARINT 1: not a version
       {},
       Bytes("\x08\x01"),
       Bytes("\x08\x01")},
      {"field 1 with the other wire types",
       other_wire_types,
       {},
       other_wire_types,
       other_wire_types},
      {"unknown field before a version",
       Bytes("\x10\x05"  // field 2, VARINT 5
             "\x0a\x01"
             "b"),  // field 1, LEN, 1 byte
       {"b"},
       Bytes("\x10\x05"),
       Bytes("\x0a\x01"
             "b"
             "\x10\x05")},  // unknown bytes go last
      {"unknown fields of every wire type",
       every_wire_type,
       {},
       every_wire_type,
       every_wire_type},
      {"unknown field between versions",
       Bytes("\x0a\x01"
             "a"         // field 1, LEN, 1 byte
             "\x10\x01"  // field 2, VARINT 1
             "\x0a\x01"
             "b"),  // field 1, LEN, 1 byte
       {"a", "b"},
       Bytes("\x10\x01"),
       Bytes("\x0a\x01"
             "a"
             "\x0a\x01"
             "b"
             "\x10\x01")},
      {"largest field number", largest_field, {}, largest_field, largest_field},
  };
  // Length varints of one, two and three bytes; each is written back as
  // read.
  const std::pair<std::string, std::string> kLongVersions[] = {
      {v127, Bytes("\x0a\x7f")},          // field 1, LEN, 127 bytes
      {v128, Bytes("\x0a\x80\x01")},      // field 1, LEN, 128 bytes
      {v300, Bytes("\x0a\xac\x02")},      // field 1, LEN, 300 bytes
      {v16k, Bytes("\x0a\x80\x80\x01")},  // field 1, LEN, 16384 bytes
  };
  for (const auto& [version, key_and_length] : kLongVersions) {
    const std::string bytes = key_and_length + version;
    cases.push_back({std::to_string(version.size()) + "-byte version",
                     bytes,
                     {version},
                     "",
                     bytes});
  }
  return cases;
}

TYPED_TEST(FirmwareVersionListTest, DecodesAndReencodesWireVectors) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(vantor_wifi_testing::ForEachParse(
        c.bytes, [this] { return this->NewList(); },
        [&c](const FirmwareVersionList& list) {
          EXPECT_EQ(VersionsOf(list), c.versions);
          vantor_wifi_testing::ExpectReencodes(list, c.unknown, c.reencoded);
          EXPECT_TRUE(list.IsInitialized());
        }));

    // Parsing appends to what the record holds; it clears nothing.
    FirmwareVersionList* merged = this->NewList({"pre"}, Bytes("\x18\x07"));
    ASSERT_TRUE(vantor_wifi_testing::MergeInChunks(merged, c.bytes));
    Strings expected = {"pre"};
    expected.insert(expected.end(), c.versions.begin(), c.versions.end());
    EXPECT_EQ(VersionsOf(*merged), expected);
    VANTOR_EXPECT_BYTES_EQ(merged->unknown_fields(),
                           Bytes("\x18\x07") + c.unknown);
  }
}

// Malformed input is the one table of testing/malformed_inputs.h, which
// fuzz_regressions_test runs over all three records.

TYPED_TEST(FirmwareVersionListTest, OnlyCutsAtFieldBoundariesParse) {
  const std::string bytes = Bytes(
                                "\x0a\x01"
                                "a"         // field 1, LEN, 1 byte
                                "\x0a\x00"  // field 1, LEN, 0 bytes
                                "\x10\x05"  // field 2, VARINT 5
                                "\x8a\x00\x02"
                                "xy"                 // key 10 in two bytes
                                "\x2b\x08\x01\x2c")  // field 5 group {1: 1}
                            + VersionField(std::string(130, 'q'));
  const std::vector<std::size_t> boundaries = {0, 3, 5, 7, 12, 16};
  EXPECT_EQ(vantor_wifi_testing::CutsThatParse<FirmwareVersionList>(
                bytes, this->arena()),
            boundaries);
}

TYPED_TEST(FirmwareVersionListTest, StopsAtAnEndKeyThroughACodedStream) {
  // Through a CodedInputStream the runtime accepts a record that ends on a
  // zero or end-group key, records that key as the stream's last tag and
  // leaves the bytes after it unread: that is how a group ends.
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t last_tag;
    int consumed;
    Strings versions;
  };
  const Case kCases[] = {
      {"end group of field 1",
       Bytes("\x0a\x01"
             "a"
             "\x0c"
             "\x0a\x01"
             "b"),
       0x0c,
       4,
       {"a"}},
      {"end group of field 2",
       Bytes("\x14"
             "\x0a\x01"
             "b"),
       0x14,
       1,
       {}},
      {"zero key",
       Bytes("\x0a\x00"
             "\x00"
             "\x0a\x01"
             "b"),
       0,
       3,
       {""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FirmwareVersionList* list = this->NewList();
    ASSERT_NO_FATAL_FAILURE(vantor_wifi_testing::ExpectStopsAtEndKey(
        list, c.bytes, c.last_tag, c.consumed));
    EXPECT_EQ(VersionsOf(*list), c.versions);
    EXPECT_EQ(list->unknown_fields(), "");
  }
}

// ------------------------------------------------------------- writing ----

TYPED_TEST(FirmwareVersionListTest, WritesEveryLengthAtEveryBufferOffset) {
  // Lengths around the in-buffer limit of 127 bytes and the stream's 16
  // slop bytes, written at every offset from the end of a 64-byte block, so
  // that both the in-buffer path and the runtime's string writer run; and
  // each width of the short strings' fixed moves (1, 2, 4 and 8 bytes, two
  // of them overlapping below 16 bytes).
  const std::size_t kLengths[] = {0,  1,  2,  3,   4,   5,   7,   8,   9,
                                  15, 16, 17, 100, 127, 128, 200, 1000};
  FirmwareVersionList* list = this->NewList();
  std::string expected;
  for (std::size_t n : kLengths) {
    const std::string v(n, static_cast<char>('a' + n % 26));
    list->add_versions(v);
    expected += VersionField(v);
  }
  *list->mutable_unknown_fields() = Bytes("\x10\x01");  // field 2, VARINT 1
  expected += Bytes("\x10\x01");

  vantor_wifi_testing::ExpectWritesEverywhere(*list, expected, {1, 3, 17});
}

TYPED_TEST(FirmwareVersionListTest, SizesFollowTheLengthVarint) {
  // Key byte + length varint + bytes, for lengths at each varint boundary.
  const std::pair<std::size_t, std::size_t> kSizes[] = {
      {0, 2},         {1, 3},         {127, 129},     {128, 131},
      {16383, 16386}, {16384, 16388}, {70000, 70004},
  };
  for (const auto& [length, size] : kSizes) {
    SCOPED_TRACE("length " + std::to_string(length));
    FirmwareVersionList* list = this->NewList({std::string(length, 'z')});
    EXPECT_EQ(list->ByteSizeLong(), size);
    EXPECT_EQ(list->SerializeAsString().size(), size);
  }
  // A cleared record keeps its last cached size until it is sized again.
  FirmwareVersionList* list = this->NewList({"a"});
  EXPECT_EQ(list->ByteSizeLong(), 3u);
  list->Clear();
  EXPECT_EQ(list->GetCachedSize(), 3);
  EXPECT_EQ(list->ByteSizeLong(), 0u);
  EXPECT_EQ(list->GetCachedSize(), 0);
}

// ------------------------------------------------------------ accessors ----

TYPED_TEST(FirmwareVersionListTest, AccessorsAddSetAndReachEveryElement) {
  FirmwareVersionList* list = this->NewList();
  const std::string text = "from-string";
  std::string movable = LongVersion('m');
  list->add_versions(text);                         // const std::string&
  list->add_versions(std::move(movable));           // std::string&&
  list->add_versions("from-literal");               // const char*
  list->add_versions("sized\0tail-cut", 9);         // const char*, size
  list->add_versions()->assign(Bytes("\x00\x01"));  // pointer to a new one
  EXPECT_EQ(VersionsOf(*list),
            (Strings{"from-string", LongVersion('m'), "from-literal",
                     Bytes("sized\0tai"), Bytes("\x00\x01")}));

  list->set_versions(0, std::string("zero"));
  list->set_versions(1, text);
  list->set_versions(2, "two");
  list->set_versions(3, "three-and-more", 5);
  list->mutable_versions(4)->append("!");
  EXPECT_EQ(VersionsOf(*list), (Strings{"zero", "from-string", "two", "three",
                                        Bytes("\x00\x01!")}));
  EXPECT_EQ(list->versions_size(), 5);
  EXPECT_EQ(list->versions(2), "two");
  EXPECT_EQ(&list->versions(), list->mutable_versions());

  // The container is the record's, bound to the record's arena.
  list->mutable_versions()->SwapElements(0, 4);
  EXPECT_EQ(list->versions(0), Bytes("\x00\x01!"));
  EXPECT_EQ(list->mutable_versions()->GetArena(), this->arena());

  // clear_versions empties the list and keeps every string for reuse.
  const std::string* first = &list->versions(0);
  list->clear_versions();
  EXPECT_EQ(list->versions_size(), 0);
  EXPECT_EQ(list->mutable_versions()->ClearedCount(), 5);
  list->add_versions("again");
  EXPECT_EQ(&list->versions(0), first);
}

// -------------------------------------------------- clearing and reuse ----

TYPED_TEST(FirmwareVersionListTest, ClearKeepsStorageAndReparseReusesIt) {
  FirmwareVersionList* list =
      this->NewList({LongVersion('a'), LongVersion('b'), LongVersion('c')},
                    Bytes("\x10\x01"
                          "\x10\x02"
                          "\x10\x03"));
  const std::size_t size = list->ByteSizeLong();
  const std::string* kept[] = {&list->versions(0), &list->versions(1),
                               &list->versions(2)};
  {
    AllocationScope scope;
    list->Clear();
    EXPECT_EQ(scope.Count(), 0u);
  }
  EXPECT_EQ(list->versions_size(), 0);
  EXPECT_EQ(list->mutable_versions()->ClearedCount(), 3);
  EXPECT_EQ(list->unknown_fields(), "");
  EXPECT_EQ(list->GetCachedSize(), static_cast<int>(size));  // untouched
  EXPECT_EQ(list->SerializeAsString(), "");

  // Two versions and unknown bytes that fit the kept storage: the parse
  // takes no memory and reuses the first two strings, in order.
  const std::string bytes = VersionField(LongVersion('x', 30)) +
                            VersionField(LongVersion('y', 40)) +
                            Bytes("\x10\x04");  // field 2, VARINT 4
  {
    AllocationScope scope;
    ASSERT_TRUE(list->ParseFromString(bytes));
    EXPECT_EQ(scope.Count(), 0u);
  }
  EXPECT_EQ(&list->versions(0), kept[0]);
  EXPECT_EQ(&list->versions(1), kept[1]);
  EXPECT_EQ(list->mutable_versions()->ClearedCount(), 1);  // "c" is spare
  EXPECT_EQ(VersionsOf(*list),
            (Strings{LongVersion('x', 30), LongVersion('y', 40)}));
  // The spare element is neither sized nor written.
  EXPECT_EQ(list->ByteSizeLong(), bytes.size());
  VANTOR_EXPECT_BYTES_EQ(list->SerializeAsString(), bytes);
  // And the next append takes it.
  list->add_versions("c");
  EXPECT_EQ(&list->versions(2), kept[2]);
}

TYPED_TEST(FirmwareVersionListTest, AppendReusesClearedElementsFirst) {
  // Size 1 with 2 cleared elements, then 3 more: positions 1 and 2 reuse
  // the cleared strings in order, position 3 is new.
  FirmwareVersionList* list =
      this->NewList({LongVersion('p'), LongVersion('q'), LongVersion('r')});
  const std::string* q = &list->versions(1);
  const std::string* r = &list->versions(2);
  list->Clear();
  list->add_versions("a");
  ASSERT_EQ(list->mutable_versions()->ClearedCount(), 2);

  FirmwareVersionList* source = this->NewList({"x", "y", "z"});
  list->MergeFrom(*source);
  EXPECT_EQ(VersionsOf(*list), (Strings{"a", "x", "y", "z"}));
  EXPECT_EQ(&list->versions(1), q);
  EXPECT_EQ(&list->versions(2), r);
  EXPECT_NE(&list->versions(3), q);
  EXPECT_NE(&list->versions(3), r);
  EXPECT_EQ(list->versions_size(), 4);
  EXPECT_EQ(list->mutable_versions()->ClearedCount(), 0);  // allocated 4

  // An empty list with 3 cleared elements, then 1: the first is reused and
  // the allocated count stays 3.
  FirmwareVersionList* three =
      this->NewList({LongVersion('1'), LongVersion('2'), LongVersion('3')});
  const std::string* three_first = &three->versions(0);
  three->Clear();
  three->MergeFrom(*this->NewList({"solo"}));
  EXPECT_EQ(VersionsOf(*three), Strings{"solo"});
  EXPECT_EQ(&three->versions(0), three_first);
  EXPECT_EQ(three->mutable_versions()->ClearedCount(), 2);

  // An empty source touches nothing.
  const FirmwareVersionList* empty = this->NewList();
  AllocationScope scope;
  three->MergeFrom(*empty);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(VersionsOf(*three), Strings{"solo"});
  EXPECT_EQ(three->mutable_versions()->ClearedCount(), 2);
}

// ----------------------------------------------- merge, copy and swap ----

TYPED_TEST(FirmwareVersionListTest, MergeAppendsVersionsThenUnknownBytes) {
  // Y in the destination, X in the source: Y then X, after the versions.
  FirmwareVersionList* dest = this->NewList({"a"}, Bytes("\x10\x01"));
  FirmwareVersionList source;
  source.add_versions("x");
  source.add_versions(LongVersion('y'));
  *source.mutable_unknown_fields() = Bytes("\x18\x02");
  dest->MergeFrom(source);
  EXPECT_EQ(VersionsOf(*dest), (Strings{"a", "x", LongVersion('y')}));
  VANTOR_EXPECT_BYTES_EQ(dest->unknown_fields(), Bytes("\x10\x01"
                                                       "\x18\x02"));
  VANTOR_EXPECT_BYTES_EQ(dest->SerializeAsString(),
                         Bytes("\x0a\x01"
                               "a"
                               "\x0a\x01"
                               "x") +
                             VersionField(LongVersion('y')) +
                             Bytes("\x10\x01"
                                   "\x18\x02"));
  // The source is untouched, and the destination's new strings are its own.
  EXPECT_EQ(VersionsOf(source), (Strings{"x", LongVersion('y')}));
  EXPECT_NE(&dest->versions(1), &source.versions(0));

  // Through the base class: the same merge.
  static_cast<pb::MessageLite*>(dest)->CheckTypeAndMergeFrom(source);
  EXPECT_EQ(dest->versions_size(), 5);
  EXPECT_EQ(dest->versions(4), LongVersion('y'));
  VANTOR_EXPECT_BYTES_EQ(dest->unknown_fields(), Bytes("\x10\x01"
                                                       "\x18\x02"
                                                       "\x18\x02"));
}

TYPED_TEST(FirmwareVersionListTest, MergeIntoItselfActsAsMergingACopy) {
  // With 0, 1 and 5 cleared elements behind the values, and with lists
  // long enough that the element block must grow during the merge.
  for (int cleared : {0, 1, 5}) {
    for (int count : {1, 2, 7}) {
      SCOPED_TRACE("cleared " + std::to_string(cleared) + ", versions " +
                   std::to_string(count));
      FirmwareVersionList* list = this->NewList();
      for (int i = 0; i < count + cleared; ++i) {
        list->add_versions(LongVersion(static_cast<char>('a' + i)));
      }
      for (int i = 0; i < cleared; ++i) list->mutable_versions()->RemoveLast();
      *list->mutable_unknown_fields() = Bytes("\x10\x05");  // field 2, 5

      FirmwareVersionList copy(*list);
      FirmwareVersionList* expected = this->NewList();
      expected->MergeFrom(copy);
      expected->MergeFrom(copy);

      list->MergeFrom(*list);
      EXPECT_EQ(VersionsOf(*list), VersionsOf(*expected));
      VANTOR_EXPECT_BYTES_EQ(list->unknown_fields(), Bytes("\x10\x05"
                                                           "\x10\x05"));
      VANTOR_EXPECT_BYTES_EQ(list->SerializeAsString(),
                             expected->SerializeAsString());
    }
  }
}

TYPED_TEST(FirmwareVersionListTest, CopyFromReusesTheDestinationsStrings) {
  FirmwareVersionList* dest =
      this->NewList({LongVersion('a'), LongVersion('b')}, Bytes("\x10\x01"));
  const std::string* first = &dest->versions(0);
  const FirmwareVersionList* source =
      this->NewList({LongVersion('x', 20)}, Bytes("\x18\x02"));
  {
    AllocationScope scope;
    dest->CopyFrom(*source);
    EXPECT_EQ(scope.Count(), 0u);  // everything fits the kept storage
  }
  EXPECT_EQ(VersionsOf(*dest), Strings{LongVersion('x', 20)});
  EXPECT_EQ(&dest->versions(0), first);
  EXPECT_EQ(dest->mutable_versions()->ClearedCount(), 1);
  VANTOR_EXPECT_BYTES_EQ(dest->unknown_fields(), Bytes("\x18\x02"));

  // With itself: nothing changes.
  dest->CopyFrom(*dest);
  EXPECT_EQ(VersionsOf(*dest), Strings{LongVersion('x', 20)});
  VANTOR_EXPECT_BYTES_EQ(dest->unknown_fields(), Bytes("\x18\x02"));

  // From an empty record: empty, unknown bytes emptied too.
  *dest = *this->NewList();  // copy assignment is CopyFrom
  EXPECT_EQ(dest->versions_size(), 0);
  EXPECT_EQ(dest->unknown_fields(), "");
  EXPECT_EQ(dest->mutable_versions()->ClearedCount(), 2);
}

TYPED_TEST(FirmwareVersionListTest, CopyConstructionGivesAHeapRecord) {
  FirmwareVersionList* source =
      this->NewList({"a", LongVersion('b'), "", "spare"}, Bytes("\x10\x01"
                                                                "\x22\x01"
                                                                "u"));
  source->mutable_versions()->RemoveLast();  // a cleared element
  const std::size_t size = source->ByteSizeLong();
  ASSERT_NE(source->GetCachedSize(), 0);
  const std::string bytes = source->SerializeAsString();
  {
    auto copy = std::make_unique<FirmwareVersionList>(*source);
    EXPECT_EQ(copy->GetArena(), nullptr);
    EXPECT_EQ(copy->mutable_versions()->GetArena(), nullptr);
    EXPECT_EQ(copy->GetCachedSize(), 0);
    EXPECT_EQ(VersionsOf(*copy), (Strings{"a", LongVersion('b'), ""}));
    EXPECT_EQ(copy->mutable_versions()->ClearedCount(), 0);  // not copied
    VANTOR_EXPECT_BYTES_EQ(copy->unknown_fields(), source->unknown_fields());
    VANTOR_EXPECT_BYTES_EQ(copy->SerializeAsString(), bytes);
    EXPECT_NE(&copy->versions(1), &source->versions(1));
  }
  // Destroying the copy left the source as it was.
  EXPECT_EQ(source->GetCachedSize(), static_cast<int>(size));
  VANTOR_EXPECT_BYTES_EQ(source->SerializeAsString(), bytes);
  EXPECT_EQ(source->mutable_versions()->ClearedCount(), 1);

  // A record without versions or unknown bytes copies to one without storage.
  const FirmwareVersionList* empty = this->NewList();
  AllocationScope scope;
  FirmwareVersionList empty_copy(*empty);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(empty_copy.ByteSizeLong(), 0u);
}

TYPED_TEST(FirmwareVersionListTest, SwapInOneArenaExchangesWithoutCopying) {
  FirmwareVersionList* a = this->NewList({LongVersion('a')}, Bytes("\x10\x01"));
  FirmwareVersionList* b = this->NewList({"b1", "b2"});
  b->mutable_versions()->RemoveLast();  // b holds one cleared element
  const std::string* a_first = &a->versions(0);
  // Each keeps its own cached size until it is sized again.
  vantor_wifi_testing::SwapWithoutAllocating(a, b);
  EXPECT_EQ(VersionsOf(*a), Strings{"b1"});
  EXPECT_EQ(a->mutable_versions()->ClearedCount(), 1);
  EXPECT_EQ(a->unknown_fields(), "");
  EXPECT_EQ(VersionsOf(*b), Strings{LongVersion('a')});
  EXPECT_EQ(&b->versions(0), a_first);  // the string itself moved over
  VANTOR_EXPECT_BYTES_EQ(b->unknown_fields(), Bytes("\x10\x01"));
  EXPECT_EQ(a->GetArena(), this->arena());
  EXPECT_EQ(b->GetArena(), this->arena());

  swap(*a, *b);  // and back, through the free function
  EXPECT_EQ(VersionsOf(*a), Strings{LongVersion('a')});
  EXPECT_EQ(VersionsOf(*b), Strings{"b1"});
}

TYPED_TEST(FirmwareVersionListTest, SwapAcrossArenasExchangesByCopying) {
  pb::Arena other_arena;
  // The partner lives where this mode's records do not: the heap for arena
  // mode, another arena for heap mode.
  FirmwareVersionList* partner =
      this->template MakeElsewhere<FirmwareVersionList>(&other_arena);
  partner->add_versions("p");
  *partner->mutable_unknown_fields() = Bytes("\x18\x03");
  FirmwareVersionList* mine = this->NewList({"m1", "m2"}, Bytes("\x10\x01"));

  mine->Swap(partner);
  EXPECT_EQ(VersionsOf(*mine), Strings{"p"});
  VANTOR_EXPECT_BYTES_EQ(mine->unknown_fields(), Bytes("\x18\x03"));
  EXPECT_EQ(VersionsOf(*partner), (Strings{"m1", "m2"}));
  VANTOR_EXPECT_BYTES_EQ(partner->unknown_fields(), Bytes("\x10\x01"));
  // Each record, and each list, stays with its own arena.
  EXPECT_EQ(mine->GetArena(), this->arena());
  EXPECT_EQ(mine->mutable_versions()->GetArena(), this->arena());
  EXPECT_EQ(partner->GetArena(), this->OnArena() ? nullptr : &other_arena);

  // A move between different arenas copies as well and leaves both valid.
  FirmwareVersionList moved(std::move(*mine));
  EXPECT_EQ(VersionsOf(moved), Strings{"p"});
  EXPECT_EQ(moved.GetArena(), nullptr);
  vantor_wifi_testing::ExpectUsable(mine);
}

// ------------------------------------------------ arenas and factories ----

TEST(FirmwareVersionListArenaTest, TakesNoHeapMemoryBeyondArenaBlocks) {
  using vantor_wifi_testing::arena_blocks_allocated;
  alignas(8) static char block[16 * 1024];
  const std::uint64_t blocks_before = arena_blocks_allocated.load();
  pb::Arena arena(
      vantor_wifi_testing::CountingArenaOptions(block, sizeof(block)));
  const std::size_t inline_capacity =
      vantor_wifi_testing::InlineStringCapacity();
  const std::string short_version(inline_capacity, 's');
  const std::string long_version(inline_capacity + 1, 'l');

  const std::string short_bytes = VersionField(short_version) +
                                  VersionField("") +
                                  Bytes("\x10\x01");  // field 2, VARINT 1
  const std::string long_bytes =
      VersionField(long_version) + VersionField(long_version);

  const bool counted = vantor_wifi_testing::AllocationsAreCounted();
  AllocationScope scope;
  auto* list = pb::Arena::CreateMessage<FirmwareVersionList>(&arena);
  // Strings that fit inside the string object live wholly in the arena,
  // and so do the element block and the unknown-field storage.
  ASSERT_TRUE(list->ParseFromString(short_bytes));
  list->add_versions("v1.0");
  FirmwareVersionList* copy = list->New(&arena);
  copy->CopyFrom(*list);
  copy->MergeFrom(*list);
  EXPECT_EQ(scope.Count(), 0u);
  // A longer string keeps its bytes in one heap buffer of its own.
  ASSERT_TRUE(list->MergeFromString(long_bytes));
  if (counted) {
    EXPECT_EQ(scope.Count(), 2u);
  }
  EXPECT_EQ(arena_blocks_allocated.load(), blocks_before);
  EXPECT_EQ(list->versions_size(), 5);
  EXPECT_EQ(copy->versions_size(), 6);
  EXPECT_GT(arena.SpaceUsed(), 0u);
}

TEST(FirmwareVersionListArenaTest, RecordThatOwnsItsArenaDeletesIt) {
  vantor_wifi_testing::ExpectOwnedArenaGoesWithRecord<FirmwareVersionList>(
      [](FirmwareVersionList* list) {
        // A plain arena is no message-owned one, so it is the caller-visible
        // arena, and the record's parts come from it.
        EXPECT_EQ(list->mutable_versions()->GetArena(), list->GetArena());
        ASSERT_TRUE(
            list->ParseFromString(Bytes("\x0a\x01"
                                        "a"
                                        "\x10\x01")));
        list->add_versions(LongVersion('z'));
      });
}

TEST(FirmwareVersionListArenaTest, SwapWithAHeapRecordHandsTheArenaOver) {
  // A record that owns its arena counts as a heap record for Swap, so the
  // exchange is whole: the arena, its ownership and the parts drawn from it
  // all move to the other record, which then deletes the arena.
  using vantor_wifi_testing::arena_blocks_freed;
  const std::uint64_t freed_before = arena_blocks_freed.load();
  auto* arena = new pb::Arena(vantor_wifi_testing::CountingArenaOptions());
  auto owner = std::make_unique<FirmwareVersionList>(arena, true);
  owner->add_versions(LongVersion('o'));
  auto plain = std::make_unique<FirmwareVersionList>();
  plain->add_versions(LongVersion('p'));

  owner->Swap(plain.get());
  EXPECT_EQ(VersionsOf(*owner), Strings{LongVersion('p')});
  EXPECT_EQ(VersionsOf(*plain), Strings{LongVersion('o')});
  EXPECT_EQ(owner->GetArena(), nullptr);
  EXPECT_EQ(plain->GetArena(), arena);
  EXPECT_EQ(plain->mutable_versions()->GetArena(), arena);

  owner.reset();
  EXPECT_EQ(arena_blocks_freed.load(), freed_before);
  plain.reset();
  EXPECT_GT(arena_blocks_freed.load(), freed_before);
}

TEST(FirmwareVersionListArenaTest, RecordThatDoesNotOwnItsArenaLeavesIt) {
  using vantor_wifi_testing::arena_blocks_freed;
  const std::uint64_t freed_before = arena_blocks_freed.load();
  auto arena =
      std::make_unique<pb::Arena>(vantor_wifi_testing::CountingArenaOptions());
  auto* list = new FirmwareVersionList(arena.get(), /*owns_arena=*/false);
  list->add_versions(LongVersion('z'));
  const std::string* kept = &list->versions(0);
  delete list;  // releases nothing one by one: the string is the arena's
  EXPECT_EQ(arena_blocks_freed.load(), freed_before);
  EXPECT_EQ(*kept, LongVersion('z'));
  EXPECT_GT(arena->SpaceUsed(), 0u);
  arena.reset();
  EXPECT_GT(arena_blocks_freed.load(), freed_before);
}

TEST(FirmwareVersionListFactoryTest, FactoriesAndDefaultInstance) {
  const FirmwareVersionList& def = FirmwareVersionList::default_instance();
  EXPECT_EQ(def.versions_size(), 0);
  EXPECT_EQ(def.GetArena(), nullptr);
  EXPECT_EQ(def.GetCachedSize(), 0);
  EXPECT_EQ(def.unknown_fields(), "");
  EXPECT_EQ(def.SerializeAsString(), "");

  pb::Arena arena;
  struct Made {
    const char* how;
    FirmwareVersionList* record;
    pb::Arena* arena;
  };
  const Made kMade[] = {
      // CreateMessage with no constructor arguments is the exported
      // CreateMaybeMessage specialisation.
      {"CreateMessage, null arena",
       pb::Arena::CreateMessage<FirmwareVersionList>(nullptr), nullptr},
      {"New on the default instance", def.New(), nullptr},
      {"New(arena) on the default instance", def.New(&arena), &arena},
      {"CreateMessage in an arena",
       pb::Arena::CreateMessage<FirmwareVersionList>(&arena), &arena},
  };
  for (const Made& m : kMade) {
    SCOPED_TRACE(m.how);
    EXPECT_NE(m.record, &def);
    EXPECT_EQ(m.record->GetArena(), m.arena);
    EXPECT_EQ(m.record->versions_size(), 0);
    EXPECT_EQ(m.record->mutable_versions()->ClearedCount(), 0);
    EXPECT_EQ(m.record->GetCachedSize(), 0);
    EXPECT_EQ(m.record->ByteSizeLong(), 0u);
    EXPECT_EQ(m.record->SerializeAsString(), "");
    m.record->add_versions("usable");
    EXPECT_EQ(m.record->ByteSizeLong(), 8u);
    if (m.arena == nullptr) delete m.record;
  }
  // Construction takes no memory.
  AllocationScope scope;
  FirmwareVersionList on_stack;
  FirmwareVersionList* in_arena =
      pb::Arena::CreateMessage<FirmwareVersionList>(&arena);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(in_arena->ByteSizeLong() + on_stack.ByteSizeLong(), 0u);
}

TEST(FirmwareVersionListFactoryTest, TypeNameAndInitialization) {
  const std::string kName =
      "com.vantor.wireless.pellmar.tirel.wifi.FirmwareVersionList";
  ASSERT_EQ(kName.size(), 58u);
  FirmwareVersionList full;
  full.add_versions("a");
  *full.mutable_unknown_fields() = Bytes("\x10\x01");
  const pb::MessageLite* records[] = {&FirmwareVersionList::default_instance(),
                                      &full};
  for (const pb::MessageLite* r : records) {
    EXPECT_EQ(r->GetTypeName(), kName);
    EXPECT_TRUE(r->IsInitialized());
    // Nothing to report: the base class's text for lite records stands.
    EXPECT_EQ(r->InitializationErrorString(),
              "(cannot determine missing fields for lite message)");
  }
}

}  // namespace
