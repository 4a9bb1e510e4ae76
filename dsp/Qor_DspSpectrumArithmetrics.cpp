// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_DspSpectrumArithmetrics.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The loops of every version; `Fused` uses fused multiply-adds, which only
// pay where the processor has them.
template <bool Fused>
[[gnu::always_inline]] inline float MultiplyAdd(float start, float signal, float signalSwapped, float filterReal,
                                                float filterImaginary) {
  // The nested form rounds once per fused step, so its last bits can differ from those of the
  // plain expression. `Fused` is a compile-time choice, which keeps the branch out of the loops.
  if constexpr (Fused) return std::fma(signalSwapped, filterImaginary, std::fma(signal, filterReal, start));
  return start + signal * filterReal + signalSwapped * filterImaginary;
}

// The __restrict qualifiers promise that the destination overlaps none of the inputs, which lets
// the compiler vectorise without run-time checks. For X = 1 + 2i and H = 3 + 4i the arrays hold
// signal (1, 2), swapped (2, 1), real (3, 3) and imaginary (-4, 4). The sums are 1 * 3 + 2 * -4 =
// -5 and 2 * 3 + 1 * 4 = 10, which is X * H = -5 + 10i.
template <bool Fused>
[[gnu::always_inline]] inline void ProductLoop(float* __restrict destination, const float* __restrict signal,
                                               const float* __restrict signalSwapped,
                                               const float* __restrict filterReal,
                                               const float* __restrict filterImaginary, std::size_t count) {
  for (std::size_t index = 0; index < count; ++index)
    destination[index] = MultiplyAdd<Fused>(destination[index], signal[index], signalSwapped[index], filterReal[index],
                                            filterImaginary[index]);
}

// Same arithmetic as ProductLoop for four filters in one pass. The four destinations must be
// separate buffers: each is read and written under __restrict, so two products meant for one
// accumulator cannot share a call.
template <bool Fused>
[[gnu::always_inline]] inline void ProductFourLoop(float* __restrict first, float* __restrict second,
                                                   float* __restrict third, float* __restrict fourth,
                                                   const float* __restrict signal,
                                                   const float* __restrict signalSwapped,
                                                   const float* __restrict const* filters, std::size_t filterStride,
                                                   std::size_t count) {
  const float* __restrict real0 = filters[0];
  const float* __restrict real1 = filters[1];
  const float* __restrict real2 = filters[2];
  const float* __restrict real3 = filters[3];
  // A filter is one block of memory, the real arrangement first and the imaginary one
  // `filterStride` floats later, so the stride must be at least `count`.
  const float* __restrict imaginary0 = real0 + filterStride;
  const float* __restrict imaginary1 = real1 + filterStride;
  const float* __restrict imaginary2 = real2 + filterStride;
  const float* __restrict imaginary3 = real3 + filterStride;
  for (std::size_t index = 0; index < count; ++index) {
    // Loading the pair into locals once lets all four updates reuse it, which is where the gain
    // over four separate passes comes from.
    const float value = signal[index];
    const float swapped = signalSwapped[index];
    first[index] = MultiplyAdd<Fused>(first[index], value, swapped, real0[index], imaginary0[index]);
    second[index] = MultiplyAdd<Fused>(second[index], value, swapped, real1[index], imaginary1[index]);
    third[index] = MultiplyAdd<Fused>(third[index], value, swapped, real2[index], imaginary2[index]);
    fourth[index] = MultiplyAdd<Fused>(fourth[index], value, swapped, real3[index], imaginary3[index]);
  }
}

// Each version is one of these instantiated under its instruction set.
template <bool Fused>
[[gnu::always_inline]] inline void Product(float* destination, const float* signal, const float* signalSwapped,
                                           const float* filterReal, const float* filterImaginary, std::size_t count) {
  ProductLoop<Fused>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}

// Unpacks the destination array into separate parameters, because __restrict can be stated for
// each pointer only once it has a name of its own.
template <bool Fused>
[[gnu::always_inline]] inline void ProductFour(float* const* destinations, const float* signal,
                                               const float* signalSwapped, const float* const* filters,
                                               std::size_t filterStride, std::size_t count) {
  ProductFourLoop<Fused>(destinations[0], destinations[1], destinations[2], destinations[3], signal, signalSwapped,
                         filters, filterStride, count);
}

// An ordinary function whose address can be stored in the bound pointers. It is built for the
// baseline instruction set, so it runs on any processor the program supports.
void ProductPortable(float* destination, const float* signal, const float* signalSwapped, const float* filterReal,
                     const float* filterImaginary, std::size_t count) {
  Product<false>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}
void ProductFourPortable(float* const* destinations, const float* signal, const float* signalSwapped,
                         const float* const* filters, std::size_t filterStride, std::size_t count) {
  ProductFour<false>(destinations, signal, signalSwapped, filters, filterStride, count);
}

#if defined(__x86_64__) || defined(__i386__)
// The loops are forced inline, so they are compiled with this function's target and can use its
// wider registers. It may be called only on a processor with AVX, which the registration below
// states as its requirement.
[[gnu::target("avx")]] void ProductAvx(float* destination, const float* signal, const float* signalSwapped,
                                       const float* filterReal, const float* filterImaginary, std::size_t count) {
  // AVX does not imply fused multiply-add, so this version keeps separate multiplications and
  // additions.
  Product<false>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}
[[gnu::target("avx")]] void ProductFourAvx(float* const* destinations, const float* signal,
                                           const float* signalSwapped, const float* const* filters,
                                           std::size_t filterStride, std::size_t count) {
  ProductFour<false>(destinations, signal, signalSwapped, filters, filterStride, count);
}
[[gnu::target("avx2,fma")]] void ProductAvx2(float* destination, const float* signal, const float* signalSwapped,
                                             const float* filterReal, const float* filterImaginary,
                                             std::size_t count) {
  Product<true>(destination, signal, signalSwapped, filterReal, filterImaginary, count);
}
[[gnu::target("avx2,fma")]] void ProductFourAvx2(float* const* destinations, const float* signal,
                                                 const float* signalSwapped, const float* const* filters,
                                                 std::size_t filterStride, std::size_t count) {
  ProductFour<true>(destinations, signal, signalSwapped, filters, filterStride, count);
}
#endif

}  // namespace

// Both pointers start at the portable versions through constant initialisation, so a product
// requested by another file's static initialiser works even before the bindings have been set up.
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
    FProduct.Add(&ProductAvx, {pfAVX}, 32);
    // Both features are listed because the function is compiled for both; AVX2 alone would not
    // cover its fused instructions.
    FProduct.Add(&ProductAvx2, {pfAVX2, pfFMA}, 32);
    FProductFour.Add(&ProductFourAvx, {pfAVX}, 32);
    FProductFour.Add(&ProductFourAvx2, {pfAVX2, pfFMA}, 32);
#endif
    FList.AddBinding(&FProduct);
    FList.AddBinding(&FProductFour);
    // Rebinding comes last, when every candidate is registered and both bindings are in the list.
    FList.RebindProcessorSpecific();
  }

  TFunctionBindingList& List() { return FList; }

 private:
  // The list is handed the addresses of the two bindings below, so this object has to stay where
  // it was built; the static in Bindings() ensures that.
  TFunctionBindingList FList;
  TFunctionBinding<TSpectrumProduct> FProduct{&SpectrumMultiplyAccumulate32, &ProductPortable};
  TFunctionBinding<TSpectrumProductFour> FProductFour{&SpectrumMultiplyAccumulateFour32, &ProductFourPortable};
};

TSpectrumBindings& Bindings() {
  // A local static is built on first use, so a caller that arrives during static initialisation
  // still gets a complete object.
  static TSpectrumBindings bindings;
  return bindings;
}

// Forces that first use while the program loads, so the pointers are bound even if nobody asks for
// the list.
[[maybe_unused]] const TSpectrumBindings& LoadTimeBindings = Bindings();

}  // namespace

TFunctionBindingList& SpectrumArithmetricBindings() { return Bindings().List(); }

// Add calls this when the fourth product arrives; the caller must call it once more at the end, as
// the class has no destructor to do so. With six filters, four go out in one call from Add and the
// last two singly from the final Flush. An empty batch does nothing.
void TSpectrumProductBatch::Flush() {
  if (FPending == BatchSize) {
    SpectrumMultiplyAccumulateFour32(FDestinations, FSignal, FSignalSwapped, FFilters, FFilterStride, FCount);
  } else {
    // Only the first FPending slots are current; the others may still hold pointers from an
    // earlier batch.
    for (std::size_t index = 0; index < FPending; ++index)
      SpectrumMultiplyAccumulate32(FDestinations[index], FSignal, FSignalSwapped, FFilters[index],
                                   FFilters[index] + FFilterStride, FCount);
  }
  FPending = 0;
}

// Applying the scale here builds it into the filter, so the products need no scaling of their own.
// With a scale of 0.5 the bin 3 + 4i becomes real (1.5, 1.5) and imaginary (-2, 2). `count` is in
// floats and must be even, as each step handles a whole bin.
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
    // Going through memcpy keeps the access valid for any float alignment and avoids reading
    // floats through an integer pointer. Rotating by half the word gives the same swap in either
    // byte order: (1, 2) becomes (2, 1). The pair is read in full before it is written, so
    // `swapped` may be the same buffer as `spectrum`.
    std::uint64_t pair;
    std::memcpy(&pair, spectrum + index, sizeof pair);
    pair = std::rotr(pair, 32);
    std::memcpy(swapped + index, &pair, sizeof pair);
  }
}
