// SPDX-License-Identifier: BSD-3-Clause
// ConfigFile: one configuration file, a name and a content string, each with
// its own presence bit. A present string has storage of its own (also when
// empty); an absent one is on the shared empty string or on emptied storage.

#include <string>
#include <utility>

#include "config_file_internal.h"
#include "wifi_firmware_config_info.pb.h"
#include "wire_common.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

namespace {
namespace pb = ::google::protobuf;
}  // namespace

ConfigFile::ConfigFile(pb::Arena* arena, bool owns_arena)
    : MessageLite(arena, owns_arena) {
  new (&_impl_) Impl_{};
  _impl_.name_.InitDefault();
  _impl_.content_.InitDefault();
}

ConfigFile::ConfigFile(const ConfigFile& from) : MessageLite() {
  new (&_impl_) Impl_{};
  _impl_._has_bits_ = from._impl_._has_bits_;
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
  // An absent string stays on the shared empty string, even when the source
  // holds emptied storage for it.
  _impl_.name_.InitDefault();
  if (from.has_name()) _impl_.name_.Set(from.name(), nullptr);
  _impl_.content_.InitDefault();
  if (from.has_content()) _impl_.content_.Set(from.content(), nullptr);
}

ConfigFile::~ConfigFile() {
  // An arena record's parts go with the arena, never one by one.
  if (_internal_metadata_.DeleteReturnArena<std::string>() != nullptr) return;
  _impl_.name_.Destroy();
  _impl_.content_.Destroy();
}

std::string ConfigFile::GetTypeName() const {
  return "com.vantor.wireless.pellmar.tirel.wifi.ConfigFile";
}

bool ConfigFile::IsInitialized() const { return true; }

void ConfigFile::SetCachedSize(int size) const {
  _impl_._cached_size_.Set(size);
}

void ConfigFile::Clear() { _Internal::Clear(this); }

void ConfigFile::MergeFrom(const ConfigFile& from) {
  if (&from == this) return wire::MergeCopyOfSelf(this);
  const uint32_t has_bits = from._impl_._has_bits_;
  if (has_bits & kHasAnyString) {
    pb::Arena* arena = GetArenaForAllocation();
    if (has_bits & kHasName) _impl_.name_.Set(from.name(), arena);
    if (has_bits & kHasContent) _impl_.content_.Set(from.content(), arena);
    _impl_._has_bits_ |= has_bits;
  }
  _internal_metadata_.MergeFrom<std::string>(from._internal_metadata_);
}

void ConfigFile::CheckTypeAndMergeFrom(const pb::MessageLite& from) {
  MergeFrom(static_cast<const ConfigFile&>(from));
}

void ConfigFile::CopyFrom(const ConfigFile& from) {
  wire::CopyRecord(from, this);
}

void ConfigFile::InternalSwap(ConfigFile* other) {
  pb::Arena* lhs_arena = GetArenaForAllocation();
  pb::Arena* rhs_arena = other->GetArenaForAllocation();
  _internal_metadata_.InternalSwap(&other->_internal_metadata_);
  std::swap(_impl_._has_bits_, other->_impl_._has_bits_);
  pb::internal::ArenaStringPtr::InternalSwap(&_impl_.name_, lhs_arena,
                                             &other->_impl_.name_, rhs_arena);
  pb::internal::ArenaStringPtr::InternalSwap(
      &_impl_.content_, lhs_arena, &other->_impl_.content_, rhs_arena);
}

const char* ConfigFile::_InternalParse(const char* ptr,
                                       pb::internal::ParseContext* ctx) {
  return _Internal::Parse(this, ptr, ctx);
}

size_t ConfigFile::ByteSizeLong() const { return _Internal::ByteSize(*this); }

uint8_t* ConfigFile::_InternalSerialize(
    uint8_t* target, pb::io::EpsCopyOutputStream* stream) const {
  return _Internal::Serialize(*this, target, stream);
}

VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

namespace google {
namespace protobuf {
template <>
::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile*
Arena::CreateMaybeMessage<
    ::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile>(Arena* arena) {
  return Arena::CreateMessageInternal<
      ::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile>(arena);
}
}  // namespace protobuf
}  // namespace google
