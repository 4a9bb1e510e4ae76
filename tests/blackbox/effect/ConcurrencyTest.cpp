// SPDX-License-Identifier: GPL-3.0-or-later
// Parameters written and read on two threads while one of them processes,
// and instances made, opened, run and closed on many threads at once, as hosts
// scan and open plug-ins: run under ThreadSanitizer, which reports any
// unsynchronised access.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using QorHost::AudioBuffer;

constexpr std::size_t kBlock = 256;
constexpr int kBlocks = 400;
constexpr int kLowEnd = 2;
// Summed over other partitions in another order, the same products differ in the last bits.
constexpr float kSettledTolerance = 1e-5f;

class Concurrency : public testing::TestWithParam<TPhaseBuild> {};

// What one cycle sets before it processes: the opening values, or others.
struct TSetting {
  float Degrees;
  bool SuppressRinging;
};

void Apply(QorHost::AEffect& Record, const TSetting& Setting) {
  Record.setParameter(&Record, 0, Setting.Degrees / kFullTurn);
  Record.setParameter(&Record, 1, Setting.SuppressRinging ? 1.0f : 0.0f);
}

// The writer runs while the blocks are processed, and the stream then
// settles on the last values it wrote, as an instance that had them all along.
TEST_P(Concurrency, ParameterWritesDuringProcessingAreSafe) {
  constexpr TSetting kLastWritten{120.0f, true};
  // Long enough for the kernel and the convolver's partitions to forget the earlier settings.
  constexpr int kSettlingBlocks = 32;
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TPhaseEffect Effect(GetParam());
  QorHost::AEffect& Record = Effect.Effect();
  AudioBuffer<float> In = ToBuffer(OnEveryChannel(RandomSignal(kBlock, 7), GetParam().Channels));
  AudioBuffer<float> Out(Channels, kBlock);

  std::atomic<bool> Done = false;
  // Counted relaxed: a synchronising count would order the writes before the
  // reads that ThreadSanitizer is to see unordered.
  std::atomic<int> Writes = 0;
  const auto WritesSoFar = [&] { return Writes.load(std::memory_order_relaxed); };
  std::thread Writer([&] {
    // The user interface thread: the host's parameter entry and reads of the
    // values; a switch of the low end also reports the new delay from here.
    for (int Step = 0; !Done.load(); ++Step) {
      Apply(Record, {static_cast<float>(Step % 360), Step % 3 == 0});
      Record.setParameter(&Record, kLowEnd, Step % 5 == 0 ? 1.0f : 0.0f);
      (void)Record.getParameter(&Record, 0);
      Writes.fetch_add(1, std::memory_order_relaxed);
    }
    Apply(Record, kLastWritten);
    Record.setParameter(&Record, kLowEnd, 0.0f);
  });
  // On a loaded machine the two threads may take turns on one core: the
  // blocks go on until the writer has had its turn during them.
  constexpr int kWritesAlongside = 100;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const int WritesBefore = WritesSoFar();
  int Blocks = 0;
  bool Finite = true;
  for (; Blocks < kBlocks || (WritesSoFar() - WritesBefore < kWritesAlongside &&
                              std::chrono::steady_clock::now() < Deadline);
       ++Blocks) {
    Record.processReplacing(&Record, In.Pointers(), Out.Pointers(), kBlock);
    for (std::size_t Channel = 0; Channel < Channels; ++Channel)
      for (const float Sample : Out.Samples(Channel)) Finite = Finite && std::isfinite(Sample);
  }
  const int WritesAlongside = WritesSoFar() - WritesBefore;
  Done.store(true);
  Writer.join();
  EXPECT_TRUE(Finite);
  EXPECT_GE(WritesAlongside, kWritesAlongside) << "the writer ran while the blocks were processed";

  TPhaseEffect Reference(GetParam());
  QorHost::AEffect& ReferenceRecord = Reference.Effect();
  Apply(ReferenceRecord, kLastWritten);
  AudioBuffer<float> Expected(Channels, kBlock);
  for (int Block = 0; Block < Blocks + kSettlingBlocks; ++Block) {
    ReferenceRecord.processReplacing(&ReferenceRecord, In.Pointers(), Expected.Pointers(), kBlock);
    if (Block >= Blocks) Record.processReplacing(&Record, In.Pointers(), Out.Pointers(), kBlock);
  }
  for (std::size_t Channel = 0; Channel < Channels; ++Channel)
    for (std::size_t Frame = 0; Frame < kBlock; ++Frame)
      ASSERT_NEAR(Out.Samples(Channel)[Frame], Expected.Samples(Channel)[Frame], kSettledTolerance)
          << "channel " << Channel << ", frame " << Frame;
}

// Hosts automate from their audio thread while their GUI thread shows the
// values: setParameter on one thread, getParameter and the display texts on
// another, which only ever sees values the writer could have set.
TEST_P(Concurrency, ParameterReadsDuringAutomationAreSafe) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TPhaseEffect Effect(GetParam());
  QorHost::AEffect& Record = Effect.Effect();
  AudioBuffer<float> In = ToBuffer(OnEveryChannel(RandomSignal(kBlock, 11), GetParam().Channels));
  AudioBuffer<float> Out(Channels, kBlock);

  std::atomic<bool> Done = false;
  std::thread Automation([&] {
    for (int Step = 0; !Done.load(); ++Step) {
      Record.setParameter(&Record, 0, static_cast<float>(Step % 360) / kFullTurn);
      Record.setParameter(&Record, 1, Step % 3 == 0 ? 1.0f : 0.0f);
      Record.processReplacing(&Record, In.Pointers(), Out.Pointers(), kBlock);
    }
  });
  bool PhaseInRange = true;
  bool SwitchIsOnOrOff = true;
  bool DisplaysAreValues = true;
  for (int Read = 0; Read < kBlocks; ++Read) {
    const float Phase = Record.getParameter(&Record, 0);
    const float Switch = Record.getParameter(&Record, 1);
    PhaseInRange = PhaseInRange && Phase >= 0.0f && Phase <= 1.0f;
    SwitchIsOnOrOff = SwitchIsOnOrOff && (Switch == 0.0f || Switch == 1.0f);
    const std::string PhaseText = Effect.Plugin().ParameterDisplay(0);
    const std::string SwitchText = Effect.Plugin().ParameterDisplay(1);
    DisplaysAreValues = DisplaysAreValues && !PhaseText.empty() && PhaseText != "error" &&
                        (SwitchText == "On" || SwitchText == "Off");
  }
  Done.store(true);
  Automation.join();
  EXPECT_TRUE(PhaseInRange);
  EXPECT_TRUE(SwitchIsOnOrOff);
  EXPECT_TRUE(DisplaysAreValues);
}

INSTANTIATE_TEST_SUITE_P(Builds, Concurrency, testing::ValuesIn(kBothBuilds), CaseName);

constexpr std::array<TSetting, 2> kSettings = {{{45.0f, false}, {200.0f, true}}};

TChannels RunOnce(const QorHost::PluginLibrary& Library, const TPhaseBuild& Build, const TSetting& Setting,
                  const TChannels& Input) {
  TPhaseEffect Effect(Library, Build.Channels);
  Effect.SetPhase(Setting.Degrees);
  Effect.SetSuppressRinging(Setting.SuppressRinging);
  return Effect.Process(Input, kBlock);
}

// 16 threads, each loading the libraries and making, opening, running and
// closing 200 instances of both builds in turn; every output must be the one
// a single thread gets.
TEST(ParallelInstances, GiveTheOutputOfASingleThread) {
  constexpr int kThreads = 16, kCycles = 200;
  const TChannels Input = OnEveryChannel(RandomSignal(8 * kBlock, 21), kStereoBuild.Channels);
  const TChannels MonoInput(Input.begin(), Input.begin() + kMonoBuild.Channels);
  const auto InputOf = [&](const TPhaseBuild& Build) -> const TChannels& {
    return Build.Channels == kMonoBuild.Channels ? MonoInput : Input;
  };
  // The main thread holds both libraries, as a host does once it has scanned them.
  const QorHost::PluginLibrary Stereo(kStereoBuild.Path), Mono(kMonoBuild.Path);
  std::array<std::array<TChannels, kSettings.size()>, std::size(kBothBuilds)> Expected;
  for (std::size_t Build = 0; Build < std::size(kBothBuilds); ++Build)
    for (std::size_t Setting = 0; Setting < kSettings.size(); ++Setting)
      Expected[Build][Setting] = RunOnce(Build == 0 ? Stereo : Mono, kBothBuilds[Build], kSettings[Setting],
                                         InputOf(kBothBuilds[Build]));

  std::atomic<int> Mismatches = 0, Failures = 0;
  std::vector<std::thread> Threads;
  for (int Thread = 0; Thread < kThreads; ++Thread)
    Threads.emplace_back([&, Thread] {
      try {
        for (int Cycle = 0; Cycle < kCycles; ++Cycle) {
          const std::size_t Build = static_cast<std::size_t>(Cycle + Thread) % std::size(kBothBuilds);
          const std::size_t Setting = static_cast<std::size_t>(Cycle / 2) % kSettings.size();
          const QorHost::PluginLibrary Library(kBothBuilds[Build].Path);
          const TChannels Output = RunOnce(Library, kBothBuilds[Build], kSettings[Setting], InputOf(kBothBuilds[Build]));
          if (Output != Expected[Build][Setting]) ++Mismatches;
        }
      } catch (...) {
        ++Failures;
      }
    });
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(Mismatches.load(), 0);
  EXPECT_EQ(Failures.load(), 0);
}

}  // namespace
