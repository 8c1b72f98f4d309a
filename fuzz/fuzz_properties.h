// SPDX-License-Identifier: BSD-3-Clause
// Properties that every fuzz target checks on its record class.
//
// The bytes are parsed into a heap record, an arena record, a record that
// owns its arena and was cleared after holding other content, heap records
// fed through the bounded and the unbounded stream forms in blocks of a
// size the input picks, and a heap record read through a coded stream over
// the flat bytes. The heap record's encoding is
// the reference; every other operation (reparse, copy construction, CopyFrom,
// Swap within and across arenas, MergeFrom, merging the parses of two halves)
// must give exactly the same bytes. A failed parse must leave every record
// usable: sized, written, copied and cleared without a sanitizer report.
//
// A broken property aborts, which libFuzzer records as a crash together with
// the input that caused it.
#ifndef VANTOR_WIFI_FUZZ_FUZZ_PROPERTIES_H_
#define VANTOR_WIFI_FUZZ_FUZZ_PROPERTIES_H_

#include <google/protobuf/arena.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wifi_firmware_config_info.pb.h"

namespace vantor_wifi_fuzz {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

// Larger inputs add no new paths (the parser sees the same fields again) and
// only slow each run down.
constexpr size_t kMaxInputSize = size_t{64} * 1024;

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// What a parse into a fresh record may leave, whether it succeeded or not:
// absent fields read as their defaults, and an enumeration field holds a
// valid value (an out-of-range one belongs in the unknown-field bytes).
inline void CheckContent(const wifi::FirmwareVersionList&) {}

inline void CheckContent(const wifi::ConfigFile& file) {
  Require(file.has_name() || file.name().empty(), "absent name is empty");
  Require(file.has_content() || file.content().empty(),
          "absent content is empty");
}

inline void CheckContent(const wifi::FirmwareConfigInfo& info) {
  Require(wifi::FirmwareConfigInfo_ReleaseType_IsValid(info.release_type()),
          "release_type holds a valid value");
  Require(
      wifi::FirmwareConfigInfo_EnablingMethod_IsValid(info.enabling_method()),
      "enabling_method holds a valid value");
  Require(info.has_config_version() || info.config_version() == 0,
          "absent config_version is 0");
  Require(info.has_release_type() || info.release_type() == 0,
          "absent release_type is PRODUCT");
  Require(info.has_enabling_method() || info.enabling_method() == 0,
          "absent enabling_method is UNSPECIFIED");
  Require(info.has_config_name() || info.config_name().empty(),
          "absent config_name is empty");
  Require(info.has_vendor_firmware_versions() ||
              &info.vendor_firmware_versions() ==
                  &wifi::FirmwareVersionList::default_instance(),
          "absent version list reads as the default instance");
  for (const wifi::ConfigFile& file : info.config_files()) CheckContent(file);
}

// Writes through a growing string so that an encoding longer than
// ByteSizeLong promised cannot overrun a buffer; the lengths are compared
// afterwards. The runtime's flat-array writer must agree byte for byte.
template <typename T>
std::string Write(const T& record) {
  const size_t size = record.ByteSizeLong();
  std::string out;
  {
    pb::io::StringOutputStream stream(&out);
    pb::io::CodedOutputStream coded(&stream);
    record.SerializeWithCachedSizes(&coded);
    Require(!coded.HadError(), "writing to a string stream succeeds");
  }
  Require(out.size() == size, "ByteSizeLong equals the bytes written");
  Require(record.SerializeAsString() == out,
          "the flat writer gives the stream writer's bytes");
  return out;
}

// Writes into an output stream that hands out `block` bytes at a time, so
// every field crosses buffer edges and the writer's fallbacks run.
template <typename T>
std::string WriteInBlocks(const T& record, int block) {
  const size_t size = record.ByteSizeLong();
  std::string out(size, '\0');
  pb::io::ArrayOutputStream stream(&out[0], static_cast<int>(size), block);
  {
    pb::io::CodedOutputStream coded(&stream);
    record.SerializeWithCachedSizes(&coded);
    Require(!coded.HadError(), "the encoding fits its ByteSizeLong");
  }
  Require(static_cast<size_t>(stream.ByteCount()) == size,
          "a block-wise write fills exactly ByteSizeLong bytes");
  return out;
}

// The stream forms, over the runtime's own stream, which aborts when backed
// up past its last block: the bounded form, which knows the total (and
// backs the stream up when a record ends early), and the unbounded one,
// which cannot know where the input ends and so must grow a string whose
// length lies only as its bytes arrive; the run's malloc limit tests both.
inline bool ParseInBlocks(pb::MessageLite* record, const uint8_t* data,
                          size_t size, int block) {
  pb::io::ArrayInputStream stream(data, static_cast<int>(size), block);
  return record->ParseFromBoundedZeroCopyStream(&stream,
                                                static_cast<int>(size));
}
inline bool ParseFromStream(pb::MessageLite* record, const uint8_t* data,
                            size_t size, int block) {
  pb::io::ArrayInputStream stream(data, static_cast<int>(size), block);
  return record->ParseFromZeroCopyStream(&stream);
}

// The coded-stream form over the flat bytes. It stops at a key of 0 or an
// end-group key and reports success, so the caller's check that it read
// everything is part of the form.
inline bool ParseFromCodedArray(pb::MessageLite* record, const uint8_t* data,
                                size_t size) {
  pb::io::CodedInputStream input(data, static_cast<int>(size));
  return record->ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
}

// Offsets between top-level fields, found by the runtime's own field skipper
// rather than by the parser under test. Stops at the first field the skipper
// cannot read.
inline std::vector<size_t> FieldBoundaries(const uint8_t* data, size_t size) {
  std::vector<size_t> offsets;
  pb::io::CodedInputStream input(data, static_cast<int>(size));
  while (true) {
    const uint32_t tag = input.ReadTag();
    if (tag == 0) break;
    if (!pb::internal::WireFormatLite::SkipField(&input, tag)) break;
    const size_t offset = static_cast<size_t>(input.CurrentPosition());
    if (offset >= size) break;
    offsets.push_back(offset);
  }
  return offsets;
}

// Parsing x and merging the parse of y gives what parsing x + y gives, for a
// few splits at field boundaries (first, middle, last).
template <typename T>
void CheckMergeByConcatenation(const uint8_t* data, size_t size,
                               const std::string& whole) {
  const std::vector<size_t> offsets = FieldBoundaries(data, size);
  if (offsets.empty()) return;
  const size_t picks[] = {offsets.front(), offsets[offsets.size() / 2],
                          offsets.back()};
  for (size_t split : picks) {
    T x;
    T y;
    Require(x.ParseFromArray(data, static_cast<int>(split)),
            "the fields before a boundary parse on their own");
    Require(y.ParseFromArray(data + split, static_cast<int>(size - split)),
            "the fields after a boundary parse on their own");
    x.MergeFrom(y);
    Require(Write(x) == whole, "parse(x) merged with parse(y) == parse(x+y)");
  }
}

template <typename T>
void CheckParsed(T& heap, T& in_arena, pb::Arena& arena, const T& other,
                 const uint8_t* data, size_t size, int block,
                 const std::string& h) {
  T back;
  Require(back.ParseFromString(h), "written bytes parse back");
  Require(Write(back) == h, "reparsed bytes write identically");
  Require(WriteInBlocks(heap, block) == h, "block-wise write agrees");

  {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): under test
    T copy(in_arena);
    Require(Write(copy) == h, "copy construction from an arena record");
  }
  {
    T target(other);
    target.CopyFrom(in_arena);
    Require(Write(target) == h, "CopyFrom into a heap record with content");
    T* arena_target = pb::Arena::CreateMessage<T>(&arena);
    arena_target->CopyFrom(other);
    arena_target->CopyFrom(heap);
    Require(Write(*arena_target) == h,
            "CopyFrom into an arena record with content");
  }
  {
    T empty;
    empty.MergeFrom(in_arena);
    Require(Write(empty) == h, "MergeFrom into an empty heap record");
    T* arena_empty = pb::Arena::CreateMessage<T>(&arena);
    static_cast<pb::MessageLite*>(arena_empty)->CheckTypeAndMergeFrom(heap);
    Require(Write(*arena_empty) == h,
            "CheckTypeAndMergeFrom into an empty arena record");
  }
  {
    const std::string other_bytes = Write(other);
    // Different arenas: the runtime swaps by copying.
    pb::Arena other_arena;
    T* elsewhere = pb::Arena::CreateMessage<T>(&other_arena);
    elsewhere->CopyFrom(other);
    elsewhere->Swap(&in_arena);
    Require(Write(*elsewhere) == h, "Swap across arenas, one way");
    Require(Write(in_arena) == other_bytes, "Swap across arenas, other way");
    // Same arena: the records exchange their parts.
    T* neighbour = pb::Arena::CreateMessage<T>(&arena);
    neighbour->Swap(&in_arena);
    Require(Write(*neighbour) == other_bytes, "Swap within an arena");
    // Heap with heap.
    T swapped(other);
    swapped.Swap(&heap);
    Require(Write(swapped) == h && Write(heap) == other_bytes,
            "Swap of two heap records");
    swapped.Swap(&heap);
  }
  CheckMergeByConcatenation<T>(data, size, h);
}

template <typename T>
void CheckFailed(T& heap, T& in_arena, T& reused, T& in_blocks, T& streamed,
                 T& coded) {
  // The records hold part of the input. Writing it need not give bytes that
  // parse again (a kept field may be cut short), but it must not fault, and
  // every kind of record must hold the same part.
  const std::string h = Write(heap);
  Require(Write(in_arena) == h, "arena record fails like the heap record");
  Require(Write(reused) == h, "reused record fails like the heap record");
  {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): under test
    T copy(heap);
    Require(Write(copy) == h, "copy of a failed record");
    T back;
    back.ParseFromString(h);
  }
  // A stream parse may stop at another point of a cut field, so its part is
  // only required to be usable.
  Write(in_blocks);
  Write(streamed);
  Write(coded);
  for (T* record : {&heap, &in_arena, &reused, &in_blocks, &streamed, &coded}) {
    record->Clear();
    Require(record->ByteSizeLong() == 0 && Write(*record).empty(),
            "a failed record clears to empty");
    Require(record->ParseFromString(std::string()),
            "a cleared failed record parses again");
  }
}

// Runs every property on `data` for record class T. `other` is a record with
// content in every field, used where a destination must start non-empty.
// Returns whether the bytes parsed, so that a target can add properties of
// its own class.
template <typename T>
bool CheckRecord(const uint8_t* data, size_t size, const T& other) {
  if (size > kMaxInputSize) return false;
  const int isize = static_cast<int>(size);
  // The last byte picks the stream block size, so a shrinking input keeps
  // it and a growing one varies it.
  const int block = size == 0 ? 1 : 1 + data[size - 1] % 16;

  T heap;
  const bool ok = heap.ParseFromArray(data, isize);
  CheckContent(heap);

  pb::Arena arena;
  T* in_arena = pb::Arena::CreateMessage<T>(&arena);
  Require(in_arena->ParseFromArray(data, isize) == ok,
          "arena and heap records agree on success");

  T reused(new pb::Arena(), /*owns_arena=*/true);
  reused.CopyFrom(other);
  reused.Clear();
  Require(reused.MergeFromString(
              std::string(reinterpret_cast<const char*>(data), size)) == ok,
          "a cleared record agrees on success");

  T in_blocks;
  Require(ParseInBlocks(&in_blocks, data, size, block) == ok,
          "stream and flat parses agree on success");
  // The first byte picks the unbounded stream's block size, up to 256.
  const int stream_block = size == 0 ? 1 : 1 + data[0];
  T streamed;
  Require(ParseFromStream(&streamed, data, size, stream_block) == ok,
          "unbounded stream and flat parses agree on success");
  T coded;
  Require(ParseFromCodedArray(&coded, data, size) == ok,
          "coded-stream and flat parses agree on success");

  if (!ok) {
    CheckFailed(heap, *in_arena, reused, in_blocks, streamed, coded);
    return false;
  }
  const std::string h = Write(heap);
  Require(Write(*in_arena) == h, "arena record writes the heap bytes");
  Require(Write(reused) == h, "cleared record writes the heap bytes");
  Require(Write(in_blocks) == h, "stream parse writes the heap bytes");
  Require(Write(streamed) == h, "unbounded stream parse writes the heap bytes");
  Require(Write(coded) == h, "coded-stream parse writes the heap bytes");
  CheckParsed(heap, *in_arena, arena, other, data, size, block, h);
  return true;
}

}  // namespace vantor_wifi_fuzz

#endif  // VANTOR_WIFI_FUZZ_FUZZ_PROPERTIES_H_
