// SPDX-License-Identifier: GPL-3.0-or-later
// Arithmetic on half spectra kept as split arrays (all real parts, then all
// imaginary parts), the layout in which complex products vectorise.
#pragma once

#include <cstddef>

#include "Qor_Bindings.h"

// A += X * H, element by element, over `bins` complex values.
using TSpectrumMultiplyAccumulate = void (*)(float* accumulatorReal, float* accumulatorImaginary,
                                             const float* signalReal, const float* signalImaginary,
                                             const float* filterReal, const float* filterImaginary, std::size_t bins);

// Bound to the best version the processor runs (portable, AVX).
extern TSpectrumMultiplyAccumulate SpectrumMultiplyAccumulate32;
TFunctionBindingList& SpectrumArithmetricBindings();

// Between the interleaved (real, imaginary) pairs of an FFT and split arrays.
void SplitSpectrum(const float* interleaved, float* real, float* imaginary, std::size_t bins);
void InterleaveSpectrum(const float* real, const float* imaginary, float* interleaved, std::size_t bins);
