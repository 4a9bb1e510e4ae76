// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's length at every rate and "Low End" setting as a host meets it:
// the band the response keeps, the delay reported against the one measured
// (also after a switch and after a rate change while resumed), and "Low
// End" kept by sessions and programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using namespace QorHost;

constexpr float kRates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};

// The kernel length and the delay each rate and setting must give.
int KernelLength(float Rate, bool Extended) {
  const int Standard = Rate <= 48000.0f ? 2048 : Rate <= 96000.0f ? 4096 : 8192;
  return Extended ? 4 * Standard : Standard;
}
int Delay(float Rate, bool Extended) { return kConvolverLatency + KernelLength(Rate, Extended) / 2; }

std::string RateName(float Rate, bool Extended) {
  return std::to_string(static_cast<int>(Rate)) + (Extended ? "Extended" : "Standard");
}

// The response of an impulse's output at a frequency, with the delay taken out.
std::complex<double> ResponseAt(const std::vector<float>& Output, int Delay, double Frequency, float Rate) {
  const double Step = 2.0 * std::numbers::pi * Frequency / Rate;
  std::complex<double> Sum;
  for (std::size_t Index = 0; Index < Output.size(); ++Index)
    Sum += static_cast<double>(Output[Index]) * std::polar(1.0, -Step * (static_cast<double>(Index) - Delay));
  return Sum;
}

double DegreesOff(std::complex<double> Response, double Degrees) {
  const double Off = std::remainder(std::arg(Response) * 180.0 / std::numbers::pi - Degrees, 360.0);
  return std::abs(Off);
}

// The band the README's table gives: within 0.1 dB and 1 degree from Lowest.
struct TBandCase {
  float Rate;
  bool Extended;
  float Degrees;
  double Lowest;
};

void PrintTo(const TBandCase& Case, std::ostream* Out) {
  *Out << RateName(Case.Rate, Case.Extended) << static_cast<int>(Case.Degrees);
}

class Band : public testing::TestWithParam<TBandCase> {};

TEST_P(Band, KeepsMagnitudeAndAngleFromItsLowestFrequency) {
  constexpr double kMagnitudeDb = 0.1, kAngleDegrees = 1.0, kHighest = 20000.0;
  // Twelve frequencies an octave from the lowest up.
  constexpr double kStep = 1.0594630943592953;
  const TBandCase& Case = GetParam();
  TPhaseEffect Effect(kStereoBuild, Case.Rate);
  Effect.SetPhase(Case.Degrees);
  Effect.SetExtendedLowEnd(Case.Extended);
  const int Delay = ::Delay(Case.Rate, Case.Extended);
  ASSERT_EQ(Effect.Effect().initialDelay, Delay);
  const auto Frames = static_cast<std::size_t>(Delay + KernelLength(Case.Rate, Case.Extended));
  const std::vector<float> Output = Effect.Process(OnEveryChannel(Impulse(Frames), 2), 512)[0];
  for (double Frequency = Case.Lowest; Frequency <= kHighest; Frequency *= kStep) {
    const std::complex<double> Response = ResponseAt(Output, Delay, Frequency, Case.Rate);
    EXPECT_LE(std::abs(20.0 * std::log10(std::abs(Response))), kMagnitudeDb) << Frequency << " Hz";
    EXPECT_LE(DegreesOff(Response, Case.Degrees), kAngleDegrees) << Frequency << " Hz";
  }
}

// Standard: the edge stays where it is in hertz at every rate (48 Hz at
// 44.1 kHz and its multiples, 53 Hz at 48 kHz and its own; 180 degrees a few
// hertz higher). Extended: 20 Hz everywhere.
std::vector<TBandCase> BandCases() {
  std::vector<TBandCase> Cases;
  for (const float Rate : kRates) {
    const bool FromCd = std::fmod(Rate, 44100.0f) == 0.0f;
    Cases.push_back({Rate, false, 90.0f, FromCd ? 48.0 : 53.0});
    Cases.push_back({Rate, false, 180.0f, FromCd ? 51.0 : 56.0});
    for (const float Degrees : {90.0f, 180.0f}) Cases.push_back({Rate, true, Degrees, 20.0});
  }
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRate, Band, testing::ValuesIn(BandCases()), [](const auto& Info) {
  return RateName(Info.param.Rate, Info.param.Extended) + std::to_string(static_cast<int>(Info.param.Degrees));
});

// At 0 degrees the kernel is one tap at its centre: where it leaves is the delay.
int MeasuredDelay(TPhaseEffect& Effect, int Expected) {
  const auto Frames = static_cast<std::size_t>(2 * Expected);
  const std::vector<float> Output = Effect.Process(OnEveryChannel(Impulse(Frames), Effect.Channels()), 256)[0];
  const auto Peak = std::max_element(Output.begin(), Output.end(),
                                     [](float Left, float Right) { return std::abs(Left) < std::abs(Right); });
  return static_cast<int>(Peak - Output.begin());
}

// The delays a host is told of, as the record holds them when it hears.
class TDelayWatch {
 public:
  explicit TDelayWatch(TPhaseEffect& Effect) : FHost(Effect.Plugin().Host()) {
    FHost.Hook = [this](const HostRequest& Request) -> std::optional<intptr_t> {
      if (Request.Opcode == audioMasterIOChanged) FHeard.push_back(Request.Effect->initialDelay);
      return std::nullopt;
    };
  }
  ~TDelayWatch() { FHost.Hook = nullptr; }
  // The delays heard of since the last call.
  std::vector<int32_t> Take() { return std::exchange(FHeard, {}); }

 private:
  RecordingHost& FHost;
  std::vector<int32_t> FHeard;
};

class ReportedDelay : public testing::TestWithParam<TPhaseBuild> {};

TEST_P(ReportedDelay, IsTheMeasuredOneAtEveryRateAndSetting) {
  for (const float Rate : kRates) {
    for (const bool Extended : {false, true}) {
      SCOPED_TRACE(RateName(Rate, Extended));
      TPhaseEffect Effect(GetParam(), Rate);
      Effect.SetPhase(0.0f);
      Effect.SetExtendedLowEnd(Extended);
      EXPECT_EQ(Effect.Effect().initialDelay, Delay(Rate, Extended));
      EXPECT_EQ(MeasuredDelay(Effect, Delay(Rate, Extended)), Delay(Rate, Extended));
    }
  }
}

// The host hears of each new delay, the record holding it already, before
// the next block: after a switch while playing and after a rate change while
// resumed (hosts should suspend first; some do not).
TEST_P(ReportedDelay, FollowsSwitchesAndRateChangesBeforeTheNextBlock) {
  TPhaseEffect Effect(GetParam(), 44100.0f);
  Effect.SetPhase(0.0f);
  TDelayWatch Watch(Effect);
  const struct {
    float Rate;
    bool Extended;
  } Steps[] = {{44100.0f, true}, {96000.0f, true}, {96000.0f, false}, {192000.0f, false},
               {48000.0f, false}, {48000.0f, true}, {176400.0f, true}, {44100.0f, false}};
  float Rate = 44100.0f;
  bool Extended = false;
  for (const auto& Step : Steps) {
    SCOPED_TRACE(RateName(Step.Rate, Step.Extended));
    Effect.ProcessSilence(1000, 100);
    if (Step.Rate != Rate) Effect.Plugin().SetSampleRate(Step.Rate);
    if (Step.Extended != Extended) Effect.SetExtendedLowEnd(Step.Extended);
    const int Expected = Delay(Step.Rate, Step.Extended);
    // A rate change and a switch are two changes, each heard of.
    const std::vector<int32_t> Heard = Watch.Take();
    if (Expected == Delay(Rate, Extended))
      EXPECT_TRUE(Heard.empty());
    else
      EXPECT_TRUE(!Heard.empty() && Heard.back() == Expected) << testing::PrintToString(Heard);
    EXPECT_EQ(Effect.Effect().initialDelay, Expected);
    EXPECT_EQ(MeasuredDelay(Effect, Expected), Expected);
    Rate = Step.Rate;
    Extended = Step.Extended;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ReportedDelay, testing::ValuesIn(kBothBuilds), CaseName);

// A host that stores parameters by index, and programs, brings "Low End"
// back into a new instance: its value, its text and the delay it reports.
TEST(LowEndInSessions, ReturnsByIndexAndWithEachProgram) {
  TPhaseEffect Saved(kStereoBuild, 96000.0f);
  PluginInstance& Before = Saved.Plugin();
  const bool ExtendedIn[] = {true, false, false, true, true, false};
  for (intptr_t Program = 0; Program < 6; ++Program) {
    Before.Dispatch(effSetProgram, 0, Program);
    Saved.SetExtendedLowEnd(ExtendedIn[Program]);
  }
  Before.Dispatch(effSetProgram, 0, 3);
  std::vector<std::vector<float>> Values(6);
  for (intptr_t Program = 0; Program < 6; ++Program) {
    Before.Dispatch(effSetProgram, 0, Program);
    for (int32_t Index = 0; Index < Saved.Effect().numParams; ++Index) Values[Program].push_back(Before.Parameter(Index));
  }
  Before.Dispatch(effSetProgram, 0, 3);

  TPhaseEffect Restored(kStereoBuild, 96000.0f);
  PluginInstance& After = Restored.Plugin();
  for (intptr_t Program = 0; Program < 6; ++Program) {
    After.Dispatch(effSetProgram, 0, Program);
    for (std::size_t Index = 0; Index < Values[Program].size(); ++Index)
      After.SetParameter(static_cast<int32_t>(Index), Values[Program][Index]);
  }
  After.Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(After.ParameterDisplay(2), "Extended");
  EXPECT_EQ(Restored.Effect().initialDelay, Delay(96000.0f, true));
  for (intptr_t Program = 0; Program < 6; ++Program) {
    After.Dispatch(effSetProgram, 0, Program);
    EXPECT_EQ(After.ParameterDisplay(2), ExtendedIn[Program] ? "Extended" : "Standard") << "program " << Program;
    EXPECT_EQ(Restored.Effect().initialDelay, Delay(96000.0f, ExtendedIn[Program])) << "program " << Program;
  }
}

}  // namespace
