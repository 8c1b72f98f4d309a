// SPDX-License-Identifier: BSD-3-Clause
// wire_unknown_fields.h: the keys no field of a record claims: the keys that
// end a record, and every other field kept, key and value, in the record's
// unknown-field bytes. Internal to the library: everything here is inline
// and hidden, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_WIRE_UNKNOWN_FIELDS_H_
#define VANTOR_WIFI_SRC_WIRE_UNKNOWN_FIELDS_H_

#include <google/protobuf/endian.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/parse_context.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "wire_common.h"
#include "wire_string_read.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN
namespace wire {

// Keeps fields that no field of the record claims in the unknown-field
// bytes, as the runtime's unknown-field parser keeps them (keys and varints
// in their shortest form, fixed values and length-delimited bytes as they
// came, groups with everything inside them), but reads a length-delimited
// value with AppendInPieces. The runtime's FieldParser and WireFormatParser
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
  [[nodiscard]] const char* ParseLengthDelimited(uint32_t number,
                                                 const char* ptr,
                                                 ParseContext* ctx) {
    const uint32_t length = pb::internal::ReadSize(&ptr);
    if (ptr == nullptr) return nullptr;
    AppendVarint(LengthDelimitedTag(static_cast<int>(number)));
    AppendVarint(length);
    return AppendInPieces(ptr, static_cast<int>(length), unknown_, ctx);
  }
  [[nodiscard]] const char* ParseGroup(uint32_t number, const char* ptr,
                                       ParseContext* ctx) {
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
  [[nodiscard]] const char* _InternalParse(const char* ptr, ParseContext* ctx) {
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
// than that) and a nested record's length all start nearer. A bounded
// stream given a bound that large looks the same, and the runtime aborts it
// on an early end (the header says so; no public member tells it apart).
inline bool MayEndOnKey(const char* ptr, ParseContext* ctx) {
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
    uint32_t tag, const char* ptr, ParseContext* ctx,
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

}  // namespace wire
VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_WIRE_UNKNOWN_FIELDS_H_
