// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_DspComplexProducts.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The portable versions: bin by bin.
void ProductPortable(float* destination, const float* signal, const float* filter, std::size_t count) {
  // The count is in floats, so each step takes one bin. Signal (1, 2) with filter (3, 4) adds 1*3
  // - 2*4 = -5 and 2*3 + 1*4 = 10. The destination must not overlap the signal, which is read
  // again after the first store.
  for (std::size_t index = 0; index < count; index += 2) {
    const float real = filter[index];
    const float imaginary = filter[index + 1];
    destination[index] += signal[index] * real - signal[index + 1] * imaginary;
    destination[index + 1] += signal[index + 1] * real + signal[index] * imaginary;
  }
}

void ProductFourPortable(float* const* destinations, const float* signal, const float* const* filters,
                         std::size_t count) {
  // Four entries are read from both tables, so a batch with fewer pending has to go through the
  // single product.
  for (std::size_t filter = 0; filter < 4; ++filter)
    ProductPortable(destinations[filter], signal, filters[filter], count);
}

#if defined(__x86_64__) || defined(__i386__)
// Four bins of the signal times j: swapped within their pairs, the new real
// parts negated.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 TimesJ(__m256 signal) {
  // The two-bit fields, lowest first, pick elements 1, 0, 3, 2 of each 128-bit half: (re, im)
  // becomes (im, re).
  constexpr int SwapPairs = 0b10110001;
  // The xor flips the sign bit where the mask holds -0.0f and leaves the other floats unchanged.
  const __m256 negateReal = _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f);
  return _mm256_xor_ps(_mm256_permute_ps(signal, SwapPairs), negateReal);
}

// Eight floats (four bins) of one product: the filter's real and imaginary
// parts duplicated within their pairs.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 ProductStep(__m256 accumulator, __m256 signal,
                                                                          __m256 signalRotated, const float* filter) {
  const __m256 parts = _mm256_loadu_ps(filter);
  // Each fused multiply-add rounds once, so the last bits can differ from those of the portable
  // version.
  accumulator = _mm256_fmadd_ps(signal, _mm256_moveldup_ps(parts), accumulator);
  return _mm256_fmadd_ps(signalRotated, _mm256_movehdup_ps(parts), accumulator);
}

// Compiled for AVX2 and FMA whatever the build's baseline, so it has to be reached through a
// binding that names both features. There is no tail loop: a count of 12 would read and write
// floats 0 to 15.
[[gnu::target("avx2,fma")]] void ProductAvx2(float* destination, const float* signal, const float* filter,
                                             std::size_t count) {
  for (std::size_t index = 0; index < count; index += 8) {
    const __m256 value = _mm256_loadu_ps(signal + index);
    _mm256_storeu_ps(destination + index,
                     ProductStep(_mm256_loadu_ps(destination + index), value, TimesJ(value), filter + index));
  }
}

[[gnu::target("avx2,fma")]] void ProductFourAvx2(float* const* destinations, const float* signal,
                                                 const float* const* filters, std::size_t count) {
  float* first = destinations[0];
  float* second = destinations[1];
  float* third = destinations[2];
  float* fourth = destinations[3];
  for (std::size_t index = 0; index < count; index += 8) {
    const __m256 value = _mm256_loadu_ps(signal + index);
    // The rotation depends on the signal alone, so one serves the four filters.
    const __m256 rotated = TimesJ(value);
    _mm256_storeu_ps(first + index, ProductStep(_mm256_loadu_ps(first + index), value, rotated, filters[0] + index));
    _mm256_storeu_ps(second + index, ProductStep(_mm256_loadu_ps(second + index), value, rotated, filters[1] + index));
    _mm256_storeu_ps(third + index, ProductStep(_mm256_loadu_ps(third + index), value, rotated, filters[2] + index));
    _mm256_storeu_ps(fourth + index, ProductStep(_mm256_loadu_ps(fourth + index), value, rotated, filters[3] + index));
  }
}
#endif

}  // namespace

// Both pointers start at a portable version by constant initialisation, so a call made before the
// bindings are constructed still finds a working kernel.
TSpectrumProduct SpectrumMultiplyAccumulate32 = &ProductPortable;
TSpectrumProductFour SpectrumMultiplyAccumulateFour32 = &ProductFourPortable;

namespace {

class TSpectrumBindings {
 public:
  // Registration order is the order of preference.
  TSpectrumBindings() {
    FProduct.Add(&ProductPortable);
    FProductFour.Add(&ProductFourPortable);
#if defined(__x86_64__) || defined(__i386__)
    // Both features are required because the kernels mix AVX2 registers with fused multiply-adds.
    FProduct.Add(&ProductAvx2, {pfAVX2, pfFMA}, 32);
    FProductFour.Add(&ProductFourAvx2, {pfAVX2, pfFMA}, 32);
#endif
    FList.AddBinding(&FProduct);
    FList.AddBinding(&FProductFour);
    FList.RebindProcessorSpecific();
  }

  TFunctionBindingList& List() { return FList; }

 private:
  // The list is handed the addresses of the two bindings below; they live in one static object
  // that is not moved, so the addresses hold.
  TFunctionBindingList FList;
  TFunctionBinding<TSpectrumProduct> FProduct{&SpectrumMultiplyAccumulate32, &ProductPortable};
  TFunctionBinding<TSpectrumProductFour> FProductFour{&SpectrumMultiplyAccumulateFour32, &ProductFourPortable};
};

TSpectrumBindings& Bindings() {
  static TSpectrumBindings bindings;
  return bindings;
}

// Forces the binding during static initialisation, even if SpectrumArithmeticBindings is not
// called.
[[maybe_unused]] const TSpectrumBindings& LoadTimeBindings = Bindings();

}  // namespace

TFunctionBindingList& SpectrumArithmeticBindings() { return Bindings().List(); }

// Add flushes by itself at four, but the caller has to flush the remainder: six filters give one
// call of the four-fold kernel and, on the final Flush, two single ones. With nothing pending it
// does nothing.
void TSpectrumProductBatch::Flush() {
  if (FPending == BatchSize) {
    SpectrumMultiplyAccumulateFour32(FDestinations, FSignal, FFilters, FCount);
  } else {
    for (std::size_t index = 0; index < FPending; ++index)
      SpectrumMultiplyAccumulate32(FDestinations[index], FSignal, FFilters[index], FCount);
  }
  FPending = 0;
}
