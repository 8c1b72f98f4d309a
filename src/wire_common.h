// SPDX-License-Identifier: BSD-3-Clause
// wire_common.h: what the three records' codecs share: the schema's keys,
// the two bounds a parse reads within, a length read within the enclosing
// record, a nested record read within its length, and CopyFrom. Internal to
// the library: everything here is inline and hidden, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_WIRE_COMMON_H_
#define VANTOR_WIFI_SRC_WIRE_COMMON_H_

#include <google/protobuf/arena.h>
#include <google/protobuf/arenastring.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/parse_context.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "wifi_firmware_config_info.pb.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN
namespace wire {

namespace pb = ::google::protobuf;
using pb::internal::ParseContext;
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
// nested list in place with the same helpers.
constexpr uint32_t kVersionsTag =
    LengthDelimitedTag(FirmwareVersionList::kVersionsFieldNumber);

// A string field of a record, as its store function hands it to a reader:
// the field and the record's metadata, whose arena only the first write
// needs (and is looked up only then).
struct StringField {
  pb::internal::ArenaStringPtr* field;
  const pb::internal::InternalMetadata* meta;
};

// The field's own storage, for a read into it: created on the first write,
// kept after that, so that a record reused after Clear() reads straight into
// the storage it kept.
[[gnu::always_inline]] inline std::string* OwnStorage(StringField s) {
  return s.field->IsDefault() ? s.field->Mutable(s.meta->arena())
                              : s.field->UnsafeMutablePointer();
}

// The bytes a parse may read without a refill: those before the context's
// current limit end, which lies both within the innermost limit and in the
// buffer the context holds now (ParseContext::DataAvailable). A flat reader
// takes a field whose key Starts there, and asks whether the rest of it Holds.
//
// Holds(p, n) asks it of the byte n bytes on from p without forming that
// position, which may lie past the chunk: the address is an integer, and the
// pointer made from it is only compared, never read through.
//
// Reaching(ptr, ctx) lets a field run on to the limit when the limit lies in
// the slop bytes past the end of the buffer held now, as it does at the end
// of a flat input. The general loop reads a field that starts before the
// limit end wholly where it lies when it ends in those bytes, which are
// readable and hold the input's next bytes; so the flat reader takes the last
// field of such an input too, and the parse ends on the limit without the
// buffer flip that the general path's done test would make. The limit L lies
// at most kSlopBytes past the buffer's end exactly when L - kSlopBytes - 1
// lies before the current limit end: one more DataAvailable test.
struct BeforeLimitEnd {
  ParseContext* ctx;
  std::uintptr_t limit_in_slop = 0;  // the limit's address, or 0

  static BeforeLimitEnd Reaching(const char* ptr, ParseContext* ctx) {
    constexpr int kSlop = pb::internal::EpsCopyInputStream::kSlopBytes;
    const std::uintptr_t limit = Address(ptr, ctx->BytesUntilLimit(ptr));
    const bool in_slop = ctx->DataAvailable(Pointer(limit - kSlop - 1));
    return {ctx, in_slop ? limit : 0};
  }
  bool Starts(const char* key) const { return ctx->DataAvailable(key); }
  bool Holds(const char* p, int offset = 0) const {
    const std::uintptr_t address = Address(p, offset);
    return address < limit_in_slop || ctx->DataAvailable(Pointer(address));
  }

 private:
  static std::uintptr_t Address(const char* p, int offset) {
    return reinterpret_cast<std::uintptr_t>(p) +
           static_cast<std::uintptr_t>(offset);
  }
  static const char* Pointer(std::uintptr_t address) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): compared only, as said above
    return reinterpret_cast<const char*>(address);
  }
};

// The bytes of a nested record whose whole length lies before the context's
// current limit end: those before `end`, the end of its length.
struct BeforeNestedEnd {
  const char* end;
  bool Starts(const char* key) const { return key < end; }
  bool Holds(const char* p, int offset = 0) const { return offset < end - p; }
};

// Reads the length of a length-delimited field and refuses one that claims
// more bytes than the enclosing record, or the input, still holds. Such a
// field can never parse; refusing it before anything is read keeps a lying
// length from making the runtime reserve memory for it (21.12 neither clamps
// a nested limit to the enclosing one nor sizes a string's reservation by
// the bytes that are really there). Null for a malformed or lying length.
[[nodiscard, gnu::always_inline]] inline const char* ReadBoundedLength(
    const char* ptr, ParseContext* ctx, int* length) {
  const uint32_t size = pb::internal::ReadSize(&ptr);
  if (ptr == nullptr) return nullptr;
  *length = static_cast<int>(size);
  return *length <= ctx->BytesUntilLimit(ptr) ? ptr : nullptr;
}

// The body of a nested record as ParseContext::ParseMessage's template form
// takes it: the runtime reads the length, pushes the limit and counts the
// recursion depth exactly as for any nested record
// (ReadSizeAndPushLimitAndDepth), and pops the limit after it; but the body
// is a direct call that the compiler can inline, not a virtual one.
template <typename Body>
struct NestedBody {
  Body body;
  const char* _InternalParse(const char* ptr, ParseContext* ctx) {
    return body(ptr, ctx);
  }
};

// A nested record read by `body(ptr, ctx)` within its length, once that
// length is known to fit the enclosing record.
template <typename Body>
[[nodiscard]] inline const char* ParseNested(const char* ptr, ParseContext* ctx,
                                             Body body) {
  int length;
  if (ReadBoundedLength(ptr, ctx, &length) == nullptr) return nullptr;
  NestedBody<Body> nested{body};
  return ctx->ParseMessage(&nested, ptr);
}

// Whether the next key, still before the context's current limit end, is
// the one-byte key `kTag`: a run of one repeated field then goes on without
// the done test and the key reader (the runtime's ExpectTag idea).
template <uint32_t kTag>
inline bool NextKeyIs(const char* ptr, ParseContext* ctx) {
  static_assert(kTag < 0x80, "every key of the schema is one byte");
  return ctx->DataAvailable(ptr) && static_cast<uint8_t>(*ptr) == kTag;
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

}  // namespace wire
VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_WIRE_COMMON_H_
