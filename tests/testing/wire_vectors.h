// SPDX-License-Identifier: BSD-3-Clause
// Helpers shared by the record tests: byte strings from literals and a
// small encoder for varints and length-delimited fields, parsing through
// streams that hand out tiny chunks, writing through streams with tiny blocks
// or a nearly full buffer, the end-key and truncation checks, and the
// typed-test modes that run one test body on heap records and on arena
// records.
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
#include <initializer_list>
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
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);  // the byte's value
    if (!out.empty()) out += ' ';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
  }
  return out;
}

// Expects two byte strings to be equal and prints both in hex otherwise.
#define VANTOR_EXPECT_BYTES_EQ(actual, expected) \
  EXPECT_EQ(::vantor_wifi_testing::Hex(actual),  \
            ::vantor_wifi_testing::Hex(expected))

// ---------------------------------------------------------- encoding ----

// The base-128 varint of `v`, low seven bits first. Written here rather than
// taken from the runtime, so that expected encodings do not come from the
// code under test.
inline std::string Varint(std::uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
  return out;
}

// Field `field` with wire type LEN: key, varint length, payload.
inline std::string LenField(int field, const std::string& payload) {
  return Varint((static_cast<std::uint64_t>(field) << 3) | 2) +
         Varint(payload.size()) + payload;
}

// A LEN field under the one-byte key `key`, written as the annotated vectors
// write keys ('\x32' is field 6, LEN): key, varint length, payload. With
// `claimed`, the length says that many bytes whatever `payload` holds, so a
// vector can lie about its length.
inline std::string KeyedField(char key, std::uint64_t claimed,
                              const std::string& payload) {
  return std::string(1, key) + Varint(claimed) + payload;
}
inline std::string KeyedField(char key, const std::string& payload) {
  return KeyedField(key, payload.size(), payload);
}

// `part` written `n` times over: runs of fields, keys or group markers.
inline std::string Repeat(int n, const std::string& part) {
  std::string out;
  for (int i = 0; i < n; ++i) out += part;
  return out;
}

// The runtime's shared empty string, which an unset string field points to.
inline const std::string& SharedEmptyString() {
  return google::protobuf::internal::GetEmptyStringAlreadyInited();
}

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

// The chunk sizes ForEachParse reads through: single bytes, and sizes
// around the parser's 16 slop bytes, so that chunks end at every kind of
// place.
inline constexpr int kParseChunks[] = {1, 7, 16, 17};

// Parses `bytes` into a fresh record from `make` (a callable returning a
// record pointer) flat, then through chunks of each kParseChunks size, and
// calls `check` on each parsed record under a trace that names the way. A
// refused parse is a fatal failure: call this under ASSERT_NO_FATAL_FAILURE
// to end the test there.
template <typename Make, typename Check>
void ForEachParse(const std::string& bytes, Make make, Check check) {
  {
    SCOPED_TRACE("flat");
    auto* flat = make();
    ASSERT_TRUE(flat->ParseFromString(bytes));
    check(*flat);
  }
  for (int chunk : kParseChunks) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    auto* chunked = make();
    ASSERT_TRUE(ParseInChunks(chunked, bytes, chunk));
    check(*chunked);
  }
}

// Merges `bytes` into `record` through a CodedInputStream that holds them
// all, and expects the record to end at an end key as a group does: the
// merge succeeds, `last_tag` (an end-group key, or 0) is the stream's last
// tag, the stream does not count the message as consumed, and exactly
// `consumed` bytes are read, the key included.
inline void ExpectStopsAtEndKey(google::protobuf::MessageLite* record,
                                const std::string& bytes,
                                std::uint32_t last_tag, int consumed) {
  google::protobuf::io::CodedInputStream input(
      reinterpret_cast<const std::uint8_t*>(bytes.data()),
      static_cast<int>(bytes.size()));
  ASSERT_TRUE(record->MergeFromCodedStream(&input));
  EXPECT_TRUE(input.LastTagWas(last_tag));
  EXPECT_FALSE(input.ConsumedEntireMessage());
  EXPECT_EQ(input.CurrentPosition(), consumed);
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

// Expects `record` to write exactly `expected` whichever path the writer
// takes: ByteSizeLong and SerializeAsString, output blocks of each size in
// `blocks`, and every filler length from 0 to 64 + 17 ahead of it in 64-byte
// blocks, which puts each field at every distance from a buffer's end.
inline void ExpectWritesEverywhere(const google::protobuf::MessageLite& record,
                                   const std::string& expected,
                                   std::initializer_list<int> blocks) {
  EXPECT_EQ(record.ByteSizeLong(), expected.size());
  VANTOR_EXPECT_BYTES_EQ(record.SerializeAsString(), expected);
  for (int block : blocks) {
    SCOPED_TRACE("block " + std::to_string(block));
    VANTOR_EXPECT_BYTES_EQ(SerializeInBlocks(record, block), expected);
  }
  for (std::size_t prefix = 0; prefix <= 64 + 17; ++prefix) {
    SCOPED_TRACE("prefix " + std::to_string(prefix));
    VANTOR_EXPECT_BYTES_EQ(SerializeAfter(record, prefix, 64), expected);
  }
}

// Expects a parsed `record` to hold `unknown` as its unknown-field bytes and
// to write exactly `encoding`: ByteSizeLong and the cached size it leaves
// match, and so do the bytes written flat and in one-byte blocks.
template <typename T>
void ExpectReencodes(const T& record, const std::string& unknown,
                     const std::string& encoding) {
  VANTOR_EXPECT_BYTES_EQ(record.unknown_fields(), unknown);
  EXPECT_EQ(record.ByteSizeLong(), encoding.size());
  EXPECT_EQ(record.GetCachedSize(), static_cast<int>(encoding.size()));
  VANTOR_EXPECT_BYTES_EQ(record.SerializeAsString(), encoding);
  VANTOR_EXPECT_BYTES_EQ(SerializeInBlocks(record, 1), encoding);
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

// Expects records from `make` to refuse `bytes`, flat and in one-byte
// chunks, and to stay usable after (ExpectUsable). Returns the flat record,
// cleared by that check, so that the test can parse into it again.
template <typename Make>
auto ExpectRefused(const std::string& bytes, Make make) {
  auto* flat = make();
  auto* chunked = make();
  EXPECT_FALSE(flat->ParseFromString(bytes)) << "flat";
  EXPECT_FALSE(ParseInChunks(chunked, bytes)) << "in one-byte chunks";
  ExpectUsable(flat);
  ExpectUsable(chunked);
  return flat;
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

// ------------------------------------------------ swap and ownership ----

// Swaps `a` and `b`, two records of one arena (or both on the heap), and
// expects the swap to take no memory and to leave each record the cached
// size it had: the size belongs to the object, not to what it holds.
template <typename T>
void SwapWithoutAllocating(T* a, T* b) {
  const std::size_t a_size = a->ByteSizeLong();
  const std::size_t b_size = b->ByteSizeLong();
  {
    AllocationScope scope;
    a->Swap(b);
    EXPECT_EQ(scope.Count(), 0u);
  }
  EXPECT_EQ(a->GetCachedSize(), static_cast<int>(a_size));
  EXPECT_EQ(b->GetCachedSize(), static_cast<int>(b_size));
}

// Makes a T that owns a new counting arena and hands it to `fill`, which
// gives the record parts from that arena. Expects the arena to have taken
// at least one block and freed none while the record lives, and deleting
// the record to free every block the arena took.
template <typename T, typename Fill>
void ExpectOwnedArenaGoesWithRecord(Fill fill) {
  const std::uint64_t allocated_before = arena_blocks_allocated.load();
  const std::uint64_t freed_before = arena_blocks_freed.load();
  auto* arena = new google::protobuf::Arena(CountingArenaOptions());
  auto* record = new T(arena, /*owns_arena=*/true);
  EXPECT_EQ(record->GetArena(), arena);
  fill(record);
  EXPECT_GT(arena->SpaceUsed(), 0u);
  const std::uint64_t blocks = arena_blocks_allocated.load() - allocated_before;
  EXPECT_GE(blocks, 1u);
  EXPECT_EQ(arena_blocks_freed.load(), freed_before);
  delete record;  // deletes the arena last, and every block with it
  EXPECT_EQ(arena_blocks_freed.load() - freed_before, blocks);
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
  static constexpr std::size_t kInitialBlockSize = std::size_t{64} * 1024;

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

  // A new empty record where this mode's records are not: on the heap (owned
  // by the fixture) in arena mode, in `other` in heap mode. For swaps across
  // arenas.
  template <typename T>
  T* MakeElsewhere(google::protobuf::Arena* other) {
    T* record = google::protobuf::Arena::CreateMessage<T>(Mode::kArena ? nullptr
                                                                       : other);
    if (Mode::kArena) heap_.emplace_back(record);
    return record;
  }

 private:
  std::unique_ptr<char[]> block_;
  google::protobuf::Arena arena_;
  std::vector<std::unique_ptr<google::protobuf::MessageLite>> heap_;
};

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_WIRE_VECTORS_H_
