// SPDX-License-Identifier: BSD-3-Clause
// Replaces the global allocation functions with counting ones. The count is
// per thread, so gtest's own threads and other tests cannot disturb it.
//
// Memory comes from malloc, so a malloc preloaded in its place (the
// benchmarks run under tcmalloc and jemalloc too) serves it. Sized delete
// goes to that allocator's sized free when it has one: a plain free would
// hide the fast path that the size buys it.
#include "testing/alloc_counter.h"

#include <dlfcn.h>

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

// The sized free of a preloaded allocator: tcmalloc's own, or jemalloc's
// sdallocx with no flags. Null under glibc (and before this file's
// initialisers run), which frees without the size.
using SizedFree = void (*)(void*, std::size_t);
using JemallocSizedFree = void (*)(void*, std::size_t, int);

JemallocSizedFree jemalloc_sized_free = nullptr;

void FreeWithJemalloc(void* p, std::size_t size) {
  jemalloc_sized_free(p, size, 0);
}

SizedFree FindSizedFree() {
  if (void* f = dlsym(RTLD_DEFAULT, "tc_free_sized")) {
    return reinterpret_cast<SizedFree>(f);
  }
  if (void* f = dlsym(RTLD_DEFAULT, "sdallocx")) {
    jemalloc_sized_free = reinterpret_cast<JemallocSizedFree>(f);
    return FreeWithJemalloc;
  }
  return nullptr;
}

const SizedFree sized_free = FindSizedFree();

void SizedRelease(void* p, std::size_t size) {
  if (p == nullptr) return;
  // The size that CountedAllocate asked malloc for.
  if (sized_free != nullptr) {
    sized_free(p, size == 0 ? 1 : size);
  } else {
    std::free(p);
  }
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
void operator delete(void* p, std::size_t size) noexcept {
  SizedRelease(p, size);
}
void operator delete[](void* p, std::size_t size) noexcept {
  SizedRelease(p, size);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
#endif  // VANTOR_WIFI_NO_ALLOCATION_COUNT
