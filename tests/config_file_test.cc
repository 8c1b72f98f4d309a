// SPDX-License-Identifier: BSD-3-Clause
// Tests of ConfigFile: decoding and re-encoding tables with the presence of
// empty strings, malformed and truncated input, the end keys, the write
// paths at every buffer offset, the accessors, Clear and the reuse of string
// storage, the merge and copy presence rules, swap, and arena ownership.
//
// Most tests are typed: the same body runs on a heap record and on a record
// in an arena (tests/testing/wire_vectors.h).
#include <google/protobuf/arena.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
using vantor_wifi_testing::SharedEmptyString;
using wifi::ConfigFile;

using MaybeString = std::optional<std::string>;

// A string longer than the standard library's in-object buffer.
std::string LongText(char c, std::size_t n = 40) { return std::string(n, c); }

std::string NameField(const std::string& v) {
  return vantor_wifi_testing::LenField(1, v);
}
std::string ContentField(const std::string& v) {
  return vantor_wifi_testing::LenField(2, v);
}

// Presence and value of both strings, in one expectation each.
void ExpectStrings(const ConfigFile& file, const MaybeString& name,
                   const MaybeString& content) {
  EXPECT_EQ(file.has_name(), name.has_value());
  EXPECT_EQ(file.name(), name.value_or(""));
  EXPECT_EQ(file.has_content(), content.has_value());
  EXPECT_EQ(file.content(), content.value_or(""));
}

template <typename Mode>
class ConfigFileTest : public vantor_wifi_testing::RecordModeTest<Mode> {
 protected:
  ConfigFile* NewFile(const MaybeString& name = std::nullopt,
                      const MaybeString& content = std::nullopt,
                      const std::string& unknown = "") {
    ConfigFile* file = this->template Make<ConfigFile>();
    if (name) file->set_name(*name);
    if (content) file->set_content(*content);
    if (!unknown.empty()) *file->mutable_unknown_fields() = unknown;
    return file;
  }
};
TYPED_TEST_SUITE(ConfigFileTest, vantor_wifi_testing::RecordModes,
                 vantor_wifi_testing::RecordModeNames);

// ------------------------------------------------------------ decoding ----

struct DecodeCase {
  const char* what;
  std::string bytes;
  MaybeString name;
  MaybeString content;
  std::string unknown;
  std::string reencoded;
};

std::vector<DecodeCase> DecodeCases() {
  const std::string t127(127, 'n'), t128(128, 'm'), t200(200, 'c');
  const std::string kI64 = Bytes("\x01\x02\x03\x04\x05\x06\x07\x08");
  const std::string cfg_x = Bytes(
      "\x0a\x03"
      "cfg"  // field 1, LEN, 3 bytes
      "\x12\x01"
      "x");  // field 2, LEN, 1 byte
  const std::string n_x = Bytes(
      "\x0a\x01"
      "n"  // field 1, LEN, 1 byte
      "\x12\x01"
      "x");  // field 2, LEN, 1 byte
  const std::string other_wire_types =
      Bytes("\x09") + kI64 +  // field 1, I64
      Bytes(
          "\x15\x01\x02\x03\x04"  // field 2, I32
          "\x13\x14");            // field 2, SGROUP, EGROUP
  const std::string every_wire_type =
      Bytes(
          "\x18\x96\x01"  // field 3, VARINT 150
          "\x21") +
      kI64 +  // field 4, I64
      Bytes(
          "\x2a\x02"
          "xy"                      // field 5, LEN, 2 bytes
          "\x33\x08\x01\x34"        // field 6 group: {1: 1}
          "\x3d\x01\x02\x03\x04");  // field 7, I32
  // Field 3 groups, nested 100 deep.
  const std::string groups_100 =
      std::string(100, '\x1b') + std::string(100, '\x1c');
  return {
      {"empty input", "", std::nullopt, std::nullopt, "", ""},
      {"both strings", cfg_x, "cfg", "x", "", cfg_x},
      {"content present and empty",
       Bytes("\x12\x00"),  // field 2, LEN, 0 bytes
       std::nullopt, "", "", Bytes("\x12\x00")},
      {"name present and empty",
       Bytes("\x0a\x00"),  // field 1, LEN, 0 bytes
       "", std::nullopt, "", Bytes("\x0a\x00")},
      {"fields in reverse order",
       Bytes("\x12\x01"
             "x"  // field 2, LEN, 1 byte
             "\x0a\x01"
             "n"),  // field 1, LEN, 1 byte
       "n", "x", "", n_x},
      {"name repeated: the last wins",
       Bytes("\x0a\x01"
             "a"  // field 1, LEN, 1 byte
             "\x0a\x01"
             "b"),  // field 1, LEN, 1 byte
       "b", std::nullopt, "",
       Bytes("\x0a\x01"
             "b")},
      {"name repeated, last empty",
       Bytes("\x0a\x01"
             "a"           // field 1, LEN, 1 byte
             "\x0a\x00"),  // field 1, LEN, 0 bytes
       "", std::nullopt, "", Bytes("\x0a\x00")},
      {"two-byte keys",
       Bytes("\x8a\x00\x01"
             "a"  // key 10 in two bytes, LEN, 1 byte
             "\x92\x00\x01"
             "x"),  // key 18 in two bytes, LEN, 1 byte
       "a", "x", "",
       Bytes("\x0a\x01"
             "a"
             "\x12\x01"
             "x")},
      {"bytes that are no text",
       Bytes("\x12\x03"
             "\x00\xff\xc3"),  // field 2, LEN, 3 raw bytes
       std::nullopt, Bytes("\x00\xff\xc3"), "",
       Bytes("\x12\x03"
             "\x00\xff\xc3")},
      {"field 1 sent as a varint first",
       Bytes("\x08\x05"  // field 1, VARINT 5: kept
             "\x0a\x01"
             "a"),  // field 1, LEN, 1 byte
       "a", std::nullopt, Bytes("\x08\x05"),
       Bytes("\x0a\x01"
             "a"
             "\x08\x05")},
      {"fields 1 and 2 with other wire types", other_wire_types, std::nullopt,
       std::nullopt, other_wire_types, other_wire_types},
      {"unknown fields of every wire type", every_wire_type, std::nullopt,
       std::nullopt, every_wire_type, every_wire_type},
      {"a name inside an unknown group is no name",
       Bytes("\x1b"  // field 3, SGROUP
             "\x0a\x01"
             "a"     //   field 1, LEN, 1 byte
             "\x1c"  // field 3, EGROUP
             "\x12\x01"
             "x"),  // field 2, LEN, 1 byte
       std::nullopt, "x",
       Bytes("\x1b\x0a\x01"
             "a"
             "\x1c"),
       Bytes("\x12\x01"
             "x"
             "\x1b\x0a\x01"
             "a"
             "\x1c")},
      {"unknown groups nested 100 deep, the recursion limit", groups_100,
       std::nullopt, std::nullopt, groups_100, groups_100},
      {"127-byte name", NameField(t127), t127, std::nullopt, "",
       Bytes("\x0a\x7f") + t127},  // field 1, LEN, 127: 129 bytes
      {"128-byte name", NameField(t128), t128, std::nullopt, "",
       Bytes("\x0a\x80\x01") + t128},  // field 1, LEN, 128: 131 bytes
      {"200-byte content", ContentField(t200), std::nullopt, t200, "",
       Bytes("\x12\xc8\x01") + t200},  // field 2, LEN, 200: 203 bytes
  };
}

TYPED_TEST(ConfigFileTest, DecodesAndReencodesWireVectors) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(vantor_wifi_testing::ForEachParse(
        c.bytes, [this] { return this->NewFile(); },
        [&c](const ConfigFile& file) {
          ExpectStrings(file, c.name, c.content);
          vantor_wifi_testing::ExpectReencodes(file, c.unknown, c.reencoded);
        }));

    // Parsing merges: a string read replaces that field, the rest stays.
    ConfigFile* merged = this->NewFile("old", "kept", Bytes("\x18\x07"));
    ASSERT_TRUE(vantor_wifi_testing::MergeInChunks(merged, c.bytes));
    ExpectStrings(*merged, c.name ? c.name : "old",
                  c.content ? c.content : "kept");
    VANTOR_EXPECT_BYTES_EQ(merged->unknown_fields(),
                           Bytes("\x18\x07") + c.unknown);
  }
}

// Malformed input in general is the one table of testing/malformed_inputs.h,
// which fuzz_regressions_test runs over all three records.
TYPED_TEST(ConfigFileTest, StringCutShortStaysPresentAndUsable) {
  // A string cut short is marked present before it is read, and stays so.
  ConfigFile* cut = this->NewFile();
  EXPECT_FALSE(
      cut->ParseFromString(Bytes("\x0a\x05"
                                 "a")));
  EXPECT_TRUE(cut->has_name());
  EXPECT_FALSE(cut->has_content());
  vantor_wifi_testing::ExpectUsable(cut);
}

TYPED_TEST(ConfigFileTest, OnlyCutsAtFieldBoundariesParse) {
  const std::string bytes = Bytes(
                                "\x0a\x03"
                                "cfg"       // field 1, LEN, 3 bytes
                                "\x12\x00"  // field 2, LEN, 0 bytes
                                "\x18\x05"  // field 3, VARINT 5
                                "\x92\x00\x01"
                                "x"                 // key 18 in two bytes
                                "\x33\x08\x01\x34"  // field 6 group {1: 1}
                                "\x21\x01\x02\x03\x04\x05\x06\x07\x08") +
                            NameField(std::string(150, 'q'));
  const std::vector<std::size_t> boundaries = {0, 5, 7, 9, 13, 17, 26};
  EXPECT_EQ(
      vantor_wifi_testing::CutsThatParse<ConfigFile>(bytes, this->arena()),
      boundaries);
}

TYPED_TEST(ConfigFileTest, StopsAtAnEndKeyThroughACodedStream) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t last_tag;
    int consumed;
    MaybeString name;
  };
  const Case kCases[] = {
      {"end group of field 2",
       Bytes("\x0a\x01"
             "a"
             "\x14"
             "\x12\x01"
             "b"),
       0x14, 4, "a"},
      {"end group of field 1",
       Bytes("\x0c"
             "\x0a\x01"
             "b"),
       0x0c, 1, std::nullopt},
      {"zero key",
       Bytes("\x0a\x00"
             "\x00"
             "\x12\x01"
             "b"),
       0, 3, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConfigFile* file = this->NewFile();
    ASSERT_NO_FATAL_FAILURE(vantor_wifi_testing::ExpectStopsAtEndKey(
        file, c.bytes, c.last_tag, c.consumed));
    ExpectStrings(*file, c.name, std::nullopt);  // the bytes after: unread
    EXPECT_EQ(file->unknown_fields(), "");
  }
}

// ------------------------------------------------------------- writing ----

TYPED_TEST(ConfigFileTest, WritesEveryLengthAtEveryBufferOffset) {
  // Pairs of lengths around the in-buffer limit of 127 bytes, written at
  // every distance from the end of a 64-byte block: the record goes through
  // the direct path, the runtime's string writer, and the switch between
  // buffers, and the bytes must be the same whichever path ran.
  const std::pair<std::size_t, std::size_t> kLengths[] = {
      {0, 0}, {1, 127}, {127, 1}, {128, 200}, {15, 17}, {100, 128}};
  for (const auto& [name_length, content_length] : kLengths) {
    SCOPED_TRACE("name " + std::to_string(name_length) + ", content " +
                 std::to_string(content_length));
    const std::string name(name_length, 'n');
    const std::string content(content_length, 'c');
    ConfigFile* file = this->NewFile(name, content, Bytes("\x18\x01"));
    const std::string expected =
        NameField(name) + ContentField(content) + Bytes("\x18\x01");
    vantor_wifi_testing::ExpectWritesEverywhere(*file, expected, {1, 5});
  }
}

TYPED_TEST(ConfigFileTest, PresenceNotContentDecidesWhatIsWritten) {
  struct Case {
    const char* what;
    MaybeString name;
    MaybeString content;
    std::string bytes;
  };
  const Case kCases[] = {
      {"nothing present", std::nullopt, std::nullopt, ""},
      {"empty name present", "", std::nullopt, Bytes("\x0a\x00")},
      {"empty content present", std::nullopt, "", Bytes("\x12\x00")},
      {"both present and empty", "", "",
       Bytes("\x0a\x00"
             "\x12\x00")},
      {"cfg and x", "cfg", "x",
       Bytes("\x0a\x03"
             "cfg"
             "\x12\x01"
             "x")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConfigFile* file = this->NewFile(c.name, c.content);
    EXPECT_EQ(file->ByteSizeLong(), c.bytes.size());
    VANTOR_EXPECT_BYTES_EQ(file->SerializeAsString(), c.bytes);
  }
}

// ------------------------------------------------------------ accessors ----

TYPED_TEST(ConfigFileTest, AccessorsKeepPresenceAndValueTogether) {
  ConfigFile* file = this->NewFile();
  const std::string text = "from-string";
  file->set_name(text);
  ExpectStrings(*file, text, std::nullopt);
  file->set_name(LongText('r'));  // std::string&&
  EXPECT_EQ(file->name(), LongText('r'));
  file->set_name("literal");
  EXPECT_EQ(file->name(), "literal");
  file->set_content("sized\0cut", size_t{7});
  ExpectStrings(*file, "literal", Bytes("sized\0c"));
  file->mutable_content()->append("!");
  EXPECT_EQ(file->content(), Bytes("sized\0c!"));

  // clear_name empties in place and keeps the storage for the next write.
  const std::string* storage = &file->name();
  file->clear_name();
  ExpectStrings(*file, std::nullopt, Bytes("sized\0c!"));
  VANTOR_EXPECT_BYTES_EQ(file->SerializeAsString(),
                         ContentField(Bytes("sized\0c!")));
  file->set_name("again");
  EXPECT_EQ(&file->name(), storage);

  // mutable_* makes a field present even when nothing is written to it.
  file->clear_content();
  file->mutable_content();
  ExpectStrings(*file, "again", "");

  // release: absent gives null; present hands the caller a string it owns.
  file->clear_content();
  EXPECT_EQ(file->release_content(), nullptr);
  std::unique_ptr<std::string> released(file->release_name());
  ASSERT_NE(released, nullptr);
  EXPECT_EQ(*released, "again");
  ExpectStrings(*file, std::nullopt, std::nullopt);
  EXPECT_EQ(file->SerializeAsString(), "");

  // set_allocated takes a heap string (the arena owns it in arena mode).
  file->set_allocated_content(new std::string(LongText('h')));
  ExpectStrings(*file, std::nullopt, LongText('h'));
  file->set_allocated_content(nullptr);
  ExpectStrings(*file, std::nullopt, std::nullopt);
  EXPECT_EQ(file->SerializeAsString(), "");
}

// -------------------------------------------------- clearing and reuse ----

TYPED_TEST(ConfigFileTest, ClearKeepsStorageAndReparseReusesIt) {
  ConfigFile* file = this->NewFile(LongText('n'), LongText('c'),
                                   Bytes("\x18\x01"
                                         "\x18\x02"
                                         "\x18\x03"));
  const std::size_t size = file->ByteSizeLong();
  const std::string* name = &file->name();
  const std::string* content = &file->content();
  {
    AllocationScope scope;
    file->Clear();
    EXPECT_EQ(scope.Count(), 0u);
  }
  ExpectStrings(*file, std::nullopt, std::nullopt);
  EXPECT_EQ(file->unknown_fields(), "");
  EXPECT_EQ(file->GetCachedSize(), static_cast<int>(size));  // untouched
  EXPECT_EQ(file->SerializeAsString(), "");
  EXPECT_EQ(file->ByteSizeLong(), 0u);
  EXPECT_EQ(file->GetCachedSize(), 0);

  const std::string bytes = NameField(LongText('x', 30)) +
                            ContentField(LongText('y')) +
                            Bytes("\x18\x04");  // field 3, VARINT 4
  {
    AllocationScope scope;
    ASSERT_TRUE(file->ParseFromString(bytes));
    EXPECT_EQ(scope.Count(), 0u);
  }
  ExpectStrings(*file, LongText('x', 30), LongText('y'));
  EXPECT_EQ(&file->name(), name);
  EXPECT_EQ(&file->content(), content);
  VANTOR_EXPECT_BYTES_EQ(file->SerializeAsString(), bytes);
}

// ----------------------------------------------- merge, copy and swap ----

TYPED_TEST(ConfigFileTest, MergeCopiesPresentStringsAndAppendsUnknownBytes) {
  struct Case {
    const char* what;
    MaybeString source_name;
    MaybeString source_content;
    MaybeString name;
    MaybeString content;
  };
  // The destination holds name "a" and no content before each merge.
  const Case kCases[] = {
      {"empty source", std::nullopt, std::nullopt, "a", std::nullopt},
      {"present empty name replaces", "", std::nullopt, "", std::nullopt},
      {"absent name keeps", std::nullopt, "x", "a", "x"},
      {"both replace", LongText('n'), LongText('c'), LongText('n'),
       LongText('c')},
  };
  ConfigFile heap_source;  // sources on the heap in both modes
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConfigFile* dest = this->NewFile("a", std::nullopt, Bytes("\x18\x01"));
    ConfigFile* source = this->NewFile(c.source_name, c.source_content,
                                       Bytes("\x20\x02"));  // field 4, 2
    dest->MergeFrom(*source);
    ExpectStrings(*dest, c.name, c.content);
    VANTOR_EXPECT_BYTES_EQ(dest->unknown_fields(), Bytes("\x18\x01"
                                                         "\x20\x02"));
    ExpectStrings(*source, c.source_name, c.source_content);

    heap_source.CopyFrom(*source);
    ConfigFile* dest2 = this->NewFile("a");
    static_cast<pb::MessageLite*>(dest2)->CheckTypeAndMergeFrom(heap_source);
    ExpectStrings(*dest2, c.name, c.content);
    VANTOR_EXPECT_BYTES_EQ(dest2->unknown_fields(), Bytes("\x20\x02"));
    EXPECT_EQ(dest2->GetArena(), this->arena());
  }

  // Into itself: as merging a copy, so the strings stay and the unknown
  // bytes double.
  ConfigFile* self = this->NewFile("n", "", Bytes("\x18\x05"));
  self->MergeFrom(*self);
  ExpectStrings(*self, "n", "");
  VANTOR_EXPECT_BYTES_EQ(self->unknown_fields(), Bytes("\x18\x05\x18\x05"));
  VANTOR_EXPECT_BYTES_EQ(self->SerializeAsString(), Bytes("\x0a\x01"
                                                          "n"
                                                          "\x12\x00"
                                                          "\x18\x05\x18\x05"));
}

TYPED_TEST(ConfigFileTest, CopyFromEndsWithTheSourcesPresence) {
  ConfigFile* dest =
      this->NewFile(LongText('a'), LongText('b'), Bytes("\x18\x01"));
  const std::string* content = &dest->content();
  const ConfigFile* source = this->NewFile(std::nullopt, LongText('x', 20));
  {
    AllocationScope scope;
    dest->CopyFrom(*source);
    EXPECT_EQ(scope.Count(), 0u);  // written into the emptied storage
  }
  ExpectStrings(*dest, std::nullopt, LongText('x', 20));
  EXPECT_EQ(&dest->content(), content);
  EXPECT_EQ(dest->unknown_fields(), "");
  VANTOR_EXPECT_BYTES_EQ(dest->SerializeAsString(),
                         ContentField(LongText('x', 20)));

  dest->CopyFrom(*dest);
  ExpectStrings(*dest, std::nullopt, LongText('x', 20));

  *dest = *this->NewFile();  // copy assignment is CopyFrom
  ExpectStrings(*dest, std::nullopt, std::nullopt);
  EXPECT_EQ(dest->ByteSizeLong(), 0u);
}

TYPED_TEST(ConfigFileTest, CopyConstructionGivesAHeapRecord) {
  // name present and empty, content absent but holding emptied storage.
  ConfigFile* source = this->NewFile("", LongText('c'), Bytes("\x18\x01"));
  source->clear_content();
  ASSERT_NE(&source->content(), &SharedEmptyString());
  const std::size_t size = source->ByteSizeLong();
  {
    const ConfigFile copy(*source);
    EXPECT_EQ(copy.GetArena(), nullptr);
    EXPECT_EQ(copy.GetCachedSize(), 0);
    ExpectStrings(copy, "", std::nullopt);
    EXPECT_NE(&copy.name(), &source->name());
    EXPECT_NE(&copy.name(), &SharedEmptyString());  // present: own storage
    EXPECT_EQ(&copy.content(), &SharedEmptyString());
    VANTOR_EXPECT_BYTES_EQ(copy.unknown_fields(), Bytes("\x18\x01"));
    VANTOR_EXPECT_BYTES_EQ(copy.SerializeAsString(), Bytes("\x0a\x00"
                                                           "\x18\x01"));
  }
  // After Clear both strings hold emptied storage; a copy shares none of it.
  source->Clear();
  const ConfigFile cleared_copy(*source);
  EXPECT_EQ(&cleared_copy.name(), &SharedEmptyString());
  EXPECT_EQ(&cleared_copy.content(), &SharedEmptyString());
  EXPECT_EQ(source->GetCachedSize(), static_cast<int>(size));
}

TYPED_TEST(ConfigFileTest, SwapInOneArenaExchangesWithoutCopying) {
  ConfigFile* a = this->NewFile(LongText('a'), std::nullopt, Bytes("\x18\x01"));
  ConfigFile* b = this->NewFile(std::nullopt, "b");
  const std::string* a_name = &a->name();
  vantor_wifi_testing::SwapWithoutAllocating(a, b);
  ExpectStrings(*a, std::nullopt, "b");
  EXPECT_EQ(a->unknown_fields(), "");
  ExpectStrings(*b, LongText('a'), std::nullopt);
  EXPECT_EQ(&b->name(), a_name);
  VANTOR_EXPECT_BYTES_EQ(b->unknown_fields(), Bytes("\x18\x01"));
  swap(*a, *b);
  ExpectStrings(*a, LongText('a'), std::nullopt);
}

TYPED_TEST(ConfigFileTest, SwapAcrossArenasExchangesByCopying) {
  pb::Arena other_arena;
  ConfigFile* partner = this->template MakeElsewhere<ConfigFile>(&other_arena);
  partner->set_content("p");
  ConfigFile* mine = this->NewFile("m", std::nullopt, Bytes("\x18\x01"));
  mine->Swap(partner);
  ExpectStrings(*mine, std::nullopt, "p");
  EXPECT_EQ(mine->unknown_fields(), "");
  ExpectStrings(*partner, "m", std::nullopt);
  VANTOR_EXPECT_BYTES_EQ(partner->unknown_fields(), Bytes("\x18\x01"));
  EXPECT_EQ(mine->GetArena(), this->arena());
  EXPECT_EQ(partner->GetArena(), this->OnArena() ? nullptr : &other_arena);
}

// ------------------------------------------------ arenas and factories ----

TEST(ConfigFileArenaTest, TakesNoHeapMemoryBeyondArenaBlocks) {
  using vantor_wifi_testing::arena_blocks_allocated;
  alignas(8) static char block[16 * 1024];
  const std::uint64_t blocks_before = arena_blocks_allocated.load();
  pb::Arena arena(
      vantor_wifi_testing::CountingArenaOptions(block, sizeof(block)));
  const std::string short_text(vantor_wifi_testing::InlineStringCapacity(),
                               's');
  const std::string bytes = NameField(short_text) + ContentField("") +
                            Bytes("\x18\x01");  // field 3, VARINT 1
  const std::string long_bytes =
      ContentField(LongText('l', short_text.size() + 1));
  ConfigFile heap_source;
  heap_source.set_name("from-heap");
  heap_source.set_content("x");

  const bool counted = vantor_wifi_testing::AllocationsAreCounted();
  AllocationScope scope;
  auto* parsed = pb::Arena::CreateMessage<ConfigFile>(&arena);
  ASSERT_TRUE(parsed->ParseFromString(bytes));
  // A merge into strings still on the shared empty string takes their new
  // storage from the destination's arena, wherever the source lives.
  auto* merged = pb::Arena::CreateMessage<ConfigFile>(&arena);
  merged->MergeFrom(heap_source);
  merged->MergeFrom(*parsed);
  ConfigFile* copy = parsed->New(&arena);
  copy->CopyFrom(*merged);
  copy->set_content("short");
  EXPECT_EQ(scope.Count(), 0u);
  // A longer string keeps its bytes in one heap buffer of its own.
  ASSERT_TRUE(parsed->MergeFromString(long_bytes));
  if (counted) {
    EXPECT_EQ(scope.Count(), 1u);
  }
  EXPECT_EQ(arena_blocks_allocated.load(), blocks_before);
  ExpectStrings(*merged, short_text, "");
  EXPECT_EQ(merged->GetArena(), &arena);
}

TEST(ConfigFileArenaTest, RecordThatOwnsItsArenaDeletesIt) {
  vantor_wifi_testing::ExpectOwnedArenaGoesWithRecord<ConfigFile>(
      [](ConfigFile* file) {
        ASSERT_TRUE(
            file->ParseFromString(Bytes("\x0a\x01"
                                        "a"
                                        "\x18\x01")));
        file->set_content(LongText('z'));
      });
}

TEST(ConfigFileFactoryTest, FactoriesDefaultInstanceAndTypeName) {
  const ConfigFile& def = ConfigFile::default_instance();
  ExpectStrings(def, std::nullopt, std::nullopt);
  EXPECT_EQ(&def.name(), &SharedEmptyString());
  EXPECT_EQ(&def.content(), &SharedEmptyString());
  EXPECT_EQ(def.GetCachedSize(), 0);
  EXPECT_EQ(def.SerializeAsString(), "");

  pb::Arena arena;
  const std::pair<ConfigFile*, pb::Arena*> kMade[] = {
      {pb::Arena::CreateMessage<ConfigFile>(nullptr), nullptr},
      {def.New(), nullptr},
      {def.New(&arena), &arena},
  };
  for (const auto& [file, file_arena] : kMade) {
    EXPECT_EQ(file->GetArena(), file_arena);
    ExpectStrings(*file, std::nullopt, std::nullopt);
    EXPECT_EQ(file->ByteSizeLong(), 0u);
    EXPECT_EQ(file->GetCachedSize(), 0);
    EXPECT_EQ(file->SerializeAsString(), "");
    if (file_arena == nullptr) delete file;
  }
  {
    AllocationScope scope;
    ConfigFile on_stack;
    EXPECT_EQ(on_stack.ByteSizeLong(), 0u);
    EXPECT_EQ(scope.Count(), 0u);  // construction takes no memory
  }

  const std::string kName = "com.vantor.wireless.pellmar.tirel.wifi.ConfigFile";
  ASSERT_EQ(kName.size(), 49u);
  ConfigFile full;
  full.set_name("n");
  full.set_content("c");
  for (const pb::MessageLite* r :
       {static_cast<const pb::MessageLite*>(&def),
        static_cast<const pb::MessageLite*>(&full)}) {
    EXPECT_EQ(r->GetTypeName(), kName);
    EXPECT_TRUE(r->IsInitialized());
  }
}

}  // namespace
