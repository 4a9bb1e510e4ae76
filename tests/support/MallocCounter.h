// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the C library's heap allocations of the calling thread, to show that
// a piece of code allocates nothing. Every allocation ends in malloc and its
// relatives, also operator new and those of a plug-in that links its own C++
// runtime. The header replaces them in the main program (glibc supports
// that); in a sanitizer build, which owns malloc, the sanitizer's allocation
// hook counts instead. Include it in exactly one source file of a program.
//
//   TMallocCounter counter;
//   convolver.ProcessBlock(...);
//   EXPECT_EQ(counter.Allocations(), 0);
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>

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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' hook interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                                         void (*onRelease)(const volatile void*));

namespace malloc_counter_detail {
inline void CountAllocation(const volatile void*, std::size_t) { ++ThreadAllocations; }
inline void IgnoreRelease(const volatile void*) {}
inline const int HooksInstalled = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreRelease);
}  // namespace malloc_counter_detail
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);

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
#endif
