// SPDX-License-Identifier: BSD-3-Clause
// wire_string_read.h: reading a string's bytes through the parse context,
// wherever they lie: in the buffer held now or across later chunks of a
// stream. Two functions: ReadString for a string field's value, and
// AppendInPieces, which it calls for a long one and which the unknown-field
// keeper calls for every length-delimited value it keeps. Internal to the
// library: everything here is inline and hidden, so nothing is exported.

#ifndef VANTOR_WIFI_SRC_WIRE_STRING_READ_H_
#define VANTOR_WIFI_SRC_WIRE_STRING_READ_H_

#include <google/protobuf/parse_context.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "wire_common.h"

namespace com::vantor::wireless::pellmar::tirel::wifi {
VANTOR_WIFI_NAMESPACE_BEGIN
namespace wire {

// A string shorter than this is read in one piece, as the runtime reads it,
// wherever its bytes lie; so is a longer one whose bytes all lie in the
// current buffer.
constexpr int kOnePieceLength = 8192;

// Appends the `length` bytes from ptr to `storage`. Bytes that may lie past
// the current buffer go in pieces, each at most as large as what `storage`
// holds or can hold already, so that it grows only as they arrive: the
// runtime's own append reserves for the whole length first (up to
// 50,000,000 bytes), which a length that lies in a stream would make it do
// for bytes that never come. The first piece is the length halved until it
// is shorter than kOnePieceLength, so that the doublings end on the length
// and an honest string ends with the capacity one reservation would give it.
// The pieces cross buffers where one append would, so the stream is read
// the same number of times, and a failure leaves the same bytes appended.
[[nodiscard, gnu::noinline]] inline const char* AppendInPieces(
    const char* ptr, int length, std::string* storage, ParseContext* ctx) {
  // The runtime's append reads in place whatever its slop bytes cover: all
  // but the last kSlopBytes bytes before the current limit end.
  constexpr int kSlop = pb::internal::EpsCopyInputStream::kSlopBytes;
  if (length < kOnePieceLength ||
      BeforeLimitEnd{ctx}.Holds(ptr, length - 1 - kSlop)) {
    return ctx->AppendString(ptr, length, storage);
  }
  int piece = length;
  while (piece >= kOnePieceLength) piece -= piece / 2;
  piece = std::max(
      piece, static_cast<int>(std::min(storage->capacity() - storage->size(),
                                       static_cast<size_t>(length))));
  while (piece < length) {
    ptr = ctx->AppendString(ptr, piece, storage);
    if (ptr == nullptr) return nullptr;
    length -= piece;
    const size_t held = storage->size();
    piece =
        static_cast<int>(std::min(std::max(held, storage->capacity() - held),
                                  static_cast<size_t>(length)));
  }
  return ctx->AppendString(ptr, length, storage);
}

// Reads a string field's value, its length and then its bytes, in place of
// what `storage` held: clear() and an append, which give what the runtime's
// string parser gives (assign() and its fallback) but take libstdc++'s
// shorter append path instead of its replace path. A short string is
// appended inline, a long one through AppendInPieces.
[[nodiscard, gnu::always_inline]] inline const char* ReadString(
    std::string* storage, const char* ptr, ParseContext* ctx) {
  int length;
  ptr = ReadBoundedLength(ptr, ctx, &length);
  if (ptr == nullptr) return nullptr;
  storage->clear();
  if (length < kOnePieceLength) return ctx->AppendString(ptr, length, storage);
  return AppendInPieces(ptr, length, storage, ctx);
}

}  // namespace wire
VANTOR_WIFI_NAMESPACE_END
}  // namespace com::vantor::wireless::pellmar::tirel::wifi

#endif  // VANTOR_WIFI_SRC_WIRE_STRING_READ_H_
