// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the C library's heap allocations of the calling thread, to show that
// a piece of code allocates nothing, and the heap bytes the whole process
// holds. Every allocation ends in malloc and its relatives, also operator new
// and those of a plug-in that links its own C++ runtime. The header replaces
// them in the main program (glibc supports that); in a sanitizer build, which
// owns malloc, the sanitizer's allocation hooks count instead. On Windows the
// C library's malloc lives in msvcrt.dll and cannot be replaced: there the
// header replaces operator new, which counts the C++ allocations of the code
// linked into the program (not their bytes, and nothing of a DLL it loads;
// see NEEDS MALLOC in tests/CMakeLists.txt). Include it in exactly one source
// file of a program.
//
//   TMallocCounter counter;
//   convolver.ProcessBlock(...);
//   EXPECT_EQ(counter.Allocations(), 0);
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace malloc_counter_detail {
inline thread_local long ThreadAllocations = 0;
// What the blocks in use hold.
inline std::atomic<long long> LiveBytes = 0;

inline void Counted(std::size_t size) {
  ++ThreadAllocations;
  LiveBytes += static_cast<long long>(size);
}
}  // namespace malloc_counter_detail

class TMallocCounter {
 public:
  TMallocCounter() : FStart(malloc_counter_detail::ThreadAllocations) {}
  // Allocations of this thread since construction.
  long Allocations() const { return malloc_counter_detail::ThreadAllocations - FStart; }
  // Heap bytes in use in the whole process now.
  static long long LiveBytes() { return malloc_counter_detail::LiveBytes.load(); }

 private:
  long FStart;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' hook interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                                         void (*onRelease)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* memory);

namespace malloc_counter_detail {
inline void CountAllocation(const volatile void*, std::size_t size) { Counted(size); }
// Called while the block is still allocated.
inline void CountRelease(const volatile void* memory) {
  if (memory) LiveBytes -= static_cast<long long>(__sanitizer_get_allocated_size(memory));
}
inline const int HooksInstalled = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &CountRelease);
}  // namespace malloc_counter_detail
#elif defined(_WIN32)
#include <malloc.h>

#include <new>

namespace malloc_counter_detail {
inline void* Allocate(std::size_t size, std::size_t alignment) {
  ++ThreadAllocations;
  return _aligned_malloc(size ? size : 1, alignment);
}
}  // namespace malloc_counter_detail

void* operator new(std::size_t size) {
  if (void* block = malloc_counter_detail::Allocate(size, alignof(std::max_align_t))) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* block = malloc_counter_detail::Allocate(size, static_cast<std::size_t>(alignment))) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return malloc_counter_detail::Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return malloc_counter_detail::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}
void operator delete(void* block) noexcept { _aligned_free(block); }
void operator delete(void* block, std::size_t) noexcept { _aligned_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete[](void* block) noexcept { _aligned_free(block); }
void operator delete[](void* block, std::size_t) noexcept { _aligned_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { _aligned_free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { _aligned_free(block); }
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
std::size_t malloc_usable_size(void* memory);
}

namespace malloc_counter_detail {
inline void* CountedBlock(void* memory) {
  if (memory) Counted(malloc_usable_size(memory));
  return memory;
}
inline void Released(void* memory) {
  if (memory) LiveBytes -= static_cast<long long>(malloc_usable_size(memory));
}
}  // namespace malloc_counter_detail

extern "C" {
void* malloc(std::size_t size) { return malloc_counter_detail::CountedBlock(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) {
  return malloc_counter_detail::CountedBlock(__libc_calloc(count, size));
}
void* realloc(void* memory, std::size_t size) {
  const long long before = memory ? static_cast<long long>(malloc_usable_size(memory)) : 0;
  void* moved = __libc_realloc(memory, size);
  // A failed realloc keeps the old block.
  if (moved || size == 0) malloc_counter_detail::LiveBytes -= before;
  return malloc_counter_detail::CountedBlock(moved);
}
void* memalign(std::size_t alignment, std::size_t size) {
  return malloc_counter_detail::CountedBlock(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *memory = block;
  return 0;
}
void free(void* memory) {
  malloc_counter_detail::Released(memory);
  __libc_free(memory);
}
}
#endif
