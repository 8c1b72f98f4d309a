// SPDX-License-Identifier: BSD-3-Clause
// firmware_config_info_internal.h: FirmwareConfigInfo's clearing, parsing,
// sizing and writing as inline bodies, and one store function per field that
// both of its parse loops call, so that each field's rule (presence,
// last-wins, the closed enumerations, the list merge) is written once.
// Internal to the library: nothing here is exported.

#ifndef VANTOR_WIFI_SRC_FIRMWARE_CONFIG_INFO_INTERNAL_H_
#define VANTOR_WIFI_SRC_FIRMWARE_CONFIG_INFO_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "config_file_internal.h"
#include "wifi_firmware_config_info.pb.h"
#include "wire_common.h"
#include "wire_flat_read.h"
#include "wire_size_write.h"
#include "wire_string_read.h"
#include "wire_unknown_fields.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

class FirmwareConfigInfo::Codec {
  using ParseContext = wire::ParseContext;
  using WireFormatLite = wire::WireFormatLite;

 public:
  static constexpr uint32_t kConfigVersionTag =
      wire::VarintTag(kConfigVersionFieldNumber);
  static constexpr uint32_t kConfigNameTag =
      wire::LengthDelimitedTag(kConfigNameFieldNumber);
  static constexpr uint32_t kVendorFirmwareVersionsTag =
      wire::LengthDelimitedTag(kVendorFirmwareVersionsFieldNumber);
  static constexpr uint32_t kReleaseTypeTag =
      wire::VarintTag(kReleaseTypeFieldNumber);
  static constexpr uint32_t kEnablingMethodTag =
      wire::VarintTag(kEnablingMethodFieldNumber);
  static constexpr uint32_t kConfigFilesTag =
      wire::LengthDelimitedTag(kConfigFilesFieldNumber);

  // Cleared config files stay allocated for reuse, the nested list stays
  // attached (emptied), the name keeps its storage: the next parse or merge
  // of a record of the same shape allocates nothing.
  [[gnu::always_inline]] static void Clear(FirmwareConfigInfo* info) {
    info->_impl_.config_files_.Clear();
    const uint32_t has_bits = info->_impl_._has_bits_;
    if (has_bits & (kHasConfigName | kHasVendorFirmwareVersions)) {
      if (has_bits & kHasConfigName) {
        info->_impl_.config_name_.ClearNonDefaultToEmpty();
      }
      if (has_bits & kHasVendorFirmwareVersions) {
        // FirmwareVersionList::Clear's body, without the call.
        FirmwareVersionList* list = info->_impl_.vendor_firmware_versions_;
        list->_impl_.versions_.Clear();
        list->_internal_metadata_.Clear<std::string>();
      }
    }
    if (has_bits & kHasAnyScalar) {
      info->_impl_.config_version_ = 0;
      info->_impl_.release_type_ = 0;
      info->_impl_.enabling_method_ = 0;
    }
    info->_impl_._has_bits_ = 0;
    info->_internal_metadata_.Clear<std::string>();
  }

  // ------------------------------------------------------------ store --
  // One per field, for the flat reader and the general loop alike.

  // config_version keeps the varint's low 32 bits. The general loop stores
  // the value the slow reader returns also when it fails, so the field is
  // present after such a failure.
  [[gnu::always_inline]] static void StoreConfigVersion(
      FirmwareConfigInfo* info, uint32_t value) {
    info->_impl_._has_bits_ |= kHasConfigVersion;
    info->_impl_.config_version_ = static_cast<int32_t>(value);
  }

  // config_name is last-wins, and present as soon as its key is read: its
  // storage is its own before anything is read into it, so a failure leaves
  // it present and valid.
  [[gnu::always_inline]] static wire::StringField ConfigName(
      FirmwareConfigInfo* info) {
    info->_impl_._has_bits_ |= kHasConfigName;
    return {&info->_impl_.config_name_, &info->_internal_metadata_};
  }

  // The nested list is present as soon as its key is read; later
  // occurrences merge into the list the first one created.
  [[gnu::always_inline]] static FirmwareVersionList* VendorFirmwareVersions(
      FirmwareConfigInfo* info) {
    return info->mutable_vendor_firmware_versions();
  }

  [[gnu::always_inline]] static void StoreReleaseType(FirmwareConfigInfo* info,
                                                      uint64_t value) {
    StoreClosedEnum(info, value, FirmwareConfigInfo_ReleaseType_ReleaseType_MAX,
                    kReleaseTypeFieldNumber, &info->_impl_.release_type_,
                    kHasReleaseType);
  }
  [[gnu::always_inline]] static void StoreEnablingMethod(
      FirmwareConfigInfo* info, uint64_t value) {
    StoreClosedEnum(info, value,
                    FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX,
                    kEnablingMethodFieldNumber, &info->_impl_.enabling_method_,
                    kHasEnablingMethod);
  }

  // A config file to read into. Add() reuses a cleared element before it
  // creates one; the element stays in the list when its bytes fail.
  [[gnu::always_inline]] static ConfigFile* AddConfigFile(
      FirmwareConfigInfo* info) {
    return info->_impl_.config_files_.Add();
  }

  // ---------------------------------------------------------- general --

  // The fields from ptr until the record's bytes end; null on failure.
  [[gnu::always_inline]] static const char* Parse(FirmwareConfigInfo* info,
                                                  const char* ptr,
                                                  ParseContext* ctx) {
    const bool may_end_on_key = wire::MayEndOnKey(ptr, ctx);
    while (!ctx->Done(&ptr)) {
      if constexpr (wire::kFastPaths) {
        ptr = ParseFlat(info, ptr, ctx);
        if (ptr == nullptr) return nullptr;
        if (!ctx->DataAvailable(ptr)) continue;
      }
      uint32_t tag;
      ptr = wire::pb::internal::ReadTag(ptr, &tag);
      bool done = false;
      ptr = ParseField(info, tag, ptr, ctx, may_end_on_key, &done);
      if (done || ptr == nullptr) return ptr;
    }
    return ptr;
  }

  // ------------------------------------------------------------- size --

  // Every element stores its cached size here; the writer takes nested
  // lengths from those instead of sizing again.
  [[gnu::always_inline]] static size_t ByteSize(
      const FirmwareConfigInfo& info) {
    size_t total = 0;
    for (const ConfigFile& file : info._impl_.config_files_) {
      total +=
          wire::LengthDelimitedFieldSize(ConfigFile::_Internal::ByteSize(file));
    }
    const uint32_t has_bits = info._impl_._has_bits_;
    if (has_bits & kHasAnySingular) {
      if (has_bits & kHasConfigName) {
        total += wire::LengthDelimitedFieldSize(info.config_name().size());
      }
      if (has_bits & kHasVendorFirmwareVersions) {
        const FirmwareVersionList& list =
            _Internal::vendor_firmware_versions(&info);
        const size_t size = wire::VersionListSize(list._impl_.versions_,
                                                  list._internal_metadata_);
        list.SetCachedSize(wire::pb::internal::ToCachedSize(size));
        total += wire::LengthDelimitedFieldSize(size);
      }
      if (has_bits & kHasConfigVersion) {
        total += wire::Int32FieldSize(info._impl_.config_version_);
      }
      if (has_bits & kHasReleaseType) {
        total += wire::Int32FieldSize(info._impl_.release_type_);
      }
      if (has_bits & kHasEnablingMethod) {
        total += wire::Int32FieldSize(info._impl_.enabling_method_);
      }
    }
    total += wire::UnknownFieldsSize(info._internal_metadata_);
    info.SetCachedSize(wire::pb::internal::ToCachedSize(total));
    return total;
  }

  // ------------------------------------------------------------ write --

  // Field-number order, whatever the presence bits' order. Each EnsureSpace
  // covers a key and the longest varint (11 of the 16 bytes it guarantees).
  // Nested records take their key and length inline and their fields from
  // their own inline writers.
  [[gnu::always_inline]] static uint8_t* Serialize(
      const FirmwareConfigInfo& info, uint8_t* target,
      wire::pb::io::EpsCopyOutputStream* stream) {
    const uint32_t has_bits = info._impl_._has_bits_;
    if (has_bits & kHasConfigVersion) {
      target = stream->EnsureSpace(target);
      target = WireFormatLite::WriteInt32ToArray(
          kConfigVersionFieldNumber, info._impl_.config_version_, target);
    }
    if (has_bits & kHasConfigName) {
      target = wire::WriteStringField<true>(kConfigNameTag, info.config_name(),
                                            target, stream);
    }
    if (has_bits & kHasVendorFirmwareVersions) {
      const FirmwareVersionList& list =
          _Internal::vendor_firmware_versions(&info);
      target = wire::WriteNestedHeader(kVendorFirmwareVersionsTag,
                                       list.GetCachedSize(), target, stream);
      target = wire::WriteVersionList(list._impl_.versions_,
                                      list._internal_metadata_, target, stream);
    }
    if (has_bits & kHasReleaseType) {
      target = stream->EnsureSpace(target);
      target = WireFormatLite::WriteEnumToArray(
          kReleaseTypeFieldNumber, info._impl_.release_type_, target);
    }
    if (has_bits & kHasEnablingMethod) {
      target = stream->EnsureSpace(target);
      target = WireFormatLite::WriteEnumToArray(
          kEnablingMethodFieldNumber, info._impl_.enabling_method_, target);
    }
    for (const ConfigFile& file : info._impl_.config_files_) {
      target = wire::WriteNestedHeader(kConfigFilesTag, file.GetCachedSize(),
                                       target, stream);
      target = ConfigFile::_Internal::Serialize(file, target, stream);
    }
    return wire::WriteUnknownFields(info._internal_metadata_, target, stream);
  }

 private:
  // Enumerations are closed: a value whose low 32 bits are out of range is
  // kept as an unknown varint field with its full 64-bit value, so that
  // re-writing the record loses nothing; the field stays as it was.
  static void StoreClosedEnum(FirmwareConfigInfo* info, uint64_t value,
                              uint32_t max_valid, int field_number, int* field,
                              uint32_t presence_bit) {
    const uint32_t low = static_cast<uint32_t>(value);
    if (low <= max_valid) {
      *field = static_cast<int>(low);
      info->_impl_._has_bits_ |= presence_bit;
      return;
    }
    wire::pb::internal::WriteVarint(
        static_cast<uint32_t>(field_number), value,
        info->_internal_metadata_.mutable_unknown_fields<std::string>());
  }

  // One field of the general loop, from the position after its key `tag`:
  // the position after it, null on failure. *done when the key ends the
  // record.
  [[gnu::always_inline]] static const char* ParseField(
      FirmwareConfigInfo* info, uint32_t tag, const char* ptr,
      ParseContext* ctx, bool may_end_on_key, bool* done) {
    switch (WireFormatLite::GetTagFieldNumber(tag)) {
      case kConfigVersionFieldNumber:
        if (tag != kConfigVersionTag) break;
        StoreConfigVersion(info, wire::pb::internal::ReadVarint32(&ptr));
        return ptr;
      case kConfigNameFieldNumber:
        if (tag != kConfigNameTag) break;
        return wire::ReadString(wire::OwnStorage(ConfigName(info)), ptr, ctx);
      case kVendorFirmwareVersionsFieldNumber: {
        if (tag != kVendorFirmwareVersionsTag) break;
        FirmwareVersionList* list = VendorFirmwareVersions(info);
        return wire::ParseNested(ptr, ctx,
                                 [list](const char* p, ParseContext* c) {
                                   return list->_InternalParse(p, c);
                                 });
      }
      case kReleaseTypeFieldNumber:
        if (tag != kReleaseTypeTag) break;
        return ParseEnum(info, ptr, &StoreReleaseType);
      case kEnablingMethodFieldNumber:
        if (tag != kEnablingMethodTag) break;
        return ParseEnum(info, ptr, &StoreEnablingMethod);
      case kConfigFilesFieldNumber:
        if (tag != kConfigFilesTag) break;
        return ParseConfigFiles(info, ptr, ctx);
      default:
        break;
    }
    return wire::ParseUnclaimedKey(tag, ptr, ctx, &info->_internal_metadata_,
                                   may_end_on_key, done);
  }

  // An enumeration's varint, read as 64 bits; nothing is stored when it
  // cannot be read.
  [[gnu::always_inline]] static const char* ParseEnum(
      FirmwareConfigInfo* info, const char* ptr,
      void (*store)(FirmwareConfigInfo*, uint64_t)) {
    const uint64_t value = wire::pb::internal::ReadVarint64(&ptr);
    if (ptr != nullptr) store(info, value);
    return ptr;
  }

  // A run of config files, from the length of the first: each next key of
  // config_files is taken without the done test and the key reader.
  [[gnu::always_inline]] static const char* ParseConfigFiles(
      FirmwareConfigInfo* info, const char* ptr, ParseContext* ctx) {
    for (;;) {
      ptr = ConfigFile::_Internal::ParseInline(AddConfigFile(info), ptr, ctx);
      if (ptr == nullptr || !wire::NextKeyIs<kConfigFilesTag>(ptr, ctx)) {
        return ptr;
      }
      ++ptr;
    }
  }

  // ------------------------------------------------------------- flat --
  //
  // Each flat field function takes the field whose key is at `at` when all
  // of it lies in the bound, and returns the position after it; `at` itself
  // when it leaves the field to the general loop; null only when a config
  // file that it handed to the general path fails.

  // The fields from ptr while each lies before the context's current limit
  // end: where it stopped, or null.
  [[gnu::always_inline]] static const char* ParseFlat(FirmwareConfigInfo* info,
                                                      const char* ptr,
                                                      ParseContext* ctx) {
    const auto bound = wire::BeforeLimitEnd::Reaching(ptr, ctx);
    // ParseMessage, and ParseInline after it, fail a nested record that
    // they would enter at depth 0: the general loop does that. Nothing the
    // flat reader does changes the depth.
    const bool may_nest = ctx->depth() > 0;
    while (bound.Starts(ptr)) {
      const char* next = ptr;
      switch (static_cast<uint8_t>(*ptr)) {
        case kConfigVersionTag:
          next = FlatConfigVersion(info, ptr, bound);
          break;
        case kConfigNameTag:
          next = FlatConfigName(info, ptr, bound);
          break;
        case kVendorFirmwareVersionsTag:
          if (may_nest) next = FlatVendorFirmwareVersions(info, ptr, bound);
          break;
        case kReleaseTypeTag:
          next = FlatEnum(info, ptr, bound, &StoreReleaseType);
          break;
        case kEnablingMethodTag:
          next = FlatEnum(info, ptr, bound, &StoreEnablingMethod);
          break;
        case kConfigFilesTag:
          if (may_nest) next = FlatConfigFiles(info, ptr, bound);
          break;
        default:
          break;
      }
      if (next == ptr || next == nullptr) return next;
      ptr = next;
    }
    return ptr;
  }

  // One- and two-byte values; longer ones (a negative value takes ten) go
  // to the general varint reader.
  [[gnu::always_inline]] static const char* FlatConfigVersion(
      FirmwareConfigInfo* info, const char* at, wire::BeforeLimitEnd bound) {
    uint32_t value;
    const char* next = wire::ReadShortVarint(at + 1, &value);
    if (next == nullptr || !bound.Holds(next - 1)) return at;
    StoreConfigVersion(info, value);
    return next;
  }

  [[gnu::always_inline]] static const char* FlatConfigName(
      FirmwareConfigInfo* info, const char* at, wire::BeforeLimitEnd bound) {
    const char* payload;
    const char* next = wire::FlatPayload(at + 1, bound, &payload);
    if (next == nullptr) return at;
    wire::StoreString(ConfigName(info), payload, next);
    return next;
  }

  // One-byte values; the general reader takes longer ones.
  [[gnu::always_inline]] static const char* FlatEnum(
      FirmwareConfigInfo* info, const char* at, wire::BeforeLimitEnd bound,
      void (*store)(FirmwareConfigInfo*, uint64_t)) {
    const uint32_t value = static_cast<uint8_t>(at[1]);
    if (value >= 0x80 || !bound.Holds(at + 1)) return at;
    store(info, value);
    return at + 2;
  }

  // The whole list, or nothing: versions append, so when anything in the
  // list needs the general path (an unknown field, a long length) the
  // versions taken go back, kept cleared for Add(), and the general loop
  // reads the whole list from its key.
  [[gnu::always_inline]] static const char* FlatVendorFirmwareVersions(
      FirmwareConfigInfo* info, const char* at, wire::BeforeLimitEnd bound) {
    const char* payload;
    const char* next = wire::FlatPayload(at + 1, bound, &payload);
    if (next == nullptr) return at;
    wire::pb::RepeatedPtrField<std::string>* versions =
        &VendorFirmwareVersions(info)->_impl_.versions_;
    int taken = 0;
    if (wire::FlatVersions(versions, payload, wire::BeforeNestedEnd{next},
                           &taken) != next) {
      for (; taken > 0; --taken) versions->RemoveLast();
      return at;
    }
    return next;
  }

  // A run of config files, one after another without the field switch. A
  // config file that needs the general path is read again from its length
  // by ParseInline. Its fields are last-wins strings, so the ones the flat
  // read stored are simply stored again, and the flat read added no
  // unknown-field bytes: the element ends as the general path alone would
  // leave it.
  [[gnu::always_inline]] static const char* FlatConfigFiles(
      FirmwareConfigInfo* info, const char* at, wire::BeforeLimitEnd bound) {
    do {
      const char* payload;
      const char* next = wire::FlatPayload(at + 1, bound, &payload);
      if (next == nullptr) return at;
      ConfigFile* file = AddConfigFile(info);
      if (ConfigFile::_Internal::ParseFlat(
              file, payload, wire::BeforeNestedEnd{next}) != next) {
        next = ConfigFile::_Internal::ParseInline(file, at + 1, bound.ctx);
        if (next == nullptr) return nullptr;
      }
      at = next;
    } while (bound.Starts(at) && static_cast<uint8_t>(*at) == kConfigFilesTag);
    return at;
  }
};

VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_FIRMWARE_CONFIG_INFO_INTERNAL_H_
