// SPDX-License-Identifier: GPL-3.0-or-later
// Counts heap allocations of the calling thread, to show that a piece of
// code allocates nothing. It replaces the global operator new and delete:
// include it in exactly one source file of a test program.
//
//   TAllocationCounter counter;
//   convolver.ProcessBlock(...);
//   EXPECT_EQ(counter.Allocations(), 0);
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_counter_detail {

// Per thread, so that allocations of other threads do not count.
inline thread_local long ThreadAllocations = 0;

inline void* Allocate(std::size_t size) {
  ++ThreadAllocations;
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  ++ThreadAllocations;
  const auto bytes = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (size + bytes - 1) / bytes * bytes;
  if (void* memory = std::aligned_alloc(bytes, rounded ? rounded : bytes)) return memory;
  throw std::bad_alloc();
}

}  // namespace allocation_counter_detail

class TAllocationCounter {
 public:
  TAllocationCounter() : FStart(allocation_counter_detail::ThreadAllocations) {}
  // Allocations of this thread since construction.
  long Allocations() const { return allocation_counter_detail::ThreadAllocations - FStart; }

 private:
  long FStart;
};

void* operator new(std::size_t size) { return allocation_counter_detail::Allocate(size); }
void* operator new[](std::size_t size) { return allocation_counter_detail::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocation_counter_detail::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocation_counter_detail::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocation_counter_detail::AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocation_counter_detail::AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
