// SPDX-License-Identifier: GPL-3.0-or-later
// What a forwarded process call costs in the direct mode: an empty callback
// reached through the effect record's entry, beside a direct call of it.
#include <benchmark/benchmark.h>

#include <array>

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

}  // namespace

BENCHMARK_MAIN();
