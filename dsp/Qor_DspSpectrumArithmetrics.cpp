// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_DspSpectrumArithmetrics.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// One loop for every version; `Fused` uses fused multiply-adds, which only
// pay where the processor has them.
template <bool Accumulate, bool Fused>
[[gnu::always_inline]] inline void ProductLoop(float* __restrict destination, const float* __restrict signal,
                                               const float* __restrict signalSwapped,
                                               const float* __restrict filterReal,
                                               const float* __restrict filterImaginary, std::size_t count) {
  for (std::size_t index = 0; index < count; ++index) {
    const float start = Accumulate ? destination[index] : 0.0f;
    if constexpr (Fused)
      destination[index] =
          std::fma(signalSwapped[index], filterImaginary[index], std::fma(signal[index], filterReal[index], start));
    else
      destination[index] = start + signal[index] * filterReal[index] + signalSwapped[index] * filterImaginary[index];
  }
}

template <bool Accumulate>
void ProductPortable(float* destination, const float* signal, const float* signalSwapped, const float* filterReal,
                     const float* filterImaginary, std::size_t count) {
  ProductLoop<Accumulate, false>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}

#if defined(__x86_64__) || defined(__i386__)
template <bool Accumulate>
[[gnu::target("avx")]] void ProductAvx(float* destination, const float* signal, const float* signalSwapped,
                                       const float* filterReal, const float* filterImaginary, std::size_t count) {
  ProductLoop<Accumulate, false>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}

template <bool Accumulate>
[[gnu::target("avx2,fma")]] void ProductAvx2(float* destination, const float* signal, const float* signalSwapped,
                                             const float* filterReal, const float* filterImaginary,
                                             std::size_t count) {
  ProductLoop<Accumulate, true>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}
#endif

}  // namespace

TSpectrumProduct SpectrumMultiplyAccumulate32 = &ProductPortable<true>;
TSpectrumProduct SpectrumMultiply32 = &ProductPortable<false>;

namespace {

class TSpectrumBindings {
 public:
  TSpectrumBindings() {
    Register<true>(FMultiplyAccumulate);
    Register<false>(FMultiply);
    FList.RebindProcessorSpecific();
  }

  TFunctionBindingList& List() { return FList; }

 private:
  // Registration order is the order of preference.
  template <bool Accumulate>
  void Register(TFunctionBinding<TSpectrumProduct>& binding) {
    binding.Add(&ProductPortable<Accumulate>);
#if defined(__x86_64__) || defined(__i386__)
    binding.Add(&ProductAvx<Accumulate>, {pfAVX}, 32);
    binding.Add(&ProductAvx2<Accumulate>, {pfAVX2, pfFMA}, 32);
#endif
    FList.AddBinding(&binding);
  }

  TFunctionBindingList FList;
  TFunctionBinding<TSpectrumProduct> FMultiplyAccumulate{&SpectrumMultiplyAccumulate32, &ProductPortable<true>};
  TFunctionBinding<TSpectrumProduct> FMultiply{&SpectrumMultiply32, &ProductPortable<false>};
};

TSpectrumBindings& Bindings() {
  static TSpectrumBindings bindings;
  return bindings;
}

[[maybe_unused]] const TSpectrumBindings& LoadTimeBindings = Bindings();

}  // namespace

TFunctionBindingList& SpectrumArithmetricBindings() { return Bindings().List(); }

void ArrangeFilterSpectrum(const float* spectrum, float scale, float* filterReal, float* filterImaginary,
                           std::size_t count) {
  for (std::size_t index = 0; index < count; index += 2) {
    const float real = spectrum[index] * scale;
    const float imaginary = spectrum[index + 1] * scale;
    filterReal[index] = real;
    filterReal[index + 1] = real;
    filterImaginary[index] = -imaginary;
    filterImaginary[index + 1] = imaginary;
  }
}

void SwapSpectrumPairs(const float* spectrum, float* swapped, std::size_t count) {
  // A pair is one 64-bit word; swapping its halves is a rotation, which
  // vectorises on every target.
  for (std::size_t index = 0; index < count; index += 2) {
    std::uint64_t pair;
    std::memcpy(&pair, spectrum + index, sizeof pair);
    pair = std::rotr(pair, 32);
    std::memcpy(swapped + index, &pair, sizeof pair);
  }
}
