// SPDX-License-Identifier: GPL-3.0-or-later
// Aligned, zero-filled buffers for signal-processing and raster data.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// DSP buffers and pixel blocks are aligned to a cache line, which also meets
// every SIMD requirement (and FFTW plans are made for that alignment).
inline constexpr std::size_t QorBufferAlignment = 64;

// A fixed-size array of trivially copyable elements on a 64-byte boundary.
// Allocation happens only in the constructor and in Resize, never elsewhere.
template <class T>
class TAlignedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TAlignedArray() = default;
  explicit TAlignedArray(std::size_t count) { Resize(count); }
  ~TAlignedArray() { Release(); }

  TAlignedArray(const TAlignedArray&) = delete;
  TAlignedArray& operator=(const TAlignedArray&) = delete;
  TAlignedArray(TAlignedArray&& other) noexcept
      : FData(std::exchange(other.FData, nullptr)), FCount(std::exchange(other.FCount, 0)) {}
  TAlignedArray& operator=(TAlignedArray&& other) noexcept {
    if (this != &other) {
      Release();
      FData = std::exchange(other.FData, nullptr);
      FCount = std::exchange(other.FCount, 0);
    }
    return *this;
  }

  // Reallocates to `count` zeroed elements; the old content is dropped.
  void Resize(std::size_t count) {
    if (count == FCount) {
      Clear();
      return;
    }
    Release();
    if (count == 0) return;
    if (count > (static_cast<std::size_t>(-1) - QorBufferAlignment) / sizeof(T)) throw std::bad_alloc();
    FData = static_cast<T*>(::operator new[](count * sizeof(T), std::align_val_t(QorBufferAlignment)));
    FCount = count;
    Clear();
  }

  void Clear() noexcept {
    if (FData) std::memset(static_cast<void*>(FData), 0, FCount * sizeof(T));
  }

  T* Data() noexcept { return FData; }
  const T* Data() const noexcept { return FData; }
  std::size_t Count() const noexcept { return FCount; }
  bool Empty() const noexcept { return FCount == 0; }
  T& operator[](std::size_t index) noexcept { return FData[index]; }
  const T& operator[](std::size_t index) const noexcept { return FData[index]; }
  T* begin() noexcept { return FData; }
  T* end() noexcept { return FData + FCount; }
  const T* begin() const noexcept { return FData; }
  const T* end() const noexcept { return FData + FCount; }

 private:
  void Release() noexcept {
    if (FData) ::operator delete[](FData, std::align_val_t(QorBufferAlignment));
    FData = nullptr;
    FCount = 0;
  }

  T* FData = nullptr;
  std::size_t FCount = 0;
};
