// SPDX-License-Identifier: GPL-3.0-or-later
// What tune measures on a stretch of audio: the sample peak, the true peak,
// the RMS, and how well a track and a reference add up at zero lag.
#pragma once

#include <cstdint>

// Interleaved frames, not owned.
struct AudioStretch {
  const float* Samples;
  int64_t Frames;
  int Channels;

  float At(int64_t Frame, int Channel) const { return Samples[Frame * Channels + Channel]; }
};

// The largest magnitude of any sample.
double SamplePeak(const AudioStretch& Audio);
// The largest magnitude between the samples too, 4x oversampled below 96 kHz
// (libebur128's true peak). Raises std::runtime_error when it cannot measure.
double TruePeak(const AudioStretch& Audio, int SampleRate);
// Over all channels; 0 for no frames.
double Rms(const AudioStretch& Audio);

// Sums over a track x and a reference r, frame by frame and channel by channel.
struct Agreement {
  double TrackEnergy = 0.0;      // sum of x^2
  double ReferenceEnergy = 0.0;  // sum of r^2
  double Product = 0.0;          // sum of x r

  // Normalised correlation at zero lag; 0 when either is silent.
  double Correlation() const;
  // Energy of x + r and of x - r.
  double SumEnergy() const { return TrackEnergy + ReferenceEnergy + 2.0 * Product; }
  double DifferenceEnergy() const { return TrackEnergy + ReferenceEnergy - 2.0 * Product; }
};

// Over the frames both have; a one-channel stretch pairs with every channel of the other.
Agreement Compare(const AudioStretch& Track, const AudioStretch& Reference);

// The first frame of the Frames-long stretch with the most energy (0 when the audio is shorter).
int64_t LoudestStretch(const AudioStretch& Audio, int64_t Frames);

// Amplitude and energy ratios in decibels.
double AmplitudeDecibels(double Ratio);
double EnergyDecibels(double Ratio);
