// SPDX-License-Identifier: GPL-3.0-or-later
// The audio path allocates nothing: steady blocks, blocks that redesign the
// kernel or switch the low end's length, every process entry, odd and huge block lengths. Whatever block size
// a host announces, the plug-in's memory stays bounded.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/MallocCounter.h"
#include "tests/support/CaseName.h"
#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using QorHost::AudioBuffer;

constexpr std::size_t kLongestBlock = 8192;
constexpr std::size_t kBlockLengths[] = {1, 31, 128, 129, 512, 1000, 2048, 4096, kLongestBlock};

class Allocation : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(Allocation, ProcessCallsAllocateNothingAlsoWhenTheyRedesignOrSwitch) {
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
        Effect.SetExtendedLowEnd(Degrees > 100.0f && Length % 3 != 0);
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

// Some hosts announce 2^31 - 1 frames for offline work; sizing anything for
// that would ask for gigabytes. What the announcement may cost at most:
constexpr long long kAnnouncementBound = 1 << 20;

struct TAnnouncement {
  const char* Name;
  int32_t Opcode;
};
inline void PrintTo(const TAnnouncement& Announcement, std::ostream* Out) { *Out << Announcement.Name; }
constexpr TAnnouncement kAnnouncements[] = {{"BlockSize", QorHost::effSetBlockSize},
                                            {"BlockSizeAndSampleRate", QorHost::effSetBlockSizeAndSampleRate}};

class HugeAnnouncement : public testing::TestWithParam<std::tuple<TPhaseBuild, TAnnouncement>> {};

TEST_P(HugeAnnouncement, KeepsTheMemoryBoundedAndTheStreamIntact) {
  const auto& [Build, Announcement] = GetParam();
  TPhaseEffect Effect(Build);
  const long long Before = TMallocCounter::LiveBytes();
  Effect.Plugin().Dispatch(Announcement.Opcode, 0, std::numeric_limits<int32_t>::max(), nullptr, 48000.0f);
  Effect.Plugin().MainsChanged(true);
  EXPECT_LT(TMallocCounter::LiveBytes() - Before, kAnnouncementBound);

  constexpr std::size_t kHugeBlock = std::size_t{1} << 20, kBlock = 512;
  const TChannels Input = OnEveryChannel(RandomSignal(kHugeBlock, 8), Build.Channels);
  EXPECT_EQ(Effect.Process(Input, kHugeBlock), TPhaseEffect(Build).Process(Input, kBlock));
}

INSTANTIATE_TEST_SUITE_P(Builds, Allocation, testing::ValuesIn(kBothBuilds), CaseName);
INSTANTIATE_TEST_SUITE_P(Builds, HugeAnnouncement, testing::Combine(testing::ValuesIn(kBothBuilds),
                                                                    testing::ValuesIn(kAnnouncements)),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param).Name) + std::get<1>(Info.param).Name;
                         });

}  // namespace
