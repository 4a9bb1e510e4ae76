// SPDX-License-Identifier: GPL-3.0-or-later
// The audio path allocates nothing: steady blocks, blocks that redesign the
// kernel, every process entry, odd and huge block lengths.
#include <gtest/gtest.h>

#include "tests/support/MallocCounter.h"
#include "tests/support/CaseName.h"
#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using QorHost::AudioBuffer;

constexpr std::size_t kLongestBlock = 8192;
constexpr std::size_t kBlockLengths[] = {1, 31, 128, 129, 512, 1000, 2048, 4096, kLongestBlock};

class Allocation : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(Allocation, ProcessCallsAllocateNothingAlsoWhenTheyRedesign) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TPhaseEffect Effect(GetParam());
  QorHost::AEffect& Record = Effect.Effect();
  AudioBuffer<float> In = ToBuffer(OnEveryChannel(RandomSignal(kLongestBlock, 6), GetParam().Channels));
  AudioBuffer<float> Out(Channels, kLongestBlock);

  float Degrees = 0.0f;
  for (const std::size_t Length : kBlockLengths) {
    for (const bool Redesign : {false, true}) {
      if (Redesign) {
        Degrees += 37.0f;
        Effect.SetPhase(Degrees);
        Effect.SetSuppressRinging(Length % 2 == 1);
      }
      const auto Frames = static_cast<int32_t>(Length);
      const TMallocCounter Counter;
      Record.processReplacing(&Record, In.Pointers(), Out.Pointers(), Frames);
      Record.process(&Record, In.Pointers(), Out.Pointers(), Frames);
      Record.processReplacing(&Record, Out.Pointers(), Out.Pointers(), Frames);
      EXPECT_EQ(Counter.Allocations(), 0) << Length << " frames" << (Redesign ? ", redesigned" : "");
    }
  }
  // The counter must see the plug-in's own allocations, or the checks above
  // prove nothing: a second open rebuilds the convolver and the FFT (the
  // host's request log keeps its capacity and allocates nothing).
  Effect.Plugin().Host().Clear();
  const TMallocCounter Counter;
  Effect.Plugin().Open();
  EXPECT_GT(Counter.Allocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, Allocation, testing::ValuesIn(kBothBuilds), CaseName);

}  // namespace
