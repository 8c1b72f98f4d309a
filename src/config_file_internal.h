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

#include "record_util.h"
#include "wifi_firmware_config_info.pb.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {

class ConfigFile::_Internal {
 public:
  static constexpr uint32_t kNameTag =
      record_util::LengthDelimitedTag(kNameFieldNumber);
  static constexpr uint32_t kContentTag =
      record_util::LengthDelimitedTag(kContentFieldNumber);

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

  // Flat reading of the fields from ptr while each lies in `bound`: names
  // and contents in any order (both are last-wins strings, so a repeated
  // one overwrites, as in the general loop). Returns where it stopped: at
  // the bound's end, or at the key of a field it leaves to the general loop
  // (an unknown field or a group, a long length, bytes past the bound), with
  // every field before that one stored as the general loop stores it.
  template <typename Bound>
  [[gnu::always_inline]] static const char* ParseFlat(ConfigFile* file,
                                                      const char* ptr,
                                                      Bound bound) {
    // The string field whose key is at `at`, when it lies in the bound: the
    // position after it, or null.
    const auto take = [file, bound](
                          const char* at,
                          ::google::protobuf::internal::ArenaStringPtr* field,
                          uint32_t presence_bit) -> const char* {
      const char* payload;
      const char* next = record_util::FlatPayload(at + 1, bound, &payload);
      if (next == nullptr) return nullptr;
      file->_impl_._has_bits_ |= presence_bit;
      record_util::StoreStringField(field, file->_internal_metadata_, payload,
                                    next);
      return next;
    };
    const auto key_is = [bound](const char* at, uint32_t tag) {
      return bound.Holds(at) && static_cast<uint8_t>(*at) == tag;
    };
    // The usual order, a name and then a content, straight through; the
    // loop below takes any other order and what follows.
    if (key_is(ptr, kNameTag)) {
      const char* next = take(ptr, &file->_impl_.name_, kHasName);
      if (next == nullptr) return ptr;
      ptr = next;
      if (key_is(ptr, kContentTag)) {
        next = take(ptr, &file->_impl_.content_, kHasContent);
        if (next == nullptr) return ptr;
        ptr = next;
      }
    }
    while (bound.Holds(ptr)) {
      const uint8_t key = static_cast<uint8_t>(*ptr);
      const char* next;
      if (key == kNameTag) {
        next = take(ptr, &file->_impl_.name_, kHasName);
      } else if (key == kContentTag) {
        next = take(ptr, &file->_impl_.content_, kHasContent);
      } else {
        break;
      }
      if (next == nullptr) break;
      ptr = next;
    }
    return ptr;
  }

  // The fields from ptr until the record's bytes end. A string's presence
  // bit is set as soon as its key is known, before its bytes are read. With
  // kDefersGroups the parse stops before an unknown group, sets *deferred
  // and returns null (see ParseInline).
  template <bool kDefersGroups = false>
  [[gnu::always_inline]] static const char* Parse(
      ConfigFile* file, const char* ptr,
      ::google::protobuf::internal::ParseContext* ctx,
      bool* deferred = nullptr) {
    using record_util::WireFormatLite;
    // Read inline, the record is within the limit ParseInline pushed.
    const bool may_end_on_key =
        !kDefersGroups && record_util::MayEndOnKey(ptr, ctx);
    while (!ctx->Done(&ptr)) {
      if constexpr (record_util::kFastPaths) {
        ptr = ParseFlat(file, ptr, record_util::InZone{ctx});
        if (!ctx->DataAvailable(ptr)) continue;
      }
      uint32_t tag;
      ptr = ::google::protobuf::internal::ReadTag(ptr, &tag);
      switch (WireFormatLite::GetTagFieldNumber(tag)) {
        case kNameFieldNumber:
          if (tag != kNameTag) break;
          file->_impl_._has_bits_ |= kHasName;
          ptr = record_util::ParseStringField(
              &file->_impl_.name_, file->_internal_metadata_, ptr, ctx);
          if (ptr == nullptr) return nullptr;
          // A content usually follows its name: its key is taken without
          // the done test and the key reader.
          if (!record_util::NextKeyIs<kContentTag>(ptr, ctx)) continue;
          ++ptr;
          tag = kContentTag;
          [[fallthrough]];
        case kContentFieldNumber:
          if (tag != kContentTag) break;
          file->_impl_._has_bits_ |= kHasContent;
          ptr = record_util::ParseStringField(
              &file->_impl_.content_, file->_internal_metadata_, ptr, ctx);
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
      ptr = record_util::ParseUnclaimedKey(
          tag, ptr, ctx, &file->_internal_metadata_, may_end_on_key, &done);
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
      ConfigFile* file, const char* ptr,
      ::google::protobuf::internal::ParseContext* ctx) {
    const char* const field = ptr;
    int length;
    ptr = record_util::ReadBoundedLength(ptr, ctx, &length);
    if (ptr == nullptr) return nullptr;
    if (!record_util::InCurrentBuffer(ptr, length, ctx)) {
      return ctx->ParseMessage(file, field);
    }
    if (ctx->depth() <= 0) return nullptr;
    const size_t unknown_size =
        record_util::UnknownFieldsSize(file->_internal_metadata_);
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
        total += record_util::LengthDelimitedFieldSize(file.name().size());
      }
      if (has_bits & kHasContent) {
        total += record_util::LengthDelimitedFieldSize(file.content().size());
      }
    }
    total += record_util::UnknownFieldsSize(file._internal_metadata_);
    file._impl_._cached_size_.Set(
        ::google::protobuf::internal::ToCachedSize(total));
    return total;
  }

  // The strings may be aliased by a stream that allows it.
  [[gnu::always_inline]] static uint8_t* Serialize(
      const ConfigFile& file, uint8_t* target,
      ::google::protobuf::io::EpsCopyOutputStream* stream) {
    const uint32_t has_bits = file._impl_._has_bits_;
    if (has_bits & kHasName) {
      target = record_util::WriteStringField<true>(kNameTag, file.name(),
                                                   target, stream);
    }
    if (has_bits & kHasContent) {
      target = record_util::WriteStringField<true>(kContentTag, file.content(),
                                                   target, stream);
    }
    return record_util::WriteUnknownFields(file._internal_metadata_, target,
                                           stream);
  }
};

}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_CONFIG_FILE_INTERNAL_H_
