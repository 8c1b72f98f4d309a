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

// The runtime's varint sizes compute the length from the bit length of the
// value, without a loop. int32 and enum values travel sign-extended, so every
// negative one takes 10 bytes (WireFormatLite::Int32Size).
inline size_t Int32FieldSize(int32_t value) {
  return kTagSize + WireFormatLite::Int32Size(value);
}

// Key, length varint (of the low 32 bits) and the bytes.
inline size_t LengthDelimitedFieldSize(size_t length) {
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
  size_t total = kTagSize * static_cast<size_t>(versions.size());
  for (const std::string& version : versions) {
    total += WireFormatLite::LengthDelimitedSize(version.size());
  }
  return total + UnknownFieldsSize(meta);
}

// The unknown-field bytes go out last, unchanged.
inline uint8_t* WriteUnknownFields(const pb::internal::InternalMetadata& meta,
                                   uint8_t* target,
                                   pb::io::EpsCopyOutputStream* stream) {
  if (!meta.have_unknown_fields()) return target;
  const std::string& bytes = meta.unknown_fields<std::string>(nullptr);
  return stream->WriteRaw(bytes.data(), static_cast<int>(bytes.size()), target);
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

// Reads a length-delimited string field into `field`'s own storage, created
// on first use. The caller sets the presence bit first, so a failure leaves
// the field present with storage of its own, never on the shared empty
// string.
[[nodiscard, gnu::always_inline]] inline const char* ParseStringField(
    pb::internal::ArenaStringPtr* field,
    const pb::internal::InternalMetadata& meta, const char* ptr,
    pb::internal::ParseContext* ctx) {
  // Only the first write needs the arena; a record reused after Clear()
  // reads straight into the storage it kept.
  std::string* storage = field->IsDefault() ? field->Mutable(meta.arena())
                                            : field->UnsafeMutablePointer();
  return ReadString(storage, ptr, ctx);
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
