// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/blackbox/effect/PhaseEffect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "tests/blackbox/effect/ReferenceKernel.h"

namespace {

using namespace QorHost;

// One load of each library for the whole test program.
const PluginLibrary& LoadedOnce(const std::string& Path) {
  // The map is static, so a library stays loaded until the program exits and the returned
  // reference outlives every effect built on it.
  static std::map<std::string, std::unique_ptr<PluginLibrary>> Loaded;
  auto& Entry = Loaded[Path];
  if (!Entry) Entry = std::make_unique<PluginLibrary>(Path);
  return *Entry;
}

// Announced once during set-up; Process may still hand over larger or smaller blocks.
constexpr intptr_t kHostBlockSize = 512;

}  // namespace

TPhaseEffect::TPhaseEffect(const TPhaseBuild& Build, float SampleRate)
    : TPhaseEffect(LoadedOnce(Build.Path), Build.Channels, SampleRate) {}

// FPlugin keeps working against FHost, so FHost has to stay declared before it: members are built
// in declaration order and destroyed in reverse.
TPhaseEffect::TPhaseEffect(const PluginLibrary& Library, int Channels, float SampleRate)
    : FPlugin(Library, FHost), FChannels(Channels) {
  FPlugin.Open();
  FPlugin.SetSampleRate(SampleRate);
  FPlugin.SetBlockSize(kHostBlockSize);
  // Resuming comes last, once the rate and block size are known to the plug-in.
  FPlugin.MainsChanged(true);
}

// The instance keeps its state between calls, so consecutive calls continue one stream. Input
// needs at least one channel, all channels as long as the first, and BlockSize must be above 0 for
// the loop to advance.
TChannels TPhaseEffect::Process(const TChannels& Input, std::size_t BlockSize) {
  const std::size_t Frames = Input.front().size();
  TChannels Output(Input.size(), std::vector<float>(Frames));
  AudioBuffer<float> In(Input.size(), BlockSize), Out(Input.size(), BlockSize);
  for (std::size_t Start = 0; Start < Frames; Start += BlockSize) {
    // The last block may be short: 1100 frames in blocks of 512 run as 512, 512 and 76.
    const std::size_t Count = std::min(BlockSize, Frames - Start);
    for (std::size_t Channel = 0; Channel < Input.size(); ++Channel)
      std::copy_n(Input[Channel].begin() + static_cast<std::ptrdiff_t>(Start), Count, In.Channel(Channel));
    Effect().processReplacing(&Effect(), In.Pointers(), Out.Pointers(), static_cast<int32_t>(Count));
    for (std::size_t Channel = 0; Channel < Input.size(); ++Channel)
      std::copy_n(Out.Channel(Channel), Count, Output[Channel].begin() + static_cast<std::ptrdiff_t>(Start));
  }
  return Output;
}

TChannels TPhaseEffect::ProcessSilence(std::size_t Frames, std::size_t BlockSize) {
  return Process(TChannels(static_cast<std::size_t>(FChannels), std::vector<float>(Frames)), BlockSize);
}

TChannels OnEveryChannel(const std::vector<float>& Signal, int Channels) {
  return TChannels(static_cast<std::size_t>(Channels), Signal);
}

AudioBuffer<float> ToBuffer(const TChannels& Streams) {
  // An empty set of streams has no front to measure, so its length is taken as 0.
  AudioBuffer<float> Buffer(Streams.size(), Streams.empty() ? 0 : Streams.front().size());
  for (std::size_t Channel = 0; Channel < Streams.size(); ++Channel)
    std::copy(Streams[Channel].begin(), Streams[Channel].end(), Buffer.Channel(Channel));
  return Buffer;
}

// Frames must be at least 1, since sample 0 is written unconditionally.
std::vector<float> Impulse(std::size_t Frames) {
  std::vector<float> Signal(Frames);
  Signal[0] = 1.0f;
  return Signal;
}

double ImpulseResponseError(const std::vector<float>& Output, std::size_t Start, float Degrees, bool SuppressRinging,
                            int KernelLength) {
  const std::vector<double> Kernel = ReferenceKernel(Degrees, SuppressRinging, KernelLength);
  double Largest = 0.0;
  for (std::size_t Index = 0; Index < Output.size(); ++Index) {
    // Signed arithmetic, because samples before the response give negative taps. With Start 0,
    // index 0 is tap -128, and the centre tap 1024 of 2048 falls at index 1152, the reported
    // delay.
    const auto Tap = static_cast<std::ptrdiff_t>(Index) - static_cast<std::ptrdiff_t>(Start) - kConvolverLatency;
    const double Expected = Tap >= 0 && Tap < KernelLength ? Kernel[static_cast<std::size_t>(Tap)] : 0.0;
    Largest = std::max(Largest, std::abs(Output[Index] - Expected));
  }
  return Largest;
}
