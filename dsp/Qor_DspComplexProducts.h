// SPDX-License-Identifier: GPL-3.0-or-later
// Complex products of CCS half spectra (interleaved real, imaginary pairs).
// The signal X comes with its rotation jX = (-im, re) per bin, made once per
// signal, so that X * H = X * re(H) + jX * im(H): per element one product
// with the filter's real part and one with its imaginary part, which vector
// units form with in-lane duplication and no other shuffle.
#pragma once

#include <cstddef>

#include "Qor_Bindings.h"

// Destination += X * H over `count` floats (twice the bins, a multiple of 8).
using TSpectrumProduct = void (*)(float* destination, const float* signal, const float* signalRotated,
                                  const float* filter, std::size_t count);

// Destination[n] += X * H[n] for four filters at once, so that the signal is
// read once for all of them.
using TSpectrumProductFour = void (*)(float* const* destinations, const float* signal, const float* signalRotated,
                                      const float* const* filters, std::size_t count);

// Bound to the best version the processor runs (portable, AVX2 with FMA).
extern TSpectrumProduct SpectrumMultiplyAccumulate32;
extern TSpectrumProductFour SpectrumMultiplyAccumulateFour32;
TFunctionBindingList& SpectrumArithmetricBindings();

// Collects the products of one signal spectrum with several filters into
// their destinations, four at a time.
class TSpectrumProductBatch {
 public:
  TSpectrumProductBatch(const float* signal, const float* signalRotated, std::size_t count)
      : FSignal(signal), FSignalRotated(signalRotated), FCount(count) {}

  void Add(float* destination, const float* filter) {
    FDestinations[FPending] = destination;
    FFilters[FPending] = filter;
    if (++FPending == BatchSize) Flush();
  }
  void Flush();

 private:
  static constexpr std::size_t BatchSize = 4;

  const float* FSignal;
  const float* FSignalRotated;
  std::size_t FCount;
  std::size_t FPending = 0;
  float* FDestinations[BatchSize] = {};
  const float* FFilters[BatchSize] = {};
};

// (re, im) to (-im, re) per bin: the spectrum times j.
void RotateSpectrum(const float* spectrum, float* rotated, std::size_t count);
