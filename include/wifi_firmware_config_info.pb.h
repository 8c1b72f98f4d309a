// SPDX-License-Identifier: BSD-3-Clause
// wifi_firmware_config_info.pb.h
//
// Typed records for the WiFi firmware configuration schema
// (schema/wifi_firmware_config_info.proto) on protobuf 21.12's lite runtime:
// FirmwareConfigInfo, FirmwareVersionList, ConfigFile and the two
// enumerations nested in FirmwareConfigInfo. The classes keep the binary
// interface of that release's generated lite classes (base class, member
// layout, virtual slots, symbol names), so callers use them exactly as they
// would use generated code: accessors, Arena::CreateMessage<T>, and the
// runtime's SerializeTo* / ParseFrom* entry points.
//
// Ownership. A record lives on the heap or in an Arena. Every part it holds
// (strings, list elements, the nested list, unknown-field bytes) comes from
// its arena, or from the heap for a heap record. Copy construction always
// gives a heap record; CopyFrom, MergeFrom and parsing keep the destination's
// arena. Clear() releases nothing: emptied parts are reused by later writes.
//
// Threads. A record, with everything nested in it, is used by one thread at a
// time, const operations included (ByteSizeLong stores cached sizes). The
// default instances are shared and only read.
//
// Parsing merges into what a record holds. A failed parse returns false from
// the runtime's entry point and leaves a record that every operation still
// accepts; it may hold part of the input, so clear or discard it.
//
// Parse bounds, the same for every entry point (flat, zero-copy stream in
// any block size, bounded, coded, istream, file descriptor): for n bytes
// read, a parse allocates at most 64 n + 16 KiB in all, plus the copy buffer
// of the stream it reads through, whatever the bytes. A length that claims
// more than its enclosing record holds fails at once; a string whose bytes
// run past a stream's buffer grows only as they arrive, never by what its
// length claims. A record that ends early on a key of 0 or an end-group key
// fails where the parse must reach a limit (flat, bounded, nested), so a
// bounded stream is never backed up past its last chunk; the coded-stream
// forms stop there and succeed, and the caller checks the last tag.
//
// Except at a bound of INT_MAX - 16 or more: a bounded stream form given one
// can abort the process. The records cannot tell such a bound from no bound,
// so they let a record end early there, and the runtime's bounded form then
// backs the stream up past its last chunk, which fails a CHECK of the stream
// (libprotobuf's FatalException, fatal when uncaught). Pass the input's size,
// or use ParseFromZeroCopyStream for no limit.

#ifndef VANTOR_WIFI_FIRMWARE_CONFIG_INFO_PB_H_
#define VANTOR_WIFI_FIRMWARE_CONFIG_INFO_PB_H_

#include <google/protobuf/arena.h>
#include <google/protobuf/arenastring.h>
#include <google/protobuf/generated_message_util.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/repeated_ptr_field.h>
#include <google/protobuf/stubs/common.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#if GOOGLE_PROTOBUF_VERSION != 3021012
#error "This library follows the generated-class contract of protobuf 3.21.12."
#endif

// Marks what the shared object exports; it is built with hidden visibility.
#define VANTOR_WIFI_EXPORT __attribute__((visibility("default")))

// Opens and closes the records' namespace inside the schema's package. The
// library's names are the package's own: the two expand to nothing. The tests
// link a second copy of the records, built with the general parse path only
// (VANTOR_WIFI_GENERAL_PATH_COPY), beside the library and hold the two to each
// other; that copy's names get an inline namespace of their own, so that no
// symbol of one can stand in for the other's, while code written against the
// package's names compiles unchanged against either.
#ifdef VANTOR_WIFI_GENERAL_PATH_COPY
#define VANTOR_WIFI_NAMESPACE_BEGIN inline namespace general_path_copy {
#define VANTOR_WIFI_NAMESPACE_END }
#else
#define VANTOR_WIFI_NAMESPACE_BEGIN
#define VANTOR_WIFI_NAMESPACE_END
#endif

namespace com {
namespace vantor {
namespace wireless {
namespace pellmar {
namespace tirel {
namespace wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

class ConfigFile;
class FirmwareConfigInfo;
class FirmwareVersionList;

// Constant, never-destroyed empty records, one per class: what an absent
// nested record reads as. Their wrapper types are complete only inside the
// library; use T::default_instance().
struct ConfigFileDefaultTypeInternal;
struct FirmwareConfigInfoDefaultTypeInternal;
struct FirmwareVersionListDefaultTypeInternal;
extern VANTOR_WIFI_EXPORT ConfigFileDefaultTypeInternal
    _ConfigFile_default_instance_;
extern VANTOR_WIFI_EXPORT FirmwareConfigInfoDefaultTypeInternal
    _FirmwareConfigInfo_default_instance_;
extern VANTOR_WIFI_EXPORT FirmwareVersionListDefaultTypeInternal
    _FirmwareVersionList_default_instance_;

VANTOR_WIFI_NAMESPACE_END
}  // namespace wifi
}  // namespace tirel
}  // namespace pellmar
}  // namespace wireless
}  // namespace vantor
}  // namespace com

namespace google {
namespace protobuf {
template <>
VANTOR_WIFI_EXPORT ::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile*
Arena::CreateMaybeMessage<
    ::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile>(Arena*);
template <>
VANTOR_WIFI_EXPORT ::com::vantor::wireless::pellmar::tirel::wifi::
    FirmwareConfigInfo*
    Arena::CreateMaybeMessage<
        ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareConfigInfo>(
        Arena*);
template <>
VANTOR_WIFI_EXPORT ::com::vantor::wireless::pellmar::tirel::wifi::
    FirmwareVersionList*
    Arena::CreateMaybeMessage<
        ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareVersionList>(
        Arena*);
}  // namespace protobuf
}  // namespace google

namespace com {
namespace vantor {
namespace wireless {
namespace pellmar {
namespace tirel {
namespace wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

// ============================================================ enumerations ==
//
// Both enumerations are closed: a parse keeps a value outside the range as
// unknown-field bytes instead of storing it. _Name returns a reference to a
// string built once, on first use, or the shared empty string for a value
// without a name; _Parse matches a name exactly (case-sensitive) and leaves
// *value untouched when it fails.

enum FirmwareConfigInfo_ReleaseType : int {
  FirmwareConfigInfo_ReleaseType_PRODUCT = 0,
  FirmwareConfigInfo_ReleaseType_OTA = 1,
};
VANTOR_WIFI_EXPORT bool FirmwareConfigInfo_ReleaseType_IsValid(int value);
constexpr FirmwareConfigInfo_ReleaseType
    FirmwareConfigInfo_ReleaseType_ReleaseType_MIN =
        FirmwareConfigInfo_ReleaseType_PRODUCT;
constexpr FirmwareConfigInfo_ReleaseType
    FirmwareConfigInfo_ReleaseType_ReleaseType_MAX =
        FirmwareConfigInfo_ReleaseType_OTA;
constexpr int FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE =
    FirmwareConfigInfo_ReleaseType_ReleaseType_MAX + 1;
VANTOR_WIFI_EXPORT const std::string& FirmwareConfigInfo_ReleaseType_Name(
    FirmwareConfigInfo_ReleaseType value);
template <typename T>
inline const std::string& FirmwareConfigInfo_ReleaseType_Name(T value) {
  static_assert(std::is_same<T, FirmwareConfigInfo_ReleaseType>::value ||
                    std::is_integral<T>::value,
                "FirmwareConfigInfo_ReleaseType_Name takes the enumeration "
                "or an integral value");
  return FirmwareConfigInfo_ReleaseType_Name(
      static_cast<FirmwareConfigInfo_ReleaseType>(value));
}
VANTOR_WIFI_EXPORT bool FirmwareConfigInfo_ReleaseType_Parse(
    ::google::protobuf::ConstStringParam name,
    FirmwareConfigInfo_ReleaseType* value);

enum FirmwareConfigInfo_EnablingMethod : int {
  FirmwareConfigInfo_EnablingMethod_UNSPECIFIED = 0,
  FirmwareConfigInfo_EnablingMethod_RESET_MODEM = 1,
  FirmwareConfigInfo_EnablingMethod_RESET_WIFI = 2,
};
VANTOR_WIFI_EXPORT bool FirmwareConfigInfo_EnablingMethod_IsValid(int value);
constexpr FirmwareConfigInfo_EnablingMethod
    FirmwareConfigInfo_EnablingMethod_EnablingMethod_MIN =
        FirmwareConfigInfo_EnablingMethod_UNSPECIFIED;
constexpr FirmwareConfigInfo_EnablingMethod
    FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX =
        FirmwareConfigInfo_EnablingMethod_RESET_WIFI;
constexpr int FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE =
    FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX + 1;
VANTOR_WIFI_EXPORT const std::string& FirmwareConfigInfo_EnablingMethod_Name(
    FirmwareConfigInfo_EnablingMethod value);
template <typename T>
inline const std::string& FirmwareConfigInfo_EnablingMethod_Name(T value) {
  static_assert(std::is_same<T, FirmwareConfigInfo_EnablingMethod>::value ||
                    std::is_integral<T>::value,
                "FirmwareConfigInfo_EnablingMethod_Name takes the enumeration "
                "or an integral value");
  return FirmwareConfigInfo_EnablingMethod_Name(
      static_cast<FirmwareConfigInfo_EnablingMethod>(value));
}
VANTOR_WIFI_EXPORT bool FirmwareConfigInfo_EnablingMethod_Parse(
    ::google::protobuf::ConstStringParam name,
    FirmwareConfigInfo_EnablingMethod* value);

// ===================================================== FirmwareVersionList ==
//
// An ordered list of firmware version strings (field 1, repeated string).
// It has no optional field and so no presence word: an empty list is the
// field's absent state.

class VANTOR_WIFI_EXPORT FirmwareVersionList final
    : public ::google::protobuf::MessageLite {
 public:
  inline FirmwareVersionList() : FirmwareVersionList(nullptr) {}
  ~FirmwareVersionList() override;
  explicit constexpr FirmwareVersionList(
      ::google::protobuf::internal::ConstantInitialized);

  // An empty record in `arena` (or on the heap for null). With
  // `owns_arena`, the record deletes that heap-allocated arena last in its
  // destructor; the record itself must then not live in that arena.
  explicit FirmwareVersionList(::google::protobuf::Arena* arena,
                               bool owns_arena = false);

  // Always a heap record, whatever arena `from` lives in.
  FirmwareVersionList(const FirmwareVersionList& from);
  FirmwareVersionList(FirmwareVersionList&& from) noexcept
      : FirmwareVersionList() {
    *this = std::move(from);
  }
  inline FirmwareVersionList& operator=(const FirmwareVersionList& from) {
    CopyFrom(from);
    return *this;
  }
  inline FirmwareVersionList& operator=(FirmwareVersionList&& from) noexcept {
    if (this == &from) return *this;
    if (GetOwningArena() == from.GetOwningArena()) {
      InternalSwap(&from);
    } else {
      CopyFrom(from);
    }
    return *this;
  }

  inline const std::string& unknown_fields() const {
    return _internal_metadata_.unknown_fields<std::string>(
        ::google::protobuf::internal::GetEmptyString);
  }
  inline std::string* mutable_unknown_fields() {
    return _internal_metadata_.mutable_unknown_fields<std::string>();
  }

  static const FirmwareVersionList& default_instance() {
    return *internal_default_instance();
  }
  static inline const FirmwareVersionList* internal_default_instance() {
    return reinterpret_cast<const FirmwareVersionList*>(
        &_FirmwareVersionList_default_instance_);
  }

  friend void swap(FirmwareVersionList& a, FirmwareVersionList& b) {
    a.Swap(&b);
  }
  // Records of different arenas are exchanged by copying.
  inline void Swap(FirmwareVersionList* other) {
    if (other == this) return;
    if (GetOwningArena() == other->GetOwningArena()) {
      InternalSwap(other);
    } else {
      ::google::protobuf::internal::GenericSwap(this, other);
    }
  }
  // Both records must belong to the same arena.
  void UnsafeArenaSwap(FirmwareVersionList* other) {
    if (other == this) return;
    InternalSwap(other);
  }

  // ------------------------------------------- MessageLite operations ----
  FirmwareVersionList* New(
      ::google::protobuf::Arena* arena = nullptr) const final {
    return CreateMaybeMessage<FirmwareVersionList>(arena);
  }
  std::string GetTypeName() const final;
  void Clear() final;
  bool IsInitialized() const final;
  void CheckTypeAndMergeFrom(const ::google::protobuf::MessageLite& from) final;
  size_t ByteSizeLong() const final;
  int GetCachedSize() const final { return _impl_._cached_size_.Get(); }
  const char* _InternalParse(
      const char* ptr, ::google::protobuf::internal::ParseContext* ctx) final;
  uint8_t* _InternalSerialize(
      uint8_t* target,
      ::google::protobuf::io::EpsCopyOutputStream* stream) const final;

  void CopyFrom(const FirmwareVersionList& from);
  // Appends `from`'s versions and unknown-field bytes. Merging a record into
  // itself behaves as merging a copy of it.
  void MergeFrom(const FirmwareVersionList& from);

  // ------------------------------------------------------------ fields ----
  enum : int {
    kVersionsFieldNumber = 1,
  };

  // repeated string versions = 1;
  int versions_size() const { return _impl_.versions_.size(); }
  void clear_versions() { _impl_.versions_.Clear(); }
  const std::string& versions(int index) const {
    return _impl_.versions_.Get(index);
  }
  std::string* mutable_versions(int index) {
    return _impl_.versions_.Mutable(index);
  }
  void set_versions(int index, const std::string& value) {
    _impl_.versions_.Mutable(index)->assign(value);
  }
  void set_versions(int index, std::string&& value) {
    _impl_.versions_.Mutable(index)->assign(std::move(value));
  }
  void set_versions(int index, const char* value) {
    _impl_.versions_.Mutable(index)->assign(value);
  }
  void set_versions(int index, const char* value, size_t size) {
    _impl_.versions_.Mutable(index)->assign(value, size);
  }
  // Reuses a cleared element before it creates a new string.
  std::string* add_versions() { return _impl_.versions_.Add(); }
  void add_versions(const std::string& value) {
    _impl_.versions_.Add()->assign(value);
  }
  void add_versions(std::string&& value) {
    _impl_.versions_.Add(std::move(value));
  }
  void add_versions(const char* value) {
    _impl_.versions_.Add()->assign(value);
  }
  void add_versions(const char* value, size_t size) {
    _impl_.versions_.Add()->assign(value, size);
  }
  const ::google::protobuf::RepeatedPtrField<std::string>& versions() const {
    return _impl_.versions_;
  }
  ::google::protobuf::RepeatedPtrField<std::string>* mutable_versions() {
    return &_impl_.versions_;
  }

 private:
  // FirmwareConfigInfo sizes its nested list in place.
  friend class FirmwareConfigInfo;
  template <typename T>
  friend class ::google::protobuf::Arena::InternalHelper;

  void SetCachedSize(int size) const;
  void InternalSwap(FirmwareVersionList* other);

 public:
  typedef void InternalArenaConstructable_;
  typedef void DestructorSkippable_;

 private:
  struct Impl_ {
    ::google::protobuf::RepeatedPtrField<std::string> versions_;
    mutable ::google::protobuf::internal::CachedSize _cached_size_;
  };
  // A union, so that the destructor decides what is torn down (nothing for
  // an arena record) and the default instance is constant data.
  union {
    Impl_ _impl_;
  };
};

// ============================================================== ConfigFile ==
//
// One configuration file: two optional strings, name (field 1) and content
// (field 2), each with its own presence bit. A present string always has
// storage of its own, also when it is empty; an absent one reads as empty.

class VANTOR_WIFI_EXPORT ConfigFile final
    : public ::google::protobuf::MessageLite {
 public:
  inline ConfigFile() : ConfigFile(nullptr) {}
  ~ConfigFile() override;
  explicit constexpr ConfigFile(
      ::google::protobuf::internal::ConstantInitialized);

  // As FirmwareVersionList(Arena*, bool).
  explicit ConfigFile(::google::protobuf::Arena* arena,
                      bool owns_arena = false);

  // Always a heap record, whatever arena `from` lives in.
  ConfigFile(const ConfigFile& from);
  ConfigFile(ConfigFile&& from) noexcept : ConfigFile() {
    *this = std::move(from);
  }
  inline ConfigFile& operator=(const ConfigFile& from) {
    CopyFrom(from);
    return *this;
  }
  inline ConfigFile& operator=(ConfigFile&& from) noexcept {
    if (this == &from) return *this;
    if (GetOwningArena() == from.GetOwningArena()) {
      InternalSwap(&from);
    } else {
      CopyFrom(from);
    }
    return *this;
  }

  inline const std::string& unknown_fields() const {
    return _internal_metadata_.unknown_fields<std::string>(
        ::google::protobuf::internal::GetEmptyString);
  }
  inline std::string* mutable_unknown_fields() {
    return _internal_metadata_.mutable_unknown_fields<std::string>();
  }

  static const ConfigFile& default_instance() {
    return *internal_default_instance();
  }
  static inline const ConfigFile* internal_default_instance() {
    return reinterpret_cast<const ConfigFile*>(&_ConfigFile_default_instance_);
  }

  friend void swap(ConfigFile& a, ConfigFile& b) { a.Swap(&b); }
  // Records of different arenas are exchanged by copying.
  inline void Swap(ConfigFile* other) {
    if (other == this) return;
    if (GetOwningArena() == other->GetOwningArena()) {
      InternalSwap(other);
    } else {
      ::google::protobuf::internal::GenericSwap(this, other);
    }
  }
  // Both records must belong to the same arena.
  void UnsafeArenaSwap(ConfigFile* other) {
    if (other == this) return;
    InternalSwap(other);
  }

  // ------------------------------------------- MessageLite operations ----
  ConfigFile* New(::google::protobuf::Arena* arena = nullptr) const final {
    return CreateMaybeMessage<ConfigFile>(arena);
  }
  std::string GetTypeName() const final;
  void Clear() final;
  bool IsInitialized() const final;
  void CheckTypeAndMergeFrom(const ::google::protobuf::MessageLite& from) final;
  size_t ByteSizeLong() const final;
  int GetCachedSize() const final { return _impl_._cached_size_.Get(); }
  const char* _InternalParse(
      const char* ptr, ::google::protobuf::internal::ParseContext* ctx) final;
  uint8_t* _InternalSerialize(
      uint8_t* target,
      ::google::protobuf::io::EpsCopyOutputStream* stream) const final;

  void CopyFrom(const ConfigFile& from);
  // A string present in `from` replaces this record's, also when empty.
  void MergeFrom(const ConfigFile& from);

  // ------------------------------------------------------------ fields ----
  enum : int {
    kNameFieldNumber = 1,
    kContentFieldNumber = 2,
  };

  // optional string name = 1;
  bool has_name() const { return (_impl_._has_bits_ & kHasName) != 0; }
  void clear_name();
  const std::string& name() const { return _impl_.name_.Get(); }
  template <typename ArgT0 = const std::string&, typename... ArgT>
  void set_name(ArgT0&& arg0, ArgT... args);
  std::string* mutable_name();
  [[nodiscard]] std::string* release_name();
  void set_allocated_name(std::string* name);

  // optional string content = 2;
  bool has_content() const { return (_impl_._has_bits_ & kHasContent) != 0; }
  void clear_content();
  const std::string& content() const { return _impl_.content_.Get(); }
  template <typename ArgT0 = const std::string&, typename... ArgT>
  void set_content(ArgT0&& arg0, ArgT... args);
  std::string* mutable_content();
  [[nodiscard]] std::string* release_content();
  void set_allocated_content(std::string* content);

 private:
  template <typename T>
  friend class ::google::protobuf::Arena::InternalHelper;

  // The library's own inline clearing, parsing, sizing and writing of a
  // record, which FirmwareConfigInfo runs in its loops over its elements.
  class _Internal;
  friend class FirmwareConfigInfo;

  static constexpr uint32_t kHasName = 1u << 0;
  static constexpr uint32_t kHasContent = 1u << 1;
  static constexpr uint32_t kHasAnyString = kHasName | kHasContent;

  void SetCachedSize(int size) const;
  void InternalSwap(ConfigFile* other);

 public:
  typedef void InternalArenaConstructable_;
  typedef void DestructorSkippable_;

 private:
  struct Impl_ {
    uint32_t _has_bits_;
    mutable ::google::protobuf::internal::CachedSize _cached_size_;
    ::google::protobuf::internal::ArenaStringPtr name_;
    ::google::protobuf::internal::ArenaStringPtr content_;
  };
  union {
    Impl_ _impl_;
  };
};

// ====================================================== FirmwareConfigInfo ==
//
// The top-level record. The members do not follow field numbers (the list
// first, then the string, the nested-list pointer and the three scalars), and
// the presence bits follow the member order: bit 0 config_name up to bit 4
// enabling_method. Writing still goes in field-number order.

class VANTOR_WIFI_EXPORT FirmwareConfigInfo final
    : public ::google::protobuf::MessageLite {
 public:
  inline FirmwareConfigInfo() : FirmwareConfigInfo(nullptr) {}
  ~FirmwareConfigInfo() override;
  explicit constexpr FirmwareConfigInfo(
      ::google::protobuf::internal::ConstantInitialized);

  // As FirmwareVersionList(Arena*, bool).
  explicit FirmwareConfigInfo(::google::protobuf::Arena* arena,
                              bool owns_arena = false);

  // Always a heap record, whatever arena `from` lives in.
  FirmwareConfigInfo(const FirmwareConfigInfo& from);
  FirmwareConfigInfo(FirmwareConfigInfo&& from) noexcept
      : FirmwareConfigInfo() {
    *this = std::move(from);
  }
  inline FirmwareConfigInfo& operator=(const FirmwareConfigInfo& from) {
    CopyFrom(from);
    return *this;
  }
  inline FirmwareConfigInfo& operator=(FirmwareConfigInfo&& from) noexcept {
    if (this == &from) return *this;
    if (GetOwningArena() == from.GetOwningArena()) {
      InternalSwap(&from);
    } else {
      CopyFrom(from);
    }
    return *this;
  }

  inline const std::string& unknown_fields() const {
    return _internal_metadata_.unknown_fields<std::string>(
        ::google::protobuf::internal::GetEmptyString);
  }
  inline std::string* mutable_unknown_fields() {
    return _internal_metadata_.mutable_unknown_fields<std::string>();
  }

  static const FirmwareConfigInfo& default_instance() {
    return *internal_default_instance();
  }
  static inline const FirmwareConfigInfo* internal_default_instance() {
    return reinterpret_cast<const FirmwareConfigInfo*>(
        &_FirmwareConfigInfo_default_instance_);
  }

  friend void swap(FirmwareConfigInfo& a, FirmwareConfigInfo& b) { a.Swap(&b); }
  // Records of different arenas are exchanged by copying.
  inline void Swap(FirmwareConfigInfo* other) {
    if (other == this) return;
    if (GetOwningArena() == other->GetOwningArena()) {
      InternalSwap(other);
    } else {
      ::google::protobuf::internal::GenericSwap(this, other);
    }
  }
  // Both records must belong to the same arena.
  void UnsafeArenaSwap(FirmwareConfigInfo* other) {
    if (other == this) return;
    InternalSwap(other);
  }

  // ------------------------------------------- MessageLite operations ----
  FirmwareConfigInfo* New(
      ::google::protobuf::Arena* arena = nullptr) const final {
    return CreateMaybeMessage<FirmwareConfigInfo>(arena);
  }
  std::string GetTypeName() const final;
  void Clear() final;
  bool IsInitialized() const final;
  void CheckTypeAndMergeFrom(const ::google::protobuf::MessageLite& from) final;
  size_t ByteSizeLong() const final;
  int GetCachedSize() const final { return _impl_._cached_size_.Get(); }
  const char* _InternalParse(
      const char* ptr, ::google::protobuf::internal::ParseContext* ctx) final;
  uint8_t* _InternalSerialize(
      uint8_t* target,
      ::google::protobuf::io::EpsCopyOutputStream* stream) const final;

  void CopyFrom(const FirmwareConfigInfo& from);
  // Present singular fields of `from` replace this record's, a present
  // nested list is merged in, config files and unknown-field bytes are
  // appended. Merging a record into itself behaves as merging a copy of it.
  void MergeFrom(const FirmwareConfigInfo& from);

  // ------------------------------------------------------- enumerations ----
  typedef FirmwareConfigInfo_ReleaseType ReleaseType;
  static constexpr ReleaseType PRODUCT = FirmwareConfigInfo_ReleaseType_PRODUCT;
  static constexpr ReleaseType OTA = FirmwareConfigInfo_ReleaseType_OTA;
  static inline bool ReleaseType_IsValid(int value) {
    return FirmwareConfigInfo_ReleaseType_IsValid(value);
  }
  static constexpr ReleaseType ReleaseType_MIN =
      FirmwareConfigInfo_ReleaseType_ReleaseType_MIN;
  static constexpr ReleaseType ReleaseType_MAX =
      FirmwareConfigInfo_ReleaseType_ReleaseType_MAX;
  static constexpr int ReleaseType_ARRAYSIZE =
      FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE;
  template <typename T>
  static inline const std::string& ReleaseType_Name(T value) {
    return FirmwareConfigInfo_ReleaseType_Name(value);
  }
  static inline bool ReleaseType_Parse(
      ::google::protobuf::ConstStringParam name, ReleaseType* value) {
    return FirmwareConfigInfo_ReleaseType_Parse(name, value);
  }

  typedef FirmwareConfigInfo_EnablingMethod EnablingMethod;
  static constexpr EnablingMethod UNSPECIFIED =
      FirmwareConfigInfo_EnablingMethod_UNSPECIFIED;
  static constexpr EnablingMethod RESET_MODEM =
      FirmwareConfigInfo_EnablingMethod_RESET_MODEM;
  static constexpr EnablingMethod RESET_WIFI =
      FirmwareConfigInfo_EnablingMethod_RESET_WIFI;
  static inline bool EnablingMethod_IsValid(int value) {
    return FirmwareConfigInfo_EnablingMethod_IsValid(value);
  }
  static constexpr EnablingMethod EnablingMethod_MIN =
      FirmwareConfigInfo_EnablingMethod_EnablingMethod_MIN;
  static constexpr EnablingMethod EnablingMethod_MAX =
      FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX;
  static constexpr int EnablingMethod_ARRAYSIZE =
      FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE;
  template <typename T>
  static inline const std::string& EnablingMethod_Name(T value) {
    return FirmwareConfigInfo_EnablingMethod_Name(value);
  }
  static inline bool EnablingMethod_Parse(
      ::google::protobuf::ConstStringParam name, EnablingMethod* value) {
    return FirmwareConfigInfo_EnablingMethod_Parse(name, value);
  }

  // ------------------------------------------------------------ fields ----
  enum : int {
    kConfigFilesFieldNumber = 6,
    kConfigNameFieldNumber = 2,
    kVendorFirmwareVersionsFieldNumber = 3,
    kConfigVersionFieldNumber = 1,
    kReleaseTypeFieldNumber = 4,
    kEnablingMethodFieldNumber = 5,
  };

  // repeated ConfigFile config_files = 6;
  int config_files_size() const { return _impl_.config_files_.size(); }
  void clear_config_files() { _impl_.config_files_.Clear(); }
  const ConfigFile& config_files(int index) const {
    return _impl_.config_files_.Get(index);
  }
  ConfigFile* mutable_config_files(int index) {
    return _impl_.config_files_.Mutable(index);
  }
  // Reuses a cleared element before it creates a new record.
  ConfigFile* add_config_files() { return _impl_.config_files_.Add(); }
  const ::google::protobuf::RepeatedPtrField<ConfigFile>& config_files() const {
    return _impl_.config_files_;
  }
  ::google::protobuf::RepeatedPtrField<ConfigFile>* mutable_config_files() {
    return &_impl_.config_files_;
  }

  // optional string config_name = 2;
  bool has_config_name() const {
    return (_impl_._has_bits_ & kHasConfigName) != 0;
  }
  void clear_config_name();
  const std::string& config_name() const { return _impl_.config_name_.Get(); }
  template <typename ArgT0 = const std::string&, typename... ArgT>
  void set_config_name(ArgT0&& arg0, ArgT... args);
  std::string* mutable_config_name();
  [[nodiscard]] std::string* release_config_name();
  void set_allocated_config_name(std::string* config_name);

  // optional FirmwareVersionList vendor_firmware_versions = 3;
  bool has_vendor_firmware_versions() const {
    return (_impl_._has_bits_ & kHasVendorFirmwareVersions) != 0;
  }
  // Empties the held list and keeps it for reuse.
  void clear_vendor_firmware_versions();
  // The default instance while the record holds no list.
  const FirmwareVersionList& vendor_firmware_versions() const;
  // Creates the list in the record's arena on first use.
  FirmwareVersionList* mutable_vendor_firmware_versions();
  // A heap list the caller owns (a copy when the record lives in an arena),
  // or null while the record holds none. The field becomes absent.
  [[nodiscard]] FirmwareVersionList* release_vendor_firmware_versions();
  // Takes ownership of a heap list, or of one in this record's arena. A
  // list of another arena is a caller error, which the runtime refuses.
  void set_allocated_vendor_firmware_versions(FirmwareVersionList* versions);
  // As the two above, with no copy and no ownership change: the list must
  // belong to the record's arena.
  void unsafe_arena_set_allocated_vendor_firmware_versions(
      FirmwareVersionList* versions);
  FirmwareVersionList* unsafe_arena_release_vendor_firmware_versions();

  // optional int32 config_version = 1;
  bool has_config_version() const {
    return (_impl_._has_bits_ & kHasConfigVersion) != 0;
  }
  void clear_config_version() {
    _impl_.config_version_ = 0;
    _impl_._has_bits_ &= ~kHasConfigVersion;
  }
  int32_t config_version() const { return _impl_.config_version_; }
  void set_config_version(int32_t value) {
    _impl_._has_bits_ |= kHasConfigVersion;
    _impl_.config_version_ = value;
  }

  // optional ReleaseType release_type = 4;
  bool has_release_type() const {
    return (_impl_._has_bits_ & kHasReleaseType) != 0;
  }
  void clear_release_type() {
    _impl_.release_type_ = 0;
    _impl_._has_bits_ &= ~kHasReleaseType;
  }
  ReleaseType release_type() const {
    return static_cast<ReleaseType>(_impl_.release_type_);
  }
  // `value` must be valid (ReleaseType_IsValid).
  void set_release_type(ReleaseType value) {
    _impl_._has_bits_ |= kHasReleaseType;
    _impl_.release_type_ = value;
  }

  // optional EnablingMethod enabling_method = 5;
  bool has_enabling_method() const {
    return (_impl_._has_bits_ & kHasEnablingMethod) != 0;
  }
  void clear_enabling_method() {
    _impl_.enabling_method_ = 0;
    _impl_._has_bits_ &= ~kHasEnablingMethod;
  }
  EnablingMethod enabling_method() const {
    return static_cast<EnablingMethod>(_impl_.enabling_method_);
  }
  // `value` must be valid (EnablingMethod_IsValid).
  void set_enabling_method(EnablingMethod value) {
    _impl_._has_bits_ |= kHasEnablingMethod;
    _impl_.enabling_method_ = value;
  }

  // The nested list, for a record whose presence bit for it is set: unlike
  // vendor_firmware_versions() it never substitutes the default instance.
  class VANTOR_WIFI_EXPORT _Internal {
   public:
    static const FirmwareVersionList& vendor_firmware_versions(
        const FirmwareConfigInfo* msg);
  };

 private:
  template <typename T>
  friend class ::google::protobuf::Arena::InternalHelper;
  // Clearing, parsing, sizing and writing, inline in the library's source
  // (src/firmware_config_info_internal.h); _Internal above is exported.
  class Codec;

  // Presence bits, in member order (not field-number order).
  static constexpr uint32_t kHasConfigName = 1u << 0;
  static constexpr uint32_t kHasVendorFirmwareVersions = 1u << 1;
  static constexpr uint32_t kHasConfigVersion = 1u << 2;
  static constexpr uint32_t kHasReleaseType = 1u << 3;
  static constexpr uint32_t kHasEnablingMethod = 1u << 4;
  static constexpr uint32_t kHasAnyScalar =
      kHasConfigVersion | kHasReleaseType | kHasEnablingMethod;
  static constexpr uint32_t kHasAnySingular =
      kHasConfigName | kHasVendorFirmwareVersions | kHasAnyScalar;

  void SetCachedSize(int size) const;
  void InternalSwap(FirmwareConfigInfo* other);

 public:
  typedef void InternalArenaConstructable_;
  typedef void DestructorSkippable_;

 private:
  struct Impl_ {
    uint32_t _has_bits_;
    mutable ::google::protobuf::internal::CachedSize _cached_size_;
    ::google::protobuf::RepeatedPtrField<ConfigFile> config_files_;
    ::google::protobuf::internal::ArenaStringPtr config_name_;
    FirmwareVersionList* vendor_firmware_versions_;
    // The three scalars stay adjacent, so that copying, zeroing and
    // exchanging them compiles to a few wide moves.
    int32_t config_version_;
    int release_type_;
    int enabling_method_;
  };
  union {
    Impl_ _impl_;
  };
};

// ===================================================== inline accessors ====

// ConfigFile -----------------------------------------------------------------

inline void ConfigFile::clear_name() {
  _impl_.name_.ClearToEmpty();
  _impl_._has_bits_ &= ~kHasName;
}
template <typename ArgT0, typename... ArgT>
inline void ConfigFile::set_name(ArgT0&& arg0, ArgT... args) {
  _impl_._has_bits_ |= kHasName;
  _impl_.name_.Set(static_cast<ArgT0&&>(arg0), args...,
                   GetArenaForAllocation());
}
inline std::string* ConfigFile::mutable_name() {
  _impl_._has_bits_ |= kHasName;
  return _impl_.name_.Mutable(GetArenaForAllocation());
}
inline std::string* ConfigFile::release_name() {
  if (!has_name()) return nullptr;
  _impl_._has_bits_ &= ~kHasName;
  return _impl_.name_.Release();
}
inline void ConfigFile::set_allocated_name(std::string* name) {
  if (name != nullptr) {
    _impl_._has_bits_ |= kHasName;
  } else {
    _impl_._has_bits_ &= ~kHasName;
  }
  _impl_.name_.SetAllocated(name, GetArenaForAllocation());
}

inline void ConfigFile::clear_content() {
  _impl_.content_.ClearToEmpty();
  _impl_._has_bits_ &= ~kHasContent;
}
template <typename ArgT0, typename... ArgT>
inline void ConfigFile::set_content(ArgT0&& arg0, ArgT... args) {
  _impl_._has_bits_ |= kHasContent;
  _impl_.content_.Set(static_cast<ArgT0&&>(arg0), args...,
                      GetArenaForAllocation());
}
inline std::string* ConfigFile::mutable_content() {
  _impl_._has_bits_ |= kHasContent;
  return _impl_.content_.Mutable(GetArenaForAllocation());
}
inline std::string* ConfigFile::release_content() {
  if (!has_content()) return nullptr;
  _impl_._has_bits_ &= ~kHasContent;
  return _impl_.content_.Release();
}
inline void ConfigFile::set_allocated_content(std::string* content) {
  if (content != nullptr) {
    _impl_._has_bits_ |= kHasContent;
  } else {
    _impl_._has_bits_ &= ~kHasContent;
  }
  _impl_.content_.SetAllocated(content, GetArenaForAllocation());
}

// FirmwareConfigInfo ---------------------------------------------------------

inline void FirmwareConfigInfo::clear_config_name() {
  _impl_.config_name_.ClearToEmpty();
  _impl_._has_bits_ &= ~kHasConfigName;
}
template <typename ArgT0, typename... ArgT>
inline void FirmwareConfigInfo::set_config_name(ArgT0&& arg0, ArgT... args) {
  _impl_._has_bits_ |= kHasConfigName;
  _impl_.config_name_.Set(static_cast<ArgT0&&>(arg0), args...,
                          GetArenaForAllocation());
}
inline std::string* FirmwareConfigInfo::mutable_config_name() {
  _impl_._has_bits_ |= kHasConfigName;
  return _impl_.config_name_.Mutable(GetArenaForAllocation());
}
inline std::string* FirmwareConfigInfo::release_config_name() {
  if (!has_config_name()) return nullptr;
  _impl_._has_bits_ &= ~kHasConfigName;
  return _impl_.config_name_.Release();
}
inline void FirmwareConfigInfo::set_allocated_config_name(
    std::string* config_name) {
  if (config_name != nullptr) {
    _impl_._has_bits_ |= kHasConfigName;
  } else {
    _impl_._has_bits_ &= ~kHasConfigName;
  }
  _impl_.config_name_.SetAllocated(config_name, GetArenaForAllocation());
}

inline void FirmwareConfigInfo::clear_vendor_firmware_versions() {
  if (_impl_.vendor_firmware_versions_ != nullptr) {
    _impl_.vendor_firmware_versions_->Clear();
  }
  _impl_._has_bits_ &= ~kHasVendorFirmwareVersions;
}
inline const FirmwareVersionList& FirmwareConfigInfo::vendor_firmware_versions()
    const {
  const FirmwareVersionList* p = _impl_.vendor_firmware_versions_;
  return p != nullptr ? *p : FirmwareVersionList::default_instance();
}
inline FirmwareVersionList*
FirmwareConfigInfo::mutable_vendor_firmware_versions() {
  _impl_._has_bits_ |= kHasVendorFirmwareVersions;
  if (_impl_.vendor_firmware_versions_ == nullptr) {
    _impl_.vendor_firmware_versions_ =
        CreateMaybeMessage<FirmwareVersionList>(GetArenaForAllocation());
  }
  return _impl_.vendor_firmware_versions_;
}
inline FirmwareVersionList*
FirmwareConfigInfo::unsafe_arena_release_vendor_firmware_versions() {
  _impl_._has_bits_ &= ~kHasVendorFirmwareVersions;
  FirmwareVersionList* released = _impl_.vendor_firmware_versions_;
  _impl_.vendor_firmware_versions_ = nullptr;
  return released;
}
inline FirmwareVersionList*
FirmwareConfigInfo::release_vendor_firmware_versions() {
  FirmwareVersionList* released =
      unsafe_arena_release_vendor_firmware_versions();
  // The caller owns what it gets: never a part of this record's arena.
  if (released != nullptr && GetArenaForAllocation() != nullptr) {
    released = new FirmwareVersionList(*released);
  }
  return released;
}
inline void
FirmwareConfigInfo::unsafe_arena_set_allocated_vendor_firmware_versions(
    FirmwareVersionList* versions) {
  if (GetArenaForAllocation() == nullptr) {
    delete _impl_.vendor_firmware_versions_;
  }
  _impl_.vendor_firmware_versions_ = versions;
  if (versions != nullptr) {
    _impl_._has_bits_ |= kHasVendorFirmwareVersions;
  } else {
    _impl_._has_bits_ &= ~kHasVendorFirmwareVersions;
  }
}
inline void FirmwareConfigInfo::set_allocated_vendor_firmware_versions(
    FirmwareVersionList* versions) {
  ::google::protobuf::Arena* arena = GetArenaForAllocation();
  if (versions != nullptr) {
    ::google::protobuf::Arena* owner =
        ::google::protobuf::Arena::InternalGetOwningArena(versions);
    // A heap list handed to an arena record becomes the arena's to free.
    if (owner != arena) {
      versions =
          ::google::protobuf::internal::GetOwnedMessage(arena, versions, owner);
    }
  }
  unsafe_arena_set_allocated_vendor_firmware_versions(versions);
}

VANTOR_WIFI_NAMESPACE_END
}  // namespace wifi
}  // namespace tirel
}  // namespace pellmar
}  // namespace wireless
}  // namespace vantor
}  // namespace com

#endif  // VANTOR_WIFI_FIRMWARE_CONFIG_INFO_PB_H_
