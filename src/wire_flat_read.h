// SPDX-License-Identifier: BSD-3-Clause
// wire_flat_read.h: the flat readers' pieces. A flat reader takes fields
// straight from the bytes, without the context's key reader and done test,
// as long as each field lies wholly in its bound (wire_common.h:
// BeforeLimitEnd for a record's own loop, BeforeNestedEnd for a nested record
// read inline). At anything else (a key of another field, an unknown field
// or a group, a length of three bytes or more, bytes past the bound) it stops
// at that field's key and the general loop reads it, so every rule of the
// format stays in the general code. A flat reader never fails: it stores what
// the general loop would store for the same bytes, through the same store
// function, and nothing it reads can make anything reserve more than the
// bytes present. Internal to the library: everything here is inline and
// hidden, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_WIRE_FLAT_READ_H_
#define VANTOR_WIFI_SRC_WIRE_FLAT_READ_H_

#include <google/protobuf/repeated_ptr_field.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "wire_common.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN
namespace wire {

// Whether the parse loops try their flat reader first. Off in a build with
// VANTOR_WIFI_GENERAL_PATH_ONLY and in the tests' general-path copy of the
// records, which the tests hold the library to, input by input. The loops'
// entries are the only places that test it.
#if defined(VANTOR_WIFI_GENERAL_PATH_ONLY) || \
    defined(VANTOR_WIFI_GENERAL_PATH_COPY)
inline constexpr bool kFastPaths = false;
#else
inline constexpr bool kFastPaths = true;
#endif

// A varint of one or two bytes (a value below 16384): what nearly every
// length and version number takes. Null for a longer encoding, left to the
// general reader. The slop bytes past the context's current limit end make
// p[1] readable whenever p lies before it.
[[gnu::always_inline]] inline const char* ReadShortVarint(const char* p,
                                                          uint32_t* value) {
  const uint32_t first = static_cast<uint8_t>(p[0]);
  if (first < 0x80) {
    *value = first;
    return p + 1;
  }
  const uint32_t second = static_cast<uint8_t>(p[1]);
  if (second >= 0x80) return nullptr;
  *value = (first & 0x7f) | second << 7;
  return p + 2;
}

// The payload of a length-delimited field, from its length at p, when the
// length and every payload byte lie in `bound`: its bytes in
// [*payload, returned position). Null when the general reader must take it.
template <typename Bound>
[[nodiscard, gnu::always_inline]] inline const char* FlatPayload(
    const char* p, Bound bound, const char** payload) {
  uint32_t length;
  p = ReadShortVarint(p, &length);
  // The last byte of the field: of the payload, or the length's own when
  // the payload is empty. A short varint's value fits an int.
  if (p == nullptr || !bound.Holds(p, static_cast<int>(length) - 1)) {
    return nullptr;
  }
  *payload = p;
  return p + length;
}

// A string's new bytes in place of its old ones, as ReadString stores them,
// from a buffer that holds them all.
[[gnu::always_inline]] inline void StoreString(std::string* storage,
                                               const char* begin,
                                               const char* end) {
  storage->clear();
  storage->append(begin, static_cast<size_t>(end - begin));
}

// The first write of a string field, from a buffer that holds its bytes,
// builds its string at its final size, where creating it empty and appending
// would grow it: on the heap with InitAllocated (the tag Mutable gives a new
// heap string), on an arena with Set, which creates it there as Mutable
// does, cleanup included. Out of line: it happens once per field of a new
// record, and inline it would crowd the reused record's path.
[[gnu::noinline]] inline void StoreFirstString(StringField s, const char* begin,
                                               const char* end) {
  pb::Arena* arena = s.meta->arena();
  if (arena == nullptr) {
    s.field->InitAllocated(new std::string(begin, end), nullptr);
    return;
  }
  s.field->Set(std::string(begin, end), arena);
}

// A string field's new bytes, from a buffer that holds them all.
[[gnu::always_inline]] inline void StoreString(StringField s, const char* begin,
                                               const char* end) {
  if (s.field->IsDefault()) {
    StoreFirstString(s, begin, end);
    return;
  }
  StoreString(s.field->UnsafeMutablePointer(), begin, end);
}

// FirmwareVersionList's versions from p, while each key is the versions key
// and its string lies in `bound`: appended to `versions` (Add() reuses a
// cleared string first), *taken counting them. Returns where it stopped: at
// the bound's end or at a key it leaves to the general loop.
template <typename Bound>
[[gnu::always_inline]] inline const char* FlatVersions(
    pb::RepeatedPtrField<std::string>* versions, const char* p, Bound bound,
    int* taken) {
  while (bound.Starts(p) && static_cast<uint8_t>(*p) == kVersionsTag) {
    const char* payload;
    const char* next = FlatPayload(p + 1, bound, &payload);
    if (next == nullptr) break;
    StoreString(versions->Add(), payload, next);
    ++*taken;
    p = next;
  }
  return p;
}

}  // namespace wire
VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_WIRE_FLAT_READ_H_
