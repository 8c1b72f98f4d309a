// record_util.h: the pieces of parsing, sizing and writing that the three
// record classes share. Internal to the library: everything here is inline
// and file-local to each translation unit, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_RECORD_UTIL_H_
#define VANTOR_WIFI_SRC_RECORD_UTIL_H_

#include <google/protobuf/arenastring.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/parse_context.h>
#include <google/protobuf/repeated_ptr_field.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstddef>
#include <cstdint>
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

// Reads a string's new bytes in place of its old ones: clear() and the
// context's append, which give what the runtime's string parser gives
// (assign() and its fallback) but take libstdc++'s shorter append path
// instead of its replace path.
[[nodiscard, gnu::always_inline]] inline const char* ReadString(
    std::string* storage, const char* ptr, pb::internal::ParseContext* ctx) {
  int length;
  ptr = ReadBoundedLength(ptr, ctx, &length);
  if (ptr == nullptr) return nullptr;
  storage->clear();
  return ctx->AppendString(ptr, length, storage);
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
  return length == 0 || ctx->DataAvailable(ptr + (length - 1));
}

// Whether the next key, still before the context's current limit end, is
// the one-byte key `kTag`: a run of one repeated field then goes on without
// the done test and the key reader (the runtime's ExpectTag idea).
template <uint32_t kTag>
inline bool NextKeyIs(const char* ptr, pb::internal::ParseContext* ctx) {
  static_assert(kTag < 0x80, "every key of the schema is one byte");
  return ctx->DataAvailable(ptr) && static_cast<uint8_t>(*ptr) == kTag;
}

// A key that no field of the record claims. A key of 0 or an end-group key
// ends the record (a null position there means the key itself was
// malformed); any other key is kept, with its value, in the unknown-field
// bytes. Sets *done when the record ends.
[[nodiscard]] inline const char* ParseUnclaimedKey(
    uint32_t tag, const char* ptr, pb::internal::ParseContext* ctx,
    pb::internal::InternalMetadata* meta, bool* done) {
  if (tag == 0 || WireFormatLite::GetTagWireType(tag) ==
                      WireFormatLite::WIRETYPE_END_GROUP) {
    *done = true;
    if (ptr != nullptr) ctx->SetLastTag(tag);
    return ptr;
  }
  return pb::internal::UnknownFieldParse(
      tag, meta->mutable_unknown_fields<std::string>(), ptr, ctx);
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
