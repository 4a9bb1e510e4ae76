// SPDX-License-Identifier: GPL-3.0-or-later
// Real FFT on FFTW 3 with the CCS half spectrum: N + 2 values, bin k at
// positions 2k (real) and 2k + 1 (imaginary), forward sign e^(-j...).
#pragma once

#include <complex>
#include <cstdint>

#include "dsp/Qor_DspFftReal2Complex.h"
#include "common/Qor_MemoryUtils.h"

template <class T>
struct TFftwPlans;

template <class T>
class TFftReal2ComplexFftw final : public TFftReal2Complex {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);

 public:
  using TComplex = std::complex<T>;

  explicit TFftReal2ComplexFftw(std::uint8_t order = DefaultOrder);

  // Time domain (N values) into the CCS spectrum (N + 2 values). Any
  // alignment works; 64-byte aligned buffers avoid a copy.
  void PerformFFT(T* frequencyDomain, const T* timeDomain);
  // CCS spectrum into the time domain; the spectrum stays as it is.
  void PerformIFFT(const T* frequencyDomain, T* timeDomain);
  void PerformFFTCCS(TComplex* frequencyDomain, const T* timeDomain) {
    PerformFFT(reinterpret_cast<T*>(frequencyDomain), timeDomain);
  }
  void PerformiFFTCCS(const TComplex* frequencyDomain, T* timeDomain) {
    PerformIFFT(reinterpret_cast<const T*>(frequencyDomain), timeDomain);
  }
  // The inverse without the protective copy, for callers that own both
  // buffers: separate, 64-byte aligned, and the spectrum may be overwritten.
  void PerformIFFTDestroyingInput(T* frequencyDomain, T* timeDomain);

 protected:
  void AutoScaleTypeChanged() override { RecreateSpec(); }
  void OrderChanged() override {
    TFftReal2Complex::OrderChanged();
    RecreateSpec();
  }

 private:
  void RecreateSpec();
  bool CanTakeDirectly(const T* data) const;
  void Scale(T* data, std::int32_t count, T factor) const;

  const TFftwPlans<T>* FSpec = nullptr;  // shared by every object of this size
  TAlignedArray<T> FWorkBuffer;          // the inverse's copy of its input
  TAlignedArray<T> FStagingBuffer;       // stands in for unaligned arguments
  T FForwardScale = 1;
  T FInverseScale = 1;
};

using TFftReal2ComplexFftwFloat32 = TFftReal2ComplexFftw<float>;
using TFftReal2ComplexFftwFloat64 = TFftReal2ComplexFftw<double>;
