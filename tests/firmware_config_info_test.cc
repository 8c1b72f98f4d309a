// SPDX-License-Identifier: BSD-3-Clause
// FirmwareConfigInfo: the top-level record's wire behaviour (decoding,
// diverted enumeration values, unknown fields, failures and what they leave,
// end conditions, reuse of cleared parts) and its object model (construction,
// copy, destruction, Clear, MergeFrom, CopyFrom, Swap, accessors, sizing).
//
// Most behaviour is checked on a heap record and on an arena record alike
// (typed RecordTest suites). Wire vectors are annotated byte by byte; expected
// re-encodings double as presence checks, since presence alone decides what
// is written.
#include <google/protobuf/arena.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/parse_context.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/alloc_counter.h"
#include "testing/firmware_config_info_util.h"
#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using vantor_wifi_testing::AllFieldsBytes;
using vantor_wifi_testing::AllocationScope;
using vantor_wifi_testing::Bytes;
using vantor_wifi_testing::CountingArenaOptions;
using vantor_wifi_testing::ExpectAllFieldsSet;
using vantor_wifi_testing::ExpectClear;
using vantor_wifi_testing::ExpectUsable;
using vantor_wifi_testing::Hex;
using vantor_wifi_testing::ParseInChunks;
using vantor_wifi_testing::RecordModeNames;
using vantor_wifi_testing::RecordModes;
using vantor_wifi_testing::RecordModeTest;
using vantor_wifi_testing::SetAllFields;
using wifi::ConfigFile;
using wifi::FirmwareConfigInfo;
using wifi::FirmwareVersionList;

// Hands out records of the mode's kind (heap records die with the fixture,
// arena records with its arena).
template <typename Mode>
class RecordTest : public RecordModeTest<Mode> {
 protected:
  FirmwareConfigInfo* NewRecord() {
    return this->template Make<FirmwareConfigInfo>();
  }

  FirmwareConfigInfo* Parsed(const std::string& bytes) {
    FirmwareConfigInfo* r = NewRecord();
    EXPECT_TRUE(r->ParseFromString(bytes)) << Hex(bytes);
    return r;
  }
};
TYPED_TEST_SUITE(RecordTest, RecordModes, RecordModeNames);

// ================================================================ decoding ==

struct DecodeCase {
  const char* name;
  std::string input;
  std::string rewritten;  // what the parsed record writes back
  std::string unknown;    // its unknown-field bytes
};

std::vector<DecodeCase> DecodeCases() {
  const std::string minus_one =
      Bytes("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01");
  return {
      {"empty input", "", "", ""},
      {"config_version 150", Bytes("\x08\x96\x01"), Bytes("\x08\x96\x01"), ""},
      {"config_version present 0", Bytes("\x08\x00"), Bytes("\x08\x00"), ""},
      // -1 is sign-extended to 64 bits: ten value bytes.
      {"config_version -1", "\x08" + minus_one, "\x08" + minus_one, ""},
      // 2^32 + 1: an int32 keeps the low 32 bits.
      {"config_version 2^32+1", Bytes("\x08\x81\x80\x80\x80\x10"),
       Bytes("\x08\x01"), ""},
      // Field 1's key written in two bytes.
      {"two-byte key", Bytes("\x88\x00\x05"), Bytes("\x08\x05"), ""},
      {"config_version twice, last wins", Bytes("\x08\x01\x08\x02"),
       Bytes("\x08\x02"), ""},
      {"release_type PRODUCT", Bytes("\x20\x00"), Bytes("\x20\x00"), ""},
      {"release_type OTA", Bytes("\x20\x01"), Bytes("\x20\x01"), ""},
      // Low 32 bits are 1: accepted, and nothing is diverted.
      {"release_type 2^32+1", Bytes("\x20\x81\x80\x80\x80\x10"),
       Bytes("\x20\x01"), ""},
      {"release_type 2 diverted", Bytes("\x20\x02"), Bytes("\x20\x02"),
       Bytes("\x20\x02")},
      // Low 32 bits are 2: diverted with the full 64-bit value.
      {"release_type 2^32+2 diverted", Bytes("\x20\x82\x80\x80\x80\x10"),
       Bytes("\x20\x82\x80\x80\x80\x10"), Bytes("\x20\x82\x80\x80\x80\x10")},
      // 2^31: negative as int32, so out of range.
      {"release_type 2^31 diverted", Bytes("\x20\x80\x80\x80\x80\x08"),
       Bytes("\x20\x80\x80\x80\x80\x08"), Bytes("\x20\x80\x80\x80\x80\x08")},
      {"enabling_method RESET_WIFI", Bytes("\x28\x02"), Bytes("\x28\x02"), ""},
      {"enabling_method 3 diverted", Bytes("\x28\x03"), Bytes("\x28\x03"),
       Bytes("\x28\x03")},
      {"enabling_method -1 diverted", "\x28" + minus_one, "\x28" + minus_one,
       "\x28" + minus_one},
      // 3 written in two bytes is diverted in its shortest form.
      {"enabling_method overlong 3", Bytes("\x28\x83\x00"), Bytes("\x28\x03"),
       Bytes("\x28\x03")},
      // A valid value after a diverted one: stored, the diverted one kept.
      {"diverted then valid", Bytes("\x28\x07\x28\x01"),
       Bytes("\x28\x01\x28\x07"), Bytes("\x28\x07")},
      // A diverted value is written back after every config file.
      {"diverted value after config files", Bytes("\x20\x02\x32\x00"),
       Bytes("\x32\x00\x20\x02"), Bytes("\x20\x02")},
      {"config_name last wins", Bytes("\x12\x01\x61\x12\x02\x62\x63"),
       Bytes("\x12\x02\x62\x63"), ""},
      {"config_name empty", Bytes("\x12\x00"), Bytes("\x12\x00"), ""},
      {"empty version list", Bytes("\x1a\x00"), Bytes("\x1a\x00"), ""},
      // Two occurrences of field 3 merge into one list: "a", "b".
      {"version lists merge", Bytes("\x1a\x03\x0a\x01\x61\x1a\x03\x0a\x01\x62"),
       Bytes("\x1a\x06\x0a\x01\x61\x0a\x01\x62"), ""},
      {"two empty config files", Bytes("\x32\x00\x32\x00"),
       Bytes("\x32\x00\x32\x00"), ""},
      {"unknown between config files", Bytes("\x32\x00\x38\x01\x32\x00"),
       Bytes("\x32\x00\x32\x00\x38\x01"), Bytes("\x38\x01")},
      {"fields in reverse order", Bytes("\x32\x00\x28\x01\x20\x01\x08\x03"),
       Bytes("\x08\x03\x20\x01\x28\x01\x32\x00"), ""},
      // Unknown field numbers, every wire type.
      {"unknown varint", Bytes("\x38\x96\x01"), Bytes("\x38\x96\x01"),
       Bytes("\x38\x96\x01")},
      {"unknown fixed64", Bytes("\x39\x01\x02\x03\x04\x05\x06\x07\x08"),
       Bytes("\x39\x01\x02\x03\x04\x05\x06\x07\x08"),
       Bytes("\x39\x01\x02\x03\x04\x05\x06\x07\x08")},
      {"unknown length-delimited", Bytes("\x3a\x03xyz"), Bytes("\x3a\x03xyz"),
       Bytes("\x3a\x03xyz")},
      // Start group 7, a varint inside, end group 7.
      {"unknown group", Bytes("\x3b\x08\x01\x3c"), Bytes("\x3b\x08\x01\x3c"),
       Bytes("\x3b\x08\x01\x3c")},
      {"unknown fixed32", Bytes("\x3d\x01\x02\x03\x04"),
       Bytes("\x3d\x01\x02\x03\x04"), Bytes("\x3d\x01\x02\x03\x04")},
      // Field 2^29 - 1, the largest field number: a five-byte key.
      {"largest field number", Bytes("\xf8\xff\xff\xff\x0f\x01"),
       Bytes("\xf8\xff\xff\xff\x0f\x01"), Bytes("\xf8\xff\xff\xff\x0f\x01")},
      // Known field numbers with another wire type are kept, not stored.
      {"field 1 as fixed32", Bytes("\x0d\x01\x02\x03\x04"),
       Bytes("\x0d\x01\x02\x03\x04"), Bytes("\x0d\x01\x02\x03\x04")},
      {"field 1 as LEN", Bytes("\x0a\x01\x61"), Bytes("\x0a\x01\x61"),
       Bytes("\x0a\x01\x61")},
      {"field 2 as varint", Bytes("\x10\x05"), Bytes("\x10\x05"),
       Bytes("\x10\x05")},
      {"field 3 as varint", Bytes("\x18\x01"), Bytes("\x18\x01"),
       Bytes("\x18\x01")},
      {"field 4 as LEN", Bytes("\x22\x01\x01"), Bytes("\x22\x01\x01"),
       Bytes("\x22\x01\x01")},
      {"field 5 as fixed64", Bytes("\x29\x01\x00\x00\x00\x00\x00\x00\x00"),
       Bytes("\x29\x01\x00\x00\x00\x00\x00\x00\x00"),
       Bytes("\x29\x01\x00\x00\x00\x00\x00\x00\x00")},
      {"field 6 as varint", Bytes("\x30\x01"), Bytes("\x30\x01"),
       Bytes("\x30\x01")},
      {"all fields", AllFieldsBytes(), AllFieldsBytes(), ""},
  };
}

TYPED_TEST(RecordTest, DecodesAndRewrites) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    FirmwareConfigInfo* r = this->NewRecord();
    ASSERT_TRUE(r->ParseFromString(c.input));
    VANTOR_EXPECT_BYTES_EQ(r->unknown_fields(), c.unknown);
    EXPECT_EQ(r->ByteSizeLong(), c.rewritten.size());
    VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), c.rewritten);

    FirmwareConfigInfo* chunked = this->NewRecord();
    ASSERT_TRUE(ParseInChunks(chunked, c.input));
    VANTOR_EXPECT_BYTES_EQ(chunked->SerializeAsString(), c.rewritten);
  }
}

TYPED_TEST(RecordTest, DecodedValues) {
  FirmwareConfigInfo* r =
      this->Parsed(Bytes("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"  // -1
                         "\x20\x81\x80\x80\x80\x10"  // 2^32 + 1
                         "\x28\x02"));               // RESET_WIFI
  EXPECT_EQ(r->config_version(), -1);
  EXPECT_TRUE(r->has_release_type());
  EXPECT_EQ(r->release_type(), FirmwareConfigInfo::OTA);
  EXPECT_EQ(r->enabling_method(), FirmwareConfigInfo::RESET_WIFI);

  r = this->Parsed(Bytes("\x20\x02\x28\x03"));  // both out of range
  EXPECT_FALSE(r->has_release_type());
  EXPECT_FALSE(r->has_enabling_method());
  EXPECT_EQ(r->release_type(), FirmwareConfigInfo::PRODUCT);
  EXPECT_EQ(r->enabling_method(), FirmwareConfigInfo::UNSPECIFIED);

  r = this->Parsed(Bytes("\x1a\x03\x0a\x01\x61\x1a\x03\x0a\x01\x62"));
  ASSERT_EQ(r->vendor_firmware_versions().versions_size(), 2);
  EXPECT_EQ(r->vendor_firmware_versions().versions(0), "a");
  EXPECT_EQ(r->vendor_firmware_versions().versions(1), "b");
  EXPECT_EQ(r->vendor_firmware_versions().GetArena(), this->arena());

  r = this->Parsed(AllFieldsBytes());
  ExpectAllFieldsSet(*r);
  EXPECT_EQ(r->config_files(0).GetArena(), this->arena());
}

// A diverted value already held as unknown bytes is not disturbed by a
// later valid value, and a parse that merges appends after what is there.
TYPED_TEST(RecordTest, ParsingMergesIntoWhatTheRecordHolds) {
  FirmwareConfigInfo* r = this->Parsed(Bytes("\x08\x07\x32\x00\x38\x01"));
  ASSERT_TRUE(r->MergeFromString(Bytes("\x12\x01\x61\x32\x00\x20\x05")));
  VANTOR_EXPECT_BYTES_EQ(
      r->SerializeAsString(),
      Bytes("\x08\x07"             // field 1 kept
            "\x12\x01\x61"         // field 2 added
            "\x32\x00\x32\x00"     // config files appended
            "\x38\x01\x20\x05"));  // unknown bytes in arrival order
}

// ============================================================== failures ==

struct FailureCase {
  const char* name;
  std::string input;
  void (*check)(const FirmwareConfigInfo&);
};

std::vector<FailureCase> FailureCases() {
  return {
      {"config_name longer than the input", Bytes("\x12\x05\x61"),
       [](const FirmwareConfigInfo& r) { EXPECT_TRUE(r.has_config_name()); }},
      {"failure after config_version", Bytes("\x08\x07\x12\x05\x61"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_TRUE(r.has_config_version());
         EXPECT_EQ(r.config_version(), 7);
       }},
      // Eleven varint bytes: the value cannot be read, yet the field counts
      // as present.
      {"config_version varint too long",
       Bytes("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_TRUE(r.has_config_version());
       }},
      {"config_version varint cut", Bytes("\x08\x80"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_TRUE(r.has_config_version());
       }},
      {"release_type varint too long",
       Bytes("\x20\x01\x20\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_TRUE(r.has_release_type());
         EXPECT_EQ(r.release_type(), FirmwareConfigInfo::OTA);
         EXPECT_EQ(r.unknown_fields(), "");
       }},
      {"enabling_method varint too long",
       Bytes("\x28\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_FALSE(r.has_enabling_method());
         EXPECT_EQ(r.unknown_fields(), "");
       }},
      // The element whose bytes fail stays in the list, holding what its
      // own parse stored: here its present name.
      {"config file bytes fail", Bytes("\x32\x00\x32\x03\x0a\x05\x61"),
       [](const FirmwareConfigInfo& r) {
         ASSERT_EQ(r.config_files_size(), 2);
         EXPECT_TRUE(r.config_files(1).has_name());
       }},
      {"config file longer than the input", Bytes("\x32\x05\x0a\x00"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_EQ(r.config_files_size(), 1);
       }},
      {"version list bytes fail", Bytes("\x1a\x03\x0a\x05\x61"),
       [](const FirmwareConfigInfo& r) {
         EXPECT_TRUE(r.has_vendor_firmware_versions());
         EXPECT_NE(&r.vendor_firmware_versions(),
                   &FirmwareVersionList::default_instance());
       }},
      {"unknown bytes kept before a failure", Bytes("\x38\x01\x20\x02\x12\x05"),
       [](const FirmwareConfigInfo& r) {
         VANTOR_EXPECT_BYTES_EQ(r.unknown_fields(), Bytes("\x38\x01\x20\x02"));
       }},
      {"key cannot be read",
       Bytes("\x08\x01\xff\xff\xff\xff\xff\xff\xff\xff\xff"),
       [](const FirmwareConfigInfo& r) { EXPECT_EQ(r.config_version(), 1); }},
      {"unknown LEN past the end", Bytes("\x3a\x05\x61"),
       [](const FirmwareConfigInfo&) {}},
      // The runtime keeps no field with number 0.
      {"field number 0", Bytes("\x02\x00"), [](const FirmwareConfigInfo&) {}},
  };
}

TYPED_TEST(RecordTest, FailuresLeaveAUsableRecord) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    FirmwareConfigInfo* r = this->NewRecord();
    EXPECT_FALSE(r->ParseFromString(c.input));
    c.check(*r);
    ExpectUsable(r);

    FirmwareConfigInfo* chunked = this->NewRecord();
    EXPECT_FALSE(ParseInChunks(chunked, c.input));
    ExpectUsable(chunked);
  }
}

// A group that fails leaves its start key among the unknown-field bytes, so
// the record's bytes are no longer a valid encoding; it still sizes, writes
// and clears consistently.
TYPED_TEST(RecordTest, FailedUnknownGroup) {
  for (const std::string& input :
       {Bytes("\x3b\x08\x01"), Bytes("\x3b\x08\x01\x44")}) {
    SCOPED_TRACE(Hex(input));
    FirmwareConfigInfo* r = this->NewRecord();
    EXPECT_FALSE(r->ParseFromString(input));
    std::string out;
    ASSERT_TRUE(r->SerializeToString(&out));
    EXPECT_EQ(r->ByteSizeLong(), out.size());
    r->Clear();
    ExpectClear(*r);
  }
}

// Exactly the prefixes that end between two fields parse, flat and in
// one-byte chunks; every other cut fails, and either way the record stays
// usable. The unknown field leads: a cut right after a final LEN key makes
// the runtime read a length from stale bytes of its patch buffer, which a
// record then keeps as an unclosed field (FailedUnknownGroup shows the like).
TYPED_TEST(RecordTest, EveryTruncation) {
  const std::string all =
      Bytes("\x3a\x03xyz") + AllFieldsBytes() + Bytes("\x20\x02");
  // After the unknown field, fields 1 to 5, and each config file.
  const std::vector<size_t> boundaries = {0, 5, 8, 29, 74, 76, 78, 124, 170};
  EXPECT_EQ(vantor_wifi_testing::CutsThatParse<FirmwareConfigInfo>(
                all, this->arena()),
            boundaries);
}

// The parse stops at a key of 0 or at an end-group key and reads nothing
// after it. Through a coded stream, whose context has no limit of its own,
// that succeeds and the key is the stream's last tag; within a limit of its
// own (here a flat input) the record fails at once, since the runtime needs
// such a parse to reach the limit.
TYPED_TEST(RecordTest, EndConditions) {
  struct {
    const char* name;
    char end_key;
  } cases[] = {{"key 0", '\x00'}, {"end-group key of field 1", '\x0c'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // More than the runtime's 16 slop bytes, so the context parses the
    // caller's buffer in place and positions can be compared with it.
    std::string data = Bytes("\x08\x05");
    data += c.end_key;
    for (int i = 0; i < 10; ++i) data += Bytes("\x08\x07");  // never read
    FirmwareConfigInfo* r = this->NewRecord();
    ASSERT_NO_FATAL_FAILURE(vantor_wifi_testing::ExpectStopsAtEndKey(
        r, data, static_cast<uint8_t>(c.end_key), 3));
    EXPECT_EQ(r->config_version(), 5);
    EXPECT_EQ(r->unknown_fields(), "");

    const char* ptr = nullptr;
    pb::internal::ParseContext ctx(
        pb::io::CodedInputStream::GetDefaultRecursionLimit(), false, &ptr,
        pb::StringPiece(data));
    r = this->NewRecord();
    EXPECT_EQ(r->_InternalParse(ptr, &ctx), nullptr);
    EXPECT_EQ(r->config_version(), 5);
  }
}

// The loop over consecutive config files peeks at the next byte without a
// done test; it must still stop at a limit that falls between two files.
TYPED_TEST(RecordTest, ConfigFilesStopAtTheLimit) {
  std::string data;
  for (int i = 0; i < 20; ++i) data += Bytes("\x32\x00");  // empty file
  for (int limit : {2, 10, 17}) {
    SCOPED_TRACE(limit);
    pb::io::ArrayInputStream in(data.data(), static_cast<int>(data.size()));
    FirmwareConfigInfo* r = this->NewRecord();
    if (limit % 2 == 0) {
      ASSERT_TRUE(r->ParseFromBoundedZeroCopyStream(&in, limit));
      EXPECT_EQ(r->config_files_size(), limit / 2);
    } else {
      // A limit inside a file's key/length pair cuts that file.
      EXPECT_FALSE(r->ParseFromBoundedZeroCopyStream(&in, limit));
    }
  }
}

// ========================================================== reuse on parse ==

// A cleared record whose kept storage fits the input parses without a single
// heap allocation: cleared config files are reused in order, the name and
// version strings keep their capacity, and so do the unknown-field bytes.
TYPED_TEST(RecordTest, ParsingIntoAClearedRecordReusesItsStorage) {
  const std::string long_text(40, 'x');
  FirmwareConfigInfo* r = this->NewRecord();
  r->set_config_name(long_text);
  r->mutable_vendor_firmware_versions()->add_versions(long_text);
  for (int i = 0; i < 3; ++i) {
    ConfigFile* file = r->add_config_files();
    file->set_name(long_text);
    file->set_content(long_text);
  }
  r->mutable_unknown_fields()->assign(Bytes("\x3a\x28") + long_text);
  std::vector<const ConfigFile*> files;
  for (const ConfigFile& file : r->config_files()) files.push_back(&file);
  const FirmwareVersionList* list = &r->vendor_firmware_versions();
  r->Clear();

  FirmwareConfigInfo source;
  const std::string shorter(30, 'y');
  source.set_config_name(shorter);
  source.mutable_vendor_firmware_versions()->add_versions(shorter);
  for (int i = 0; i < 2; ++i) {
    ConfigFile* file = source.add_config_files();
    file->set_name(shorter);
    file->set_content(shorter);
  }
  source.mutable_unknown_fields()->assign(Bytes("\x3a\x1e") + shorter);
  const std::string input = source.SerializeAsString();

  AllocationScope scope;
  ASSERT_TRUE(r->MergeFromString(input));
  EXPECT_EQ(scope.Count(), 0u);

  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), input);
  ASSERT_EQ(r->config_files_size(), 2);
  EXPECT_EQ(&r->config_files(0), files[0]);
  EXPECT_EQ(&r->config_files(1), files[1]);
  EXPECT_EQ(r->config_files().ClearedCount(), 1);
  EXPECT_EQ(&r->vendor_firmware_versions(), list);
}

// Into an arena record, with strings short enough to live inline, every new
// part comes from the arena: the heap is not touched at all.
TEST(FirmwareConfigInfoArenaTest, ParseTakesEveryPartFromTheArena) {
  alignas(16) static char block[16 * 1024];
  pb::ArenaOptions options;
  options.initial_block = block;
  options.initial_block_size = sizeof(block);
  pb::Arena arena(options);
  const std::string input = Bytes(
      "\x12\x01\x6e"          // config_name "n"
      "\x1a\x03\x0a\x01\x76"  // one version "v"
      "\x32\x03\x0a\x01\x66"  // config file named "f"
      "\x32\x03\x12\x01\x63"  // config file with content "c"
      "\x28\x09");            // diverted: unknown-field storage

  AllocationScope scope;
  FirmwareConfigInfo* r = pb::Arena::CreateMessage<FirmwareConfigInfo>(&arena);
  ASSERT_TRUE(r->ParseFromString(input));
  EXPECT_EQ(scope.Count(), 0u);
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(),
                         Bytes("\x12\x01\x6e\x1a\x03\x0a\x01\x76"
                               "\x32\x03\x0a\x01\x66\x32\x03\x12\x01\x63"
                               "\x28\x09"));
  EXPECT_EQ(r->vendor_firmware_versions().GetArena(), &arena);
  EXPECT_EQ(r->config_files(1).GetArena(), &arena);
}

// ============================================================ object model ==

TEST(FirmwareConfigInfoTest, ConstructionAllocatesNothing) {
  {
    AllocationScope scope;
    FirmwareConfigInfo r;
    EXPECT_EQ(scope.Count(), 0u);
    ExpectClear(r);
  }
  alignas(16) static char block[4096];
  pb::Arena arena(block, sizeof(block));
  AllocationScope scope;
  FirmwareConfigInfo* r = pb::Arena::CreateMessage<FirmwareConfigInfo>(&arena);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(r->GetArena(), &arena);
  ExpectClear(*r);
}

TEST(FirmwareConfigInfoTest, DefaultInstanceAndNewRecords) {
  const FirmwareConfigInfo& d = FirmwareConfigInfo::default_instance();
  pb::Arena arena;
  std::unique_ptr<FirmwareConfigInfo> heap(d.New());
  FirmwareConfigInfo* in_arena = d.New(&arena);
  EXPECT_EQ(heap->GetArena(), nullptr);
  EXPECT_EQ(in_arena->GetArena(), &arena);
  const FirmwareConfigInfo* records[] = {&d, heap.get(), in_arena};
  for (const FirmwareConfigInfo* r : records) {
    ExpectClear(*r);
    EXPECT_EQ(&r->vendor_firmware_versions(),
              &FirmwareVersionList::default_instance());
    EXPECT_EQ(r->GetCachedSize(), 0);
    EXPECT_TRUE(r->IsInitialized());
    EXPECT_EQ(r->GetTypeName(),
              "com.vantor.wireless.pellmar.tirel.wifi.FirmwareConfigInfo");
  }
}

TEST(FirmwareConfigInfoTest, CopyOfAnArenaRecordIsAHeapRecord) {
  pb::Arena arena;
  FirmwareConfigInfo* source =
      pb::Arena::CreateMessage<FirmwareConfigInfo>(&arena);
  SetAllFields(source);
  source->mutable_unknown_fields()->assign(Bytes("\x38\x01"));
  ASSERT_NE(source->ByteSizeLong(), 0u);
  {
    FirmwareConfigInfo copy(*source);
    EXPECT_EQ(copy.GetArena(), nullptr);
    EXPECT_EQ(copy.vendor_firmware_versions().GetArena(), nullptr);
    EXPECT_EQ(copy.config_files(0).GetArena(), nullptr);
    EXPECT_EQ(copy.config_files(1).GetArena(), nullptr);
    EXPECT_NE(copy.config_name().data(), source->config_name().data());
    EXPECT_NE(&copy.vendor_firmware_versions(),
              &source->vendor_firmware_versions());
    EXPECT_EQ(copy.GetCachedSize(), 0);
    ExpectAllFieldsSet(copy);
    VANTOR_EXPECT_BYTES_EQ(copy.unknown_fields(), Bytes("\x38\x01"));
    VANTOR_EXPECT_BYTES_EQ(copy.SerializeAsString(),
                           source->SerializeAsString());
  }
  ExpectAllFieldsSet(*source);
  VANTOR_EXPECT_BYTES_EQ(source->unknown_fields(), Bytes("\x38\x01"));
}

// Presence, not content, decides what a copy holds.
TEST(FirmwareConfigInfoTest, CopyFollowsPresence) {
  FirmwareConfigInfo source;
  source.mutable_vendor_firmware_versions()->add_versions("a");
  source.Clear();  // the list stays attached, emptied, bit clear
  source.set_config_name("");
  FirmwareConfigInfo copy(source);
  EXPECT_FALSE(copy.has_vendor_firmware_versions());
  EXPECT_EQ(&copy.vendor_firmware_versions(),
            &FirmwareVersionList::default_instance());
  EXPECT_TRUE(copy.has_config_name());
  VANTOR_EXPECT_BYTES_EQ(copy.SerializeAsString(),
                         Bytes("\x12\x00"));  // present and empty
}

// Each variant below leaves parts that only the destructor can release; the
// leak checkers of the sanitizer and valgrind runs turn a missed release
// into a failure.
TEST(FirmwareConfigInfoTest, DestructionReleasesEveryPart) {
  auto r = std::make_unique<FirmwareConfigInfo>();
  SetAllFields(r.get());
  r->add_config_files()->set_content(std::string(100, 'c'));
  r->mutable_unknown_fields()->assign(std::string(100, 'u'));
  r->Clear();  // cleared elements are still owned
  SetAllFields(r.get());
  r.reset();

  std::unique_ptr<FirmwareVersionList> released;
  {
    FirmwareConfigInfo copy;
    SetAllFields(&copy);
    released.reset(copy.release_vendor_firmware_versions());
  }
  EXPECT_EQ(released->versions_size(), 2);
}

TEST(FirmwareConfigInfoTest, RecordThatOwnsItsArenaDeletesItLast) {
  using vantor_wifi_testing::arena_blocks_allocated;
  using vantor_wifi_testing::arena_blocks_freed;
  const uint64_t allocated_before = arena_blocks_allocated;
  const uint64_t freed_before = arena_blocks_freed;

  auto* r = new FirmwareConfigInfo(new pb::Arena(CountingArenaOptions()), true);
  SetAllFields(r);
  r->mutable_unknown_fields()->assign(Bytes("\x38\x01"));
  EXPECT_EQ(r->config_files(0).GetArena(), r->GetArena());
  ASSERT_GT(arena_blocks_allocated - allocated_before, 0u);
  delete r;
  EXPECT_EQ(arena_blocks_freed - freed_before,
            arena_blocks_allocated - allocated_before);

  // Without the flag the arena outlives the record.
  {
    pb::Arena arena(CountingArenaOptions());
    auto* borrowed = new FirmwareConfigInfo(&arena, false);
    SetAllFields(borrowed);
    const uint64_t freed = arena_blocks_freed;
    delete borrowed;
    EXPECT_EQ(arena_blocks_freed, freed);
    FirmwareConfigInfo* later =
        pb::Arena::CreateMessage<FirmwareConfigInfo>(&arena);
    SetAllFields(later);
    ExpectAllFieldsSet(*later);
  }
  EXPECT_EQ(arena_blocks_freed - freed_before,
            arena_blocks_allocated - allocated_before);
}

// ================================================================== Clear ==

TYPED_TEST(RecordTest, ClearKeepsEveryPartForReuse) {
  FirmwareConfigInfo* r = this->NewRecord();
  SetAllFields(r);
  r->mutable_unknown_fields()->assign(Bytes("\x38\x01"));
  const FirmwareVersionList* list = &r->vendor_firmware_versions();
  const ConfigFile* first_file = &r->config_files(0);
  const int cached = static_cast<int>(r->ByteSizeLong());

  r->Clear();
  EXPECT_EQ(r->GetCachedSize(), cached);  // until the next ByteSizeLong
  ExpectClear(*r);
  EXPECT_EQ(r->config_files().ClearedCount(), 2);
  // The emptied list stays attached: it is what the getter now reads.
  EXPECT_EQ(&r->vendor_firmware_versions(), list);
  EXPECT_EQ(list->versions_size(), 0);
  EXPECT_EQ(r->ByteSizeLong(), 0u);
  EXPECT_EQ(r->GetCachedSize(), 0);

  FirmwareConfigInfo source;
  source.mutable_vendor_firmware_versions()->add_versions("a");
  source.add_config_files();
  r->MergeFrom(source);
  EXPECT_TRUE(r->has_vendor_firmware_versions());
  EXPECT_EQ(&r->vendor_firmware_versions(), list);
  EXPECT_EQ(&r->config_files(0), first_file);
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(),
                         Bytes("\x1a\x03\x0a\x01\x61\x32\x00"));
}

// Clear tests presence bits in groups; each field alone must still be
// cleared.
TYPED_TEST(RecordTest, ClearResetsEachFieldOnItsOwn) {
  struct {
    const char* name;
    void (*set)(FirmwareConfigInfo*);
  } cases[] = {
      {"config_version",
       [](FirmwareConfigInfo* r) { r->set_config_version(9); }},
      {"config_name", [](FirmwareConfigInfo* r) { r->set_config_name("n"); }},
      {"versions",
       [](FirmwareConfigInfo* r) {
         r->mutable_vendor_firmware_versions()->add_versions("v");
       }},
      {"release_type",
       [](FirmwareConfigInfo* r) {
         r->set_release_type(FirmwareConfigInfo::OTA);
       }},
      {"enabling_method",
       [](FirmwareConfigInfo* r) {
         r->set_enabling_method(FirmwareConfigInfo::RESET_MODEM);
       }},
      {"config_files", [](FirmwareConfigInfo* r) { r->add_config_files(); }},
      {"unknown bytes",
       [](FirmwareConfigInfo* r) {
         r->mutable_unknown_fields()->append("\x38\x01");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FirmwareConfigInfo* r = this->NewRecord();
    c.set(r);
    ASSERT_NE(r->ByteSizeLong(), 0u);
    r->Clear();
    ExpectClear(*r);
  }
}

// ============================================================== MergeFrom ==

struct MergeCase {
  const char* name;
  std::string destination;
  std::string source;
  std::string merged;
};

std::vector<MergeCase> MergeCases() {
  return {
      {"both empty", "", "", ""},
      {"empty source changes nothing", AllFieldsBytes(), "", AllFieldsBytes()},
      {"into an empty record", "", AllFieldsBytes(), AllFieldsBytes()},
      {"present 0 replaces 7", Bytes("\x08\x07"), Bytes("\x08\x00"),
       Bytes("\x08\x00")},
      {"absent release_type keeps OTA", Bytes("\x20\x01"), Bytes("\x08\x01"),
       Bytes("\x08\x01\x20\x01")},
      {"present PRODUCT replaces OTA", Bytes("\x20\x01"), Bytes("\x20\x00"),
       Bytes("\x20\x00")},
      {"empty name replaces a name", Bytes("\x12\x01\x61"), Bytes("\x12\x00"),
       Bytes("\x12\x00")},
      {"versions appended", Bytes("\x1a\x03\x0a\x01\x62"),
       Bytes("\x1a\x03\x0a\x01\x61"),
       Bytes("\x1a\x06\x0a\x01\x62\x0a\x01\x61")},
      {"list created", Bytes("\x08\x01"), Bytes("\x1a\x03\x0a\x01\x61"),
       Bytes("\x08\x01\x1a\x03\x0a\x01\x61")},
      {"empty list made present", "", Bytes("\x1a\x00"), Bytes("\x1a\x00")},
      {"config files appended", Bytes("\x32\x02\x0a\x00"), Bytes("\x32\x00"),
       Bytes("\x32\x02\x0a\x00\x32\x00")},
      // Unknown bytes: the destination's (Y) then the source's (X).
      {"unknown bytes Y then X", Bytes("\x38\x01\x20\x02"), Bytes("\x40\x02"),
       Bytes("\x38\x01\x20\x02\x40\x02")},
      {"scalars replace, files and unknown append",
       Bytes("\x08\x01\x28\x01\x32\x00\x38\x01"),
       Bytes("\x08\x02\x20\x01\x32\x00\x40\x02"),
       Bytes("\x08\x02\x20\x01\x28\x01\x32\x00\x32\x00\x38\x01\x40\x02")},
  };
}

// The same merge three ways: MergeFrom, MergeFromString, and parsing the
// concatenation of the two encodings.
TYPED_TEST(RecordTest, MergeFromTable) {
  for (const MergeCase& c : MergeCases()) {
    SCOPED_TRACE(c.name);
    FirmwareConfigInfo* destination = this->Parsed(c.destination);
    FirmwareConfigInfo source;  // always a heap record
    ASSERT_TRUE(source.ParseFromString(c.source));
    destination->MergeFrom(source);
    VANTOR_EXPECT_BYTES_EQ(destination->SerializeAsString(), c.merged);

    FirmwareConfigInfo* by_string = this->Parsed(c.destination);
    ASSERT_TRUE(by_string->MergeFromString(c.source));
    VANTOR_EXPECT_BYTES_EQ(by_string->SerializeAsString(), c.merged);

    FirmwareConfigInfo* concatenated = this->Parsed(c.destination + c.source);
    VANTOR_EXPECT_BYTES_EQ(concatenated->SerializeAsString(), c.merged);

    FirmwareConfigInfo* through_base = this->Parsed(c.destination);
    static_cast<pb::MessageLite*>(through_base)->CheckTypeAndMergeFrom(source);
    VANTOR_EXPECT_BYTES_EQ(through_base->SerializeAsString(), c.merged);
  }
}

// New parts come from the destination's arena (or the heap), wherever the
// source lives.
TYPED_TEST(RecordTest, MergeDrawsNewPartsFromTheDestination) {
  pb::Arena other;
  FirmwareConfigInfo* source =
      pb::Arena::CreateMessage<FirmwareConfigInfo>(&other);
  SetAllFields(source);
  source->mutable_unknown_fields()->assign(Bytes("\x38\x01"));
  FirmwareConfigInfo* destination = this->NewRecord();
  const int cached = destination->GetCachedSize();
  destination->MergeFrom(*source);
  ExpectAllFieldsSet(*destination);
  VANTOR_EXPECT_BYTES_EQ(destination->unknown_fields(), Bytes("\x38\x01"));
  EXPECT_EQ(destination->GetArena(), this->arena());
  EXPECT_EQ(destination->vendor_firmware_versions().GetArena(), this->arena());
  EXPECT_EQ(destination->config_files(0).GetArena(), this->arena());
  EXPECT_EQ(destination->config_files(1).GetArena(), this->arena());
  EXPECT_EQ(destination->GetCachedSize(), cached);
}

// Merging a record into itself behaves as merging a copy of it.
TYPED_TEST(RecordTest, MergeFromItselfDoublesTheRepeatedParts) {
  const std::string bytes = AllFieldsBytes() + Bytes("\x38\x01");
  FirmwareConfigInfo* r = this->Parsed(bytes);
  r->MergeFrom(*r);
  ASSERT_EQ(r->config_files_size(), 4);
  EXPECT_EQ(r->config_files(2).name(), r->config_files(0).name());
  EXPECT_EQ(r->config_files(3).content(), r->config_files(1).content());
  EXPECT_EQ(r->vendor_firmware_versions().versions_size(), 4);
  VANTOR_EXPECT_BYTES_EQ(r->unknown_fields(), Bytes("\x38\x01\x38\x01"));
  EXPECT_EQ(r->config_version(), vantor_wifi_testing::fci::kConfigVersion);

  FirmwareConfigInfo twice;
  ASSERT_TRUE(twice.ParseFromString(bytes + bytes));
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), twice.SerializeAsString());
}

// =============================================================== CopyFrom ==

TYPED_TEST(RecordTest, CopyFrom) {
  FirmwareConfigInfo* r = this->NewRecord();
  SetAllFields(r);
  r->mutable_unknown_fields()->assign(Bytes("\x38\x01"));
  r->CopyFrom(*r);  // no-op
  ExpectAllFieldsSet(*r);
  VANTOR_EXPECT_BYTES_EQ(r->unknown_fields(), Bytes("\x38\x01"));

  // A source without a list leaves the held one attached, empty and absent.
  const FirmwareVersionList* list = &r->vendor_firmware_versions();
  FirmwareConfigInfo source;
  source.set_config_name("other");
  r->CopyFrom(source);
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), Bytes("\x12\x05other"));
  EXPECT_FALSE(r->has_vendor_firmware_versions());
  EXPECT_EQ(&r->vendor_firmware_versions(), list);
  EXPECT_EQ(list->versions_size(), 0);
  EXPECT_EQ(r->unknown_fields(), "");

  r->CopyFrom(FirmwareConfigInfo::default_instance());
  ExpectClear(*r);
  EXPECT_EQ(r->GetArena(), this->arena());
}

// =================================================================== Swap ==

TYPED_TEST(RecordTest, SwapExchangesContentsAndKeepsCachedSizes) {
  for (bool unsafe : {false, true}) {
    SCOPED_TRACE(unsafe ? "UnsafeArenaSwap" : "Swap");
    FirmwareConfigInfo* a = this->NewRecord();
    FirmwareConfigInfo* b = this->NewRecord();
    SetAllFields(a);
    ASSERT_TRUE(b->ParseFromString(Bytes("\x08\x05\x38\x01")));
    const int a_size = static_cast<int>(a->ByteSizeLong());
    const int b_size = static_cast<int>(b->ByteSizeLong());
    const FirmwareVersionList* list = &a->vendor_firmware_versions();
    const ConfigFile* file = &a->config_files(0);

    if (unsafe) {
      a->UnsafeArenaSwap(b);
    } else {
      a->Swap(b);
    }
    EXPECT_EQ(a->GetCachedSize(), a_size);
    EXPECT_EQ(b->GetCachedSize(), b_size);
    ExpectAllFieldsSet(*b);
    EXPECT_EQ(b->unknown_fields(), "");
    VANTOR_EXPECT_BYTES_EQ(a->SerializeAsString(), Bytes("\x08\x05\x38\x01"));
    VANTOR_EXPECT_BYTES_EQ(a->unknown_fields(), Bytes("\x38\x01"));
    // The parts change hands without a copy.
    EXPECT_EQ(&b->vendor_firmware_versions(), list);
    EXPECT_EQ(&b->config_files(0), file);
    EXPECT_EQ(&a->vendor_firmware_versions(),
              &FirmwareVersionList::default_instance());
  }
}

// Records of different arenas are exchanged by copying: each keeps its
// arena and its parts stay in it.
TYPED_TEST(RecordTest, SwapAcrossArenasCopies) {
  pb::Arena other;
  FirmwareConfigInfo* a = this->NewRecord();
  FirmwareConfigInfo* b = pb::Arena::CreateMessage<FirmwareConfigInfo>(&other);
  SetAllFields(a);
  ASSERT_TRUE(b->ParseFromString(Bytes("\x08\x05\x38\x01")));
  a->Swap(b);
  ExpectAllFieldsSet(*b);
  EXPECT_EQ(b->GetArena(), &other);
  EXPECT_EQ(b->vendor_firmware_versions().GetArena(), &other);
  EXPECT_EQ(b->config_files(0).GetArena(), &other);
  VANTOR_EXPECT_BYTES_EQ(a->SerializeAsString(), Bytes("\x08\x05\x38\x01"));
  EXPECT_EQ(a->GetArena(), this->arena());

  swap(*a, *b);
  ExpectAllFieldsSet(*a);
  EXPECT_EQ(a->config_files(1).GetArena(), this->arena());
}

// Moves exchange within one arena (or the heap) and copy across arenas.
TYPED_TEST(RecordTest, MoveAssignment) {
  FirmwareConfigInfo* a = this->NewRecord();
  SetAllFields(a);
  const FirmwareVersionList* list = &a->vendor_firmware_versions();
  FirmwareConfigInfo* b = this->NewRecord();
  *b = std::move(*a);
  ExpectAllFieldsSet(*b);
  EXPECT_EQ(&b->vendor_firmware_versions(), list);

  pb::Arena other;
  FirmwareConfigInfo* c = pb::Arena::CreateMessage<FirmwareConfigInfo>(&other);
  *c = std::move(*b);
  ExpectAllFieldsSet(*c);
  EXPECT_EQ(c->vendor_firmware_versions().GetArena(), &other);

  FirmwareConfigInfo moved(std::move(*c));  // a heap record, by copy
  ExpectAllFieldsSet(moved);
  EXPECT_EQ(moved.GetArena(), nullptr);
  EXPECT_EQ(moved.config_files(0).GetArena(), nullptr);
}

// ============================================================== accessors ==

TYPED_TEST(RecordTest, VersionListAccessors) {
  FirmwareConfigInfo* r = this->NewRecord();
  EXPECT_EQ(&r->vendor_firmware_versions(),
            &FirmwareVersionList::default_instance());
  FirmwareVersionList* list = r->mutable_vendor_firmware_versions();
  EXPECT_TRUE(r->has_vendor_firmware_versions());
  EXPECT_EQ(list->GetArena(), this->arena());
  EXPECT_EQ(r->mutable_vendor_firmware_versions(), list);
  EXPECT_EQ(&FirmwareConfigInfo::_Internal::vendor_firmware_versions(r), list);
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), Bytes("\x1a\x00"));

  list->add_versions("a");
  r->clear_vendor_firmware_versions();
  EXPECT_FALSE(r->has_vendor_firmware_versions());
  EXPECT_EQ(&r->vendor_firmware_versions(), list);  // kept for reuse
  EXPECT_EQ(list->versions_size(), 0);

  // release_: the caller always gets a heap list it owns.
  list->add_versions("b");
  std::unique_ptr<FirmwareVersionList> released(
      r->release_vendor_firmware_versions());
  ASSERT_NE(released, nullptr);
  EXPECT_EQ(released->GetArena(), nullptr);
  EXPECT_EQ(released->versions(0), "b");
  // A heap record hands over its own list, an arena record a heap copy.
  if (this->arena() == nullptr) {
    EXPECT_EQ(released.get(), list);
  } else {
    EXPECT_NE(released.get(), list);
  }
  EXPECT_FALSE(r->has_vendor_firmware_versions());
  EXPECT_EQ(&r->vendor_firmware_versions(),
            &FirmwareVersionList::default_instance());
  EXPECT_EQ(r->release_vendor_firmware_versions(), nullptr);

  // set_allocated_: a heap list is taken over as it is.
  FirmwareVersionList* heap_list = released.release();
  r->set_allocated_vendor_firmware_versions(heap_list);
  EXPECT_TRUE(r->has_vendor_firmware_versions());
  EXPECT_EQ(&r->vendor_firmware_versions(), heap_list);
  r->set_allocated_vendor_firmware_versions(nullptr);
  EXPECT_FALSE(r->has_vendor_firmware_versions());
  EXPECT_EQ(&r->vendor_firmware_versions(),
            &FirmwareVersionList::default_instance());

  // A list of the record's own arena is taken as it is. (Handing over a
  // list of another arena is a caller error that the runtime checks.)
  FirmwareVersionList* same_arena =
      pb::Arena::CreateMessage<FirmwareVersionList>(this->arena());
  same_arena->add_versions("c");
  r->set_allocated_vendor_firmware_versions(same_arena);
  EXPECT_EQ(&r->vendor_firmware_versions(), same_arena);
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), Bytes("\x1a\x03\x0a\x01\x63"));

  // unsafe_arena_*: no copy and no change of owner.
  FirmwareVersionList* own =
      pb::Arena::CreateMessage<FirmwareVersionList>(this->arena());
  r->unsafe_arena_set_allocated_vendor_firmware_versions(own);
  EXPECT_EQ(&r->vendor_firmware_versions(), own);
  EXPECT_TRUE(r->has_vendor_firmware_versions());
  EXPECT_EQ(r->unsafe_arena_release_vendor_firmware_versions(), own);
  EXPECT_FALSE(r->has_vendor_firmware_versions());
  if (this->arena() == nullptr) delete own;
}

TYPED_TEST(RecordTest, ConfigNameAccessors) {
  FirmwareConfigInfo* r = this->NewRecord();
  EXPECT_EQ(r->release_config_name(), nullptr);
  r->set_config_name("abc");
  EXPECT_TRUE(r->has_config_name());
  r->mutable_config_name()->append("d");
  EXPECT_EQ(r->config_name(), "abcd");
  r->set_config_name("xy", size_t{1});
  EXPECT_EQ(r->config_name(), "x");

  std::unique_ptr<std::string> released(r->release_config_name());
  ASSERT_NE(released, nullptr);
  EXPECT_EQ(*released, "x");
  EXPECT_FALSE(r->has_config_name());
  EXPECT_EQ(r->config_name(), "");

  r->set_allocated_config_name(released.release());
  EXPECT_TRUE(r->has_config_name());
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), Bytes("\x12\x01x"));
  r->set_allocated_config_name(nullptr);
  EXPECT_FALSE(r->has_config_name());
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), "");

  *r->mutable_config_name() = "";
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), Bytes("\x12\x00"));
  r->clear_config_name();
  EXPECT_FALSE(r->has_config_name());
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), "");
}

TYPED_TEST(RecordTest, ScalarAndListAccessors) {
  FirmwareConfigInfo* r = this->NewRecord();
  r->set_config_version(-2);
  r->set_release_type(FirmwareConfigInfo::PRODUCT);
  r->set_enabling_method(FirmwareConfigInfo::UNSPECIFIED);
  EXPECT_TRUE(r->has_config_version());
  EXPECT_TRUE(r->has_release_type());
  EXPECT_TRUE(r->has_enabling_method());
  VANTOR_EXPECT_BYTES_EQ(
      r->SerializeAsString(),
      Bytes("\x08\xfe\xff\xff\xff\xff\xff\xff\xff\xff\x01\x20\x00\x28\x00"));
  r->clear_config_version();
  r->clear_release_type();
  r->clear_enabling_method();
  EXPECT_FALSE(r->has_config_version() || r->has_release_type() ||
               r->has_enabling_method());
  VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), "");

  ConfigFile* file = r->add_config_files();
  EXPECT_EQ(file->GetArena(), this->arena());
  file->set_name("f");
  EXPECT_EQ(r->mutable_config_files(0), file);
  EXPECT_EQ(r->config_files().size(), 1);
  r->clear_config_files();
  EXPECT_EQ(r->config_files_size(), 0);
  EXPECT_EQ(r->add_config_files(), file);  // the cleared element comes back
  EXPECT_FALSE(file->has_name());
}

TEST(FirmwareConfigInfoTest, NestedEnumerationAliases) {
  static_assert(FirmwareConfigInfo::PRODUCT ==
                wifi::FirmwareConfigInfo_ReleaseType_PRODUCT);
  static_assert(FirmwareConfigInfo::OTA ==
                wifi::FirmwareConfigInfo_ReleaseType_OTA);
  static_assert(FirmwareConfigInfo::ReleaseType_MIN ==
                FirmwareConfigInfo::PRODUCT);
  static_assert(FirmwareConfigInfo::ReleaseType_MAX == FirmwareConfigInfo::OTA);
  static_assert(FirmwareConfigInfo::ReleaseType_ARRAYSIZE == 2);
  static_assert(FirmwareConfigInfo::RESET_WIFI ==
                wifi::FirmwareConfigInfo_EnablingMethod_RESET_WIFI);
  static_assert(FirmwareConfigInfo::EnablingMethod_MIN ==
                FirmwareConfigInfo::UNSPECIFIED);
  static_assert(FirmwareConfigInfo::EnablingMethod_MAX ==
                FirmwareConfigInfo::RESET_WIFI);
  static_assert(FirmwareConfigInfo::EnablingMethod_ARRAYSIZE == 3);

  EXPECT_EQ(FirmwareConfigInfo::ReleaseType_Name(FirmwareConfigInfo::OTA),
            "OTA");
  EXPECT_EQ(FirmwareConfigInfo::ReleaseType_Name(2), "");
  EXPECT_EQ(
      FirmwareConfigInfo::EnablingMethod_Name(FirmwareConfigInfo::RESET_MODEM),
      "RESET_MODEM");
  FirmwareConfigInfo::ReleaseType release = FirmwareConfigInfo::PRODUCT;
  EXPECT_TRUE(FirmwareConfigInfo::ReleaseType_Parse("OTA", &release));
  EXPECT_EQ(release, FirmwareConfigInfo::OTA);
  FirmwareConfigInfo::EnablingMethod method = FirmwareConfigInfo::UNSPECIFIED;
  EXPECT_FALSE(FirmwareConfigInfo::EnablingMethod_Parse("reset_wifi", &method));
  EXPECT_EQ(method, FirmwareConfigInfo::UNSPECIFIED);
  EXPECT_TRUE(FirmwareConfigInfo::EnablingMethod_Parse("RESET_WIFI", &method));
  EXPECT_EQ(method, FirmwareConfigInfo::RESET_WIFI);
  EXPECT_TRUE(FirmwareConfigInfo::ReleaseType_IsValid(1));
  EXPECT_FALSE(FirmwareConfigInfo::ReleaseType_IsValid(2));
  EXPECT_TRUE(FirmwareConfigInfo::EnablingMethod_IsValid(2));
  EXPECT_FALSE(FirmwareConfigInfo::EnablingMethod_IsValid(-1));
}

// ======================================================== size and writing ==

struct EncodeCase {
  const char* name;
  void (*fill)(FirmwareConfigInfo*);
  std::string bytes;
};

std::vector<EncodeCase> EncodeCases() {
  return {
      {"empty record", [](FirmwareConfigInfo*) {}, ""},
      {"config_version 150",
       [](FirmwareConfigInfo* r) { r->set_config_version(150); },
       Bytes("\x08\x96\x01")},
      {"config_version -1",
       [](FirmwareConfigInfo* r) { r->set_config_version(-1); },
       Bytes("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01")},
      {"config_version INT32_MAX",
       [](FirmwareConfigInfo* r) { r->set_config_version(INT32_MAX); },
       Bytes("\x08\xff\xff\xff\xff\x07")},
      {"release_type PRODUCT",
       [](FirmwareConfigInfo* r) {
         r->set_release_type(FirmwareConfigInfo::PRODUCT);
       },
       Bytes("\x20\x00")},
      {"config_name empty",
       [](FirmwareConfigInfo* r) { r->set_config_name(""); },
       Bytes("\x12\x00")},
      {"config_name 127 bytes",
       [](FirmwareConfigInfo* r) { r->set_config_name(std::string(127, 'n')); },
       Bytes("\x12\x7f") + std::string(127, 'n')},
      {"config_name 128 bytes",
       [](FirmwareConfigInfo* r) { r->set_config_name(std::string(128, 'n')); },
       Bytes("\x12\x80\x01") + std::string(128, 'n')},
      {"two versions",
       [](FirmwareConfigInfo* r) {
         r->mutable_vendor_firmware_versions()->add_versions("a");
         r->mutable_vendor_firmware_versions()->add_versions("bc");
       },
       Bytes("\x1a\x07\x0a\x01\x61\x0a\x02\x62\x63")},
      {"two empty config files",
       [](FirmwareConfigInfo* r) {
         r->add_config_files();
         r->add_config_files();
       },
       Bytes("\x32\x00\x32\x00")},
      // Field-number order, whatever the order of the presence bits.
      {"the 13-byte record",
       [](FirmwareConfigInfo* r) {
         r->add_config_files();
         r->set_enabling_method(FirmwareConfigInfo::RESET_WIFI);
         r->set_release_type(FirmwareConfigInfo::OTA);
         r->mutable_vendor_firmware_versions();
         r->set_config_name("x");
         r->set_config_version(1);
       },
       Bytes("\x08\x01\x12\x01\x78\x1a\x00\x20\x01\x28\x02\x32\x00")},
      {"all fields", SetAllFields, AllFieldsBytes()},
  };
}

TYPED_TEST(RecordTest, SizesAndWrites) {
  for (const EncodeCase& c : EncodeCases()) {
    SCOPED_TRACE(c.name);
    FirmwareConfigInfo* r = this->NewRecord();
    c.fill(r);
    EXPECT_EQ(r->ByteSizeLong(), c.bytes.size());
    EXPECT_EQ(r->GetCachedSize(), static_cast<int>(c.bytes.size()));
    VANTOR_EXPECT_BYTES_EQ(r->SerializeAsString(), c.bytes);
  }
}

// ByteSizeLong stores the cached size of the record, of the present nested
// list and of every config file; a second call gives the same.
TYPED_TEST(RecordTest, ByteSizeLongCachesNestedSizes) {
  FirmwareConfigInfo* r = this->NewRecord();
  SetAllFields(r);
  const size_t total = AllFieldsBytes().size();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(r->ByteSizeLong(), total);
    EXPECT_EQ(r->GetCachedSize(), static_cast<int>(total));
    EXPECT_EQ(r->vendor_firmware_versions().GetCachedSize(), 0x2b);
    EXPECT_EQ(r->config_files(0).GetCachedSize(), 0x2c);
    EXPECT_EQ(r->config_files(1).GetCachedSize(), 0x2c);
  }

  // An attached list whose bit is clear is neither sized nor written, and
  // keeps its old cached size.
  r->clear_vendor_firmware_versions();
  EXPECT_EQ(r->ByteSizeLong(), total - 2 - 0x2b);
  EXPECT_EQ(r->vendor_firmware_versions().GetCachedSize(), 0x2b);

  // An empty present list is sized as 0.
  r->mutable_vendor_firmware_versions();
  EXPECT_EQ(r->ByteSizeLong(), total - 0x2b);
  EXPECT_EQ(r->vendor_firmware_versions().GetCachedSize(), 0);
}

}  // namespace
