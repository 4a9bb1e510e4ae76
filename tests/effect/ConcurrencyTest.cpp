// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter writes from one thread while another processes: run under
// ThreadSanitizer, which reports any unsynchronised access.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "../support/CaseName.h"
#include "PhaseEffect.h"

namespace {

using QorHost::AudioBuffer;

constexpr std::size_t kBlock = 256;
constexpr int kBlocks = 400;

class Concurrency : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(Concurrency, ParameterWritesDuringProcessingAreSafe) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TPhaseEffect Effect(GetParam());
  QorHost::AEffect& Record = Effect.Effect();
  AudioBuffer<float> In = ToBuffer(OnEveryChannel(RandomSignal(kBlock, 7), GetParam().Channels));
  AudioBuffer<float> Out(Channels, kBlock);

  std::atomic<bool> Done = false;
  std::thread Writer([&] {
    // The user interface thread: the host's parameter entry and reads of the values.
    for (int Step = 0; !Done.load(); ++Step) {
      Record.setParameter(&Record, 0, static_cast<float>(Step % 360) / kFullTurn);
      Record.setParameter(&Record, 1, Step % 3 == 0 ? 1.0f : 0.0f);
      (void)Record.getParameter(&Record, 0);
    }
  });
  bool Finite = true;
  for (int Block = 0; Block < kBlocks; ++Block) {
    Record.processReplacing(&Record, In.Pointers(), Out.Pointers(), kBlock);
    for (std::size_t Channel = 0; Channel < Channels; ++Channel)
      for (const float Sample : Out.Samples(Channel)) Finite = Finite && std::isfinite(Sample);
  }
  Done.store(true);
  Writer.join();
  EXPECT_TRUE(Finite);
}

INSTANTIATE_TEST_SUITE_P(Builds, Concurrency, testing::ValuesIn(kBothBuilds), CaseName);

}  // namespace
