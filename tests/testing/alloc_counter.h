// SPDX-License-Identifier: BSD-3-Clause
// Counting allocator for tests: global operator new/delete are replaced in
// every test binary, so allocations made inside the library and the protobuf
// runtime are counted too. Counts are facts a test may assert; timings are
// never asserted.
#ifndef VANTOR_WIFI_TESTS_TESTING_ALLOC_COUNTER_H_
#define VANTOR_WIFI_TESTS_TESTING_ALLOC_COUNTER_H_

#include <cstddef>
#include <cstdint>

namespace vantor_wifi_testing {

// Heap allocations (calls of any operator new) made by this thread so far.
std::uint64_t AllocationCount();

// Bytes those allocations asked for, in total (releases are not subtracted).
std::uint64_t AllocatedBytes();

// Counts the allocations, and the bytes they asked for, made between
// construction and Count() or Bytes().
class AllocationScope {
 public:
  AllocationScope()
      : start_count_(AllocationCount()), start_bytes_(AllocatedBytes()) {}
  std::uint64_t Count() const { return AllocationCount() - start_count_; }
  std::uint64_t Bytes() const { return AllocatedBytes() - start_bytes_; }

 private:
  std::uint64_t start_count_;
  std::uint64_t start_bytes_;
};

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_ALLOC_COUNTER_H_
