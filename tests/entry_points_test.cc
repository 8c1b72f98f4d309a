// SPDX-License-Identifier: BSD-3-Clause
// The runtime's entry points (MessageLite::Serialize*/Parse*/Merge*) driving
// each of the three record classes, on heap and arena records: every entry
// point must write or read exactly the bytes of an independent encoding.
//
// Each class has a small sample and a large one. The small one has strings
// of about 100 bytes, which the writers copy inline; the large sample holds
// strings over 16 KiB and many elements, so three-byte lengths occur and
// every buffer edge of the runtime's streams (its 16 slop bytes, its patch
// buffer, block sizes 1 to 17) falls inside a key, a length or a payload
// somewhere.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testing/alloc_counter.h"
#include "testing/counting_stream.h"
#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using vantor_wifi_testing::AllocationScope;
using vantor_wifi_testing::ArenaMode;
using vantor_wifi_testing::CountingInputStream;
using vantor_wifi_testing::HeapMode;
using vantor_wifi_testing::Hex;
using vantor_wifi_testing::LenField;
using vantor_wifi_testing::ParseInChunks;
using vantor_wifi_testing::RecordModeTest;
using vantor_wifi_testing::SerializeAfter;
using vantor_wifi_testing::SerializeInBlocks;
using vantor_wifi_testing::Varint;
using wifi::ConfigFile;
using wifi::FirmwareConfigInfo;
using wifi::FirmwareVersionList;

// ----------------------------------------------- independent encoding ----

std::string VarintField(int field, uint64_t v) {
  return Varint(static_cast<uint64_t>(field) << 3) + Varint(v);
}

// Deterministic bytes over the whole byte range, NULs and bytes >= 0x80
// included; `seed` makes neighbouring strings differ.
std::string Text(size_t n, size_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    s[i] = static_cast<char>((i * 31 + seed * 7) & 0xff);
  }
  return s;
}

// ------------------------------------------------------------ samples ----

enum class Size { kSmall, kLarge };

struct VersionListSample {
  using Record = FirmwareVersionList;
  static std::vector<std::string> Versions(Size size) {
    if (size == Size::kSmall) return {"1.0", "", Text(120, 8)};
    std::vector<std::string> v;
    v.reserve(152);
    for (size_t i = 0; i < 150; ++i) v.push_back(Text((i * 37) % 300, i));
    v.push_back(Text(16 * 1024 + 300, 1));
    v.push_back("");
    return v;
  }
  static void Fill(Record* r, Size size) {
    for (const std::string& v : Versions(size)) r->add_versions(v);
  }
  static std::string Encoding(Size size) {
    std::string out;
    for (const std::string& v : Versions(size)) out += LenField(1, v);
    return out;
  }
};

struct ConfigFileSample {
  using Record = ConfigFile;
  static std::string Name(Size size) {
    return size == Size::kSmall ? "a.ini" : Text(300, 2);
  }
  static std::string Content(Size size) {
    return size == Size::kSmall ? Text(100, 9) : Text(20000, 3);
  }
  static void Fill(Record* r, Size size) {
    r->set_name(Name(size));
    r->set_content(Content(size));
  }
  static std::string Encoding(Size size) {
    return LenField(1, Name(size)) + LenField(2, Content(size));
  }
};

struct ConfigInfoSample {
  using Record = FirmwareConfigInfo;
  static size_t Files(Size size) { return size == Size::kSmall ? 1 : 80; }
  // Short enough for the writer's inline path, long enough to reach past
  // the end of a buffer.
  static std::string Name(Size size) {
    return size == Size::kSmall ? Text(100, 7) : Text(17000, 5);
  }
  static std::string FileName(size_t i) { return Text(i % 130, i); }
  static std::string FileContent(size_t i) {
    return i == 40 ? Text(17000, i) : Text((i * 53) % 400, i + 1);
  }
  static std::string Unknown(Size size) {
    return size == Size::kSmall
               ? VarintField(8, 1)
               : LenField(7, Text(16500, 4)) + VarintField(8, 300);
  }
  static void Fill(Record* r, Size size) {
    const bool large = size == Size::kLarge;
    r->set_config_version(large ? -1 : 1);
    r->set_config_name(Name(size));
    FirmwareVersionList* list = r->mutable_vendor_firmware_versions();
    if (large) VersionListSample::Fill(list, Size::kLarge);
    r->set_release_type(FirmwareConfigInfo::OTA);
    r->set_enabling_method(FirmwareConfigInfo::RESET_WIFI);
    for (size_t i = 0; i < Files(size); ++i) {
      ConfigFile* file = r->add_config_files();
      if (!large) continue;  // the small sample has one empty file
      file->set_name(FileName(i));
      file->set_content(FileContent(i));
    }
    r->mutable_unknown_fields()->assign(Unknown(size));
  }
  static std::string Encoding(Size size) {
    const bool large = size == Size::kLarge;
    std::string out;
    out += VarintField(1, large ? ~uint64_t{0} : 1);
    out += LenField(2, Name(size));
    out += LenField(3, large ? VersionListSample::Encoding(Size::kLarge) : "");
    out += VarintField(4, 1);
    out += VarintField(5, 2);
    for (size_t i = 0; i < Files(size); ++i) {
      out += LenField(
          6,
          large ? LenField(1, FileName(i)) + LenField(2, FileContent(i)) : "");
    }
    return out + Unknown(size);
  }
};

// ---------------------------------------------------------- the suite ----

template <typename SampleT, typename ModeT>
struct Case {
  using Sample = SampleT;
  using Mode = ModeT;
};

template <typename C>
class EntryPointTest : public RecordModeTest<typename C::Mode> {
 protected:
  using Sample = typename C::Sample;
  using Record = typename Sample::Record;

  Record* NewRecord() { return this->template Make<Record>(); }
  Record* Filled(Size size) {
    Record* r = NewRecord();
    Sample::Fill(r, size);
    return r;
  }
};

using Cases = ::testing::Types<
    Case<VersionListSample, HeapMode>, Case<VersionListSample, ArenaMode>,
    Case<ConfigFileSample, HeapMode>, Case<ConfigFileSample, ArenaMode>,
    Case<ConfigInfoSample, HeapMode>, Case<ConfigInfoSample, ArenaMode>>;

struct CaseNames {
  template <typename C>
  static std::string GetName(int) {
    std::string name =
        std::is_same<typename C::Sample, VersionListSample>::value
            ? "FirmwareVersionList"
        : std::is_same<typename C::Sample, ConfigFileSample>::value
            ? "ConfigFile"
            : "FirmwareConfigInfo";
    return name + (C::Mode::kArena ? "Arena" : "Heap");
  }
};
TYPED_TEST_SUITE(EntryPointTest, Cases, CaseNames);

constexpr Size kSizes[] = {Size::kSmall, Size::kLarge};
const char* SizeName(Size size) {
  return size == Size::kSmall ? "small" : "large";
}

TYPED_TEST(EntryPointTest, SerializeEntryPoints) {
  using Sample = typename TestFixture::Sample;
  for (Size size : kSizes) {
    SCOPED_TRACE(SizeName(size));
    const auto* r = this->Filled(size);
    const std::string expected = Sample::Encoding(size);
    ASSERT_EQ(r->ByteSizeLong(), expected.size());

    std::string out = "stale";
    ASSERT_TRUE(r->SerializeToString(&out));  // replaces what was there
    EXPECT_EQ(Hex(out), Hex(expected));
    EXPECT_EQ(r->SerializeAsString(), expected);

    std::string appended = "prefix";
    ASSERT_TRUE(r->AppendToString(&appended));
    EXPECT_EQ(appended, "prefix" + expected);

    std::string array(expected.size() + 1, '\xee');
    ASSERT_TRUE(
        r->SerializeToArray(&array[0], static_cast<int>(expected.size())));
    EXPECT_EQ(array, expected + '\xee');  // nothing written past the end
    EXPECT_FALSE(
        r->SerializeToArray(&array[0], static_cast<int>(expected.size()) - 1));

    std::string coded_out;
    {
      pb::io::StringOutputStream stream(&coded_out);
      pb::io::CodedOutputStream coded(&stream);
      ASSERT_TRUE(r->SerializeToCodedStream(&coded));
    }
    EXPECT_EQ(coded_out, expected);

    std::string zero_copy_out;
    {
      pb::io::StringOutputStream stream(&zero_copy_out);
      ASSERT_TRUE(r->SerializeToZeroCopyStream(&stream));
    }
    EXPECT_EQ(zero_copy_out, expected);
  }
}

// Tiny output blocks make the runtime's stream write through its patch
// buffer and fall back for strings and unknown bytes at every alignment.
TYPED_TEST(EntryPointTest, SerializeThroughSmallBlocks) {
  using Sample = typename TestFixture::Sample;
  for (Size size : kSizes) {
    SCOPED_TRACE(SizeName(size));
    const auto* r = this->Filled(size);
    const std::string expected = Sample::Encoding(size);
    for (int block = 1; block <= 17; ++block) {
      SCOPED_TRACE(block);
      EXPECT_EQ(SerializeInBlocks(*r, block), expected);
    }
    // Shift every field across the end of a buffer.
    for (int block : {17, 4096}) {
      for (size_t prefix = 0; prefix <= 32; ++prefix) {
        SCOPED_TRACE(std::to_string(block) + "/" + std::to_string(prefix));
        r->ByteSizeLong();
        EXPECT_EQ(SerializeAfter(*r, prefix, block), expected);
      }
    }
  }
}

TYPED_TEST(EntryPointTest, ParseEntryPoints) {
  using Sample = typename TestFixture::Sample;
  for (Size size : kSizes) {
    SCOPED_TRACE(SizeName(size));
    const std::string bytes = Sample::Encoding(size);
    const std::string small = Sample::Encoding(Size::kSmall);
    auto expect_parsed = [&](auto* r, const char* how) {
      SCOPED_TRACE(how);
      EXPECT_EQ(r->ByteSizeLong(), bytes.size());
      EXPECT_EQ(r->SerializeAsString(), bytes);
    };

    // The parse entry points clear first: start from a filled record.
    auto* r = this->Filled(Size::kSmall);
    ASSERT_TRUE(r->ParseFromString(bytes));
    expect_parsed(r, "ParseFromString");

    r = this->Filled(Size::kSmall);
    ASSERT_TRUE(r->ParsePartialFromString(bytes));
    expect_parsed(r, "ParsePartialFromString");

    r = this->Filled(Size::kSmall);
    ASSERT_TRUE(
        r->ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    expect_parsed(r, "ParseFromArray");

    r = this->Filled(Size::kSmall);
    ASSERT_TRUE(ParseInChunks(r, bytes, 1));
    expect_parsed(r, "ParseFromZeroCopyStream, one byte at a time");

    r = this->Filled(Size::kSmall);
    {
      pb::io::ArrayInputStream stream(bytes.data(),
                                      static_cast<int>(bytes.size()), 1);
      pb::io::CodedInputStream coded(&stream);
      ASSERT_TRUE(r->ParseFromCodedStream(&coded));
      EXPECT_TRUE(coded.ConsumedEntireMessage());
    }
    expect_parsed(r, "ParseFromCodedStream");

    r = this->Filled(Size::kSmall);
    {
      pb::io::CodedInputStream coded(
          reinterpret_cast<const uint8_t*>(bytes.data()),
          static_cast<int>(bytes.size()));
      ASSERT_TRUE(r->ParseFromCodedStream(&coded));
    }
    expect_parsed(r, "ParseFromCodedStream, flat");

    // MergeFromString adds to what is there, as parsing the concatenation.
    auto* merged = this->Filled(Size::kSmall);
    ASSERT_TRUE(merged->MergeFromString(bytes));
    auto* concatenated = this->NewRecord();
    ASSERT_TRUE(concatenated->ParseFromString(small + bytes));
    EXPECT_EQ(merged->SerializeAsString(), concatenated->SerializeAsString());
    auto* merged_in_chunks = this->Filled(Size::kSmall);
    ASSERT_TRUE(vantor_wifi_testing::MergeInChunks(merged_in_chunks, bytes));
    EXPECT_EQ(merged_in_chunks->SerializeAsString(),
              concatenated->SerializeAsString());
  }
}

// Every parse entry point refuses an input that lacks its last byte.
TYPED_TEST(EntryPointTest, ParseEntryPointsRefuseATruncatedInput) {
  using Sample = typename TestFixture::Sample;
  for (Size size : kSizes) {
    SCOPED_TRACE(SizeName(size));
    std::string bytes = Sample::Encoding(size);
    bytes.pop_back();
    EXPECT_FALSE(this->NewRecord()->ParseFromString(bytes));
    EXPECT_FALSE(this->NewRecord()->ParsePartialFromString(bytes));
    EXPECT_FALSE(this->NewRecord()->MergeFromString(bytes));
    EXPECT_FALSE(this->NewRecord()->ParseFromArray(
        bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_FALSE(ParseInChunks(this->NewRecord(), bytes, 1));
    pb::io::ArrayInputStream stream(bytes.data(),
                                    static_cast<int>(bytes.size()), 1);
    pb::io::CodedInputStream coded(&stream);
    EXPECT_FALSE(this->NewRecord()->ParseFromCodedStream(&coded));
  }
}

// Writing a parsed record gives back its input through every writer, and
// the two byte counts agree.
TYPED_TEST(EntryPointTest, ParsedRecordWritesItsInputBack) {
  using Sample = typename TestFixture::Sample;
  const std::string bytes = Sample::Encoding(Size::kLarge);
  auto* r = this->NewRecord();
  ASSERT_TRUE(ParseInChunks(r, bytes, 7));
  EXPECT_EQ(r->GetCachedSize(), 0);  // parsing sizes nothing
  EXPECT_EQ(SerializeInBlocks(*r, 5), bytes);
  EXPECT_EQ(r->GetCachedSize(), static_cast<int>(bytes.size()));
}

// A content of 3 MB arrives whole through the streams, which cannot know
// that its length is honest and so grow it as its bytes arrive: through
// 7-byte blocks, each read once, through an istream, and through a coded
// stream over flat bytes. Growing takes at most twice its size in all, and
// leaves about the capacity one reservation would.
TEST(LargeStringTest, ArrivesWholeThroughTheStreams) {
  constexpr int kBlock = 7;
  const std::string content = Text(3 << 20, 11);
  const std::string bytes = LenField(1, "big.bin") + LenField(2, content);
  const auto expect_whole = [&](const ConfigFile& file,
                                const AllocationScope& scope) {
    EXPECT_EQ(file.name(), "big.bin");
    EXPECT_TRUE(file.content() == content);  // 3 MB: no dump on failure
    EXPECT_LE(file.content().capacity(),
              content.size() + content.size() / 1024);
    EXPECT_LE(scope.Bytes(), 2 * bytes.size() + size_t{32} * 1024);
  };
  {
    SCOPED_TRACE("7-byte blocks");
    AllocationScope scope;
    CountingInputStream in(bytes, kBlock);
    ConfigFile file;
    ASSERT_TRUE(file.ParseFromZeroCopyStream(&in));
    expect_whole(file, scope);
    const int blocks = static_cast<int>((bytes.size() + kBlock - 1) / kBlock);
    EXPECT_EQ(in.nexts(), blocks + 1);  // and the one that finds the end
    EXPECT_EQ(in.backups(), 0);
  }
  {
    SCOPED_TRACE("istream");
    std::istringstream in(bytes);
    AllocationScope scope;
    ConfigFile file;
    ASSERT_TRUE(file.ParseFromIstream(&in));
    expect_whole(file, scope);
  }
  {
    SCOPED_TRACE("coded stream over flat bytes");
    AllocationScope scope;
    pb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<int>(bytes.size()));
    ConfigFile file;
    ASSERT_TRUE(file.ParseFromCodedStream(&in));
    expect_whole(file, scope);
  }
  {
    SCOPED_TRACE("flat: one allocation of the content's size");
    AllocationScope scope;
    ConfigFile file;
    ASSERT_TRUE(file.ParseFromString(bytes));
    expect_whole(file, scope);
    EXPECT_LE(scope.Bytes(), bytes.size() + 1024);
  }
}

}  // namespace
