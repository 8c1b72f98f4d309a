// Helpers shared by the record tests: byte strings from literals, parsing
// through streams that hand out tiny chunks, writing through streams with
// tiny blocks or a nearly full buffer, a truncation sweep, and the typed-test
// modes that run one test body on heap records and on arena records.
//
// Everything here goes through the runtime's public entry points
// (MessageLite::Parse*/Merge*/Serialize*), so a helper exercises the records
// exactly as callers reach them. Nothing here knows a record class: the
// helpers take any MessageLite, or a record type as a template argument.
#ifndef VANTOR_WIFI_TESTS_TESTING_WIRE_VECTORS_H_
#define VANTOR_WIFI_TESTS_TESTING_WIRE_VECTORS_H_

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/alloc_counter.h"

namespace vantor_wifi_testing {

// ------------------------------------------------------------- bytes ----

// The bytes of a string literal, embedded NULs included, without the
// terminating NUL: Bytes("\x12\x00") has size 2. Split a literal where a hex
// escape would swallow the next character: Bytes("\x0a\x01" "a").
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// "0a 01 61": readable failure messages for byte strings.
inline std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 0xf];
  }
  return out;
}

// Expects two byte strings to be equal and prints both in hex otherwise.
#define VANTOR_EXPECT_BYTES_EQ(actual, expected) \
  EXPECT_EQ(::vantor_wifi_testing::Hex(actual),  \
            ::vantor_wifi_testing::Hex(expected))

// ----------------------------------------------------------- parsing ----

// Clears `record` and parses `bytes` into it through an ArrayInputStream that
// hands out `chunk` bytes per Next() call, so that every field, key and
// length crosses buffer boundaries. Same acceptance rules as
// ParseFromString: the input must end exactly at its end.
inline bool ParseInChunks(google::protobuf::MessageLite* record,
                          const std::string& bytes, int chunk = 1) {
  google::protobuf::io::ArrayInputStream input(
      bytes.data(), static_cast<int>(bytes.size()), chunk);
  return record->ParseFromZeroCopyStream(&input);
}

// As ParseInChunks, but merges into what `record` holds (no Clear first).
inline bool MergeInChunks(google::protobuf::MessageLite* record,
                          const std::string& bytes, int chunk = 1) {
  google::protobuf::io::ArrayInputStream input(
      bytes.data(), static_cast<int>(bytes.size()), chunk);
  return record->MergeFromBoundedZeroCopyStream(&input,
                                                static_cast<int>(bytes.size()));
}

// ----------------------------------------------------------- writing ----

// Writes `record` through an ArrayOutputStream whose Next() hands out
// `block` bytes at a time (the runtime's stream then works in its own patch
// buffer). Returns the bytes written; a failed write is a test failure.
inline std::string SerializeInBlocks(
    const google::protobuf::MessageLite& record, int block) {
  std::string buffer(record.ByteSizeLong() + 1, '\xee');
  google::protobuf::io::ArrayOutputStream output(
      &buffer[0], static_cast<int>(buffer.size()), block);
  EXPECT_TRUE(record.SerializeToZeroCopyStream(&output));
  buffer.resize(static_cast<std::size_t>(output.ByteCount()));
  return buffer;
}

// Writes `prefix` filler bytes and then `record` into one CodedOutputStream
// over an ArrayOutputStream with blocks of `block` bytes, and returns what
// follows the filler. Sweeping `prefix` over a block's length places every
// field at every distance from the end of the stream's buffer, so both the
// in-buffer path and the runtime's fallback writers are taken.
inline std::string SerializeAfter(const google::protobuf::MessageLite& record,
                                  std::size_t prefix, int block) {
  const std::size_t size = record.ByteSizeLong();
  std::string buffer(prefix + size + 1, '\xee');
  std::size_t written = 0;
  {
    google::protobuf::io::ArrayOutputStream output(
        &buffer[0], static_cast<int>(buffer.size()), block);
    google::protobuf::io::CodedOutputStream coded(&output);
    const std::string filler(prefix, '\x55');
    coded.WriteRaw(filler.data(), static_cast<int>(filler.size()));
    record.SerializeWithCachedSizes(&coded);
    coded.Trim();
    EXPECT_FALSE(coded.HadError());
    written = static_cast<std::size_t>(coded.ByteCount());
  }
  EXPECT_EQ(written, prefix + size);
  EXPECT_EQ(buffer.substr(0, prefix), std::string(prefix, '\x55'));
  return buffer.substr(prefix, written - prefix);
}

// --------------------------------------------------- state after failure ----

// Checks that `record` accepts every operation and is self-consistent:
// ByteSizeLong matches what SerializeToString writes, writing in one-byte
// blocks gives the same bytes, a copy writes them too, and Clear leaves an
// empty record. Use it after a failed parse: the record may then hold part
// of the input (unknown-field bytes may end inside a group, so the bytes
// need not parse again), but every operation must still work.
template <typename T>
void ExpectUsable(T* record) {
  std::string bytes;
  ASSERT_TRUE(record->SerializeToString(&bytes));
  EXPECT_EQ(record->ByteSizeLong(), bytes.size());
  EXPECT_EQ(Hex(SerializeInBlocks(*record, 1)), Hex(bytes));
  const T copy(*record);
  EXPECT_EQ(Hex(copy.SerializeAsString()), Hex(bytes));
  record->Clear();
  EXPECT_EQ(record->ByteSizeLong(), 0u);
  EXPECT_EQ(record->SerializeAsString(), "");
}

// Parses every proper prefix of the valid encoding `bytes` into a T, flat and
// in one-byte chunks, and returns the prefix lengths that parsed. For each
// prefix the two verdicts must agree, a prefix that parses must re-encode the
// same either way, and the record must stay usable whatever the verdict. A
// test compares the result with the field boundaries of `bytes`: exactly the
// prefixes that end between two fields are valid encodings themselves.
// `arena` may be null (heap records).
template <typename T>
std::vector<std::size_t> CutsThatParse(
    const std::string& bytes, google::protobuf::Arena* arena = nullptr) {
  std::vector<std::size_t> parsed;
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + Hex(bytes));
    const std::string prefix = bytes.substr(0, length);
    T* flat = google::protobuf::Arena::CreateMessage<T>(arena);
    T* chunked = google::protobuf::Arena::CreateMessage<T>(arena);
    const bool flat_ok = flat->ParseFromString(prefix);
    const bool chunked_ok = ParseInChunks(chunked, prefix);
    EXPECT_EQ(flat_ok, chunked_ok);
    if (flat_ok && chunked_ok) {
      parsed.push_back(length);
      EXPECT_EQ(Hex(flat->SerializeAsString()),
                Hex(chunked->SerializeAsString()));
    }
    ExpectUsable(flat);
    ExpectUsable(chunked);
    if (arena == nullptr) {
      delete flat;
      delete chunked;
    }
  }
  return parsed;
}

// ------------------------------------------------------ arena blocks ----

// Arena blocks taken from and returned to the system by arenas that use
// CountingArenaOptions. The block functions call malloc/free directly, so
// these blocks are not seen by the counting operator new: a test can then
// tell the arena's own blocks from heap memory that a record takes besides.
inline std::atomic<std::uint64_t> arena_blocks_allocated{0};
inline std::atomic<std::uint64_t> arena_blocks_freed{0};

inline void* CountingBlockAlloc(std::size_t size) {
  arena_blocks_allocated.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
inline void CountingBlockDealloc(void* block, std::size_t) {
  arena_blocks_freed.fetch_add(1, std::memory_order_relaxed);
  std::free(block);
}

// Options for an arena whose blocks are counted as above; with
// `initial_block`, the arena starts in that caller-owned memory and takes no
// block at all until it is used up.
inline google::protobuf::ArenaOptions CountingArenaOptions(
    char* initial_block = nullptr, std::size_t initial_block_size = 0) {
  google::protobuf::ArenaOptions options;
  options.initial_block = initial_block;
  options.initial_block_size = initial_block_size;
  options.block_alloc = &CountingBlockAlloc;
  options.block_dealloc = &CountingBlockDealloc;
  return options;
}

// The capacity of an empty std::string: strings up to this length keep their
// bytes inside the string object (so inside the arena for an arena string),
// longer ones take a heap buffer of their own.
inline std::size_t InlineStringCapacity() { return std::string().capacity(); }

// Whether the counting operator new of tests/testing/alloc_counter.cc sees
// allocations at all. Under valgrind it does not (valgrind routes every
// operator new to its own allocator), so an assertion that a count is
// nonzero must be guarded by this; zero counts hold trivially there.
inline bool AllocationsAreCounted() {
  const std::uint64_t before = AllocationCount();
  void* volatile probe = ::operator new(1);
  ::operator delete(probe);
  return AllocationCount() != before;
}

// ------------------------------------------------ heap / arena modes ----

// Typed-test parameters: run one test body on heap records and on arena
// records.
//
//   template <typename Mode>
//   class FooTest : public RecordModeTest<Mode> {};
//   TYPED_TEST_SUITE(FooTest, RecordModes, RecordModeNames);
//   TYPED_TEST(FooTest, Bar) {
//     auto* r = this->template Make<Foo>();
//     ...
//   }
//
// In arena mode the arena starts in a 64 KiB initial block with counted
// block functions, so AllocationScope in a test counts only heap memory that
// a record takes outside the arena (character buffers of long strings).
struct HeapMode {
  static constexpr bool kArena = false;
};
struct ArenaMode {
  static constexpr bool kArena = true;
};
using RecordModes = ::testing::Types<HeapMode, ArenaMode>;
struct RecordModeNames {
  template <typename Mode>
  static std::string GetName(int) {
    return Mode::kArena ? "Arena" : "Heap";
  }
};

template <typename Mode>
class RecordModeTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kInitialBlockSize = 64 * 1024;

  RecordModeTest()
      : block_(new char[kInitialBlockSize]),
        arena_(CountingArenaOptions(block_.get(), kInitialBlockSize)) {}

  static constexpr bool OnArena() { return Mode::kArena; }

  // The arena that records of this mode live in: null in heap mode.
  google::protobuf::Arena* arena() { return Mode::kArena ? &arena_ : nullptr; }

  // A new empty record of this mode, owned by the fixture (the arena, or a
  // list of heap records deleted with the fixture).
  template <typename T>
  T* Make() {
    T* record = google::protobuf::Arena::CreateMessage<T>(arena());
    if (!Mode::kArena) heap_.emplace_back(record);
    return record;
  }

 private:
  std::unique_ptr<char[]> block_;
  google::protobuf::Arena arena_;
  std::vector<std::unique_ptr<google::protobuf::MessageLite>> heap_;
};

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_WIRE_VECTORS_H_
