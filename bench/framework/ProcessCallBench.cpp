// SPDX-License-Identifier: GPL-3.0-or-later
// What a forwarded process call costs in the direct mode: an empty callback
// reached through the effect record's entry, beside a direct call of it; and
// how the length of the framework's work-space pieces weighs on a long host
// block that the accumulating entry works through.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "vst/Qor_VSTModule.h"
#include "tests/support/VersionOnlyHost.h"

namespace {

constexpr int32_t kFrames = 64;

class TEmptyModule : public TVSTModule {
 public:
  TEmptyModule() { SetOnProcess32Replacing(TProcessAudioEvent(this, &TEmptyModule::Empty)); }

  __attribute__((noinline)) void Empty(float** Inputs, float** Outputs, int32_t SampleFrames) {
    benchmark::DoNotOptimize(Inputs);
    benchmark::DoNotOptimize(Outputs);
    benchmark::DoNotOptimize(SampleFrames);
  }
};

struct TBuffers {
  std::array<float, kFrames> Left{}, Right{};
  std::array<float*, 2> Channels{Left.data(), Right.data()};
};

void ThroughTheRecord(benchmark::State& State) {
  PVSTEffect Effect = CreateModuleEffect<TEmptyModule>(&VersionOnlyHost);
  Effect->Dispatcher(Effect, effOpen, 0, 0, nullptr, 0.0f);
  TBuffers Buffers;
  for (auto _ : State) Effect->Process32Replacing(Effect, Buffers.Channels.data(), Buffers.Channels.data(), kFrames);
  Effect->Dispatcher(Effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(ThroughTheRecord);

void DirectCall(benchmark::State& State) {
  PVSTEffect Effect = CreateModuleEffect<TEmptyModule>(&VersionOnlyHost);
  auto* Module = static_cast<TEmptyModule*>(Effect->User);
  TBuffers Buffers;
  for (auto _ : State) Module->Empty(Buffers.Channels.data(), Buffers.Channels.data(), kFrames);
  Effect->Dispatcher(Effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(DirectCall);

// Only a replacing callback: the accumulating entry runs it piece by piece
// through the work space and adds the result to the host's outputs.
class TCopyingModule : public TVSTModule {
 public:
  TCopyingModule() { SetOnProcess32Replacing(TProcessAudioEvent(this, &TCopyingModule::Copy)); }

  void Copy(float** Inputs, float** Outputs, int32_t SampleFrames) {
    for (int32_t Channel = 0; Channel < FEffect.numOutputs; ++Channel)
      std::copy_n(Inputs[Channel], SampleFrames, Outputs[Channel]);
  }
};

constexpr int32_t kLongHostBlock = 1 << 18;

// Argument: the block size the host announces, which sets the piece length up to the work space's limit.
void AccumulatingLongBlock(benchmark::State& State) {
  PVSTEffect Effect = CreateModuleEffect<TCopyingModule>(&VersionOnlyHost);
  Effect->Dispatcher(Effect, effSetBlockSize, 0, static_cast<intptr_t>(State.range(0)), nullptr, 0.0f);
  Effect->Dispatcher(Effect, effOpen, 0, 0, nullptr, 0.0f);
  std::vector<float> Left(kLongHostBlock, 0.25f), Right(kLongHostBlock, 0.5f);
  std::array<float*, 2> Channels{Left.data(), Right.data()};
  std::vector<float> OutLeft(kLongHostBlock), OutRight(kLongHostBlock);
  std::array<float*, 2> Outputs{OutLeft.data(), OutRight.data()};
  for (auto _ : State) {
    Effect->Process(Effect, Channels.data(), Outputs.data(), kLongHostBlock);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kLongHostBlock);
  Effect->Dispatcher(Effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(AccumulatingLongBlock)->RangeMultiplier(4)->Range(256, 1 << 18)->Arg(INT32_MAX);

}  // namespace

BENCHMARK_MAIN();
