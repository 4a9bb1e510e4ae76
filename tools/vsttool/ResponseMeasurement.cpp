// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/ResponseMeasurement.h"

#include "tools/vsttool/Interruption.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "tools/vsttool/HostedPlugin.h"

namespace {

using QorHost::AudioBuffer;

// Below this the response has no phase worth reporting.
constexpr double kSilentMagnitude = 1e-12;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kDecibelsPerDecade = 20.0;

}  // namespace

ImpulseResponse MeasureImpulseResponse(HostedPlugin& Plugin, double SampleRate, int32_t Length, int32_t Block) {
  // A negative reported delay counts as zero, so the measured length never falls below Length and
  // EvaluateResponse has no negative delay to remove.
  const int32_t Delay = std::max(Plugin.Delay(), 0);
  const int64_t Total = int64_t{Delay} + Length;
  AudioBuffer<float> In(static_cast<std::size_t>(Plugin.Inputs()), static_cast<std::size_t>(Block));
  AudioBuffer<float> Out(static_cast<std::size_t>(Plugin.Outputs()), static_cast<std::size_t>(Block));
  ImpulseResponse Response{{}, SampleRate, Delay};
  Response.Samples.reserve(static_cast<std::size_t>(Total));
  // The plug-in is handed full blocks throughout, and the last one is trimmed while copying. With
  // Delay 100, Length 1000 and Block 512, Total is 1100: three blocks run and give 512, 512 and 76
  // samples.
  for (int64_t Start = 0; Start < Total; Start += Block) {
    ThrowIfInterrupted();
    for (std::size_t Channel = 0; Channel < In.Channels(); ++Channel) {
      std::fill_n(In.Channel(Channel), Block, 0.0f);
      // The inputs are cleared for each block, so the impulse sounds once and later blocks record
      // its tail.
      if (Start == 0) In.Channel(Channel)[0] = 1.0f;
    }
    Plugin.Process(0, In.Pointers(), Out.Pointers(), Block);
    const int64_t Count = std::min<int64_t>(Block, Total - Start);
    Response.Samples.insert(Response.Samples.end(), Out.Channel(0), Out.Channel(0) + Count);
  }
  // Trailing silence adds nothing but work to every evaluation.
  const auto Last = std::find_if(Response.Samples.rbegin(), Response.Samples.rend(), [](double Sample) { return Sample != 0.0; });
  // base() points just past the last non-zero sample. A response of zeros alone is emptied
  // completely, and EvaluateResponse then sums to zero.
  Response.Samples.erase(Last.base(), Response.Samples.end());
  return Response;
}

ResponsePoint EvaluateResponse(const ImpulseResponse& Response, double Frequency) {
  // H(w) = sum h[n] e^(-jwn) and its companion sum n h[n] e^(-jwn), whose
  // ratio's real part is the group delay; the phasor turns by a fixed step.
  const double Omega = 2.0 * std::numbers::pi * Frequency / Response.SampleRate;
  const std::complex<double> Step = std::polar(1.0, -Omega);
  std::complex<double> Phasor = 1.0, Transfer = 0.0, Weighted = 0.0;
  for (std::size_t Index = 0; Index < Response.Samples.size(); ++Index) {
    Transfer += Response.Samples[Index] * Phasor;
    Weighted += static_cast<double>(Index) * Response.Samples[Index] * Phasor;
    Phasor *= Step;
  }
  const double Magnitude = std::abs(Transfer);
  // The floor keeps the logarithm finite: a zero magnitude reads about -6153 dB, not minus
  // infinity.
  ResponsePoint Point{Frequency, kDecibelsPerDecade * std::log10(std::max(Magnitude, std::numeric_limits<double>::min())),
                      0.0, std::numeric_limits<double>::quiet_NaN()};
  if (Magnitude < kSilentMagnitude) return Point;
  // A delay of D samples contributes e^(-jwD) to the transfer, so turning by the opposite angle
  // cancels it.
  const std::complex<double> Aligned = Transfer * std::polar(1.0, Omega * Response.ReportedDelay);
  Point.PhaseDegrees = std::arg(Aligned) * kDegreesPerRadian;
  // arg can give exactly -180 degrees when the imaginary part is negative zero; this moves it to
  // the closed end of the range.
  if (Point.PhaseDegrees <= -180.0) Point.PhaseDegrees += 360.0;
  Point.GroupDelaySamples = (Weighted / Transfer).real() - Response.ReportedDelay;
  return Point;
}

std::vector<double> LogFrequencies(double Lowest, double SampleRate, int PointsPerOctave) {
  std::vector<double> Frequencies;
  const double Nyquist = SampleRate / 2.0;
  for (int Step = 0;; ++Step) {
    // Computing from Step avoids piling up rounding errors. Lowest and PointsPerOctave must be
    // positive, or the Nyquist test never ends the loop.
    const double Frequency = Lowest * std::exp2(static_cast<double>(Step) / PointsPerOctave);
    if (Frequency >= Nyquist) break;
    Frequencies.push_back(Frequency);
  }
  return Frequencies;
}
