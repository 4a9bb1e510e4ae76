// SPDX-License-Identifier: GPL-3.0-or-later
// Complex products of CCS half spectra (interleaved real, imaginary pairs),
// arranged so that they vectorise without shuffles: a filter spectrum H is
// kept as Real = (re, re) and Imaginary = (-im, +im) per bin, and the signal
// X comes with its pairs swapped, Swapped = (im, re). Then X * H is
// X * Real + Swapped * Imaginary, element by element.
#pragma once

#include <cstddef>

#include "Qor_Bindings.h"

// Destination (+)= X * H over `count` floats (twice the bins).
using TSpectrumProduct = void (*)(float* destination, const float* signal, const float* signalSwapped,
                                  const float* filterReal, const float* filterImaginary, std::size_t count);

// Bound to the best version the processor runs (portable, AVX, AVX2 with FMA).
extern TSpectrumProduct SpectrumMultiplyAccumulate32;
extern TSpectrumProduct SpectrumMultiply32;
TFunctionBindingList& SpectrumArithmetricBindings();

// The arrangement above from a plain CCS spectrum, scaled.
void ArrangeFilterSpectrum(const float* spectrum, float scale, float* filterReal, float* filterImaginary,
                           std::size_t count);
void SwapSpectrumPairs(const float* spectrum, float* swapped, std::size_t count);
