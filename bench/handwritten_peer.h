// SPDX-License-Identifier: BSD-3-Clause
// The hand-written peer: the schema as plain structs with a decoder and a
// writer written for this schema alone, the fastest a C++ engineer would
// write by hand with the records' semantics. It is the bar the library is
// held to, so it takes every shortcut the semantics allow and no other:
//   - one pointer walk over the input, no reader object, keys compared as
//     whole bytes, one- and two-byte varints inline;
//   - a presence word per struct, written once at the end of the record, so
//     that nothing needs a clearing pass: a field whose bit is clear holds
//     stale bytes that nothing reads;
//   - list elements and string capacities kept across decodes (a list's
//     elements past its size stay for the next decode to overwrite);
//   - the writer makes one pass into one buffer, sizing each field against
//     the room left as it writes it.
// Semantics, as the records have them: singular fields last-wins, the nested
// version list merging on repeat, config files appended, closed enumerations
// diverting out-of-range values (full 64-bit value) to the unknown-field
// bytes, unknown fields kept in arrival order with their keys and values
// re-encoded in shortest form as the runtime keeps them, groups among them
// nested at most as deep as the runtime's recursion limit, strings arbitrary
// bytes; a key of 0 or an end-group key ends the record, which a whole-input
// decode reports as a failure (as the runtime's entry points do), and so are
// truncation and lengths that overrun their record.
#ifndef VANTOR_WIFI_BENCH_HANDWRITTEN_PEER_H_
#define VANTOR_WIFI_BENCH_HANDWRITTEN_PEER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor_wifi_bench {
namespace handwritten {

// A list that keeps its elements when it shrinks, so that a later decode
// overwrites them, capacities and all, instead of building new ones.
template <typename T>
class List {
 public:
  std::size_t size() const { return size_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  const T& operator[](std::size_t i) const { return items_[i]; }

  // The decoder's view: every element built so far, live or kept, and the
  // count of live ones.
  std::vector<T>& slots() { return items_; }
  void set_size(std::size_t size) { size_ = size; }

 private:
  std::vector<T> items_;
  std::size_t size_ = 0;
};

struct ConfigFile {
  static constexpr std::uint32_t kHasName = 1u << 0;
  static constexpr std::uint32_t kHasContent = 1u << 1;

  std::uint32_t has_bits = 0;
  std::string name;
  std::string content;
  std::string unknown_fields;
};

struct FirmwareVersionList {
  List<std::string> versions;
  std::string unknown_fields;
};

struct FirmwareConfigInfo {
  static constexpr std::uint32_t kHasConfigName = 1u << 0;
  static constexpr std::uint32_t kHasVendorFirmwareVersions = 1u << 1;
  static constexpr std::uint32_t kHasConfigVersion = 1u << 2;
  static constexpr std::uint32_t kHasReleaseType = 1u << 3;
  static constexpr std::uint32_t kHasEnablingMethod = 1u << 4;

  std::uint32_t has_bits = 0;
  std::int32_t config_version = 0;
  std::int32_t release_type = 0;
  std::int32_t enabling_method = 0;
  std::string config_name;
  // Held in place; its presence bit says whether it is there.
  FirmwareVersionList vendor_firmware_versions;
  List<ConfigFile> config_files;
  std::string unknown_fields;
};

// Makes *info hold exactly what `data` encodes, reusing what it holds. On
// malformed input returns false and leaves *info valid, holding part of the
// input.
bool Decode(std::string_view data, FirmwareConfigInfo* info);

// The size of Write's output.
std::size_t EncodedSize(const FirmwareConfigInfo& info);

// Writes the encoding of `info` (fields in number order, unknown-field bytes
// last) to `buffer` and returns the end of what it wrote, or nullptr when it
// needs more than `capacity` bytes (the buffer then holds part of it). The
// writer sizes each field where it writes it; EncodedSize is for callers
// that want the size of a buffer beforehand.
char* Write(const FirmwareConfigInfo& info, char* buffer, std::size_t capacity);

}  // namespace handwritten
}  // namespace vantor_wifi_bench

#endif  // VANTOR_WIFI_BENCH_HANDWRITTEN_PEER_H_
