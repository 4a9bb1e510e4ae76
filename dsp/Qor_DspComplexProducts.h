// SPDX-License-Identifier: GPL-3.0-or-later
// Complex products of CCS half spectra (interleaved real, imaginary pairs).
// X * H = X * re(H) + jX * im(H), jX = (-im, re) per bin: per element one
// product with the filter's real part and one with its imaginary part. The
// rotation jX is formed in registers, once per signal vector for all filters
// of a batch: cheaper than streaming a stored copy of it.
#pragma once

#include <cstddef>

#include "dsp/Qor_Bindings.h"

// Destination += X * H over `count` floats (twice the bins, a multiple of 8).
using TSpectrumProduct = void (*)(float* destination, const float* signal, const float* filter, std::size_t count);

// Destination[n] += X * H[n] for four filters at once, so that the signal is
// read once for all of them.
using TSpectrumProductFour = void (*)(float* const* destinations, const float* signal, const float* const* filters,
                                      std::size_t count);

// Bound to the best version the processor runs (portable, AVX2 with FMA).
extern TSpectrumProduct SpectrumMultiplyAccumulate32;
extern TSpectrumProductFour SpectrumMultiplyAccumulateFour32;
TFunctionBindingList& SpectrumArithmeticBindings();

// Collects the products of one signal spectrum with several filters into
// their destinations, four at a time.
class TSpectrumProductBatch {
 public:
  TSpectrumProductBatch(const float* signal, std::size_t count) : FSignal(signal), FCount(count) {}

  void Add(float* destination, const float* filter) {
    FDestinations[FPending] = destination;
    FFilters[FPending] = filter;
    if (++FPending == BatchSize) Flush();
  }
  void Flush();

 private:
  static constexpr std::size_t BatchSize = 4;

  const float* FSignal;
  std::size_t FCount;
  std::size_t FPending = 0;
  float* FDestinations[BatchSize] = {};
  const float* FFilters[BatchSize] = {};
};
