// SPDX-License-Identifier: BSD-3-Clause
// record_util.h: the pieces of parsing, sizing and writing that the three
// record classes share. Internal to the library: everything here is inline
// and file-local to each translation unit, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_RECORD_UTIL_H_
#define VANTOR_WIFI_SRC_RECORD_UTIL_H_

#include <google/protobuf/arenastring.h>
#include <google/protobuf/endian.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/parse_context.h>
#include <google/protobuf/repeated_ptr_field.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace com::vantor::wireless::pellmar::tirel::wifi::record_util {

namespace pb = ::google::protobuf;
using pb::internal::WireFormatLite;

constexpr uint32_t LengthDelimitedTag(int field_number) {
  return WireFormatLite::MakeTag(field_number,
                                 WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
}
constexpr uint32_t VarintTag(int field_number) {
  return WireFormatLite::MakeTag(field_number, WireFormatLite::WIRETYPE_VARINT);
}

// Every key of the schema is a single byte on the wire.
constexpr size_t kTagSize = 1;

// FirmwareVersionList's one field; FirmwareConfigInfo reads and writes its
// nested list in place with the helpers below.
constexpr uint32_t kVersionsTag =
    LengthDelimitedTag(FirmwareVersionList::kVersionsFieldNumber);

// The fast paths below read and write what lies wholly in memory that the
// general code would reach without a refill. A build with
// VANTOR_WIFI_GENERAL_PATH_ONLY leaves every one of them out: the tests build
// such a copy of the records and hold the fast paths to it, input by input.
#ifdef VANTOR_WIFI_GENERAL_PATH_ONLY
inline constexpr bool kFastPaths = false;
#else
inline constexpr bool kFastPaths = true;
#endif

// The one-byte form of a length varint, for the lengths most strings have.
constexpr size_t kMaxOneByteLength = 0x7f;

// The runtime's varint sizes compute the length from the bit length of the
// value, without a loop. int32 and enum values travel sign-extended, so every
// negative one takes 10 bytes (WireFormatLite::Int32Size).
inline size_t Int32FieldSize(int32_t value) {
  return kTagSize + WireFormatLite::Int32Size(value);
}

// Key, length varint (of the low 32 bits) and the bytes. A length below 128
// is one byte: a compare, where the general size takes the bit length.
inline size_t LengthDelimitedFieldSize(size_t length) {
  if (kFastPaths && length <= kMaxOneByteLength) return kTagSize + 1 + length;
  return kTagSize + WireFormatLite::LengthDelimitedSize(length);
}

inline size_t UnknownFieldsSize(const pb::internal::InternalMetadata& meta) {
  return meta.have_unknown_fields()
             ? meta.unknown_fields<std::string>(nullptr).size()
             : 0;
}

// The size of a FirmwareVersionList's encoding. FirmwareConfigInfo computes
// its nested list's size in place with it, FirmwareVersionList its own.
inline size_t VersionListSize(const pb::RepeatedPtrField<std::string>& versions,
                              const pb::internal::InternalMetadata& meta) {
  size_t total = 0;
  for (const std::string& version : versions) {
    total += LengthDelimitedFieldSize(version.size());
  }
  return total + UnknownFieldsSize(meta);
}

// A length-delimited string field, the same bytes as the stream's
// WriteString and WriteStringMaybeAliased. Those send a string of 128 bytes
// or more to an out-of-line call; here its key and length go inline after
// one space test (EnsureSpace guarantees 16 bytes, a key and a length take
// at most 6), then its bytes through WriteRaw, which copies inline when
// they fit the buffer. With kMaybeAliased, WriteRawMaybeAliased keeps the
// runtime's choice for a stream with aliasing on.
template <bool kMaybeAliased>
[[gnu::always_inline]] inline uint8_t* WriteStringField(
    uint32_t tag, const std::string& value, uint8_t* target,
    pb::io::EpsCopyOutputStream* stream) {
  const int field_number =
      static_cast<int>(WireFormatLite::GetTagFieldNumber(tag));
  // Short strings take the stream's own inline path: one test covers the
  // space for key, length and bytes.
  if (!kFastPaths || value.size() <= kMaxOneByteLength) {
    return kMaybeAliased
               ? stream->WriteStringMaybeAliased(field_number, value, target)
               : stream->WriteString(field_number, value, target);
  }
  static_assert(kTagSize == 1, "every key of the schema is one byte");
  target = stream->EnsureSpace(target);
  *target++ = static_cast<uint8_t>(tag);
  const uint32_t size = static_cast<uint32_t>(value.size());
  target = pb::io::CodedOutputStream::WriteVarint32ToArray(size, target);
  return kMaybeAliased
             ? stream->WriteRawMaybeAliased(value.data(),
                                            static_cast<int>(size), target)
             : stream->WriteRaw(value.data(), static_cast<int>(size), target);
}

// The unknown-field bytes go out last, unchanged.
inline uint8_t* WriteUnknownFields(const pb::internal::InternalMetadata& meta,
                                   uint8_t* target,
                                   pb::io::EpsCopyOutputStream* stream) {
  if (!meta.have_unknown_fields()) return target;
  const std::string& bytes = meta.unknown_fields<std::string>(nullptr);
  return stream->WriteRaw(bytes.data(), static_cast<int>(bytes.size()), target);
}

// A FirmwareVersionList's fields: the versions, then its unknown-field bytes.
[[gnu::always_inline]] inline uint8_t* WriteVersionList(
    const pb::RepeatedPtrField<std::string>& versions,
    const pb::internal::InternalMetadata& meta, uint8_t* target,
    pb::io::EpsCopyOutputStream* stream) {
  for (const std::string& version : versions) {
    target = WriteStringField<false>(kVersionsTag, version, target, stream);
  }
  return WriteUnknownFields(meta, target, stream);
}

// Reads the length of a length-delimited field and refuses one that claims
// more bytes than the enclosing record, or the input, still holds. Such a
// field can never parse; refusing it before anything is read keeps a lying
// length from making the runtime reserve memory for it (21.12 neither clamps
// a nested limit to the enclosing one nor sizes a string's reservation by
// the bytes that are really there). Null for a malformed or lying length.
[[nodiscard, gnu::always_inline]] inline const char* ReadBoundedLength(
    const char* ptr, pb::internal::ParseContext* ctx, int* length) {
  const uint32_t size = pb::internal::ReadSize(&ptr);
  if (ptr == nullptr) return nullptr;
  *length = static_cast<int>(size);
  return *length <= ctx->BytesUntilLimit(ptr) ? ptr : nullptr;
}

// Whether the bytes from ptr up to and including the one `last` bytes
// further on lie before the context's current limit end, in the buffer it
// holds now. The runtime offers no length to compare with (BytesUntilLimit
// counts to the limit, which may lie in a later chunk), only DataAvailable
// on a position; a position past the chunk must not be formed by pointer
// arithmetic, so the address is computed as an integer. The pointer made
// from it is only compared, never read through.
inline bool AvailableThrough(const char* ptr, int last,
                             pb::internal::ParseContext* ctx) {
  const std::uintptr_t address =
      reinterpret_cast<std::uintptr_t>(ptr) + static_cast<std::uintptr_t>(last);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): compared only, as said above
  return ctx->DataAvailable(reinterpret_cast<const char*>(address));
}

// A string shorter than this is read in one piece, as the runtime reads it,
// wherever its bytes lie; so is a longer one whose bytes all lie in the
// current buffer.
constexpr int kOnePieceLength = 8192;

// Appends the `length` bytes from ptr to `storage` when they may lie past
// the current buffer, in pieces, each at most as large as what `storage`
// holds or can hold already, so that it grows only as they arrive: the
// runtime's own append reserves for the whole length first (up to
// 50,000,000 bytes), which a length that lies in a stream would make it do
// for bytes that never come. The first piece is the length halved until it
// is shorter than kOnePieceLength, so that the doublings end on the length
// and an honest string ends with the capacity one reservation would give it.
// The pieces cross buffers where one append would, so the stream is read
// the same number of times, and a failure leaves the same bytes appended.
[[nodiscard, gnu::noinline]] inline const char* AppendInPieces(
    const char* ptr, int length, std::string* storage,
    pb::internal::ParseContext* ctx) {
  // The runtime's append reads in place whatever its slop bytes cover.
  constexpr int kSlop = pb::internal::EpsCopyInputStream::kSlopBytes;
  if (AvailableThrough(ptr, length - 1 - kSlop, ctx)) {
    return ctx->AppendString(ptr, length, storage);
  }
  int piece = length;
  while (piece >= kOnePieceLength) piece -= piece / 2;
  piece = std::max(
      piece, static_cast<int>(std::min(storage->capacity() - storage->size(),
                                       static_cast<size_t>(length))));
  while (piece < length) {
    ptr = ctx->AppendString(ptr, piece, storage);
    if (ptr == nullptr) return nullptr;
    length -= piece;
    const size_t held = storage->size();
    piece =
        static_cast<int>(std::min(std::max(held, storage->capacity() - held),
                                  static_cast<size_t>(length)));
  }
  return ctx->AppendString(ptr, length, storage);
}

// Appends the `length` bytes from ptr to `storage`: a short string as the
// runtime appends it, a long one through AppendInPieces.
[[nodiscard, gnu::always_inline]] inline const char* AppendBytes(
    const char* ptr, int length, std::string* storage,
    pb::internal::ParseContext* ctx) {
  if (length < kOnePieceLength) return ctx->AppendString(ptr, length, storage);
  return AppendInPieces(ptr, length, storage, ctx);
}

// Reads a string's new bytes in place of its old ones: clear() and an
// append, which give what the runtime's string parser gives (assign() and
// its fallback) but take libstdc++'s shorter append path instead of its
// replace path.
[[nodiscard, gnu::always_inline]] inline const char* ReadString(
    std::string* storage, const char* ptr, pb::internal::ParseContext* ctx) {
  int length;
  ptr = ReadBoundedLength(ptr, ctx, &length);
  if (ptr == nullptr) return nullptr;
  storage->clear();
  return AppendBytes(ptr, length, storage, ctx);
}

// A string field's storage for a parse. Only the first write needs the
// arena; a record reused after Clear() reads straight into the storage it
// kept.
[[gnu::always_inline]] inline std::string* StringStorage(
    pb::internal::ArenaStringPtr* field,
    const pb::internal::InternalMetadata& meta) {
  return field->IsDefault() ? field->Mutable(meta.arena())
                            : field->UnsafeMutablePointer();
}

// Reads a length-delimited string field into `field`'s own storage, created
// on first use. The caller sets the presence bit first, so a failure leaves
// the field present with storage of its own, never on the shared empty
// string.
[[nodiscard, gnu::always_inline]] inline const char* ParseStringField(
    pb::internal::ArenaStringPtr* field,
    const pb::internal::InternalMetadata& meta, const char* ptr,
    pb::internal::ParseContext* ctx) {
  return ReadString(StringStorage(field, meta), ptr, ctx);
}

// The body of a nested record as ParseContext::ParseMessage's template form
// takes it: the runtime reads the length, pushes the limit and counts the
// recursion depth exactly as for any nested record
// (ReadSizeAndPushLimitAndDepth), and pops the limit after it; but the body
// is a direct call that the compiler can inline, not a virtual one.
template <typename Body>
struct NestedBody {
  Body body;
  const char* _InternalParse(const char* ptr, pb::internal::ParseContext* ctx) {
    return body(ptr, ctx);
  }
};

// A nested record read by `body(ptr, ctx)` within its length, once that
// length is known to fit the enclosing record.
template <typename Body>
[[nodiscard]] inline const char* ParseNested(const char* ptr,
                                             pb::internal::ParseContext* ctx,
                                             Body body) {
  int length;
  if (ReadBoundedLength(ptr, ctx, &length) == nullptr) return nullptr;
  NestedBody<Body> nested{body};
  return ctx->ParseMessage(&nested, ptr);
}

// Whether the `length` bytes from ptr lie before the context's current
// limit end, in the buffer it holds now: reading them then never refills the
// buffer. The caller has bounded length by BytesUntilLimit(ptr).
inline bool InCurrentBuffer(const char* ptr, int length,
                            pb::internal::ParseContext* ctx) {
  return length == 0 || AvailableThrough(ptr, length - 1, ctx);
}

// Whether the next key, still before the context's current limit end, is
// the one-byte key `kTag`: a run of one repeated field then goes on without
// the done test and the key reader (the runtime's ExpectTag idea).
template <uint32_t kTag>
inline bool NextKeyIs(const char* ptr, pb::internal::ParseContext* ctx) {
  static_assert(kTag < 0x80, "every key of the schema is one byte");
  return ctx->DataAvailable(ptr) && static_cast<uint8_t>(*ptr) == kTag;
}

// Keeps fields that no field of the record claims in the unknown-field
// bytes, as the runtime's unknown-field parser keeps them (keys and varints
// in their shortest form, fixed values and length-delimited bytes as they
// came, groups with everything inside them), but reads a length-delimited
// value with AppendBytes. The runtime's FieldParser and WireFormatParser
// drive it; groups go through ParseContext::ParseGroup, which counts the
// recursion depth and checks the end-group key.
class UnknownFieldKeeper {
 public:
  explicit UnknownFieldKeeper(std::string* unknown) : unknown_(unknown) {}

  void AddVarint(uint32_t number, uint64_t value) {
    pb::internal::WriteVarint(number, value, unknown_);
  }
  void AddFixed64(uint32_t number, uint64_t value) {
    AppendVarint(WireFormatLite::MakeTag(static_cast<int>(number),
                                         WireFormatLite::WIRETYPE_FIXED64));
    AppendLittleEndian(pb::internal::little_endian::FromHost(value));
  }
  void AddFixed32(uint32_t number, uint32_t value) {
    AppendVarint(WireFormatLite::MakeTag(static_cast<int>(number),
                                         WireFormatLite::WIRETYPE_FIXED32));
    AppendLittleEndian(pb::internal::little_endian::FromHost(value));
  }
  // The key and the length go in before the bytes are read, so a failure
  // leaves them there, as the runtime leaves them.
  [[nodiscard]] const char* ParseLengthDelimited(
      uint32_t number, const char* ptr, pb::internal::ParseContext* ctx) {
    const uint32_t length = pb::internal::ReadSize(&ptr);
    if (ptr == nullptr) return nullptr;
    AppendVarint(LengthDelimitedTag(static_cast<int>(number)));
    AppendVarint(length);
    return AppendBytes(ptr, static_cast<int>(length), unknown_, ctx);
  }
  [[nodiscard]] const char* ParseGroup(uint32_t number, const char* ptr,
                                       pb::internal::ParseContext* ctx) {
    const uint32_t start = WireFormatLite::MakeTag(
        static_cast<int>(number), WireFormatLite::WIRETYPE_START_GROUP);
    AppendVarint(start);
    ptr = ctx->ParseGroup(this, ptr, start);
    if (ptr == nullptr) return nullptr;
    AppendVarint(WireFormatLite::MakeTag(static_cast<int>(number),
                                         WireFormatLite::WIRETYPE_END_GROUP));
    return ptr;
  }
  // A group's fields, until its end-group key.
  [[nodiscard]] const char* _InternalParse(const char* ptr,
                                           pb::internal::ParseContext* ctx) {
    return pb::internal::WireFormatParser(*this, ptr, ctx);
  }

 private:
  void AppendVarint(uint64_t value) {
    constexpr size_t kMaxVarintSize = 10;  // 64 bits, 7 to a byte
    uint8_t bytes[kMaxVarintSize];
    const uint8_t* end =
        pb::io::CodedOutputStream::WriteVarint64ToArray(value, bytes);
    unknown_->append(reinterpret_cast<const char*>(bytes),
                     static_cast<size_t>(end - bytes));
  }
  template <typename T>
  void AppendLittleEndian(T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    unknown_->append(bytes, sizeof value);
  }

  std::string* unknown_;
};

// Whether a record whose parse starts at ptr may end early, on a key of 0 or
// an end-group key. Only where the context has no limit of its own: the
// coded-stream forms then succeed and leave the caller to check the last
// tag (a group's reader checks it is its end-group key). Such a context
// starts INT_MAX bytes from its limit, less at most the slop bytes of a
// short first chunk; a flat input, a bounded stream (one bounded by less
// than that) and a nested record's length all start nearer.
inline bool MayEndOnKey(const char* ptr, pb::internal::ParseContext* ctx) {
  constexpr int kNoLimit = std::numeric_limits<int>::max() -
                           pb::internal::EpsCopyInputStream::kSlopBytes;
  return ctx->BytesUntilLimit(ptr) >= kNoLimit;
}

// A key that no field of the record claims. A key of 0 or an end-group key
// ends the record (a null position there means the key itself was
// malformed): within a limit of its own (!may_end_on_key) the record then
// fails. Every such parse needs the record to reach its limit, so the
// runtime would fail it anyway, but a bounded stream form would first back
// the stream up over all it read ahead, which may reach past its last chunk,
// and the runtime's streams abort on that. Any other key is kept, with its
// value, in the unknown-field bytes. Sets *done when the record ends.
[[nodiscard]] inline const char* ParseUnclaimedKey(
    uint32_t tag, const char* ptr, pb::internal::ParseContext* ctx,
    pb::internal::InternalMetadata* meta, bool may_end_on_key, bool* done) {
  if (tag == 0 || WireFormatLite::GetTagWireType(tag) ==
                      WireFormatLite::WIRETYPE_END_GROUP) {
    *done = true;
    if (ptr == nullptr || !may_end_on_key) return nullptr;
    ctx->SetLastTag(tag);
    return ptr;
  }
  UnknownFieldKeeper keeper(meta->mutable_unknown_fields<std::string>());
  return pb::internal::FieldParser(tag, keeper, ptr, ctx);
}

// ---------------------------------------------------------- flat reading --
//
// The flat readers take fields straight from the bytes, without the
// context's key reader and done test, as long as each field lies wholly in
// its bound; at anything else (a key of another field, an unknown field or a
// group, a length of three bytes or more, bytes past the bound) they stop at
// that field's key and the general loop reads it, so every rule of the
// format stays in the general code. They never fail: what they take is
// exactly what the general loop would have stored for the same bytes, and
// nothing they read can make anything reserve more than the bytes present.

// The bound of a record read in the context's current buffer: before its
// current limit end (ParseContext::DataAvailable), which lies both within
// the innermost pushed limit and in the buffer held now. Bytes there are
// input bytes of this record that the general loop would read without a
// refill, so a flat read leaves the stream as the general loop would.
// HoldsAt(p, offset) asks the same of the byte `offset` bytes from p
// without forming that position, which may lie past the chunk.
struct InZone {
  pb::internal::ParseContext* ctx;
  bool Holds(const char* last) const { return ctx->DataAvailable(last); }
  bool HoldsAt(const char* p, int offset) const {
    return AvailableThrough(p, offset, ctx);
  }
};

// The bound of a nested record whose whole length lies in the zone.
struct Before {
  const char* end;
  bool Holds(const char* last) const { return last < end; }
  bool HoldsAt(const char* p, int offset) const { return offset < end - p; }
};

// A varint of one or two bytes (a value below 16384): what nearly every
// length and version number takes. Null for a longer encoding, left to the
// general reader. The slop bytes past the zone make p[1] readable whenever
// p is in it.
[[gnu::always_inline]] inline const char* ReadShortVarint(const char* p,
                                                          uint32_t* value) {
  const uint32_t first = static_cast<uint8_t>(p[0]);
  if (first < 0x80) {
    *value = first;
    return p + 1;
  }
  const uint32_t second = static_cast<uint8_t>(p[1]);
  if (second >= 0x80) return nullptr;
  *value = (first & 0x7f) | second << 7;
  return p + 2;
}

// The payload of a length-delimited field, from its length at p, when the
// length and every payload byte satisfy `bound`: its bytes in
// [*payload, returned position). Null when the general reader must take it.
template <typename Bound>
[[nodiscard, gnu::always_inline]] inline const char* FlatPayload(
    const char* p, Bound bound, const char** payload) {
  uint32_t length;
  p = ReadShortVarint(p, &length);
  // The last byte of the field: of the payload, or the length's own when
  // the payload is empty. A short varint's value fits an int.
  if (p == nullptr || !bound.HoldsAt(p, static_cast<int>(length) - 1)) {
    return nullptr;
  }
  *payload = p;
  return p + length;
}

// A string's new bytes in place of its old ones, as ReadString stores them
// from a buffer that holds them all.
[[gnu::always_inline]] inline void StoreString(std::string* storage,
                                               const char* begin,
                                               const char* end) {
  storage->clear();
  storage->append(begin, static_cast<size_t>(end - begin));
}

// A string field's new bytes, from a buffer that holds them all, stored as
// ParseStringField stores them. The first write of the field builds its
// string at its final size, where creating it empty and appending would
// grow it: on the heap with InitAllocated (the tag Mutable gives a new heap
// string), on an arena with Set, which creates it there as Mutable does,
// cleanup included.
//
// The first write is out of line: it happens once per field of a new
// record, and inline it would crowd the reused record's path (measured:
// the reused parse of many takes 30% more instructions with it inline).
[[gnu::noinline]] inline void StoreFirstString(
    pb::internal::ArenaStringPtr* field, pb::Arena* arena, const char* begin,
    const char* end) {
  if (arena == nullptr) {
    field->InitAllocated(new std::string(begin, end), nullptr);
    return;
  }
  field->Set(std::string(begin, end), arena);
}

[[gnu::always_inline]] inline void StoreStringField(
    pb::internal::ArenaStringPtr* field,
    const pb::internal::InternalMetadata& meta, const char* begin,
    const char* end) {
  if (field->IsDefault()) {
    StoreFirstString(field, meta.arena(), begin, end);
    return;
  }
  StoreString(field->UnsafeMutablePointer(), begin, end);
}

// FirmwareVersionList's versions from p, while each key is the versions key
// and its string lies in `bound`: appended to `versions` (Add() reuses a
// cleared string first), *taken counting them. Returns where it stopped: at
// the bound's end or at a key it leaves to the general loop.
template <typename Bound>
[[gnu::always_inline]] inline const char* FlatVersions(
    pb::RepeatedPtrField<std::string>* versions, const char* p, Bound bound,
    int* taken) {
  while (bound.Holds(p) && static_cast<uint8_t>(*p) == kVersionsTag) {
    const char* payload;
    const char* next = FlatPayload(p + 1, bound, &payload);
    if (next == nullptr) break;
    StoreString(versions->Add(), payload, next);
    ++*taken;
    p = next;
  }
  return p;
}

// CopyFrom of every record: nothing for the record itself, otherwise Clear
// (which keeps every allocation for reuse) and then MergeFrom.
template <typename Record>
void CopyRecord(const Record& from, Record* to) {
  if (&from == to) return;
  to->Clear();
  to->MergeFrom(from);
}

// Merging a record into itself merges a copy of it instead: the runtime's
// list append reads the source while it grows the destination's element
// block, and the unknown-field bytes would be appended to themselves.
template <typename Record>
void MergeCopyOfSelf(Record* record) {
  const Record copy(*record);
  record->MergeFrom(copy);
}

}  // namespace com::vantor::wireless::pellmar::tirel::wifi::record_util

#endif  // VANTOR_WIFI_SRC_RECORD_UTIL_H_
