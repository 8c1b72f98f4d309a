// SPDX-License-Identifier: BSD-3-Clause
// The two enumerations' functions and tables, and the three default
// instances.
//
// Default instances are constant data: the compiler fills them in at build
// time (only the virtual table and each string field's reference to the
// runtime's shared empty string are non-zero), so loading the library runs
// no constructor for them, and no destructor is registered to run at unload.

#include <google/protobuf/explicitly_constructed.h>
#include <google/protobuf/generated_enum_util.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "wifi_firmware_config_info.pb.h"

#if defined(__clang__)
// Refuses to build if a default instance would need a constructor at load.
#define VANTOR_WIFI_CONSTINIT [[clang::require_constant_initialization]]
// Keeps the wrapper's (empty) destructor from being registered at load.
#define VANTOR_WIFI_NO_DESTROY [[clang::no_destroy]]
#else
// g++ 12 has neither: the instances are still constant-initialised, but it
// registers each wrapper's destructor at load.
#define VANTOR_WIFI_CONSTINIT
#define VANTOR_WIFI_NO_DESTROY
#endif

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN

namespace pb = ::google::protobuf;

// ======================================================= default instances ==

constexpr FirmwareVersionList::FirmwareVersionList(
    pb::internal::ConstantInitialized)
    : _impl_{{}, {}} {}

constexpr ConfigFile::ConfigFile(pb::internal::ConstantInitialized)
    : _impl_{0,
             {},
             {&pb::internal::fixed_address_empty_string,
              pb::internal::ConstantInitialized{}},
             {&pb::internal::fixed_address_empty_string,
              pb::internal::ConstantInitialized{}}} {}

constexpr FirmwareConfigInfo::FirmwareConfigInfo(
    pb::internal::ConstantInitialized)
    : _impl_{0,
             {},
             {},
             {&pb::internal::fixed_address_empty_string,
              pb::internal::ConstantInitialized{}},
             nullptr,
             0,
             0,
             0} {}

// Each wrapper holds its record in a union, so that nothing ever destroys
// the record itself.
struct FirmwareVersionListDefaultTypeInternal {
  constexpr FirmwareVersionListDefaultTypeInternal()
      : _instance(pb::internal::ConstantInitialized{}) {}
  ~FirmwareVersionListDefaultTypeInternal() {}
  union {
    FirmwareVersionList _instance;
  };
};
struct ConfigFileDefaultTypeInternal {
  constexpr ConfigFileDefaultTypeInternal()
      : _instance(pb::internal::ConstantInitialized{}) {}
  ~ConfigFileDefaultTypeInternal() {}
  union {
    ConfigFile _instance;
  };
};
struct FirmwareConfigInfoDefaultTypeInternal {
  constexpr FirmwareConfigInfoDefaultTypeInternal()
      : _instance(pb::internal::ConstantInitialized{}) {}
  ~FirmwareConfigInfoDefaultTypeInternal() {}
  union {
    FirmwareConfigInfo _instance;
  };
};

VANTOR_WIFI_NO_DESTROY VANTOR_WIFI_CONSTINIT
    FirmwareVersionListDefaultTypeInternal
        _FirmwareVersionList_default_instance_;
VANTOR_WIFI_NO_DESTROY VANTOR_WIFI_CONSTINIT ConfigFileDefaultTypeInternal
    _ConfigFile_default_instance_;
VANTOR_WIFI_NO_DESTROY VANTOR_WIFI_CONSTINIT
    FirmwareConfigInfoDefaultTypeInternal _FirmwareConfigInfo_default_instance_;

// ============================================================ enumerations ==
//
// Per enumeration: the names packed in ascending byte order with no
// separator; the name table sorted by name (what LookUpEnumValue searches);
// the number index sorted by value (what LookUpEnumName searches), giving
// the name-table entry of the i-th smallest value; and the name strings in
// number-index order, built once on first use. The strings lie in
// zero-filled static storage and are never destroyed, so they stay valid for
// callers until the library is unloaded and register nothing at load.

namespace {

using pb::internal::EnumEntry;
using pb::internal::ExplicitlyConstructed;

// The runtime's EnumEntry holds a StringPiece, whose constructors are not
// constexpr: an array of them would be built by a static initialiser at
// load unless the optimiser folds it. The tables are therefore written as a
// constant twin of EnumEntry's layout, which the compiler must lay down as
// data, and handed to the runtime as EnumEntry.
struct ConstantEnumEntry {
  const char* name;
  size_t name_size;
  int value;
};
static_assert(sizeof(ConstantEnumEntry) == sizeof(EnumEntry) &&
                  alignof(ConstantEnumEntry) == alignof(EnumEntry) &&
                  offsetof(ConstantEnumEntry, value) ==
                      offsetof(EnumEntry, value) &&
                  sizeof(pb::StringPiece) ==
                      sizeof(const char*) + sizeof(size_t),
              "EnumEntry layout changed");

const EnumEntry* AsEnumEntries(const ConstantEnumEntry* entries) {
  return reinterpret_cast<const EnumEntry*>(entries);
}

constexpr int kReleaseTypeCount =
    FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE;
// Each name's length from its literal, each offset the sum of the lengths
// before it.
constexpr size_t kOtaSize = sizeof "OTA" - 1;
constexpr size_t kProductSize = sizeof "PRODUCT" - 1;
constexpr char kReleaseTypeNames[] =
    "OTA"
    "PRODUCT";
static_assert(sizeof kReleaseTypeNames - 1 == kOtaSize + kProductSize);
VANTOR_WIFI_CONSTINIT const ConstantEnumEntry
    kReleaseTypeEntries[kReleaseTypeCount] = {
        {kReleaseTypeNames, kOtaSize, FirmwareConfigInfo_ReleaseType_OTA},
        {kReleaseTypeNames + kOtaSize, kProductSize,
         FirmwareConfigInfo_ReleaseType_PRODUCT},
};
constexpr int kReleaseTypeByNumber[kReleaseTypeCount] = {
    1,  // 0 PRODUCT
    0,  // 1 OTA
};
ExplicitlyConstructed<std::string> release_type_strings[kReleaseTypeCount];

constexpr int kEnablingMethodCount =
    FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE;
constexpr size_t kResetModemSize = sizeof "RESET_MODEM" - 1;
constexpr size_t kResetWifiSize = sizeof "RESET_WIFI" - 1;
constexpr size_t kUnspecifiedSize = sizeof "UNSPECIFIED" - 1;
constexpr char kEnablingMethodNames[] =
    "RESET_MODEM"
    "RESET_WIFI"
    "UNSPECIFIED";
static_assert(sizeof kEnablingMethodNames - 1 ==
              kResetModemSize + kResetWifiSize + kUnspecifiedSize);
VANTOR_WIFI_CONSTINIT const ConstantEnumEntry
    kEnablingMethodEntries[kEnablingMethodCount] = {
        {kEnablingMethodNames, kResetModemSize,
         FirmwareConfigInfo_EnablingMethod_RESET_MODEM},
        {kEnablingMethodNames + kResetModemSize, kResetWifiSize,
         FirmwareConfigInfo_EnablingMethod_RESET_WIFI},
        {kEnablingMethodNames + kResetModemSize + kResetWifiSize,
         kUnspecifiedSize, FirmwareConfigInfo_EnablingMethod_UNSPECIFIED},
};
constexpr int kEnablingMethodByNumber[kEnablingMethodCount] = {
    2,  // 0 UNSPECIFIED
    0,  // 1 RESET_MODEM
    1,  // 2 RESET_WIFI
};
ExplicitlyConstructed<std::string>
    enabling_method_strings[kEnablingMethodCount];

// The shared lookup behind both _Name functions, after the strings are
// built. Each _Name builds them through a function-local static, so the
// platform's once-guard lets the first call build them exactly once while
// concurrent first callers wait.
const std::string& NameOf(int value, const ConstantEnumEntry* entries,
                          const int* by_number, int count,
                          const ExplicitlyConstructed<std::string>* strings) {
  const int index = pb::internal::LookUpEnumName(
      AsEnumEntries(entries), by_number, static_cast<size_t>(count), value);
  return index == -1 ? pb::internal::GetEmptyString() : strings[index].get();
}

// The shared lookup behind both _Parse functions: an exact, case-sensitive
// match on a view of the caller's string; *value is untouched on failure.
template <typename Enum>
bool ValueOf(pb::ConstStringParam name, const ConstantEnumEntry* entries,
             int count, Enum* value) {
  int found;
  if (!pb::internal::LookUpEnumValue(
          AsEnumEntries(entries), static_cast<size_t>(count), name, &found)) {
    return false;
  }
  *value = static_cast<Enum>(found);
  return true;
}

}  // namespace

bool FirmwareConfigInfo_ReleaseType_IsValid(int value) {
  return static_cast<uint32_t>(value) < kReleaseTypeCount;
}

const std::string& FirmwareConfigInfo_ReleaseType_Name(
    FirmwareConfigInfo_ReleaseType value) {
  [[maybe_unused]] static const bool built =
      pb::internal::InitializeEnumStrings(
          AsEnumEntries(kReleaseTypeEntries), kReleaseTypeByNumber,
          kReleaseTypeCount, release_type_strings);
  return NameOf(value, kReleaseTypeEntries, kReleaseTypeByNumber,
                kReleaseTypeCount, release_type_strings);
}

bool FirmwareConfigInfo_ReleaseType_Parse(
    pb::ConstStringParam name, FirmwareConfigInfo_ReleaseType* value) {
  return ValueOf(name, kReleaseTypeEntries, kReleaseTypeCount, value);
}

bool FirmwareConfigInfo_EnablingMethod_IsValid(int value) {
  return static_cast<uint32_t>(value) < kEnablingMethodCount;
}

const std::string& FirmwareConfigInfo_EnablingMethod_Name(
    FirmwareConfigInfo_EnablingMethod value) {
  [[maybe_unused]] static const bool built =
      pb::internal::InitializeEnumStrings(
          AsEnumEntries(kEnablingMethodEntries), kEnablingMethodByNumber,
          kEnablingMethodCount, enabling_method_strings);
  return NameOf(value, kEnablingMethodEntries, kEnablingMethodByNumber,
                kEnablingMethodCount, enabling_method_strings);
}

bool FirmwareConfigInfo_EnablingMethod_Parse(
    pb::ConstStringParam name, FirmwareConfigInfo_EnablingMethod* value) {
  return ValueOf(name, kEnablingMethodEntries, kEnablingMethodCount, value);
}

VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi
