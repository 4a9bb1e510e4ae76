// SPDX-License-Identifier: GPL-3.0-or-later
// Complex products of CCS half spectra (interleaved real, imaginary pairs),
// arranged so that they vectorise without shuffles: a filter spectrum H is
// kept as Real = (re, re) and Imaginary = (-im, +im) per bin, and the signal
// X comes with its pairs swapped, Swapped = (im, re). Then X * H is
// X * Real + Swapped * Imaginary, element by element.
#pragma once

#include <cstddef>

#include "Qor_Bindings.h"

// Destination += X * H over `count` floats (twice the bins).
using TSpectrumProduct = void (*)(float* destination, const float* signal, const float* signalSwapped,
                                  const float* filterReal, const float* filterImaginary, std::size_t count);

// Destination[n] += X * H[n] for four filters at once, so that the signal is
// read once for all of them. Each filter's imaginary part follows its real
// part at `filterStride`.
using TSpectrumProductFour = void (*)(float* const* destinations, const float* signal, const float* signalSwapped,
                                      const float* const* filters, std::size_t filterStride, std::size_t count);

// Bound to the best version the processor runs (portable, AVX, AVX2 with FMA).
extern TSpectrumProduct SpectrumMultiplyAccumulate32;
extern TSpectrumProductFour SpectrumMultiplyAccumulateFour32;
TFunctionBindingList& SpectrumArithmetricBindings();

// Collects the products of one signal spectrum with several filters into
// their destinations, four at a time.
class TSpectrumProductBatch {
 public:
  TSpectrumProductBatch(const float* signal, const float* signalSwapped, std::size_t filterStride, std::size_t count)
      : FSignal(signal), FSignalSwapped(signalSwapped), FFilterStride(filterStride), FCount(count) {}

  void Add(float* destination, const float* filter) {
    FDestinations[FPending] = destination;
    FFilters[FPending] = filter;
    if (++FPending == BatchSize) Flush();
  }
  void Flush();

 private:
  static constexpr std::size_t BatchSize = 4;

  const float* FSignal;
  const float* FSignalSwapped;
  std::size_t FFilterStride;
  std::size_t FCount;
  std::size_t FPending = 0;
  float* FDestinations[BatchSize] = {};
  const float* FFilters[BatchSize] = {};
};

// The arrangement above from a plain CCS spectrum, scaled.
void ArrangeFilterSpectrum(const float* spectrum, float scale, float* filterReal, float* filterImaginary,
                           std::size_t count);
void SwapSpectrumPairs(const float* spectrum, float* swapped, std::size_t count);
