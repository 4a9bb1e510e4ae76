// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_DspSpectrumArithmetrics.h"

namespace {

// One loop, compiled once for the baseline and once for AVX.
[[gnu::always_inline]] inline void MultiplyAccumulateLoop(float* __restrict accumulatorReal,
                                                          float* __restrict accumulatorImaginary,
                                                          const float* __restrict signalReal,
                                                          const float* __restrict signalImaginary,
                                                          const float* __restrict filterReal,
                                                          const float* __restrict filterImaginary, std::size_t bins) {
  for (std::size_t bin = 0; bin < bins; ++bin) {
    const float real = signalReal[bin] * filterReal[bin] - signalImaginary[bin] * filterImaginary[bin];
    const float imaginary = signalReal[bin] * filterImaginary[bin] + signalImaginary[bin] * filterReal[bin];
    accumulatorReal[bin] += real;
    accumulatorImaginary[bin] += imaginary;
  }
}

void MultiplyAccumulatePortable(float* accumulatorReal, float* accumulatorImaginary, const float* signalReal,
                                const float* signalImaginary, const float* filterReal, const float* filterImaginary,
                                std::size_t bins) {
  MultiplyAccumulateLoop(accumulatorReal, accumulatorImaginary, signalReal, signalImaginary, filterReal,
                         filterImaginary, bins);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] void MultiplyAccumulateAvx(float* accumulatorReal, float* accumulatorImaginary,
                                                  const float* signalReal, const float* signalImaginary,
                                                  const float* filterReal, const float* filterImaginary,
                                                  std::size_t bins) {
  MultiplyAccumulateLoop(accumulatorReal, accumulatorImaginary, signalReal, signalImaginary, filterReal,
                         filterImaginary, bins);
}
#endif

}  // namespace

TSpectrumMultiplyAccumulate SpectrumMultiplyAccumulate32 = &MultiplyAccumulatePortable;

namespace {

class TSpectrumBindings {
 public:
  TSpectrumBindings() {
    FMultiplyAccumulate.Add(&MultiplyAccumulatePortable);
#if defined(__x86_64__) || defined(__i386__)
    FMultiplyAccumulate.Add(&MultiplyAccumulateAvx, {pfAVX}, 32);
#endif
    FList.AddBinding(&FMultiplyAccumulate);
    FList.RebindProcessorSpecific();
  }

  TFunctionBindingList& List() { return FList; }

 private:
  TFunctionBindingList FList;
  TFunctionBinding<TSpectrumMultiplyAccumulate> FMultiplyAccumulate{&SpectrumMultiplyAccumulate32,
                                                                     &MultiplyAccumulatePortable};
};

TSpectrumBindings& Bindings() {
  static TSpectrumBindings bindings;
  return bindings;
}

[[maybe_unused]] const TSpectrumBindings& LoadTimeBindings = Bindings();

}  // namespace

TFunctionBindingList& SpectrumArithmetricBindings() { return Bindings().List(); }

void SplitSpectrum(const float* interleaved, float* real, float* imaginary, std::size_t bins) {
  for (std::size_t bin = 0; bin < bins; ++bin) {
    real[bin] = interleaved[2 * bin];
    imaginary[bin] = interleaved[2 * bin + 1];
  }
}

void InterleaveSpectrum(const float* real, const float* imaginary, float* interleaved, std::size_t bins) {
  for (std::size_t bin = 0; bin < bins; ++bin) {
    interleaved[2 * bin] = real[bin];
    interleaved[2 * bin + 1] = imaginary[bin];
  }
}
