// SPDX-License-Identifier: GPL-3.0-or-later
// The audio stream of the built plug-ins: block sizes, buffers, entries,
// parameter changes between blocks, NaN and infinite input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tests/support/CaseName.h"
#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using QorHost::AudioBuffer;

constexpr std::size_t kBlock = 512;

// Two different signals, so that a swapped or shared channel shows.
TChannels StereoSignal(std::size_t Frames) { return {RandomSignal(Frames, 1), RandomSignal(Frames, 2)}; }

class StreamEveryBlockSize : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(StreamEveryBlockSize, GivesTheSameStream) {
  constexpr std::size_t kLargestBlock = 4096;
  constexpr std::size_t kFrames = 3 * kLargestBlock + 77;
  TChannels Input = StereoSignal(kFrames);
  Input.resize(static_cast<std::size_t>(GetParam().Channels));
  const TChannels Expected = TPhaseEffect(GetParam()).Process(Input, kFrames);
  for (std::size_t BlockSize = 1; BlockSize <= kLargestBlock; ++BlockSize) {
    TPhaseEffect Effect(GetParam());
    ASSERT_EQ(Effect.Process(Input, BlockSize), Expected) << "host blocks of " << BlockSize;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, StreamEveryBlockSize, testing::ValuesIn(kBothBuilds), CaseName);

TEST(StreamBlockSizes, AHugeBlockEqualsSmallOnes) {
  constexpr std::size_t kHugeBlock = std::size_t{1} << 20;
  const TChannels Input = StereoSignal(kHugeBlock);
  EXPECT_EQ(TPhaseEffect(kStereoBuild).Process(Input, kHugeBlock), TPhaseEffect(kStereoBuild).Process(Input, kBlock));
}

// A host that hands a broken count must not reach the convolver.
TEST(StreamBlockSizes, ANegativeCountLeavesTheOutputsAlone) {
  TPhaseEffect Effect(kStereoBuild);
  AudioBuffer<float> In(2, kBlock, 1.0f), Out(2, kBlock, 7.0f);
  Effect.Effect().processReplacing(&Effect.Effect(), In.Pointers(), Out.Pointers(), -1);
  EXPECT_EQ(Out.Samples(0), std::vector<float>(kBlock, 7.0f));
  EXPECT_EQ(Effect.Process(OnEveryChannel(Impulse(4 * kBlock), 2), kBlock), TPhaseEffect(kStereoBuild).Process(OnEveryChannel(Impulse(4 * kBlock), 2), kBlock));
}

// The mono build runs one channel only: a second channel pointer does not
// exist, so reading one would fail under the sanitizers.
TEST(StreamChannels, MonoEqualsEachChannelOfTheStereoBuild) {
  const TChannels Input = StereoSignal(8 * kBlock);
  const TChannels Stereo = TPhaseEffect(kStereoBuild).Process(Input, kBlock);
  EXPECT_EQ(TPhaseEffect(kMonoBuild).Process({Input[0]}, kBlock)[0], Stereo[0]);
  EXPECT_EQ(TPhaseEffect(kMonoBuild).Process({Input[1]}, kBlock)[0], Stereo[1]);
}

class StreamEntries : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(StreamEntries, InPlaceBuffersGiveTheSameResultAsSeparateOnes) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TChannels Input = StereoSignal(kBlock);
  Input.resize(Channels);
  TPhaseEffect Separate(GetParam()), InPlace(GetParam());
  AudioBuffer<float> Buffers(Channels, kBlock);
  for (int Round = 0; Round < 8; ++Round) {
    for (std::size_t Channel = 0; Channel < Channels; ++Channel)
      std::copy(Input[Channel].begin(), Input[Channel].end(), Buffers.Channel(Channel));
    InPlace.Effect().processReplacing(&InPlace.Effect(), Buffers.Pointers(), Buffers.Pointers(), kBlock);
    const TChannels Expected = Separate.Process(Input, kBlock);
    for (std::size_t Channel = 0; Channel < Channels; ++Channel) ASSERT_EQ(Buffers.Samples(Channel), Expected[Channel]);
  }
}

TEST_P(StreamEntries, TheAccumulatingEntryReplacesTheOutputs) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TPhaseEffect Accumulating(GetParam()), Replacing(GetParam());
  const TChannels Input = OnEveryChannel(RandomSignal(kBlock, 3), GetParam().Channels);
  AudioBuffer<float> In(Channels, kBlock), Out(Channels, kBlock);
  for (int Round = 0; Round < 8; ++Round) {
    for (std::size_t Channel = 0; Channel < Channels; ++Channel) {
      std::copy(Input[Channel].begin(), Input[Channel].end(), In.Channel(Channel));
      std::fill_n(Out.Channel(Channel), kBlock, 0.5f);
    }
    Accumulating.Plugin().ProcessAccumulating(In, Out);
    const TChannels Expected = Replacing.Process(Input, kBlock);
    for (std::size_t Channel = 0; Channel < Channels; ++Channel) ASSERT_EQ(Out.Samples(Channel), Expected[Channel]);
  }
}

// No double-precision support is declared: such a call changes nothing.
TEST_P(StreamEntries, TheDoublePrecisionEntryLeavesTheOutputsAlone) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  TPhaseEffect Effect(GetParam());
  AudioBuffer<double> In(Channels, kBlock, 1.0), Out(Channels, kBlock, 3.0);
  Effect.Plugin().ProcessDoubleReplacing(In, Out);
  for (std::size_t Channel = 0; Channel < Channels; ++Channel) EXPECT_EQ(Out.Samples(Channel), std::vector<double>(kBlock, 3.0));
}

// Suspend and resume keep the convolver's history.
TEST_P(StreamEntries, SuspendAndResumeDoNotInterruptTheStream) {
  const TChannels Input = OnEveryChannel(RandomSignal(8 * kBlock, 4), GetParam().Channels);
  const TChannels Expected = TPhaseEffect(GetParam()).Process(Input, kBlock);
  TPhaseEffect Effect(GetParam());
  TChannels Output;
  for (std::size_t Start = 0; Start < Input[0].size(); Start += kBlock) {
    TChannels Block;
    for (const auto& Channel : Input) Block.emplace_back(Channel.begin() + static_cast<std::ptrdiff_t>(Start), Channel.begin() + static_cast<std::ptrdiff_t>(Start + kBlock));
    const TChannels Processed = Effect.Process(Block, kBlock);
    Output.resize(Processed.size());
    for (std::size_t Channel = 0; Channel < Processed.size(); ++Channel)
      Output[Channel].insert(Output[Channel].end(), Processed[Channel].begin(), Processed[Channel].end());
    Effect.Plugin().MainsChanged(false);
    Effect.Plugin().MainsChanged(true);
  }
  EXPECT_EQ(Output, Expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, StreamEntries, testing::ValuesIn(kBothBuilds), CaseName);

struct TInvalidSample {
  const char* Name;
  float Value;
};

void PrintTo(const TInvalidSample& Sample, std::ostream* Out) { *Out << Sample.Name; }

const TInvalidSample kNonFinite[] = {
    {"QuietNaN", std::numeric_limits<float>::quiet_NaN()},
    {"NegativeNaN", -std::numeric_limits<float>::quiet_NaN()},
    {"SignallingNaN", std::numeric_limits<float>::signaling_NaN()},
    {"LowestPayloadNaN", std::bit_cast<float>(0x7F800001u)},
    {"PlusInfinity", std::numeric_limits<float>::infinity()},
    {"MinusInfinity", -std::numeric_limits<float>::infinity()},
};

// Where a non-finite sample arrives: each build, each of its channels.
struct TInputChannel {
  const char* Name;
  TPhaseBuild Build;
  std::size_t Channel;
};

const TInputChannel kInputChannels[] = {
    {"StereoLeft", kStereoBuild, 0},
    {"StereoRight", kStereoBuild, 1},
    {"Mono", kMonoBuild, 0},
};

class StreamNonFinite : public testing::TestWithParam<std::tuple<TInputChannel, TInvalidSample>> {};

// One such sample in the convolver's history would fill a kernel's length of
// output with NaN: it counts as 0, whatever the host's block size, and the
// other channel never sees it.
TEST_P(StreamNonFinite, BecomesZeroBeforeTheFilter) {
  constexpr std::size_t kPosition = 700;
  const auto& [Where, Sample] = GetParam();
  TChannels Input = StereoSignal(6 * kBlock);
  Input.resize(static_cast<std::size_t>(Where.Build.Channels));
  TChannels Cleared = Input;
  Input[Where.Channel][kPosition] = Input[Where.Channel][kPosition + 1] = Sample.Value;
  Cleared[Where.Channel][kPosition] = Cleared[Where.Channel][kPosition + 1] = 0.0f;
  const TChannels Expected = TPhaseEffect(Where.Build).Process(Cleared, kBlock);
  for (const std::size_t BlockSize : {std::size_t{1}, std::size_t{100}, kBlock, std::size_t{4096}})
    EXPECT_EQ(TPhaseEffect(Where.Build).Process(Input, BlockSize), Expected) << "host blocks of " << BlockSize;
}

INSTANTIATE_TEST_SUITE_P(Samples, StreamNonFinite, testing::Combine(testing::ValuesIn(kInputChannels), testing::ValuesIn(kNonFinite)),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param).Name) + std::get<1>(Info.param).Name;
                         });

#if defined(__SSE__)
// The plug-in flushes denormals while it works; the host's floating-point
// mode must be what it was once the call returns.
TEST(StreamFloatingPointMode, TheHostsModeIsRestoredAfterEveryBlock) {
  constexpr unsigned kRoundTowardZero = 0x6000;
  // The sticky exception flags record what any arithmetic did; the control bits count.
  constexpr unsigned kExceptionFlags = 0x3F;
  const unsigned HostMode = _mm_getcsr() & ~kExceptionFlags;
  TPhaseEffect Effect(kStereoBuild);
  const TChannels Input = StereoSignal(kBlock);
  for (const unsigned Mode : {HostMode, HostMode | kRoundTowardZero}) {
    _mm_setcsr(Mode);
    Effect.Process(Input, kBlock);
    const unsigned After = _mm_getcsr() & ~kExceptionFlags;
    _mm_setcsr(HostMode);
    EXPECT_EQ(After, Mode);
  }
}
#endif

// A change takes effect at the next block: an impulse after it shows the new kernel.
TEST(StreamParameterChanges, TakeEffectAtTheNextBlock) {
  constexpr std::size_t kSecondImpulse = 3 * 1024;
  TPhaseEffect Effect(kStereoBuild);
  TChannels Input = OnEveryChannel(Impulse(6 * 1024), 2);
  Input[0][kSecondImpulse] = Input[1][kSecondImpulse] = 1.0f;
  const TChannels First = Effect.Process({{Input[0].begin(), Input[0].begin() + kSecondImpulse}, {Input[1].begin(), Input[1].begin() + kSecondImpulse}}, kBlock);
  Effect.SetPhase(90.0f);
  const TChannels Second = Effect.Process({{Input[0].begin() + kSecondImpulse, Input[0].end()}, {Input[1].begin() + kSecondImpulse, Input[1].end()}}, kBlock);
  for (int Channel = 0; Channel < 2; ++Channel) {
    EXPECT_LT(ImpulseResponseError(First[Channel], 0, 45.0f, false), kKernelTolerance);
    EXPECT_LT(ImpulseResponseError(Second[Channel], 0, 90.0f, false), kKernelTolerance);
  }
}

// 45, then 90 and back to 45 between two blocks: the kernel is 45 degrees again,
// and the stream is exactly that of an instance left at 45.
TEST(StreamParameterChanges, ABackAndForthBetweenBlocksEndsAtTheLastValue) {
  const TChannels Input = StereoSignal(8 * kBlock);
  const TChannels Expected = TPhaseEffect(kStereoBuild).Process(Input, kBlock);
  TPhaseEffect Effect(kStereoBuild);
  TChannels Output = Effect.Process({{Input[0].begin(), Input[0].begin() + 4 * kBlock}, {Input[1].begin(), Input[1].begin() + 4 * kBlock}}, kBlock);
  Effect.SetPhase(90.0f);
  Effect.SetPhase(45.0f);
  const TChannels Rest = Effect.Process({{Input[0].begin() + 4 * kBlock, Input[0].end()}, {Input[1].begin() + 4 * kBlock, Input[1].end()}}, kBlock);
  for (int Channel = 0; Channel < 2; ++Channel) Output[Channel].insert(Output[Channel].end(), Rest[Channel].begin(), Rest[Channel].end());
  EXPECT_EQ(Output, Expected);
}

// With the angle unchanged, switching Suppress Ringing still redesigns.
TEST(StreamParameterChanges, TogglingSuppressRingingRebuildsTheKernel) {
  constexpr std::size_t kFrames = 4 * 1024;
  TPhaseEffect Effect(kMonoBuild);
  Effect.SetPhase(270.0f);
  for (const bool SuppressRinging : {false, true, false, true}) {
    Effect.SetSuppressRinging(SuppressRinging);
    const TChannels Output = Effect.Process({Impulse(kFrames)}, kBlock);
    EXPECT_LT(ImpulseResponseError(Output[0], 0, 270.0f, SuppressRinging), kKernelTolerance) << SuppressRinging;
  }
}

struct THostValue {
  const char* Name;
  float Normalised;
  float Degrees;
};

void PrintTo(const THostValue& Value, std::ostream* Out) { *Out << Value.Name; }

// The host's value is clamped into [0, 1]; a NaN from the host means 0.
const THostValue kHostValues[] = {
    {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    {"Negative", -3.0f, 0.0f},
    {"AboveOne", 2.5f, 360.0f},
    {"Infinite", std::numeric_limits<float>::infinity(), 360.0f},
};

class StreamHostValues : public testing::TestWithParam<THostValue> {};

TEST_P(StreamHostValues, GiveTheNearestAngleInRange) {
  constexpr std::size_t kFrames = 4 * 1024;
  TPhaseEffect Effect(kMonoBuild);
  Effect.Plugin().SetParameter(0, GetParam().Normalised);
  const TChannels Output = Effect.Process({Impulse(kFrames)}, kBlock);
  EXPECT_LT(ImpulseResponseError(Output[0], 0, GetParam().Degrees, false), kKernelTolerance);
}

INSTANTIATE_TEST_SUITE_P(Values, StreamHostValues, testing::ValuesIn(kHostValues), CaseName);

// Typed text that parses to no number must not reach the design as NaN,
// nor move the angle the host set.
TEST(StreamHostValues, TypedTextThatIsNoNumberKeepsTheAngle) {
  constexpr std::size_t kFrames = 4 * 1024;
  constexpr float kAngle = 90.0f;
  TPhaseEffect Effect(kMonoBuild);
  Effect.SetPhase(kAngle);
  for (const char* Text : {"nan", "NaN", "-nan", "inf", "", "x"}) {
    std::string Copy(Text);
    Effect.Plugin().Dispatch(QorHost::effString2Parameter, 0, 0, Copy.data());
    EXPECT_EQ(Effect.Plugin().Parameter(0) * kFullTurn, kAngle) << '"' << Text << '"';
  }
  const TChannels Output = Effect.Process({Impulse(kFrames)}, kBlock);
  EXPECT_LT(ImpulseResponseError(Output[0], 0, kAngle, false), kKernelTolerance);
}

}  // namespace
