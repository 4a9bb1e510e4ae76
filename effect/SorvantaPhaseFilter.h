// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's filter at one kernel length: the design's spectrum,
// transform and work buffer, and the convolver the kernel is loaded into.
// Built where the host expects configuration (open, a rate change); designing
// a kernel, clearing the history and filtering allocate nothing.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>

#include "common/Qor_MemoryUtils.h"
#include "dsp/Qor_DspConvolution.h"
#include "dsp/Qor_DspFft.h"

// The kernel follows the rate so that its band edges stay where they are in
// hertz: 2048 taps up to 48 kHz, twice as many for every doubling of the
// rate beyond, up to 384 kHz; above it the length stays 384 kHz's. The
// extended low end is four times as long at every rate.
std::int32_t SorvantaPhaseKernelLength(float SampleRate, bool ExtendedLowEnd);
// What a kernel of that length delays the signal by: the convolver's latency
// and half the kernel, where time zero sits.
std::int32_t SorvantaPhaseDelay(std::int32_t KernelLength);

class TSorvantaPhaseFilter {
 public:
  // Channels 1 or 2.
  TSorvantaPhaseFilter(std::int32_t KernelLength, std::int32_t Channels);
  ~TSorvantaPhaseFilter();

  // Designs the kernel for the angle and loads it; the convolver keeps its history.
  void Design(float Degrees, bool SuppressRinging);
  // Forgets the signal heard so far, as a newly built filter.
  void ClearHistory() { FConvolution->ClearHistory(); }

  void ProcessMono(float* Inplace, std::int32_t SampleFrames) { FConvolution->ProcessBlock(Inplace, SampleFrames); }
  // Only for a filter of two channels.
  void ProcessStereo(float* Left, float* Right, std::int32_t SampleFrames) {
    FStereoConvolution->ProcessBlock(Left, Right, SampleFrames);
  }

 private:
  std::int32_t FKernelLength;
  TAlignedArray<float> FImpulseResponse;           // 2N: the inverse transform; its first N the kernel
  TAlignedArray<std::complex<float>> FFilterFreq;  // N + 1 bins, DC to Nyquist
  std::unique_ptr<TRealFft32> FFft;
  std::unique_ptr<TLowLatencyConvolution32> FConvolution;
  TLowLatencyConvolutionStereo32* FStereoConvolution = nullptr;
};
