// SPDX-License-Identifier: GPL-3.0-or-later
// The filter each setting realises, read off the impulse response of the
// built plug-ins and held against the independent reference design.
#include <gtest/gtest.h>

#include <string>

#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

// Sends a single impulse through a new effect instance in 256-frame blocks, so that each output
// channel is the kernel itself, shifted by the convolver's latency. The tests set the parameters
// before the first block, because the whole kernel must come from one setting. Most then hand the
// channels to ImpulseResponseError, which compares them with the reference design; the zero-degree
// test checks the samples directly. The frame count covers the latency, all the taps and 512
// further frames.
constexpr std::size_t kResponseFrames = kConvolverLatency + kKernelLength + 512;
constexpr std::size_t kBlock = 256;

struct TSetting {
  const char* Name;
  float Degrees;
  bool SuppressRinging;
};

// GoogleTest finds this by argument-dependent lookup and prints the setting's name in place of its
// raw bytes.
void PrintTo(const TSetting& Setting, std::ostream* Out) { *Out << Setting.Name; }

class ImpulseResponse : public testing::TestWithParam<std::tuple<TPhaseBuild, TSetting>> {};

TEST_P(ImpulseResponse, EqualsTheReferenceDesign) {
  const auto& [Build, Setting] = GetParam();
  // Up to 48 kHz the standard kernel keeps its 2048 taps.
  for (const float Rate : {44100.0f, 48000.0f}) {
    SCOPED_TRACE(Rate);
    // A new instance for each rate starts with an empty convolver, so no tail of the previous
    // impulse reaches this response.
    TPhaseEffect Effect(Build, Rate);
    Effect.SetPhase(Setting.Degrees);
    Effect.SetSuppressRinging(Setting.SuppressRinging);
    const TChannels Output = Effect.Process(OnEveryChannel(Impulse(kResponseFrames), Build.Channels), kBlock);
    for (const std::vector<float>& Channel : Output)
      EXPECT_LT(ImpulseResponseError(Channel, 0, Setting.Degrees, Setting.SuppressRinging), kKernelTolerance);
  }
}

const TSetting kSettings[] = {
    {"Phase0", 0.0f, false},      {"Phase45", 45.0f, false},   {"Phase90", 90.0f, false},
    {"Phase180", 180.0f, false},  {"Phase270", 270.0f, false}, {"Phase360", 360.0f, false},
    {"Phase270Suppressed", 270.0f, true}, {"Phase90Suppressed", 90.0f, true}, {"Phase0Suppressed", 0.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Settings, ImpulseResponse, testing::Combine(testing::ValuesIn(kBothBuilds), testing::ValuesIn(kSettings)),
                         [](const auto& Info) {
                           // GoogleTest needs unique names of letters, digits and underscores, so
                           // a setting's Name must hold no spaces and must not repeat.
                           return std::string(std::get<0>(Info.param).Name) + std::get<1>(Info.param).Name;
                         });

// The longer kernels are the same design at their own length: the rate's
// (4096 taps at 96 kHz) and the extended low end's (8192 at 44.1 kHz).
TEST(LongerKernels, EqualTheReferenceDesignAtTheirLength) {
  const struct {
    float Rate;
    bool Extended;
    int Length;
  } Lengths[] = {{96000.0f, false, 4096}, {44100.0f, true, 8192}};
  const TSetting Settings[] = {{"Phase90", 90.0f, false}, {"Phase270Suppressed", 270.0f, true}};
  for (const auto& Kernel : Lengths) {
    for (const TSetting& Setting : Settings) {
      SCOPED_TRACE(testing::Message() << Kernel.Length << " taps, " << Setting.Name);
      TPhaseEffect Effect(kStereoBuild, Kernel.Rate);
      Effect.SetPhase(Setting.Degrees);
      Effect.SetSuppressRinging(Setting.SuppressRinging);
      Effect.SetExtendedLowEnd(Kernel.Extended);
      // kResponseFrames is sized for kKernelLength only and would cut off these kernels; with 8192
      // taps this gives the latency plus 8704 frames.
      const auto Frames = static_cast<std::size_t>(kConvolverLatency + Kernel.Length + 512);
      const TChannels Output = Effect.Process(OnEveryChannel(Impulse(Frames), 2), kBlock);
      for (const std::vector<float>& Channel : Output)
        EXPECT_LT(ImpulseResponseError(Channel, 0, Setting.Degrees, Setting.SuppressRinging, Kernel.Length),
                  kKernelTolerance);
    }
  }
}

// At 0 degrees every bin is (1, 0): one tap, the window's weight at the centre.
TEST(ImpulseResponseAtZero, IsTheWindowsCentreWeightAtTheReportedDelay) {
  TPhaseEffect Effect(kStereoBuild);
  Effect.SetPhase(0.0f);
  EXPECT_EQ(Effect.Effect().initialDelay, kReportedDelay);
  const TChannels Output = Effect.Process(OnEveryChannel(Impulse(kResponseFrames), 2), kBlock);
  constexpr float kCentreWeight = static_cast<float>(0.9999990342877694);
  // Just below 1 neighbouring floats lie about 6e-8 apart, so this allows some sixteen steps of
  // rounding.
  constexpr float kRounding = 1e-6f;
  for (const std::vector<float>& Channel : Output) {
    EXPECT_NEAR(Channel[kReportedDelay], kCentreWeight, kRounding);
    for (std::size_t Index = 0; Index < Channel.size(); ++Index) {
      if (Index == kReportedDelay) continue;
      // The first stray tap ends the test, which spares the log a failure for every sample after
      // it.
      ASSERT_NEAR(Channel[Index], 0.0f, kRounding) << "at sample " << Index;
    }
  }
}

}  // namespace
