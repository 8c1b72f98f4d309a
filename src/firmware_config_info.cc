// SPDX-License-Identifier: BSD-3-Clause
// FirmwareConfigInfo: the top-level record. It owns at most one
// FirmwareVersionList and a list of ConfigFile records and hands their
// clearing, merging, copying, sizing, parsing and destruction to their own
// operations.
//
// Its members do not follow field numbers: the list comes first, then the
// name, the nested-list pointer and the three scalars; the presence bits
// follow that member order. The scalars are adjacent, so copying, zeroing
// and exchanging them member by member compiles to a few wide moves; a byte
// range across members would do no better and is what compilers flag.

#include <string>
#include <utility>

#include "config_file_internal.h"
#include "record_util.h"
#include "wifi_firmware_config_info.pb.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {

namespace {
namespace pb = ::google::protobuf;
using namespace record_util;  // NOLINT(build/namespaces): file-local helpers

constexpr uint32_t kConfigVersionTag =
    VarintTag(FirmwareConfigInfo::kConfigVersionFieldNumber);
constexpr uint32_t kConfigNameTag =
    LengthDelimitedTag(FirmwareConfigInfo::kConfigNameFieldNumber);
constexpr uint32_t kVendorFirmwareVersionsTag =
    LengthDelimitedTag(FirmwareConfigInfo::kVendorFirmwareVersionsFieldNumber);
constexpr uint32_t kReleaseTypeTag =
    VarintTag(FirmwareConfigInfo::kReleaseTypeFieldNumber);
constexpr uint32_t kEnablingMethodTag =
    VarintTag(FirmwareConfigInfo::kEnablingMethodFieldNumber);
constexpr uint32_t kConfigFilesTag =
    LengthDelimitedTag(FirmwareConfigInfo::kConfigFilesFieldNumber);

// Enumerations are closed: a value whose low 32 bits are out of range is
// kept as an unknown varint field with its full 64-bit value, so that
// re-writing the record loses nothing; the field stays as it was.
void StoreClosedEnum(uint64_t value, uint32_t max_valid, int field_number,
                     int* field, uint32_t* has_bits, uint32_t presence_bit,
                     pb::internal::InternalMetadata* meta) {
  const uint32_t low = static_cast<uint32_t>(value);
  if (low <= max_valid) {
    *field = static_cast<int>(low);
    *has_bits |= presence_bit;
  } else {
    pb::internal::WriteVarint(static_cast<uint32_t>(field_number), value,
                              meta->mutable_unknown_fields<std::string>());
  }
}
}  // namespace

FirmwareConfigInfo::FirmwareConfigInfo(pb::Arena* arena, bool owns_arena)
    : MessageLite(arena, owns_arena) {
  new (&_impl_)
      Impl_{0, {}, decltype(_impl_.config_files_){arena}, {}, nullptr, 0, 0, 0};
  _impl_.config_name_.InitDefault();
}

FirmwareConfigInfo::FirmwareConfigInfo(const FirmwareConfigInfo& from)
    : MessageLite() {
  // The list's copy constructor creates every element on the heap and
  // merges it from the source element.
  new (&_impl_) Impl_{from._impl_._has_bits_,
                      {},
                      decltype(_impl_.config_files_){from._impl_.config_files_},
                      {},
                      nullptr,
                      0,
                      0,
                      0};
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
  _impl_.config_name_.InitDefault();
  if (from.has_config_name()) {
    _impl_.config_name_.Set(from.config_name(), nullptr);
  }
  // An emptied list held while the field is absent is not copied.
  if (from.has_vendor_firmware_versions()) {
    _impl_.vendor_firmware_versions_ =
        new FirmwareVersionList(*from._impl_.vendor_firmware_versions_);
  }
  _impl_.config_version_ = from._impl_.config_version_;
  _impl_.release_type_ = from._impl_.release_type_;
  _impl_.enabling_method_ = from._impl_.enabling_method_;
}

FirmwareConfigInfo::~FirmwareConfigInfo() {
  // An arena record's parts go with the arena, never one by one.
  if (_internal_metadata_.DeleteReturnArena<std::string>() != nullptr) return;
  _impl_.config_files_.~RepeatedPtrField();
  _impl_.config_name_.Destroy();
  if (this != internal_default_instance()) {
    delete _impl_.vendor_firmware_versions_;
  }
}

const FirmwareVersionList&
FirmwareConfigInfo::_Internal::vendor_firmware_versions(
    const FirmwareConfigInfo* msg) {
  return *msg->_impl_.vendor_firmware_versions_;
}

std::string FirmwareConfigInfo::GetTypeName() const {
  return "com.vantor.wireless.pellmar.tirel.wifi.FirmwareConfigInfo";
}

bool FirmwareConfigInfo::IsInitialized() const { return true; }

void FirmwareConfigInfo::SetCachedSize(int size) const {
  _impl_._cached_size_.Set(size);
}

void FirmwareConfigInfo::Clear() {
  // Cleared config files stay allocated for reuse, the nested list stays
  // attached (emptied), the name keeps its storage: the next parse or merge
  // of a record of the same shape allocates nothing.
  _impl_.config_files_.Clear();
  const uint32_t has_bits = _impl_._has_bits_;
  if (has_bits & (kHasConfigName | kHasVendorFirmwareVersions)) {
    if (has_bits & kHasConfigName) _impl_.config_name_.ClearNonDefaultToEmpty();
    if (has_bits & kHasVendorFirmwareVersions) {
      // FirmwareVersionList::Clear's body, without the call.
      FirmwareVersionList* list = _impl_.vendor_firmware_versions_;
      list->_impl_.versions_.Clear();
      list->_internal_metadata_.Clear<std::string>();
    }
  }
  if (has_bits & kHasAnyScalar) {
    _impl_.config_version_ = 0;
    _impl_.release_type_ = 0;
    _impl_.enabling_method_ = 0;
  }
  _impl_._has_bits_ = 0;
  _internal_metadata_.Clear<std::string>();
}

void FirmwareConfigInfo::MergeFrom(const FirmwareConfigInfo& from) {
  if (&from == this) return MergeCopyOfSelf(this);
  _impl_.config_files_.MergeFrom(from._impl_.config_files_);
  const uint32_t has_bits = from._impl_._has_bits_;
  if (has_bits & kHasAnySingular) {
    if (has_bits & kHasConfigName) {
      _impl_.config_name_.Set(from.config_name(), GetArenaForAllocation());
    }
    if (has_bits & kHasVendorFirmwareVersions) {
      mutable_vendor_firmware_versions()->MergeFrom(
          _Internal::vendor_firmware_versions(&from));
    }
    if (has_bits & kHasConfigVersion) {
      _impl_.config_version_ = from._impl_.config_version_;
    }
    if (has_bits & kHasReleaseType) {
      _impl_.release_type_ = from._impl_.release_type_;
    }
    if (has_bits & kHasEnablingMethod) {
      _impl_.enabling_method_ = from._impl_.enabling_method_;
    }
    _impl_._has_bits_ |= has_bits;
  }
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
}

void FirmwareConfigInfo::CheckTypeAndMergeFrom(const pb::MessageLite& from) {
  MergeFrom(static_cast<const FirmwareConfigInfo&>(from));
}

void FirmwareConfigInfo::CopyFrom(const FirmwareConfigInfo& from) {
  CopyRecord(from, this);
}

void FirmwareConfigInfo::InternalSwap(FirmwareConfigInfo* other) {
  pb::Arena* lhs_arena = GetArenaForAllocation();
  pb::Arena* rhs_arena = other->GetArenaForAllocation();
  _internal_metadata_.InternalSwap(&other->_internal_metadata_);
  std::swap(_impl_._has_bits_, other->_impl_._has_bits_);
  _impl_.config_files_.InternalSwap(&other->_impl_.config_files_);
  pb::internal::ArenaStringPtr::InternalSwap(
      &_impl_.config_name_, lhs_arena, &other->_impl_.config_name_, rhs_arena);
  std::swap(_impl_.vendor_firmware_versions_,
            other->_impl_.vendor_firmware_versions_);
  std::swap(_impl_.config_version_, other->_impl_.config_version_);
  std::swap(_impl_.release_type_, other->_impl_.release_type_);
  std::swap(_impl_.enabling_method_, other->_impl_.enabling_method_);
}

const char* FirmwareConfigInfo::_InternalParse(
    const char* ptr, pb::internal::ParseContext* ctx) {
  // config_version's presence bit is collected here and or-ed into the
  // record's word once, on every way out, failures included.
  uint32_t collected = 0;
  const bool may_end_on_key = MayEndOnKey(ptr, ctx);
  // The flat reader: fields from ptr while each lies in the context's zone
  // (see record_util's flat reading). Returns where it stopped, at the
  // zone's end or at the key of a field the general loop below must read;
  // null only when a config file that it handed to the general path fails.
  // Unused in a build without fast paths.
  [[maybe_unused]] const auto parse_flat =
      [this, ctx, &collected](const char* ptr) -> const char* {
    const InZone zone{ctx};
    // ParseMessage, and ParseInline after it, fail a nested record that
    // they would enter at depth 0: the general loop does that. Nothing the
    // flat reader does changes the depth.
    const bool may_nest = ctx->depth() > 0;
    while (zone.Holds(ptr)) {
      const char* payload;
      switch (static_cast<uint8_t>(*ptr)) {
        case kConfigVersionTag: {
          // One- and two-byte values; longer ones (a negative value takes
          // ten) go to the general varint reader.
          uint32_t value;
          const char* next = ReadShortVarint(ptr + 1, &value);
          if (next == nullptr || !zone.Holds(next - 1)) return ptr;
          collected |= kHasConfigVersion;
          _impl_.config_version_ = static_cast<int32_t>(value);
          ptr = next;
          continue;
        }
        case kConfigNameTag: {
          const char* next = FlatPayload(ptr + 1, zone, &payload);
          if (next == nullptr) return ptr;
          _impl_._has_bits_ |= kHasConfigName;
          StoreStringField(&_impl_.config_name_, _internal_metadata_, payload,
                           next);
          ptr = next;
          continue;
        }
        case kVendorFirmwareVersionsTag: {
          const char* next = FlatPayload(ptr + 1, zone, &payload);
          if (next == nullptr || !may_nest) return ptr;
          // Later occurrences merge into the list the first one created.
          FirmwareVersionList* list = mutable_vendor_firmware_versions();
          pb::RepeatedPtrField<std::string>* versions = &list->_impl_.versions_;
          int taken = 0;
          if (FlatVersions(versions, payload, Before{next}, &taken) != next) {
            // Something in the list needs the general path (an unknown
            // field, a long length): the versions taken go back, kept
            // cleared for Add(), and the general loop reads the whole list
            // from its key. Versions append, so reading them twice would
            // not do.
            for (; taken > 0; --taken) versions->RemoveLast();
            return ptr;
          }
          ptr = next;
          continue;
        }
        case kReleaseTypeTag:
        case kEnablingMethodTag: {
          // One-byte values; the general reader takes longer ones. The
          // rule for out-of-range values is StoreClosedEnum's, as there.
          const uint32_t value = static_cast<uint8_t>(ptr[1]);
          if (value >= 0x80 || !zone.Holds(ptr + 1)) return ptr;
          if (static_cast<uint8_t>(*ptr) == kReleaseTypeTag) {
            StoreClosedEnum(
                value, FirmwareConfigInfo_ReleaseType_ReleaseType_MAX,
                kReleaseTypeFieldNumber, &_impl_.release_type_,
                &_impl_._has_bits_, kHasReleaseType, &_internal_metadata_);
          } else {
            StoreClosedEnum(
                value, FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX,
                kEnablingMethodFieldNumber, &_impl_.enabling_method_,
                &_impl_._has_bits_, kHasEnablingMethod, &_internal_metadata_);
          }
          ptr += 2;
          continue;
        }
        case kConfigFilesTag:
          // A run of config files, one after another without the switch.
          do {
            const char* next = FlatPayload(ptr + 1, zone, &payload);
            if (next == nullptr || !may_nest) return ptr;
            // Add() reuses a cleared element before it creates one.
            ConfigFile* file = _impl_.config_files_.Add();
            if (ConfigFile::_Internal::ParseFlat(file, payload, Before{next}) !=
                next) {
              // The element is read again from its length by the general
              // path. Its fields are last-wins strings, so the ones the flat
              // read stored are simply stored again, and the flat read added
              // no unknown-field bytes: the element ends as the general
              // path alone would leave it.
              next = ConfigFile::_Internal::ParseInline(file, ptr + 1, ctx);
              if (next == nullptr) return nullptr;
            }
            ptr = next;
          } while (zone.Holds(ptr) &&
                   static_cast<uint8_t>(*ptr) == kConfigFilesTag);
          continue;
        default:
          return ptr;
      }
    }
    return ptr;
  };
  // Captures by reference as a whole, parse_flat only where it is used.
  const auto parse_fields = [&](const char* ptr) {
    while (!ctx->Done(&ptr)) {
      if constexpr (kFastPaths) {
        ptr = parse_flat(ptr);
        if (ptr == nullptr) return ptr;
        if (!ctx->DataAvailable(ptr)) continue;
      }
      uint32_t tag;
      ptr = pb::internal::ReadTag(ptr, &tag);
      switch (WireFormatLite::GetTagFieldNumber(tag)) {
        case kConfigVersionFieldNumber:
          if (tag != kConfigVersionTag) break;
          // Present as soon as the key is known: a failing varint leaves
          // the value the slow reader returned.
          collected |= kHasConfigVersion;
          _impl_.config_version_ =
              static_cast<int32_t>(pb::internal::ReadVarint32(&ptr));
          if (ptr == nullptr) return ptr;
          continue;
        case kConfigNameFieldNumber:
          if (tag != kConfigNameTag) break;
          _impl_._has_bits_ |= kHasConfigName;
          ptr = ParseStringField(&_impl_.config_name_, _internal_metadata_, ptr,
                                 ctx);
          if (ptr == nullptr) return ptr;
          continue;
        case kVendorFirmwareVersionsFieldNumber: {
          if (tag != kVendorFirmwareVersionsTag) break;
          // Later occurrences merge into the list the first one created.
          FirmwareVersionList* list = mutable_vendor_firmware_versions();
          ptr = ParseNested(
              ptr, ctx, [list](const char* p, pb::internal::ParseContext* c) {
                return list->_InternalParse(p, c);
              });
          if (ptr == nullptr) return ptr;
          continue;
        }
        case kReleaseTypeFieldNumber: {
          if (tag != kReleaseTypeTag) break;
          const uint64_t value = pb::internal::ReadVarint64(&ptr);
          if (ptr == nullptr) return ptr;
          StoreClosedEnum(value, FirmwareConfigInfo_ReleaseType_ReleaseType_MAX,
                          kReleaseTypeFieldNumber, &_impl_.release_type_,
                          &_impl_._has_bits_, kHasReleaseType,
                          &_internal_metadata_);
          continue;
        }
        case kEnablingMethodFieldNumber: {
          if (tag != kEnablingMethodTag) break;
          const uint64_t value = pb::internal::ReadVarint64(&ptr);
          if (ptr == nullptr) return ptr;
          StoreClosedEnum(
              value, FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX,
              kEnablingMethodFieldNumber, &_impl_.enabling_method_,
              &_impl_._has_bits_, kHasEnablingMethod, &_internal_metadata_);
          continue;
        }
        case kConfigFilesFieldNumber:
          if (tag != kConfigFilesTag) break;
          for (;;) {
            // Add() reuses a cleared element before it creates one; the
            // element stays in the list when its bytes fail.
            ptr = ConfigFile::_Internal::ParseInline(_impl_.config_files_.Add(),
                                                     ptr, ctx);
            if (ptr == nullptr) return ptr;
            if (!NextKeyIs<kConfigFilesTag>(ptr, ctx)) break;
            ++ptr;
          }
          continue;
        default:
          break;
      }
      bool done = false;
      ptr = ParseUnclaimedKey(tag, ptr, ctx, &_internal_metadata_,
                              may_end_on_key, &done);
      if (done || ptr == nullptr) return ptr;
    }
    return ptr;
  };
  ptr = parse_fields(ptr);
  _impl_._has_bits_ |= collected;
  return ptr;
}

size_t FirmwareConfigInfo::ByteSizeLong() const {
  // Every element stores its cached size here; the writer takes nested
  // lengths from those instead of sizing again.
  size_t total = 0;
  for (const ConfigFile& file : _impl_.config_files_) {
    total += LengthDelimitedFieldSize(ConfigFile::_Internal::ByteSize(file));
  }
  const uint32_t has_bits = _impl_._has_bits_;
  if (has_bits & kHasAnySingular) {
    if (has_bits & kHasConfigName) {
      total += LengthDelimitedFieldSize(config_name().size());
    }
    if (has_bits & kHasVendorFirmwareVersions) {
      const FirmwareVersionList& list =
          _Internal::vendor_firmware_versions(this);
      const size_t size =
          VersionListSize(list._impl_.versions_, list._internal_metadata_);
      list.SetCachedSize(pb::internal::ToCachedSize(size));
      total += LengthDelimitedFieldSize(size);
    }
    if (has_bits & kHasConfigVersion) {
      total += Int32FieldSize(_impl_.config_version_);
    }
    if (has_bits & kHasReleaseType) {
      total += Int32FieldSize(_impl_.release_type_);
    }
    if (has_bits & kHasEnablingMethod) {
      total += Int32FieldSize(_impl_.enabling_method_);
    }
  }
  total += UnknownFieldsSize(_internal_metadata_);
  SetCachedSize(pb::internal::ToCachedSize(total));
  return total;
}

uint8_t* FirmwareConfigInfo::_InternalSerialize(
    uint8_t* target, pb::io::EpsCopyOutputStream* stream) const {
  // Field-number order, whatever the presence bits' order. Each EnsureSpace
  // covers a key and the longest varint (11 of the 16 bytes it guarantees).
  const uint32_t has_bits = _impl_._has_bits_;
  if (has_bits & kHasConfigVersion) {
    target = stream->EnsureSpace(target);
    target = WireFormatLite::WriteInt32ToArray(kConfigVersionFieldNumber,
                                               _impl_.config_version_, target);
  }
  if (has_bits & kHasConfigName) {
    target =
        WriteStringField<true>(kConfigNameTag, config_name(), target, stream);
  }
  if (has_bits & kHasVendorFirmwareVersions) {
    const FirmwareVersionList& list = _Internal::vendor_firmware_versions(this);
    if constexpr (kFastPaths) {
      // The list's key and cached length inline, then its fields: the
      // bytes of InternalWriteMessage, without its two calls.
      target = stream->EnsureSpace(target);
      *target++ = static_cast<uint8_t>(kVendorFirmwareVersionsTag);
      target = pb::io::CodedOutputStream::WriteVarint32ToArray(
          static_cast<uint32_t>(list.GetCachedSize()), target);
      target = WriteVersionList(list._impl_.versions_, list._internal_metadata_,
                                target, stream);
    } else {
      target = WireFormatLite::InternalWriteMessage(
          kVendorFirmwareVersionsFieldNumber, list, list.GetCachedSize(),
          target, stream);
    }
  }
  if (has_bits & kHasReleaseType) {
    target = stream->EnsureSpace(target);
    target = WireFormatLite::WriteEnumToArray(kReleaseTypeFieldNumber,
                                              _impl_.release_type_, target);
  }
  if (has_bits & kHasEnablingMethod) {
    target = stream->EnsureSpace(target);
    target = WireFormatLite::WriteEnumToArray(kEnablingMethodFieldNumber,
                                              _impl_.enabling_method_, target);
  }
  // Each element's key and length inline, then its fields: the same bytes
  // as InternalWriteMessage, without its call through the virtual table.
  for (const ConfigFile& file : _impl_.config_files_) {
    target = stream->EnsureSpace(target);
    *target++ = static_cast<uint8_t>(kConfigFilesTag);
    target = pb::io::CodedOutputStream::WriteVarint32ToArray(
        static_cast<uint32_t>(file.GetCachedSize()), target);
    target = ConfigFile::_Internal::Serialize(file, target, stream);
  }
  return WriteUnknownFields(_internal_metadata_, target, stream);
}

}  // namespace com::vantor::wireless::pellmar::tirel::wifi

namespace google {
namespace protobuf {
template <>
::com::vantor::wireless::pellmar::tirel::wifi::FirmwareConfigInfo*
Arena::CreateMaybeMessage<
    ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareConfigInfo>(
    Arena* arena) {
  return Arena::CreateMessageInternal<
      ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareConfigInfo>(arena);
}
}  // namespace protobuf
}  // namespace google
