// SPDX-License-Identifier: BSD-3-Clause
// Hostile input through every parse entry point of the protobuf runtime.
//
// The malformed vectors are the fuzz seeds' (fuzz/make_corpus.sh), plus every
// input the fuzz targets have found to break a property; each row runs
// through every entry point on a heap record and an arena record. Each must
// refuse the input, and the record must then still size, write, copy, clear
// and parse again. A control row of well-formed bytes proves the harness
// accepts what it should.

#include <fcntl.h>
#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/alloc_counter.h"
#include "testing/malformed_inputs.h"
#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

namespace {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using namespace std::string_literals;
using vantor_wifi_testing::ExpectUsable;
using vantor_wifi_testing::KeyedField;
using vantor_wifi_testing::kFile;
using vantor_wifi_testing::kInfo;
using vantor_wifi_testing::kList;
using vantor_wifi_testing::kLyingContentInLyingFile;
using vantor_wifi_testing::MalformedInput;
using vantor_wifi_testing::MalformedInputs;
using vantor_wifi_testing::RecordSet;
using vantor_wifi_testing::Repeat;

struct Case {
  const char* name;
  std::string bytes;
};

// ------------------------------------------------------------ entry points --

struct EntryPoint {
  const char* name;
  std::function<bool(pb::MessageLite*, const std::string&)> parse;
  // The copy buffer that the entry point's own stream allocates, whatever
  // the input.
  uint64_t stream_buffer = 0;
};

// What IstreamInputStream and FileInputStream allocate to copy into.
constexpr uint64_t kCopyingStreamBuffer = 8192;

// An unnamed temporary file holding `bytes`, read from its start.
std::FILE* FileHolding(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// Every way the runtime parses bytes into a record. The coded-stream forms
// stop at a key of 0 or an end-group key and report success; callers are
// meant to check ConsumedEntireMessage, so the check is part of the form.
const std::vector<EntryPoint>& EntryPoints() {
  static const auto* const points = new std::vector<EntryPoint>{
      {"ParseFromString",
       [](pb::MessageLite* m, const std::string& b) {
         return m->ParseFromString(b);
       }},
      {"ParsePartialFromString",
       [](pb::MessageLite* m, const std::string& b) {
         return m->ParsePartialFromString(b);
       }},
      {"ParseFromArray",
       [](pb::MessageLite* m, const std::string& b) {
         return m->ParseFromArray(b.data(), static_cast<int>(b.size()));
       }},
      {"ParsePartialFromArray",
       [](pb::MessageLite* m, const std::string& b) {
         return m->ParsePartialFromArray(b.data(), static_cast<int>(b.size()));
       }},
      {"MergeFromString",
       [](pb::MessageLite* m, const std::string& b) {
         return m->MergeFromString(b);
       }},
      {"ParseFromZeroCopyStream",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()));
         return m->ParseFromZeroCopyStream(&in);
       }},
      {"ParseFromZeroCopyStream in 1-byte blocks",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()), 1);
         return m->ParseFromZeroCopyStream(&in);
       }},
      {"ParseFromZeroCopyStream in 7-byte blocks",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()), 7);
         return m->ParseFromZeroCopyStream(&in);
       }},
      {"ParseFromZeroCopyStream in 1 KiB blocks",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()),
                                     1024);
         return m->ParseFromZeroCopyStream(&in);
       }},
      {"ParsePartialFromZeroCopyStream in 3-byte blocks",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()), 3);
         return m->ParsePartialFromZeroCopyStream(&in);
       }},
      // A record that ends early in several chunks must not make these
      // back the stream up past its last chunk
      // (BoundedParseRefusesAnEarlyEndInAnyChunking).
      {"ParseFromBoundedZeroCopyStream in 1-byte blocks",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()), 1);
         return m->ParseFromBoundedZeroCopyStream(&in,
                                                  static_cast<int>(b.size()));
       }},
      {"MergeFromBoundedZeroCopyStream",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream in(b.data(), static_cast<int>(b.size()));
         return m->MergeFromBoundedZeroCopyStream(&in,
                                                  static_cast<int>(b.size()));
       }},
      {"ParseFromCodedStream",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(b.data()),
                                     static_cast<int>(b.size()));
         return m->ParseFromCodedStream(&in) && in.ConsumedEntireMessage();
       }},
      {"ParseFromCodedStream over a 7-byte-block stream",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream blocks(b.data(), static_cast<int>(b.size()),
                                         7);
         pb::io::CodedInputStream in(&blocks);
         return m->ParseFromCodedStream(&in) && in.ConsumedEntireMessage();
       }},
      {"MergeFromCodedStream over a 1-byte-block stream",
       [](pb::MessageLite* m, const std::string& b) {
         pb::io::ArrayInputStream blocks(b.data(), static_cast<int>(b.size()),
                                         1);
         pb::io::CodedInputStream in(&blocks);
         return m->MergeFromCodedStream(&in) && in.ConsumedEntireMessage();
       }},
      {"ParseFromIstream",
       [](pb::MessageLite* m, const std::string& b) {
         std::istringstream in(b);
         return m->ParseFromIstream(&in);
       },
       kCopyingStreamBuffer},
      {"ParsePartialFromIstream",
       [](pb::MessageLite* m, const std::string& b) {
         std::istringstream in(b);
         return m->ParsePartialFromIstream(&in);
       },
       kCopyingStreamBuffer},
      {"ParseFromFileDescriptor",
       [](pb::MessageLite* m, const std::string& b) {
         std::FILE* file = FileHolding(b);
         EXPECT_NE(file, nullptr);
         if (file == nullptr) return false;
         const bool ok = m->ParseFromFileDescriptor(fileno(file));
         std::fclose(file);
         return ok;
       },
       kCopyingStreamBuffer},
  };
  return *points;
}

const EntryPoint& NamedEntryPoint(const std::string& name) {
  for (const EntryPoint& entry : EntryPoints()) {
    if (entry.name == name) return entry;
  }
  std::abort();
}

// ------------------------------------------------------------------ checks --

// A record after a failed parse holds part of the input; whatever it holds
// must size, write, copy and clear as ExpectUsable checks, and then parse
// `valid` again.
template <typename T>
void ExpectUsableThenParses(T* record, const std::string& valid) {
  ExpectUsable(record);
  ASSERT_TRUE(record->ParseFromString(valid));
  EXPECT_EQ(record->SerializeAsString(), valid);
}

template <typename T>
void ExpectRefusedEverywhere(const std::vector<Case>& cases,
                             const std::string& valid) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const EntryPoint& entry : EntryPoints()) {
      SCOPED_TRACE(entry.name);
      T heap;
      EXPECT_FALSE(entry.parse(&heap, c.bytes));
      ExpectUsableThenParses(&heap, valid);

      pb::Arena arena;
      T* in_arena = pb::Arena::CreateMessage<T>(&arena);
      EXPECT_FALSE(entry.parse(in_arena, c.bytes));
      ExpectUsableThenParses(in_arena, valid);
    }
  }
}

// Canonical encodings (as this library and protoc write them), used as the
// control rows and as what a record must parse after a failure.
const std::string kValidInfo =
    "\x08\x07"  // field 1, varint 7
    "\x12\x02"
    "fw"  // field 2, LEN 2
    "\x1a\x05"
    "\x0a\x03"
    "1.2"       // field 3, LEN 5: versions "1.2"
    "\x20\x01"  // field 4, OTA
    "\x28\x02"  // field 5, RESET_WIFI
    "\x32\x05"
    "\x0a\x01"
    "a"
    "\x12\x00"    // field 6, LEN 5: name "a", content ""
    "\x32\x00"s;  // field 6, empty ConfigFile
const std::string kValidList =
    "\x0a\x01"
    "a"           // field 1, LEN 1
    "\x0a\x00"s;  // field 1, LEN 0
const std::string kValidFile =
    "\x0a\x01"
    "n"  // field 1, LEN 1
    "\x12\x02"
    "cc"s;  // field 2, LEN 2

// The one table of malformed inputs (testing/malformed_inputs.h), over the
// three records: a record that must refuse a case refuses it through every
// entry point, on the heap and in an arena, and stays usable; a record that
// sees in the same bytes an unknown field parses them.
template <typename T>
void ExpectTheTableRefused(RecordSet record, const std::string& valid) {
  for (const MalformedInput& c : MalformedInputs()) {
    SCOPED_TRACE(c.name);
    if ((c.refused_by & record) == 0) {
      T accepting;
      EXPECT_TRUE(accepting.ParseFromString(c.bytes));
      continue;
    }
    ExpectRefusedEverywhere<T>({{c.name, c.bytes}}, valid);
  }
}

TEST(FuzzRegressionsTest, EveryRecordRefusesTheMalformedTable) {
  ExpectTheTableRefused<wifi::FirmwareConfigInfo>(kInfo, kValidInfo);
  ExpectTheTableRefused<wifi::FirmwareVersionList>(kList, kValidList);
  ExpectTheTableRefused<wifi::ConfigFile>(kFile, kValidFile);
}

// The control: well-formed bytes, including long runs, parse through every
// entry point and write back unchanged.
TEST(FuzzRegressionsTest, EveryEntryPointAcceptsWellFormedInput) {
  const std::vector<Case> cases = {
      {"all fields", kValidInfo},
      {"empty", ""},
      {"10000 empty config files", Repeat(10000, "\x32\x00"s)},
      {"unknown group nested 99 deep",  // within the default depth of 100
       Repeat(99, "\x7b") + Repeat(99, "\x7c")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const EntryPoint& entry : EntryPoints()) {
      SCOPED_TRACE(entry.name);
      wifi::FirmwareConfigInfo record;
      ASSERT_TRUE(entry.parse(&record, c.bytes));
      EXPECT_EQ(record.SerializeAsString(), c.bytes);
    }
  }
}

// Every cut of a well-formed record: all entry points agree with the flat
// parse on the result, and every record stays usable.
TEST(FuzzRegressionsTest, EveryCutAgreesAcrossEntryPoints) {
  for (size_t cut = 0; cut < kValidInfo.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string bytes = kValidInfo.substr(0, cut);
    wifi::FirmwareConfigInfo reference;
    const bool ok = reference.ParseFromString(bytes);
    for (const EntryPoint& entry : EntryPoints()) {
      SCOPED_TRACE(entry.name);
      wifi::FirmwareConfigInfo record;
      EXPECT_EQ(entry.parse(&record, bytes), ok);
      if (ok) {
        EXPECT_EQ(record.SerializeAsString(), bytes);
      }
      ExpectUsableThenParses(&record, kValidInfo);
    }
  }
}

// ------------------------------------------------------------ memory bound --

// What parsing n bytes of any content may allocate in total. The densest
// well-formed input, a run of empty config files, costs an 80-byte record
// and a slot of the element block per 2 input bytes.
constexpr uint64_t kBytesPerInputByte = 64;
constexpr uint64_t kFixedBytes = 16384;

uint64_t AllocationBound(size_t input_size) {
  return kBytesPerInputByte * input_size + kFixedBytes;
}

struct LyingCase {
  std::string name;
  std::string bytes;
};

// Every length-delimited field at every level, claiming one byte past the
// end, 0x7fff0000, 2^31-1 and 2^32-1 (the runtime refuses the last two as
// lengths by itself), inside honest enclosing records and inside ones that
// claim 0x7fffffe0 bytes, the most a length may claim.
std::vector<LyingCase> LyingLengths() {
  std::vector<LyingCase> cases = {
      {"13-byte reproducer", kLyingContentInLyingFile}};
  constexpr uint64_t kPastTheEnd = 0;
  const auto enclosing = [](char key, const std::string& payload) {
    return KeyedField(key, 0x7fffffe0, payload);
  };
  for (const uint64_t lie : {kPastTheEnd, uint64_t{0x7fff0000},
                             uint64_t{0x7fffffff}, uint64_t{0xffffffff}}) {
    const auto lying = [lie](char key, const std::string& payload) {
      return KeyedField(key, lie == kPastTheEnd ? payload.size() + 1 : lie,
                        payload);
    };
    const std::string string = lying('\x0a', "n");  // name or version
    const std::string content = lying('\x12', "c");
    const std::string unknown = lying('\x7a', "u");  // field 15
    const std::vector<LyingCase> rows = {
        {"config_name", "\x08\x01"s + lying('\x12', "abc")},
        {"unknown field", unknown},
        {"list", lying('\x1a', KeyedField('\x0a', "v"))},
        {"version in a list", KeyedField('\x1a', string)},
        {"version in a lying list", enclosing('\x1a', string)},
        {"unknown field in a lying list", enclosing('\x1a', unknown)},
        {"config file",
         KeyedField('\x32', "") + lying('\x32', KeyedField('\x0a', "n"))},
        {"name in a config file", KeyedField('\x32', string)},
        {"name in a lying config file", enclosing('\x32', string)},
        {"content in a config file", KeyedField('\x32', content)},
        {"content in a lying config file", enclosing('\x32', content)},
        {"unknown field in a lying config file", enclosing('\x32', unknown)},
    };
    for (const LyingCase& row : rows) {
      cases.push_back(
          {row.name + (lie == kPastTheEnd ? " past the end"
                                          : " of " + std::to_string(lie)),
           row.bytes});
    }
  }
  return cases;
}

// A length that claims more than its enclosing record holds is refused
// before anything is reserved for it, and a string or unknown field that
// runs past the bytes received grows only as they arrive (the streams
// cannot know where their input ends). So what a parse allocates is bounded
// by the bytes it read, through every entry point, on the heap and in an
// arena, and a record reused after such a failure keeps no large capacity
// either.
TEST(FuzzRegressionsTest, EveryEntryPointAllocatesInProportionToTheInput) {
  std::vector<EntryPoint> entries = EntryPoints();
  entries.push_back({"ParseFromBoundedZeroCopyStream in 3-byte blocks",
                     [](pb::MessageLite* m, const std::string& b) {
                       pb::io::ArrayInputStream in(
                           b.data(), static_cast<int>(b.size()), 3);
                       return m->ParseFromBoundedZeroCopyStream(
                           &in, static_cast<int>(b.size()));
                     }});
  for (const LyingCase& c : LyingLengths()) {
    SCOPED_TRACE(c.name);
    for (const EntryPoint& entry : entries) {
      SCOPED_TRACE(entry.name);
      {
        vantor_wifi_testing::AllocationScope scope;
        wifi::FirmwareConfigInfo heap;
        EXPECT_FALSE(entry.parse(&heap, c.bytes));
        heap.Clear();
        ASSERT_TRUE(entry.parse(&heap, kValidInfo));
        EXPECT_LE(scope.Bytes(),
                  AllocationBound(c.bytes.size() + kValidInfo.size()) +
                      2 * entry.stream_buffer);
      }
      {
        vantor_wifi_testing::AllocationScope scope;
        pb::Arena arena;
        auto* record =
            pb::Arena::CreateMessage<wifi::FirmwareConfigInfo>(&arena);
        EXPECT_FALSE(entry.parse(record, c.bytes));
        EXPECT_LE(scope.Bytes(),
                  AllocationBound(c.bytes.size()) + entry.stream_buffer);
      }
    }
  }
}

// The unbounded stream forms cannot know where the input ends, so a length
// that fits what they allow passes the length check; the string then grows
// only as its bytes arrive. A failed parse costs what it read, and the
// storage that Clear() keeps holds no more than that (21.12's own append
// reserved min(length, 50,000,000) bytes here, and the record kept them).
TEST(FuzzRegressionsTest, UnboundedStreamReservesOnlyWhatArrives) {
  const std::vector<EntryPoint> unbounded = {
      NamedEntryPoint("ParseFromZeroCopyStream in 1-byte blocks"),
      NamedEntryPoint("ParseFromZeroCopyStream in 7-byte blocks"),
      NamedEntryPoint("ParseFromCodedStream"),
      NamedEntryPoint("ParseFromIstream")};
  const std::vector<LyingCase> cases = {
      {"13-byte reproducer", kLyingContentInLyingFile},
      {"config_name of 0x7fff0000", "\x12\x80\x80\xfc\xff\x07\x78"s},
      {"two config_names of 0x7fff0000",
       "\x12\x80\x80\xfc\xff\x07\x78\x12\x80\x80\xfc\xff\x07\x78"s},
  };
  for (const LyingCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const EntryPoint& entry : unbounded) {
      SCOPED_TRACE(entry.name);
      vantor_wifi_testing::AllocationScope scope;
      wifi::FirmwareConfigInfo record;
      EXPECT_FALSE(entry.parse(&record, c.bytes));
      EXPECT_LE(scope.Bytes(),
                AllocationBound(c.bytes.size()) + entry.stream_buffer);
      // What Clear() keeps for the next parse.
      EXPECT_LE(record.config_name().capacity(), AllocationBound(0));
      for (const wifi::ConfigFile& file : record.config_files()) {
        EXPECT_LE(file.content().capacity(), AllocationBound(0));
      }
    }
  }
}

// The reproducer itself: a few kilobytes, not megabytes.
TEST(FuzzRegressionsTest, LyingContentInLyingFileAllocatesLittle) {
  for (const EntryPoint& entry : EntryPoints()) {
    SCOPED_TRACE(entry.name);
    vantor_wifi_testing::AllocationScope scope;
    wifi::FirmwareConfigInfo record;
    EXPECT_FALSE(entry.parse(&record, kLyingContentInLyingFile));
    EXPECT_LE(scope.Bytes(), 16384u + entry.stream_buffer);
    ASSERT_EQ(record.config_files_size(), 1);  // kept, as after any failure
  }
  // A flat parse refuses the content's length before reading it.
  wifi::FirmwareConfigInfo record;
  EXPECT_FALSE(
      record.ParseFromArray(kLyingContentInLyingFile.data(),
                            static_cast<int>(kLyingContentInLyingFile.size())));
  EXPECT_FALSE(record.config_files(0).has_content());
}

// What the process maps now, in bytes; 0 when /proc cannot tell.
uint64_t MappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  return read ? pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Under an address-space limit 32 MiB above what the process maps, the
// reproducer through every entry point returns false: nothing a parse
// reserves comes near the limit, so none throws std::bad_alloc. The parses
// run in a child process, which the limit then cannot outlive.
TEST(FuzzRegressionsTest, ReproducerFailsUnderAnAddressSpaceLimit) {
  if (!vantor_wifi_testing::AllocationsAreCounted()) {
    GTEST_SKIP() << "the allocator is not the process's own here";
  }
  if (MappedBytes() == 0) GTEST_SKIP() << "no /proc/self/statm";
  constexpr uint64_t kHeadroom = 32u << 20;
  enum Exit { kAllRefused, kNoLimit, kAccepted, kThrew };
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const rlimit limit{MappedBytes() + kHeadroom, MappedBytes() + kHeadroom};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kNoLimit);
    for (const EntryPoint& entry : EntryPoints()) {
      try {
        wifi::FirmwareConfigInfo record;
        if (entry.parse(&record, kLyingContentInLyingFile)) _exit(kAccepted);
      } catch (...) {
        _exit(kThrew);
      }
    }
    _exit(kAllRefused);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status))
      << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kAllRefused);
}

// A record that ends early, on a key of 0 or an end-group key, with more
// input after it. The bounded forms refuse that from one chunk; from many,
// protobuf 21.12 would first back the stream up over all it read ahead,
// past the last chunk, and the runtime's streams abort on that (a CHECK in
// ArrayInputStream and CopyingInputStreamAdaptor::BackUp). The records fail
// such a parse themselves, so the bounded forms return false at every
// position of the key and every chunking, the 8 KiB reads of an istream
// included. The coded-stream form still stops at the key and succeeds, with
// the key as its last tag.
template <typename T>
void ExpectEarlyEndRefusedWhenBounded(const std::string& valid) {
  using Bounded = bool (pb::MessageLite::*)(pb::io::ZeroCopyInputStream*, int);
  const std::vector<std::pair<const char*, Bounded>> bounded = {
      {"ParseFromBoundedZeroCopyStream",
       &pb::MessageLite::ParseFromBoundedZeroCopyStream},
      {"ParsePartialFromBoundedZeroCopyStream",
       &pb::MessageLite::ParsePartialFromBoundedZeroCopyStream},
      {"MergeFromBoundedZeroCopyStream",
       &pb::MessageLite::MergeFromBoundedZeroCopyStream},
      {"MergePartialFromBoundedZeroCopyStream",
       &pb::MessageLite::MergePartialFromBoundedZeroCopyStream},
  };
  const std::string end_keys[] = {"\x00"s, "\x7c"s,  // EGROUP 15
                                  "\x84\x01"s};      // EGROUP 16, two bytes
  for (const std::string& end_key : end_keys) {
    // Before the key, unknown varints of field 15, then a long unknown LEN
    // field that puts the key near the end of an 8 KiB read; after it, more
    // than a chunk of further fields.
    for (const size_t lead : {size_t{0}, size_t{1}, size_t{8100}}) {
      for (int pairs = 0; pairs <= 12; ++pairs) {
        std::string before = Repeat(pairs, "\x78\x01"s);
        if (lead > 0)
          before.insert(0, KeyedField('\x7a', std::string(lead, 'u')));
        std::string bytes = before;
        bytes += end_key;
        bytes += Repeat(40, "\x78\x02"s);  // never read
        bytes += std::string(9000, '\0');
        SCOPED_TRACE(std::to_string(end_key.size()) + "-byte key after " +
                     std::to_string(before.size()) + " bytes");
        for (int block : {1, 2, 3, 7, 15, 16, 17, 64, 8192}) {
          SCOPED_TRACE(block);
          const int size = static_cast<int>(bytes.size());
          for (const auto& [name, parse] : bounded) {
            SCOPED_TRACE(name);
            pb::io::ArrayInputStream in(bytes.data(), size, block);
            T record;
            EXPECT_FALSE((record.*parse)(&in, size));
            ExpectUsableThenParses(&record, valid);
          }
          pb::io::ArrayInputStream blocks(bytes.data(), size, block);
          pb::io::CodedInputStream coded(&blocks);
          T record;
          EXPECT_TRUE(record.MergeFromCodedStream(&coded));
          EXPECT_TRUE(coded.LastTagWas(
              static_cast<uint32_t>(static_cast<uint8_t>(end_key[0])) |
              (end_key.size() > 1 ? 0x80u : 0u)));
          EXPECT_EQ(coded.CurrentPosition(),
                    static_cast<int>(before.size() + end_key.size()));
        }
        std::istringstream file(bytes);
        pb::io::IstreamInputStream in(&file);
        T record;
        EXPECT_FALSE(record.ParseFromBoundedZeroCopyStream(
            &in, static_cast<int>(bytes.size())));
      }
    }
  }
}

TEST(FuzzRegressionsTest, BoundedParseRefusesAnEarlyEndInAnyChunking) {
  ExpectEarlyEndRefusedWhenBounded<wifi::FirmwareConfigInfo>(kValidInfo);
  ExpectEarlyEndRefusedWhenBounded<wifi::FirmwareVersionList>(kValidList);
  ExpectEarlyEndRefusedWhenBounded<wifi::ConfigFile>(kValidFile);
}

// A bound the records cannot tell from no bound at all. The unbounded stream
// forms start their context INT_MAX bytes from its limit (less at most the
// slop bytes of a short first chunk), and a bounded form given a bound that
// close to INT_MAX starts it the same distance away; nothing public tells the
// two apart. The records let such a record end on a key of 0, which the
// coded-stream forms need, and 21.12's bounded form then backs the stream up
// over all it read ahead, past its last chunk: the stream's CHECK fails,
// which throws libprotobuf's FatalException, and uncaught that ends the
// process. The header and the README's Hostile input say so: pass the input's
// size, or use the unbounded form for no limit. One byte further from
// INT_MAX, the bounded form refuses the early end as from any bound.
TEST(FuzzRegressionsDeathTest, BoundedParseAtNearlyIntMaxAbortsOnAnEarlyEnd) {
  const std::string bytes =
      KeyedField('\x12', std::string(30, 'n')) +  // config_name, 30 bytes
      std::string(10, '\0');                      // key 0, then more
  constexpr int kLastTellable = INT_MAX - 17;
  const auto through_istream = [&bytes](int bound) noexcept {
    std::istringstream file(bytes);
    pb::io::IstreamInputStream in(&file);
    wifi::FirmwareConfigInfo record;
    return record.ParseFromBoundedZeroCopyStream(&in, bound);
  };
  const auto in_8_byte_blocks = [&bytes](int bound) noexcept {
    pb::io::ArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()),
                                8);
    wifi::FirmwareConfigInfo record;
    return record.ParseFromBoundedZeroCopyStream(&in, bound);
  };
  EXPECT_FALSE(through_istream(kLastTellable));
  EXPECT_FALSE(in_8_byte_blocks(kLastTellable));
  EXPECT_DEATH(through_istream(INT_MAX),
               "BackUp\\(\\) can only be called after Next\\(\\)");
  EXPECT_DEATH(in_8_byte_blocks(kLastTellable + 1),
               "BackUp\\(\\) can only be called after a successful Next");
}

}  // namespace
