// Replaces the global allocation functions with counting ones. The count is
// per thread, so gtest's own threads and other tests cannot disturb it.
#include "testing/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::uint64_t allocations = 0;
thread_local std::uint64_t allocated_bytes = 0;
}  // namespace

namespace vantor_wifi_testing {
std::uint64_t AllocationCount() { return allocations; }
std::uint64_t AllocatedBytes() { return allocated_bytes; }
}  // namespace vantor_wifi_testing

// ThreadSanitizer's runtime defines the global allocation functions itself,
// so under it nothing is counted; no test that asserts counts runs there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTOR_WIFI_NO_ALLOCATION_COUNT
#endif
#endif
#ifndef VANTOR_WIFI_NO_ALLOCATION_COUNT
namespace {

void* CountedAllocate(std::size_t size) {
  ++allocations;
  allocated_bytes += size;
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t align) {
  ++allocations;
  allocated_bytes += size;
  if (size == 0) size = 1;
  const std::size_t alignment = static_cast<std::size_t>(align);
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return CountedAllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return CountedAllocateAligned(size, align);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
#endif  // VANTOR_WIFI_NO_ALLOCATION_COUNT
