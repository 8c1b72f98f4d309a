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

#include "firmware_config_info_internal.h"
#include "wifi_firmware_config_info.pb.h"
#include "wire_common.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

namespace {
namespace pb = ::google::protobuf;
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

void FirmwareConfigInfo::Clear() { Codec::Clear(this); }

void FirmwareConfigInfo::MergeFrom(const FirmwareConfigInfo& from) {
  if (&from == this) return wire::MergeCopyOfSelf(this);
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
  wire::CopyRecord(from, this);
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
  return Codec::Parse(this, ptr, ctx);
}

size_t FirmwareConfigInfo::ByteSizeLong() const {
  return Codec::ByteSize(*this);
}

uint8_t* FirmwareConfigInfo::_InternalSerialize(
    uint8_t* target, pb::io::EpsCopyOutputStream* stream) const {
  return Codec::Serialize(*this, target, stream);
}

VANTOR_WIFI_NAMESPACE_END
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
