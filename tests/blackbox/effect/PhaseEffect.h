// SPDX-License-Identifier: GPL-3.0-or-later
// One opened instance of a built phase-rotator library, driven only through
// its effect record, with helpers for streams of samples.
#pragma once

#include <cstddef>
#include <vector>

#include "tests/support/PhaseBuilds.h"
#include "tests/support/RandomSignal.h"
#include "host/Qor_PluginInstance.h"

// Per-channel sample streams.
using TChannels = std::vector<std::vector<float>>;

// The delay the plug-in reports and the position of an impulse's centre tap,
// at the fixture's rate with the standard low end.
constexpr float kDefaultSampleRate = 44100.0f;
constexpr int kReportedDelay = 1152;
constexpr int kKernelLength = 2048;
constexpr int kConvolverLatency = 128;
constexpr float kFullTurn = 360.0f;
// Single-precision FFTs in the design and in the convolver (about 1e-7 here);
// a fault in the design moves taps by far more.
constexpr double kKernelTolerance = 5e-7;

class TPhaseEffect {
 public:
  // An instance of the build's library, loaded once for the whole program,
  // opened, set to the rate and resumed.
  explicit TPhaseEffect(const TPhaseBuild& Build, float SampleRate = kDefaultSampleRate);
  // An instance of a library the caller loaded, and unloads after the instance is gone.
  TPhaseEffect(const QorHost::PluginLibrary& Library, int Channels, float SampleRate = kDefaultSampleRate);

  QorHost::PluginInstance& Plugin() { return FPlugin; }
  QorHost::AEffect& Effect() { return *FPlugin.Effect(); }
  int Channels() const { return FChannels; }

  // Through the host's normalised parameter entry.
  void SetPhase(float Degrees) { FPlugin.SetParameter(0, Degrees / kFullTurn); }
  void SetSuppressRinging(bool On) { FPlugin.SetParameter(1, On ? 1.0f : 0.0f); }
  void SetExtendedLowEnd(bool Extended) { FPlugin.SetParameter(2, Extended ? 1.0f : 0.0f); }

  // Runs the streams through processReplacing in host blocks of BlockSize
  // samples, separate input and output buffers.
  TChannels Process(const TChannels& Input, std::size_t BlockSize);
  // The same on one channel count's worth of silence.
  TChannels ProcessSilence(std::size_t Frames, std::size_t BlockSize);

 private:
  QorHost::RecordingHost FHost;
  QorHost::PluginInstance FPlugin;
  int FChannels;
};

// The same signal on every channel of a build.
TChannels OnEveryChannel(const std::vector<float>& Signal, int Channels);
// The streams in a host buffer of their length, for the process entries.
QorHost::AudioBuffer<float> ToBuffer(const TChannels& Streams);
// A unit impulse at sample 0 of Frames samples.
std::vector<float> Impulse(std::size_t Frames);
// Largest distance of Output from the response to a unit impulse at sample
// Start under the reference design of KernelLength taps: silence, the kernel
// after the convolver's latency, silence again.
double ImpulseResponseError(const std::vector<float>& Output, std::size_t Start, float Degrees, bool SuppressRinging,
                            int KernelLength = kKernelLength);
