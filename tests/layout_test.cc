// SPDX-License-Identifier: BSD-3-Clause
// Layout facts that callers compiled against the header rely on: a caller
// allocates the records, inlines the accessors (which read members at fixed
// offsets) and calls through MessageLite's virtual table, so the size, the
// alignment, finality and the one base class are part of the binary
// interface. The sizes are derived from the member order of each class and
// the protobuf 21.12 runtime's member sizes on LP64, then pinned as numbers,
// so a change in either the header or the runtime fails the build here.

#include <google/protobuf/arenastring.h>
#include <google/protobuf/generated_message_util.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/metadata_lite.h>
#include <google/protobuf/repeated_ptr_field.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "wifi_firmware_config_info.pb.h"

#if defined(__GNUC__) && !defined(__clang__)
#include <tr2/type_traits>
#endif

namespace {

namespace pb = ::google::protobuf;
using ::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile;
using ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareConfigInfo;
using ::com::vantor::wireless::pellmar::tirel::wifi::FirmwareVersionList;

static_assert(sizeof(void*) == 8 && sizeof(long) == 8,
              "the layout below is the LP64 one (x86-64 and aarch64)");

// The runtime's parts, as protobuf 21.12 lays them out.
constexpr size_t kVtablePointer = sizeof(void*);
constexpr size_t kMetadata = sizeof(pb::internal::InternalMetadata);
constexpr size_t kPresenceWord = sizeof(uint32_t);
constexpr size_t kCachedSize = sizeof(pb::internal::CachedSize);
constexpr size_t kString = sizeof(pb::internal::ArenaStringPtr);
constexpr size_t kStringList = sizeof(pb::RepeatedPtrField<std::string>);
constexpr size_t kRecordList = sizeof(pb::RepeatedPtrField<ConfigFile>);
constexpr size_t kPointer = sizeof(FirmwareVersionList*);
constexpr size_t kInt32 = sizeof(int32_t);

static_assert(kMetadata == 8, "InternalMetadata: one tagged pointer");
static_assert(kCachedSize == 4, "CachedSize: one atomic int");
static_assert(kString == 8, "ArenaStringPtr: one tagged pointer");
static_assert(kStringList == 24 && kRecordList == 24,
              "RepeatedPtrField: arena, size, capacity, element block");
static_assert(sizeof(pb::MessageLite) == kVtablePointer + kMetadata,
              "MessageLite: the virtual table pointer and InternalMetadata");

constexpr size_t RoundUp(size_t size, size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}
constexpr size_t kBase = sizeof(pb::MessageLite);

// versions, cached size; no presence word.
static_assert(sizeof(FirmwareVersionList) ==
                  RoundUp(kBase + kStringList + kCachedSize, 8),
              "FirmwareVersionList members");
static_assert(sizeof(FirmwareVersionList) == 48, "FirmwareVersionList size");

// presence word, cached size, name, content.
static_assert(sizeof(ConfigFile) ==
                  RoundUp(kBase + kPresenceWord + kCachedSize + 2 * kString, 8),
              "ConfigFile members");
static_assert(sizeof(ConfigFile) == 40, "ConfigFile size");

// presence word, cached size, config_files, config_name,
// vendor_firmware_versions, config_version, release_type, enabling_method.
static_assert(sizeof(FirmwareConfigInfo) ==
                  RoundUp(kBase + kPresenceWord + kCachedSize + kRecordList +
                              kString + kPointer + 3 * kInt32,
                          8),
              "FirmwareConfigInfo members");
static_assert(sizeof(FirmwareConfigInfo) == 80, "FirmwareConfigInfo size");

template <typename T>
constexpr bool kHasRecordShape =
    alignof(T) == 8 &&
    std::is_final_v<T>&& std::is_base_of_v<pb::MessageLite, T>&& std::
        is_convertible_v<T*, pb::MessageLite*>&&  // public
    std::has_virtual_destructor_v<T> &&
    !std::is_abstract_v<T>;
static_assert(kHasRecordShape<FirmwareVersionList>);
static_assert(kHasRecordShape<ConfigFile>);
static_assert(kHasRecordShape<FirmwareConfigInfo>);

#if defined(__GNUC__) && !defined(__clang__)
// g++ can list the direct bases: MessageLite, and nothing else.
template <typename T>
constexpr bool kOnlyBaseIsMessageLite =
    std::is_same_v<typename std::tr2::direct_bases<T>::type,
                   std::tr2::__reflection_typelist<pb::MessageLite>>;
static_assert(kOnlyBaseIsMessageLite<FirmwareVersionList>);
static_assert(kOnlyBaseIsMessageLite<ConfigFile>);
static_assert(kOnlyBaseIsMessageLite<FirmwareConfigInfo>);
#endif

// Clang cannot list bases, but the sizes above leave no room for a second
// base with members, and a second polymorphic base would add a virtual table
// pointer; what is left to check is that MessageLite sits at offset 0, so
// that the runtime's MessageLite* is the record's own address.
template <typename T>
class LayoutTest : public ::testing::Test {};
using Records =
    ::testing::Types<FirmwareVersionList, ConfigFile, FirmwareConfigInfo>;
TYPED_TEST_SUITE(LayoutTest, Records);

TYPED_TEST(LayoutTest, MessageLiteIsTheRecordAtOffsetZero) {
  TypeParam record;
  const pb::MessageLite* base = &record;
  EXPECT_EQ(static_cast<const void*>(base), static_cast<const void*>(&record));
  const TypeParam& instance = TypeParam::default_instance();
  base = &instance;
  EXPECT_EQ(static_cast<const void*>(base),
            static_cast<const void*>(&instance));
}

}  // namespace
