// SPDX-License-Identifier: BSD-3-Clause
// config_file_internal.h: ConfigFile's clearing, parsing, sizing and writing
// as inline bodies. ConfigFile's own operations are these bodies;
// FirmwareConfigInfo runs them inline in its loops over its config files,
// where a call per element would cost more than the work. Internal to the
// library: nothing here is exported.

#ifndef VANTOR_WIFI_SRC_CONFIG_FILE_INTERNAL_H_
#define VANTOR_WIFI_SRC_CONFIG_FILE_INTERNAL_H_

#include <cstdint>
#include <string>

#include "wifi_firmware_config_info.pb.h"
#include "wire_common.h"
#include "wire_flat_read.h"
#include "wire_size_write.h"
#include "wire_string_read.h"
#include "wire_unknown_fields.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

class ConfigFile::_Internal {
 public:
  static constexpr uint32_t kNameTag =
      wire::LengthDelimitedTag(kNameFieldNumber);
  static constexpr uint32_t kContentTag =
      wire::LengthDelimitedTag(kContentFieldNumber);

  // Present strings are emptied in place: their storage serves the next
  // write. An absent one already reads as empty.
  static void Clear(ConfigFile* file) {
    const uint32_t has_bits = file->_impl_._has_bits_;
    if (has_bits & kHasAnyString) {
      if (has_bits & kHasName) file->_impl_.name_.ClearNonDefaultToEmpty();
      if (has_bits & kHasContent) {
        file->_impl_.content_.ClearNonDefaultToEmpty();
      }
    }
    file->_impl_._has_bits_ = 0;
    file->_internal_metadata_.Clear<std::string>();
  }

  // The field of key kTag at ptr, when the key is there and all of the
  // field lies in the bound: the position after it; otherwise ptr.
  template <uint32_t kTag, typename Bound>
  [[gnu::always_inline]] static const char* FlatString(ConfigFile* file,
                                                       const char* ptr,
                                                       Bound bound) {
    if (!bound.Starts(ptr) || static_cast<uint8_t>(*ptr) != kTag) return ptr;
    const char* payload;
    const char* next = wire::FlatPayload(ptr + 1, bound, &payload);
    if (next == nullptr) return ptr;
    wire::StoreString(kTag == kNameTag ? Name(file) : Content(file), payload,
                      next);
    return next;
  }

  // The two fields' store functions, for the flat reader and the general
  // loop alike. Both strings are last-wins, and present as soon as their key
  // is read: the storage is the record's own before anything is read into
  // it, so a failure leaves the field present and valid.
  static wire::StringField Name(ConfigFile* file) {
    file->_impl_._has_bits_ |= kHasName;
    return {&file->_impl_.name_, &file->_internal_metadata_};
  }
  static wire::StringField Content(ConfigFile* file) {
    file->_impl_._has_bits_ |= kHasContent;
    return {&file->_impl_.content_, &file->_internal_metadata_};
  }

  // Flat reading of the fields from ptr while each lies in `bound`, names
  // and contents in any order. Returns where it stopped: at the bound's end,
  // or at the key of a field it leaves to the general loop (an unknown field
  // or a group, a long length, bytes past the bound), with every field
  // before that one stored.
  template <typename Bound>
  [[gnu::always_inline]] static const char* ParseFlat(ConfigFile* file,
                                                      const char* ptr,
                                                      Bound bound) {
    // The usual order, a name and then a content, straight through; the
    // loop takes any other order.
    ptr = FlatString<kContentTag>(file, FlatString<kNameTag>(file, ptr, bound),
                                  bound);
    while (bound.Starts(ptr)) {
      const char* next = FlatString<kContentTag>(
          file, FlatString<kNameTag>(file, ptr, bound), bound);
      if (next == ptr) break;
      ptr = next;
    }
    return ptr;
  }

  // The fields from ptr until the record's bytes end. A string's presence
  // bit is set as soon as its key is known, before its bytes are read. With
  // kDefersGroups the parse stops before an unknown group, sets *deferred
  // and returns null (see ParseInline).
  template <bool kDefersGroups = false>
  [[gnu::always_inline]] static const char* Parse(ConfigFile* file,
                                                  const char* ptr,
                                                  wire::ParseContext* ctx,
                                                  bool* deferred = nullptr) {
    using wire::WireFormatLite;
    // Read inline, the record is within the limit ParseInline pushed.
    const bool may_end_on_key = !kDefersGroups && wire::MayEndOnKey(ptr, ctx);
    while (!ctx->Done(&ptr)) {
      if constexpr (wire::kFastPaths) {
        ptr = ParseFlat(file, ptr, wire::BeforeLimitEnd::Reaching(ptr, ctx));
        if (!ctx->DataAvailable(ptr)) continue;
      }
      uint32_t tag;
      ptr = wire::pb::internal::ReadTag(ptr, &tag);
      switch (WireFormatLite::GetTagFieldNumber(tag)) {
        case kNameFieldNumber:
          if (tag != kNameTag) break;
          ptr = wire::ReadString(wire::OwnStorage(Name(file)), ptr, ctx);
          if (ptr == nullptr) return nullptr;
          // A content usually follows its name: its key is taken without
          // the done test and the key reader.
          if (!wire::NextKeyIs<kContentTag>(ptr, ctx)) continue;
          ++ptr;
          tag = kContentTag;
          [[fallthrough]];
        case kContentFieldNumber:
          if (tag != kContentTag) break;
          ptr = wire::ReadString(wire::OwnStorage(Content(file)), ptr, ctx);
          if (ptr == nullptr) return nullptr;
          continue;
        default:
          break;
      }
      if (kDefersGroups && WireFormatLite::GetTagWireType(tag) ==
                               WireFormatLite::WIRETYPE_START_GROUP) {
        *deferred = true;
        return nullptr;
      }
      bool done = false;
      ptr = wire::ParseUnclaimedKey(tag, ptr, ctx, &file->_internal_metadata_,
                                    may_end_on_key, &done);
      if (done || ptr == nullptr) return ptr;
    }
    return ptr;
  }

  // A config file nested in a FirmwareConfigInfo, from its length on. When
  // its bytes lie in the context's current buffer it is read inline, doing
  // what ParseContext::ParseMessage does: the length read, the limit pushed
  // and popped, and the recursion limit tested through depth() (ParseMessage
  // fails a record it would enter at depth 0).
  //
  // An unknown group inside must be parsed one level further down, at the
  // depth ParseMessage gives the record, and only the runtime can lower the
  // depth. So the inline read stops at such a group and the record is read
  // again from its length by ParseMessage itself. That gives the record
  // ParseMessage alone would give: strings read again replace what the
  // first read stored, and the unknown-field bytes are first cut back to
  // what they held before it. Since nothing refilled the buffer, the bytes
  // and the context are still those the first read started from.
  //
  // A record that runs past the current buffer goes to ParseMessage at once.
  [[gnu::always_inline]] static const char* ParseInline(
      ConfigFile* file, const char* ptr, wire::ParseContext* ctx) {
    const char* const field = ptr;
    int length;
    ptr = wire::ReadBoundedLength(ptr, ctx, &length);
    if (ptr == nullptr) return nullptr;
    // Its bytes lie before the context's current limit end (none at all, or
    // the last of them).
    if (length > 0 && !wire::BeforeLimitEnd{ctx}.Holds(ptr, length - 1)) {
      return ctx->ParseMessage(file, field);
    }
    if (ctx->depth() <= 0) return nullptr;
    const size_t unknown_size =
        wire::UnknownFieldsSize(file->_internal_metadata_);
    const int old_limit = ctx->PushLimit(ptr, length);
    bool deferred = false;
    ptr = Parse<true>(file, ptr, ctx, &deferred);
    if (deferred) {
      // The read stopped at a key, so the context ended on no tag and the
      // limit pops.
      if (!ctx->PopLimit(old_limit)) return nullptr;
      file->_internal_metadata_.mutable_unknown_fields<std::string>()->resize(
          unknown_size);
      return ctx->ParseMessage(file, field);
    }
    if (ptr == nullptr || !ctx->PopLimit(old_limit)) return nullptr;
    return ptr;
  }

  // The size of the record's encoding, stored as its cached size for the
  // enclosing writer.
  [[gnu::always_inline]] static size_t ByteSize(const ConfigFile& file) {
    size_t total = 0;
    const uint32_t has_bits = file._impl_._has_bits_;
    if (has_bits & kHasAnyString) {
      if (has_bits & kHasName) {
        total += wire::LengthDelimitedFieldSize(file.name().size());
      }
      if (has_bits & kHasContent) {
        total += wire::LengthDelimitedFieldSize(file.content().size());
      }
    }
    total += wire::UnknownFieldsSize(file._internal_metadata_);
    file._impl_._cached_size_.Set(wire::pb::internal::ToCachedSize(total));
    return total;
  }

  // The strings may be aliased by a stream that allows it.
  [[gnu::always_inline]] static uint8_t* Serialize(
      const ConfigFile& file, uint8_t* target,
      wire::pb::io::EpsCopyOutputStream* stream) {
    const uint32_t has_bits = file._impl_._has_bits_;
    if (has_bits & kHasName) {
      target =
          wire::WriteStringField<true>(kNameTag, file.name(), target, stream);
    }
    if (has_bits & kHasContent) {
      target = wire::WriteStringField<true>(kContentTag, file.content(), target,
                                            stream);
    }
    return wire::WriteUnknownFields(file._internal_metadata_, target, stream);
  }
};

VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_CONFIG_FILE_INTERNAL_H_
