// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the built plug-ins as a host pays it, through the effect
// record: per sample and channel at several host block lengths, with and
// without a kernel redesign in every block, the worst single block, the two
// "Low End" settings side by side, the kernel design alone (also of the
// longest kernel), and denormal input beside normal input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/support/PhaseBuilds.h"
#include "dsp/Qor_Bindings.h"
#include "host/Qor_PluginInstance.h"

namespace {

using namespace QorHost;
using Clock = std::chrono::steady_clock;

constexpr float kSampleRate = 48000.0f;
constexpr float kFullTurn = 360.0f;
// Long enough for thousands of blocks, far more than the partition
// schedule's period, so that every stage's turn is in the mean and the worst.
constexpr double kMinimumSeconds = 0.5;

std::size_t ChannelCount(const TPhaseBuild& Build) { return static_cast<std::size_t>(Build.Channels); }

enum class TInput { Noise, Denormal };

// An opened instance with its buffers.
class TBenchEffect {
 public:
  TBenchEffect(const TPhaseBuild& Build, std::size_t Frames, TInput Input, float SampleRate = kSampleRate)
      : FLibrary(Build.Path), FPlugin(FLibrary, FHost), FIn(ChannelCount(Build), Frames), FOut(ChannelCount(Build), Frames) {
    FPlugin.Open();
    FPlugin.SetSampleRate(SampleRate);
    FPlugin.SetBlockSize(static_cast<intptr_t>(Frames));
    FPlugin.MainsChanged(true);
    std::mt19937 Generator(1);
    std::uniform_real_distribution<float> Noise(-1.0f, 1.0f);
    // Denormals of both signs, about a thousandth of the smallest normal number.
    constexpr float kDenormalScale = 1e-41f;
    for (std::size_t Channel = 0; Channel < FIn.Channels(); ++Channel)
      for (std::size_t Index = 0; Index < Frames; ++Index)
        FIn.Channel(Channel)[Index] = Input == TInput::Noise ? Noise(Generator) : Noise(Generator) * kDenormalScale;
  }

  void Process() {
    AEffect& Effect = *FPlugin.Effect();
    Effect.processReplacing(&Effect, FIn.Pointers(), FOut.Pointers(), static_cast<int32_t>(FIn.Frames()));
  }
  void SetPhase(float Degrees) { FPlugin.SetParameter(0, Degrees / kFullTurn); }
  void SetSuppressRinging(bool On) { FPlugin.SetParameter(1, On ? 1.0f : 0.0f); }
  void SetExtendedLowEnd(bool Extended) { FPlugin.SetParameter(2, Extended ? 1.0f : 0.0f); }
  const AudioBuffer<float>& Output() const { return FOut; }

 private:
  PluginLibrary FLibrary;
  RecordingHost FHost;
  PluginInstance FPlugin;
  AudioBuffer<float> FIn, FOut;
};

// The convolver's schedule repeats after at most 16 host blocks of the
// lengths measured here (its largest partition, 512, over the shortest block,
// 32; the longer kernels' partitions are at most 256).
constexpr std::size_t kSchedulePhases = 16;

// Times every block. The worst block is the slowest position in the
// schedule, each position by its median, so that a preemption of the
// benchmark by the system does not pass for the plug-in's cost.
class TBlockTimes {
 public:
  explicit TBlockTimes(benchmark::State& State) { FTimes.reserve(static_cast<std::size_t>(State.max_iterations)); }
  // Processes one block of the effect and keeps its time.
  void Measure(TBenchEffect& Effect) {
    const auto Start = Clock::now();
    Effect.Process();
    const Clock::duration Time = Clock::now() - Start;
    if (FTimes.size() < FTimes.capacity()) FTimes.push_back(Time);
    benchmark::DoNotOptimize(Effect.Output().Samples(0).data());
  }
  double WorstMicroseconds() const {
    const std::vector<double> Medians = PhaseMedians();
    return Medians.empty() ? 0.0 : *std::max_element(Medians.begin(), Medians.end());
  }
  // The mean over the schedule by the same medians, which a preemption moves as little.
  double MeanMicroseconds() const {
    const std::vector<double> Medians = PhaseMedians();
    return Medians.empty() ? 0.0 : std::accumulate(Medians.begin(), Medians.end(), 0.0) / static_cast<double>(Medians.size());
  }

 private:
  // Each position's median, in microseconds.
  std::vector<double> PhaseMedians() const {
    std::vector<double> Medians;
    for (std::size_t Phase = 0; Phase < kSchedulePhases; ++Phase) {
      std::vector<Clock::duration> Times;
      for (std::size_t Index = Phase; Index < FTimes.size(); Index += kSchedulePhases) Times.push_back(FTimes[Index]);
      if (Times.empty()) continue;
      std::nth_element(Times.begin(), Times.begin() + static_cast<std::ptrdiff_t>(Times.size() / 2), Times.end());
      Medians.push_back(std::chrono::duration<double, std::micro>(Times[Times.size() / 2]).count());
    }
    return Medians;
  }

  std::vector<Clock::duration> FTimes;
};

void ReportPerSample(benchmark::State& State, std::size_t Samples, const TBlockTimes& Times) {
  State.counters["per_sample_channel"] = benchmark::Counter(static_cast<double>(Samples),
                                                            benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
  State.counters["worst_block_us"] = Times.WorstMicroseconds();
}

// Arguments: build, host block length, redesign in every block (0/1).
void BM_Process(benchmark::State& State) {
  const TPhaseBuild& Build = kBothBuilds[State.range(0)];
  const auto Frames = static_cast<std::size_t>(State.range(1));
  const bool Redesign = State.range(2) != 0;
  TBenchEffect Effect(Build, Frames, TInput::Noise);
  TBlockTimes Times(State);
  int Step = 0;
  for (auto _ : State) {
    // Two angles in turn: each block designs a new kernel.
    if (Redesign) Effect.SetPhase(++Step % 2 == 0 ? 45.0f : 90.0f);
    Times.Measure(Effect);
  }
  ReportPerSample(State, Frames * ChannelCount(Build), Times);
  State.SetLabel(Build.Name);
}

void ProcessArguments(benchmark::internal::Benchmark* Benchmark) {
  for (int Build = 0; Build < 2; ++Build)
    for (const int Frames : {32, 64, 128, 512, 2048})
      for (const int Redesign : {0, 1}) Benchmark->Args({Build, Frames, Redesign});
  Benchmark->ArgNames({"build", "block", "redesign"});
}
BENCHMARK(BM_Process)->Apply(ProcessArguments)->MinTime(kMinimumSeconds);

// What "Extended" costs beside "Standard" where hosts run most: 48 kHz,
// stereo, host blocks of the convolver's latency. Argument: extended (0/1).
void BM_LowEnd(benchmark::State& State) {
  const bool Extended = State.range(0) != 0;
  constexpr std::size_t kFrames = 128;
  TBenchEffect Effect(kStereoBuild, kFrames, TInput::Noise);
  Effect.SetExtendedLowEnd(Extended);
  TBlockTimes Times(State);
  for (auto _ : State) Times.Measure(Effect);
  ReportPerSample(State, kFrames * ChannelCount(kStereoBuild), Times);
  State.counters["worst_over_mean"] = Times.WorstMicroseconds() / Times.MeanMicroseconds();
  State.SetLabel(Extended ? "Extended" : "Standard");
}
BENCHMARK(BM_LowEnd)->Arg(0)->Arg(1)->ArgName("extended")->MinTime(kMinimumSeconds);

// The design alone: one-sample blocks, each with a new angle, so that the
// design dominates (a one-sample block without a redesign costs tens of ns).
// It runs on the audio thread, in the block after the change. Arguments:
// suppress (0/1), sample rate, extended (0/1); 192 kHz extended is the
// longest kernel of the common rates, 32768 taps.
void BM_KernelDesign(benchmark::State& State) {
  const bool SuppressRinging = State.range(0) != 0;
  const auto Rate = static_cast<float>(State.range(1));
  const bool Extended = State.range(2) != 0;
  TBenchEffect Effect(kMonoBuild, 1, TInput::Noise, Rate);
  Effect.SetSuppressRinging(SuppressRinging);
  Effect.SetExtendedLowEnd(Extended);
  int Step = 0;
  for (auto _ : State) {
    Effect.SetPhase(++Step % 2 == 0 ? 45.0f : 90.0f);
    Effect.Process();
  }
  State.SetLabel(std::string(SuppressRinging ? "Suppress Ringing on" : "Suppress Ringing off") + ", " +
                 (Extended ? "Extended" : "Standard"));
}
BENCHMARK(BM_KernelDesign)
    ->ArgsProduct({{0, 1}, {48000}, {0}})
    ->ArgsProduct({{0, 1}, {192000}, {1}})
    ->ArgNames({"suppress", "rate", "extended"})
    ->Unit(benchmark::kMicrosecond);

// Arguments: build, input (0 noise, 1 denormals); host blocks of 512.
void BM_Input(benchmark::State& State) {
  const TPhaseBuild& Build = kBothBuilds[State.range(0)];
  const auto Input = State.range(1) == 0 ? TInput::Noise : TInput::Denormal;
  constexpr std::size_t kFrames = 512;
  TBenchEffect Effect(Build, kFrames, Input);
  TBlockTimes Times(State);
  for (auto _ : State) {
    Times.Measure(Effect);
  }
  ReportPerSample(State, kFrames * ChannelCount(Build), Times);
  State.SetLabel(std::string(Build.Name) + (Input == TInput::Noise ? " normal input" : " denormal input"));
}
BENCHMARK(BM_Input)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"build", "denormal"})->MinTime(kMinimumSeconds);

}  // namespace

int main(int argc, char** argv) {
  // What the kernel bindings choose by: builds compared side by side (Linux,
  // Windows under Wine) show that they run the same kernels.
  benchmark::AddCustomContext("processor_features", std::to_string(ProcessorFeatures().Bits()));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
