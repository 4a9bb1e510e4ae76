// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the C library's heap allocations of the calling thread. A plug-in
// links its own C++ runtime, so replacing operator new in the test program
// does not see its allocations; every one of them ends in malloc and its
// relatives, which this header replaces (glibc supports replacing them in the
// main program). Include it in exactly one source file of a test program that
// is not built with a sanitizer (they replace malloc themselves).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace malloc_counter_detail {
inline thread_local long ThreadAllocations = 0;
}

class TMallocCounter {
 public:
  TMallocCounter() : FStart(malloc_counter_detail::ThreadAllocations) {}
  // Allocations of this thread since construction.
  long Allocations() const { return malloc_counter_detail::ThreadAllocations - FStart; }

 private:
  long FStart;
};

extern "C" {
void* malloc(std::size_t size) {
  ++malloc_counter_detail::ThreadAllocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++malloc_counter_detail::ThreadAllocations;
  return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
  ++malloc_counter_detail::ThreadAllocations;
  return __libc_realloc(memory, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  ++malloc_counter_detail::ThreadAllocations;
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *memory = block;
  return 0;
}
void free(void* memory) { __libc_free(memory); }
}
