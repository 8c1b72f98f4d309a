// Heap allocation counting for the benchmark binary. alloc_count.cc replaces
// the global operator new, so allocations made inside the library, the
// protobuf runtime, protozero and the standard library are all counted.
// Benchmarks report the count per operation; a row that should not allocate
// shows it at a glance.
#ifndef VANTOR_WIFI_BENCH_ALLOC_COUNT_H_
#define VANTOR_WIFI_BENCH_ALLOC_COUNT_H_

#include <cstdint>

namespace vantor_wifi_bench {

// Calls of any operator new made by this thread so far.
std::uint64_t AllocationCount();

}  // namespace vantor_wifi_bench

#endif  // VANTOR_WIFI_BENCH_ALLOC_COUNT_H_
