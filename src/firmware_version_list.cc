// SPDX-License-Identifier: BSD-3-Clause
// FirmwareVersionList: an ordered list of firmware version strings, used on
// its own or as FirmwareConfigInfo's vendor_firmware_versions.

#include <string>

#include "wifi_firmware_config_info.pb.h"
#include "wire_common.h"
#include "wire_flat_read.h"
#include "wire_size_write.h"
#include "wire_string_read.h"
#include "wire_unknown_fields.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

namespace {
namespace pb = ::google::protobuf;
}  // namespace

FirmwareVersionList::FirmwareVersionList(pb::Arena* arena, bool owns_arena)
    : MessageLite(arena, owns_arena) {
  new (&_impl_) Impl_{decltype(_impl_.versions_){arena}, {}};
}

FirmwareVersionList::FirmwareVersionList(const FirmwareVersionList& from)
    : MessageLite() {
  // The list's copy constructor is the append rule with nothing to reuse:
  // every element a new heap string; cleared elements are not copied.
  new (&_impl_) Impl_{decltype(_impl_.versions_){from._impl_.versions_}, {}};
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
}

FirmwareVersionList::~FirmwareVersionList() {
  // An arena record's parts go with the arena, never one by one.
  if (_internal_metadata_.DeleteReturnArena<std::string>() != nullptr) return;
  _impl_.versions_.~RepeatedPtrField();
}

std::string FirmwareVersionList::GetTypeName() const {
  return "com.vantor.wireless.pellmar.tirel.wifi.FirmwareVersionList";
}

bool FirmwareVersionList::IsInitialized() const { return true; }

void FirmwareVersionList::SetCachedSize(int size) const {
  _impl_._cached_size_.Set(size);
}

void FirmwareVersionList::Clear() {
  // Strings are emptied in place and kept for the next parse or merge.
  _impl_.versions_.Clear();
  _internal_metadata_.Clear<std::string>();
}

void FirmwareVersionList::MergeFrom(const FirmwareVersionList& from) {
  if (&from == this) return wire::MergeCopyOfSelf(this);
  _impl_.versions_.MergeFrom(from._impl_.versions_);
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
}

void FirmwareVersionList::CheckTypeAndMergeFrom(const pb::MessageLite& from) {
  MergeFrom(static_cast<const FirmwareVersionList&>(from));
}

void FirmwareVersionList::CopyFrom(const FirmwareVersionList& from) {
  wire::CopyRecord(from, this);
}

void FirmwareVersionList::InternalSwap(FirmwareVersionList* other) {
  _internal_metadata_.InternalSwap(&other->_internal_metadata_);
  _impl_.versions_.InternalSwap(&other->_impl_.versions_);
}

const char* FirmwareVersionList::_InternalParse(
    const char* ptr, pb::internal::ParseContext* ctx) {
  const bool may_end_on_key = wire::MayEndOnKey(ptr, ctx);
  while (!ctx->Done(&ptr)) {
    if constexpr (wire::kFastPaths) {
      // Versions are appended in arrival order whichever loop reads them,
      // so the flat run and the general loop may take turns.
      int taken = 0;
      ptr =
          wire::FlatVersions(&_impl_.versions_, ptr,
                             wire::BeforeLimitEnd::Reaching(ptr, ctx), &taken);
      if (!ctx->DataAvailable(ptr)) continue;
    }
    uint32_t tag;
    ptr = pb::internal::ReadTag(ptr, &tag);
    if (tag == wire::kVersionsTag) {
      for (;;) {
        // Add() reuses a cleared string before it creates one.
        ptr = wire::ReadString(_impl_.versions_.Add(), ptr, ctx);
        if (ptr == nullptr) return nullptr;
        if (!wire::NextKeyIs<wire::kVersionsTag>(ptr, ctx)) break;
        ++ptr;
      }
      continue;
    }
    bool done = false;
    ptr = wire::ParseUnclaimedKey(tag, ptr, ctx, &_internal_metadata_,
                                  may_end_on_key, &done);
    if (done || ptr == nullptr) return ptr;
  }
  return ptr;
}

size_t FirmwareVersionList::ByteSizeLong() const {
  const size_t total =
      wire::VersionListSize(_impl_.versions_, _internal_metadata_);
  SetCachedSize(pb::internal::ToCachedSize(total));
  return total;
}

uint8_t* FirmwareVersionList::_InternalSerialize(
    uint8_t* target, pb::io::EpsCopyOutputStream* stream) const {
  return wire::WriteVersionList(_impl_.versions_, _internal_metadata_, target,
                                stream);
}

VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

namespace google {
namespace protobuf {
template <>
::com::vantor::wireless::pellmar::tirel::wifi::FirmwareVersionList*
Arena::CreateMaybeMessage<
    ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareVersionList>(
    Arena* arena) {
  return Arena::CreateMessageInternal<
      ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareVersionList>(
      arena);
}
}  // namespace protobuf
}  // namespace google
