// SPDX-License-Identifier: BSD-3-Clause
// FirmwareVersionList: an ordered list of firmware version strings, used on
// its own or as FirmwareConfigInfo's vendor_firmware_versions.

#include <string>

#include "record_util.h"
#include "wifi_firmware_config_info.pb.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {

namespace {
namespace pb = ::google::protobuf;
using namespace record_util;  // NOLINT(build/namespaces): file-local helpers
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
  if (&from == this) return MergeCopyOfSelf(this);
  _impl_.versions_.MergeFrom(from._impl_.versions_);
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
}

void FirmwareVersionList::CheckTypeAndMergeFrom(const pb::MessageLite& from) {
  MergeFrom(static_cast<const FirmwareVersionList&>(from));
}

void FirmwareVersionList::CopyFrom(const FirmwareVersionList& from) {
  CopyRecord(from, this);
}

void FirmwareVersionList::InternalSwap(FirmwareVersionList* other) {
  _internal_metadata_.InternalSwap(&other->_internal_metadata_);
  _impl_.versions_.InternalSwap(&other->_impl_.versions_);
}

const char* FirmwareVersionList::_InternalParse(
    const char* ptr, pb::internal::ParseContext* ctx) {
  const bool may_end_on_key = MayEndOnKey(ptr, ctx);
  while (!ctx->Done(&ptr)) {
    if constexpr (kFastPaths) {
      // Versions are appended in arrival order whichever loop reads them,
      // so the flat run and the general loop may take turns.
      int taken = 0;
      ptr = FlatVersions(&_impl_.versions_, ptr, InZone{ctx}, &taken);
      if (!ctx->DataAvailable(ptr)) continue;
    }
    uint32_t tag;
    ptr = pb::internal::ReadTag(ptr, &tag);
    if (tag == kVersionsTag) {
      for (;;) {
        // Add() reuses a cleared string before it creates one.
        ptr = ReadString(_impl_.versions_.Add(), ptr, ctx);
        if (ptr == nullptr) return nullptr;
        if (!NextKeyIs<kVersionsTag>(ptr, ctx)) break;
        ++ptr;
      }
      continue;
    }
    bool done = false;
    ptr = ParseUnclaimedKey(tag, ptr, ctx, &_internal_metadata_, may_end_on_key,
                            &done);
    if (done || ptr == nullptr) return ptr;
  }
  return ptr;
}

size_t FirmwareVersionList::ByteSizeLong() const {
  const size_t total = VersionListSize(_impl_.versions_, _internal_metadata_);
  SetCachedSize(pb::internal::ToCachedSize(total));
  return total;
}

uint8_t* FirmwareVersionList::_InternalSerialize(
    uint8_t* target, pb::io::EpsCopyOutputStream* stream) const {
  return WriteVersionList(_impl_.versions_, _internal_metadata_, target,
                          stream);
}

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
