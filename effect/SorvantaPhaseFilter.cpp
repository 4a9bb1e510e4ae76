// SPDX-License-Identifier: GPL-3.0-or-later
#include "effect/SorvantaPhaseFilter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr std::int32_t kStandardKernelLength = 2048;
// The rate up to which the standard length holds, and the one beyond which
// the length grows no more: 65536 taps extended, a design transform the
// built-in FFT wisdom still covers.
constexpr float kStandardKernelRate = 48000.0f;
constexpr float kLongestKernelRate = 384000.0f;
constexpr std::int32_t kExtendedLowEndFactor = 4;
// The design multiplies by pi/180 rounded to single precision (0.01745329238474369).
constexpr float kDegreesToRadians = static_cast<float>(std::numbers::pi / 180.0);
constexpr std::int32_t kMonoChannels = 1;
// Partitions of at most two latency blocks for kernels beyond the standard
// length: every stage then works at least every other block, so that no host
// block of the latency costs much more than twice the mean. With the
// convolver's own choice the block in which all stages meet costs 4 (4096
// taps) to 25 times (32768 taps) the mean. The standard kernel keeps the
// convolver's choice, and with it the output it always had.
constexpr std::uint8_t kLongKernelMaximumOrder = 8;

// Symmetric Blackman window, w(i) = 0.34 - 0.5 x + 0.16 x^2 with x = cos(2 pi i / (n - 1)).
// A unit phasor turned by a fixed step replaces one cosine per sample.
void ApplyBlackmanWindow(float* Buffer, std::int32_t Count) {
  constexpr double kConstant = 0.34, kLinear = 0.5, kSquare = 0.16;
  const double Step = 2.0 * std::numbers::pi / (Count - 1);
  const double StepCos = std::cos(Step), StepSin = std::sin(Step);
  double Real = 1.0, Imaginary = 0.0;
  for (std::int32_t Index = 0; Index < Count; ++Index) {
    const double Weight = kConstant - kLinear * Real + kSquare * Real * Real;
    Buffer[Index] = static_cast<float>(Buffer[Index] * Weight);
    const double Turned = Real * StepCos - Imaginary * StepSin;
    Imaginary = Real * StepSin + Imaginary * StepCos;
    Real = Turned;
  }
}

// The FFT order for a transform length: the rounded base-2 logarithm.
std::uint8_t FftOrder(std::int32_t Length) { return static_cast<std::uint8_t>(std::lround(std::log2(Length))); }

std::complex<float> UnitPhasor(double Angle) {
  return {static_cast<float>(std::cos(Angle)), static_cast<float>(std::sin(Angle))};
}

std::unique_ptr<TLowLatencyConvolution32> MakeConvolution(std::int32_t Channels) {
  if (Channels == kMonoChannels) return std::make_unique<TLowLatencyConvolution32>();
  return std::make_unique<TLowLatencyConvolutionStereo32>();
}

}  // namespace

std::int32_t SorvantaPhaseKernelLength(float SampleRate, bool ExtendedLowEnd) {
  const float Rate = std::min(SampleRate, kLongestKernelRate);
  const auto Doublings = static_cast<std::uint32_t>(std::max(1.0f, std::ceil(Rate / kStandardKernelRate)));
  const auto Length = kStandardKernelLength * static_cast<std::int32_t>(std::bit_ceil(Doublings));
  return ExtendedLowEnd ? Length * kExtendedLowEndFactor : Length;
}

std::int32_t SorvantaPhaseDelay(std::int32_t KernelLength) {
  return (1 << TLowLatencyConvolution32::DefaultMinimumIRBlockOrder) + KernelLength / 2;
}

TSorvantaPhaseFilter::TSorvantaPhaseFilter(std::int32_t KernelLength, std::int32_t Channels)
    : FKernelLength(KernelLength),
      FImpulseResponse(2 * static_cast<std::size_t>(KernelLength)),
      FFilterFreq(static_cast<std::size_t>(KernelLength) + 1),
      FFft(std::make_unique<TRealFft32>(FftOrder(2 * KernelLength))),
      FConvolution(MakeConvolution(Channels)) {
  FStereoConvolution = dynamic_cast<TLowLatencyConvolutionStereo32*>(FConvolution.get());
  FFft->SetAutoScaleType(fsInverseByN);
  FFft->SetDataOrder(doPackedComplex);
  if (KernelLength > kStandardKernelLength) FConvolution->SetMaximumIRBlockOrder(kLongKernelMaximumOrder);
  // The first load builds the convolver's stages; every later one, of the
  // same length, only replaces their spectra.
  Design(0.0f, false);
}

TSorvantaPhaseFilter::~TSorvantaPhaseFilter() = default;

// Unit magnitude and the requested angle in every bin strictly between DC and
// Nyquist, to the time domain, centred on tap N/2, windowed, loaded.
void TSorvantaPhaseFilter::Design(float Degrees, bool SuppressRinging) {
  const std::int32_t Bins = FKernelLength;
  double Angle = static_cast<double>(Degrees) * static_cast<double>(kDegreesToRadians);
  if (Angle > std::numbers::pi) Angle -= 2.0 * std::numbers::pi;

  std::complex<float>* Spectrum = FFilterFreq.Data();
  Spectrum[0] = {1.0f, 0.0f};
  if (SuppressRinging) {
    // The angle falls linearly from the full angle at bin 1 towards 0 at Nyquist.
    double Ramp = 0.0;
    for (std::int32_t Bin = 1; Bin < Bins; ++Bin) {
      Spectrum[Bin] = UnitPhasor(Angle - Ramp);
      Ramp += Angle / Bins;
    }
  } else {
    std::fill(Spectrum + 1, Spectrum + Bins, UnitPhasor(Angle));
  }
  Spectrum[Bins] = {1.0f, 0.0f};

  float* Response = FImpulseResponse.Data();
  FFft->PerformiFFTCCS(Spectrum, Response);
  // One period with time zero at index 0 and negative times at the end:
  // move times -N/2 .. N/2 - 1 into the first N samples.
  const std::int32_t Half = FKernelLength / 2;
  std::copy(Response, Response + Half, Response + Half);
  std::copy(Response + 3 * Half, Response + 4 * Half, Response);
  ApplyBlackmanWindow(Response, FKernelLength);
  FConvolution->LoadImpulseResponse(Response, FKernelLength);
}
