// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneObjectives.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDecibelsPerAmplitudeDecade = 20.0;
constexpr double kDecibelsPerEnergyDecade = 10.0;

double FrameEnergy(const AudioStretch& Audio, int64_t Frame) {
  double Energy = 0.0;
  for (int Channel = 0; Channel < Audio.Channels; ++Channel) Energy += double(Audio.At(Frame, Channel)) * Audio.At(Frame, Channel);
  return Energy;
}

}  // namespace

double SamplePeak(const AudioStretch& Audio) {
  float Peak = 0.0f;
  for (int64_t Index = 0; Index < Audio.Frames * Audio.Channels; ++Index) Peak = std::max(Peak, std::abs(Audio.Samples[Index]));
  return Peak;
}

double CrestFactor(const AudioStretch& Audio) {
  double Energy = 0.0;
  for (int64_t Frame = 0; Frame < Audio.Frames; ++Frame) Energy += FrameEnergy(Audio, Frame);
  if (Energy <= 0.0) return 0.0;
  const double Rms = std::sqrt(Energy / static_cast<double>(Audio.Frames * Audio.Channels));
  return SamplePeak(Audio) / Rms;
}

double Agreement::Correlation() const {
  const double Scale = std::sqrt(TrackEnergy * ReferenceEnergy);
  return Scale > 0.0 ? Product / Scale : 0.0;
}

Agreement Compare(const AudioStretch& Track, const AudioStretch& Reference) {
  Agreement Sums;
  const int Channels = std::max(Track.Channels, Reference.Channels);
  const int64_t Frames = std::min(Track.Frames, Reference.Frames);
  for (int64_t Frame = 0; Frame < Frames; ++Frame)
    for (int Channel = 0; Channel < Channels; ++Channel) {
      const double Processed = Track.At(Frame, Channel % Track.Channels);
      const double Wanted = Reference.At(Frame, Channel % Reference.Channels);
      Sums.TrackEnergy += Processed * Processed;
      Sums.ReferenceEnergy += Wanted * Wanted;
      Sums.Product += Processed * Wanted;
    }
  return Sums;
}

int64_t LoudestStretch(const AudioStretch& Audio, int64_t Frames) {
  if (Frames >= Audio.Frames) return 0;
  // A running sum over the window, in double: the stretches differ by the frames entering and leaving.
  double Energy = 0.0;
  for (int64_t Frame = 0; Frame < Frames; ++Frame) Energy += FrameEnergy(Audio, Frame);
  double Loudest = Energy;
  int64_t Start = 0;
  for (int64_t Frame = Frames; Frame < Audio.Frames; ++Frame) {
    Energy += FrameEnergy(Audio, Frame) - FrameEnergy(Audio, Frame - Frames);
    if (Energy > Loudest) {
      Loudest = Energy;
      Start = Frame - Frames + 1;
    }
  }
  return Start;
}

double AmplitudeDecibels(double Ratio) { return kDecibelsPerAmplitudeDecade * std::log10(Ratio); }

double EnergyDecibels(double Ratio) { return kDecibelsPerEnergyDecade * std::log10(Ratio); }
