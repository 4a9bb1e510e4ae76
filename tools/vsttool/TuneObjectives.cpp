// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneObjectives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <ebur128.h>

namespace {

constexpr double kDecibelsPerAmplitudeDecade = 20.0;
constexpr double kDecibelsPerEnergyDecade = 10.0;

// Sums the squares over the channels without averaging, which is why Rms divides by frames times
// channels.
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

double TruePeak(const AudioStretch& Audio, int SampleRate) {
  // ebur128_destroy wants the address of the pointer, and the lambda's own copy supplies one. The
  // unique_ptr doesn't call it for null.
  const auto Destroy = [](ebur128_state* State) { ebur128_destroy(&State); };
  const std::unique_ptr<ebur128_state, decltype(Destroy)> Meter(
      ebur128_init(static_cast<unsigned>(Audio.Channels), static_cast<unsigned long>(SampleRate), EBUR128_MODE_TRUE_PEAK),
      Destroy);
  // A null meter, which is what libebur128 returns for a channel count or rate it rejects, is
  // tested first so that no frames are added to it.
  if (!Meter || ebur128_add_frames_float(Meter.get(), Audio.Samples, static_cast<std::size_t>(Audio.Frames)) != EBUR128_SUCCESS)
    throw std::runtime_error("cannot measure the true peak of " + std::to_string(Audio.Channels) + " channels at " +
                             std::to_string(SampleRate) + " Hz");
  double Peak = 0.0;
  for (int Channel = 0; Channel < Audio.Channels; ++Channel) {
    double ChannelPeak = 0.0;
    // The library reports a linear amplitude, not decibels, so the result compares directly with
    // SamplePeak.
    ebur128_true_peak(Meter.get(), static_cast<unsigned>(Channel), &ChannelPeak);
    Peak = std::max(Peak, ChannelPeak);
  }
  return Peak;
}

double Rms(const AudioStretch& Audio) {
  double Energy = 0.0;
  for (int64_t Frame = 0; Frame < Audio.Frames; ++Frame) Energy += FrameEnergy(Audio, Frame);
  // One stereo frame of 0.6 and 0.8 has energy 1.0, spread over two samples: the RMS is about
  // 0.707.
  return Audio.Frames > 0 ? std::sqrt(Energy / static_cast<double>(Audio.Frames * Audio.Channels)) : 0.0;
}

double Agreement::Correlation() const {
  // Dividing by the geometric mean of the energies takes the gain of either side out. The zero
  // test avoids 0/0 on silence.
  const double Scale = std::sqrt(TrackEnergy * ReferenceEnergy);
  return Scale > 0.0 ? Product / Scale : 0.0;
}

Agreement Compare(const AudioStretch& Track, const AudioStretch& Reference) {
  Agreement Sums;
  const int Channels = std::max(Track.Channels, Reference.Channels);
  const int64_t Frames = std::min(Track.Frames, Reference.Frames);
  for (int64_t Frame = 0; Frame < Frames; ++Frame)
    for (int Channel = 0; Channel < Channels; ++Channel) {
      // The modulo repeats a single channel against each channel of the other side, so its energy
      // is counted once per pairing.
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
  // The early return guarantees that this first window fits inside the audio.
  for (int64_t Frame = 0; Frame < Frames; ++Frame) Energy += FrameEnergy(Audio, Frame);
  double Loudest = Energy;
  int64_t Start = 0;
  for (int64_t Frame = Frames; Frame < Audio.Frames; ++Frame) {
    Energy += FrameEnergy(Audio, Frame) - FrameEnergy(Audio, Frame - Frames);
    // Strictly greater, so the earliest of equally loud stretches wins.
    if (Energy > Loudest) {
      Loudest = Energy;
      // With Frames = 3, when frame 5 enters, frame 2 leaves and the window starts at 5 - 3 + 1 =
      // 3.
      Start = Frame - Frames + 1;
    }
  }
  return Start;
}

// A ratio of 0.5 gives about -6.02 dB, and 0 gives minus infinity.
double AmplitudeDecibels(double Ratio) { return kDecibelsPerAmplitudeDecade * std::log10(Ratio); }

double EnergyDecibels(double Ratio) { return kDecibelsPerEnergyDecade * std::log10(Ratio); }
