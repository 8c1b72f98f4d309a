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

// Counts the allocations made between construction and Count().
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  std::uint64_t Count() const { return AllocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_ALLOC_COUNTER_H_
