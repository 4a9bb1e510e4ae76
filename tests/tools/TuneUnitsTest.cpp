// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of vsttool tune: the search, the grid of values it tries and
// what it measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/RandomSignal.h"
#include "tools/vsttool/TuneAngles.h"
#include "tools/vsttool/TuneGrid.h"
#include "tools/vsttool/TuneLag.h"
#include "tools/vsttool/TuneObjectives.h"
#include "tools/vsttool/TuneSearch.h"

namespace {

// Feeds the tuning helpers inputs whose right answer is known beforehand and checks what comes
// back. A table of score functions drives FindLowest, generated dial texts drive AngleSteps, and
// hand-filled parameter records drive GridFor. The audio measures and EstimateLag run on computed
// signals, so the expected peaks, correlations, delays and angles follow from arithmetic and not
// from recordings. Interleaved, Sine and Struck build the sample vectors. An AudioStretch gets
// only a bare pointer into such a vector, so the vector has to stay alive and unresized while the
// stretch is in use.
struct TSearchCase {
  const char* Name;
  // First and last step, both of which may be the answer, then the stride of the coarse scan.
  SearchRange Range;
  std::function<double(int64_t)> Score;
  // The expected step. Where several steps score the same, this is the lowest of them.
  int64_t Best;
  // Where the minimum is expected, and whether it lies near one of them.
  std::vector<int64_t> Seeds = {};
  // True only where a seed lies close to the minimum; the test then holds the search to the
  // smaller, seeded budget of evaluations.
  bool SeedsHold = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the struct's raw bytes.
void PrintTo(const TSearchCase& Case, std::ostream* Out) { *Out << Case.Name; }

// One smooth dip at Centre, which may fall between steps or outside the range. With Centre 247.2,
// step 247 scores 0.04 and step 248 scores 0.64, so 247 wins.
double Parabola(int64_t Step, double Centre) { return (Step - Centre) * (Step - Centre); }

// In the case of several dips, the cosine reaches -1 at steps 90, 270, 450 and 630. The small
// parabola adds 0.324 at 270 and 630 and nothing at 450, which leaves 450 as the single lowest
// step.
const TSearchCase kSearches[] = {
    {"InsideTheRange", {0, 720, 16}, [](int64_t Step) { return Parabola(Step, 247.2); }, 247},
    {"AtTheLowerEnd", {0, 720, 16}, [](int64_t Step) { return double(Step); }, 0},
    {"AtTheUpperEnd", {0, 720, 16}, [](int64_t Step) { return -double(Step); }, 720},
    {"BetweenTheCoarsePoints", {0, 100, 10}, [](int64_t Step) { return std::abs(Step - 37.0); }, 37},
    // A periodic score with several dips: the coarse scan picks the deepest.
    {"DeepestOfSeveralDips", {0, 720, 16},
     [](int64_t Step) { return std::cos(Step * 2.0 * std::numbers::pi / 180.0) + 1e-5 * Parabola(Step, 450.0); }, 450},
    {"WithinASubrange", {100, 200, 8}, [](int64_t Step) { return Parabola(Step, 20.0); }, 100},
    {"ASwitch", {0, 1, 1}, [](int64_t Step) { return Step == 1 ? 0.0 : 1.0; }, 1},
    {"OneStep", {5, 5, 1}, [](int64_t) { return 0.0; }, 5},
    {"EqualScoresTakeTheLowerStep", {0, 50, 10}, [](int64_t) { return 1.0; }, 0},
    {"NearASeed", {0, 720, 16}, [](int64_t Step) { return Parabola(Step, 247.2); }, 247, {250}, true},
    {"NearTheSecondSeed", {0, 720, 16}, [](int64_t Step) { return Parabola(Step, 712.0); }, 712, {3, 717}, true},
    {"AtTheRangesEndNearASeed", {0, 720, 16}, [](int64_t Step) { return double(Step); }, 0, {6}, true},
    // A seed a bracket away: the minimum lies beyond it, and the scan finds it.
    {"FarFromTheSeed", {0, 720, 16}, [](int64_t Step) { return Parabola(Step, 400.0); }, 400, {300}, false},
    {"SeedOutsideTheRange", {100, 200, 8}, [](int64_t Step) { return Parabola(Step, 150.0); }, 150, {20}, false},
};

class Search : public testing::TestWithParam<TSearchCase> {};

// Wraps the case's score in a recorder, so that the range, the result and the number of
// evaluations can all be checked against the steps that were really asked for.
TEST_P(Search, FindsTheLowestStepScoringEachOnce) {
  std::vector<int64_t> Scored;
  const SearchResult Found = FindLowest(
      GetParam().Range,
      [&](int64_t Step) {
        EXPECT_GE(Step, GetParam().Range.First);
        EXPECT_LE(Step, GetParam().Range.Last);
        Scored.push_back(Step);
        return GetParam().Score(Step);
      },
      GetParam().Seeds);
  EXPECT_EQ(Found.Best, GetParam().Best);
  // Scoring the expected step again bypasses the recorder and leaves the count alone. Exact
  // equality holds because the score depends on the step alone.
  EXPECT_EQ(Found.Score, GetParam().Score(GetParam().Best));
  EXPECT_EQ(Found.Evaluations, static_cast<int>(Scored.size()));
  // Sorting brings repeated steps next to each other, so finding no equal neighbours proves that
  // no step was scored twice. The count has to be compared with the list's size, which sorting
  // leaves unchanged.
  std::ranges::sort(Scored);
  EXPECT_EQ(std::ranges::adjacent_find(Scored), Scored.end());
  // A seed that holds must keep the search within the seeded budget. One that misleads may cost
  // that budget on top of a full scan, and without seeds the full scan alone is the limit.
  const int Seeded = ExpectedEvaluations(GetParam().Range, GetParam().Seeds.size());
  if (GetParam().SeedsHold)
    EXPECT_LE(Found.Evaluations, Seeded);
  else
    EXPECT_LE(Found.Evaluations, ExpectedEvaluations(GetParam().Range) + (GetParam().Seeds.empty() ? 0 : Seeded));
}

TEST(TuneAngles, ReadsDegreesAndNothingElse) {
  // The text needs both a number and a degree unit: a bare 123.5 is refused, and so is the entry
  // with a letter O in place of a zero. The bytes C2 B0 are the degree sign in UTF-8.
  const std::pair<const char*, std::optional<double>> kTexts[] = {
      {"123.5\xC2\xB0", 123.5}, {"-90 deg", -90.0}, {" +45 \xC2\xB0 ", 45.0}, {"0degrees", 0.0},
      {"123.5", std::nullopt},    {"12 dB", std::nullopt}, {"9O\xC2\xB0", std::nullopt}, {"On", std::nullopt},
  };
  for (const auto& [Text, Degrees] : kTexts) EXPECT_EQ(ShownDegrees(Text), Degrees) << Text;
}

// A dial of 720 half-degree steps from 0 to 360, and one from -180 to 180 falling.
TEST(TuneAngles, PlacesAnAngleOnTheStepsThatShowIt) {
  const SearchRange Whole{0, 720, 16};
  // std::to_string writes six decimals, so step 247 shows as 123.500000 followed by the degree
  // sign.
  const auto Rising = AngleSteps::Read(Whole, [](int64_t Step) { return std::to_string(Step * 0.5) + "\xC2\xB0"; });
  ASSERT_TRUE(Rising);
  EXPECT_EQ(Rising->StepsShowing(123.5), std::vector<int64_t>{247});
  // Angles are matched modulo a full turn: -60 is 300 degrees, which this dial shows at step 300 /
  // 0.5 = 600.
  EXPECT_EQ(Rising->StepsShowing(-60.0), std::vector<int64_t>{600});
  // 0 and 360 degrees are the same angle, so both ends of the dial answer, and EndsMeet reports
  // just that.
  EXPECT_EQ(Rising->StepsShowing(0.0), (std::vector<int64_t>{0, 720}));
  EXPECT_TRUE(Rising->EndsMeet());
  // These steps show only 50 to 100 degrees, so 0 is on none of them and the ends are different
  // angles.
  const auto Part = AngleSteps::Read({100, 200, 16}, [](int64_t Step) { return std::to_string(Step * 0.5) + " deg"; });
  ASSERT_TRUE(Part);
  EXPECT_TRUE(Part->StepsShowing(0.0).empty());
  EXPECT_FALSE(Part->EndsMeet());

  const auto Falling = AngleSteps::Read(Whole, [](int64_t Step) { return std::to_string(180.0 - Step * 0.5) + " deg"; });
  ASSERT_TRUE(Falling);
  // On the falling dial 180 - 180 * 0.5 = 90, so the step is 180.
  EXPECT_EQ(Falling->StepsShowing(90.0), std::vector<int64_t>{180});

  EXPECT_FALSE(AngleSteps::Read(Whole, [](int64_t Step) { return std::to_string(Step) + " dB"; }));
  // The text drops from 99 degrees back to 0 at every hundredth step. Each text reads as an angle,
  // yet together they make no dial, and Read must refuse them.
  EXPECT_FALSE(AngleSteps::Read(Whole, [](int64_t Step) { return std::to_string(Step % 100) + "\xC2\xB0"; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, Search, testing::ValuesIn(kSearches), CaseName);

// Fields a test does not set read as zero, so a flag can be raised without the values that should
// go with it.
QorHost::VstParameterProperties Properties(int32_t Flags) {
  QorHost::VstParameterProperties Record;
  std::memset(&Record, 0, sizeof(Record));
  Record.flags = Flags;
  return Record;
}

TEST(TuneGrid, FollowsTheStepsTheParameterReports) {
  using namespace QorHost;
  // The phase rotator's "Phase": steps of 1, 0.5 and 2 degrees over 360.
  VstParameterProperties Phase = Properties(kVstParameterUsesFloatStep);
  Phase.stepFloat = 1.0f / 360.0f;
  Phase.smallStepFloat = 0.5f / 360.0f;
  Phase.largeStepFloat = 2.0f / 360.0f;
  // The smallest step sets the grid: 1 / (0.5 / 360) = 720 steps. A scan of at most 48 strides
  // needs a stride of 15 or more, and the smallest such multiple of the 4-step large step is 16.
  const TuneGrid PhaseGrid = GridFor(Phase);
  EXPECT_EQ(PhaseGrid.Steps, 720);
  EXPECT_EQ(PhaseGrid.CoarseStride % 4, 0);  // whole large steps
  EXPECT_LE(PhaseGrid.Steps / PhaseGrid.CoarseStride, 48);
  // Value turns a step into the parameter's 0 to 1 range: 247 / 720 * 360 = 123.5 degrees.
  EXPECT_FLOAT_EQ(PhaseGrid.Value(247) * 360.0f, 123.5f);

  VstParameterProperties Integer = Properties(kVstParameterUsesIntStep | kVstParameterUsesIntegerMinMax);
  Integer.minInteger = -12;
  Integer.maxInteger = 12;
  Integer.stepInteger = 1;
  Integer.largeStepInteger = 3;
  // From -12 to 12 in steps of 1 makes 24 steps, or 25 values.
  EXPECT_EQ(GridFor(Integer).Steps, 24);
  EXPECT_EQ(GridFor(Integer).CoarseStride, 3);

  // The integer limits are both zero here, a range without width. The switch flag has to count for
  // more than they do, or there would be no second position to try.
  const TuneGrid Switch = GridFor(Properties(kVstParameterIsSwitch | kVstParameterUsesIntegerMinMax));
  EXPECT_EQ(Switch.Steps, 1);
  EXPECT_EQ(Switch.CoarseStride, 1);

  // Nothing reported, or flags without usable steps: fine steps, a short scan.
  VstParameterProperties InOwnUnits = Properties(kVstParameterUsesFloatStep);
  // As a fraction of the 0 to 1 range, a step of 1.0 would leave only the two ends and a large
  // step of 6.0 would overshoot it, so neither can shape the grid.
  InOwnUnits.stepFloat = 1.0f;
  InOwnUnits.largeStepFloat = 6.0f;
  for (const auto& Unknown : {std::optional<VstParameterProperties>(), std::optional(Properties(kVstParameterUsesFloatStep)),
                              std::optional(InOwnUnits)}) {
    const TuneGrid Fine = GridFor(Unknown);
    EXPECT_GE(Fine.Steps, 1000);
    EXPECT_LE(Fine.Steps / Fine.CoarseStride, 48);
  }
}

TEST(TuneGrid, RangesSnapInwardsToWholeSteps) {
  const TuneGrid Grid{720, 16};
  EXPECT_EQ(Grid.StepAtOrAbove(0.0f), 0);
  EXPECT_EQ(Grid.StepAtOrBelow(1.0f), 720);
  EXPECT_EQ(Grid.StepAtOrAbove(0.25f), 180);
  EXPECT_EQ(Grid.StepAtOrBelow(0.25f), 180);
  EXPECT_EQ(Grid.StepAtOrAbove(0.2501f), 181);
  EXPECT_EQ(Grid.StepAtOrBelow(0.2501f), 180);
}

// Takes the frame count from the first channel, so there must be at least one channel and the
// others must be no shorter. Two channels come out as left 0, right 0, left 1, right 1.
std::vector<float> Interleaved(const std::vector<std::vector<float>>& Channels) {
  std::vector<float> Samples;
  for (std::size_t Frame = 0; Frame < Channels.front().size(); ++Frame)
    for (const auto& Channel : Channels) Samples.push_back(Channel[Frame]);
  return Samples;
}

// One period is 100 frames. A crest falls exactly on frame 25, and multiples of 100 frames hold
// whole periods, so peaks and mean squares match their formulas without an allowance for cut-off
// periods.
std::vector<float> Sine(int Frames, double Amplitude, double PhaseRadians = 0.0) {
  std::vector<float> Samples(static_cast<std::size_t>(Frames));
  for (int Frame = 0; Frame < Frames; ++Frame)
    Samples[static_cast<std::size_t>(Frame)] =
        static_cast<float>(Amplitude * std::sin(2.0 * std::numbers::pi * Frame / 100.0 + PhaseRadians));
  return Samples;
}

TEST(TuneObjectives, PeakAndRms) {
  const std::vector<float> Samples = Interleaved({Sine(1000, 0.5), Sine(1000, -0.25)});
  const AudioStretch Audio{Samples.data(), 1000, 2};
  EXPECT_NEAR(SamplePeak(Audio), 0.5, 1e-6);
  // Over both channels: sqrt((0.5^2 / 2 + 0.25^2 / 2) / 2).
  EXPECT_NEAR(Rms(Audio), std::sqrt((0.125 + 0.03125) / 2.0), 1e-6);
  // An empty stretch must give 0, not the NaN of dividing zero by zero frames.
  EXPECT_EQ(Rms({Samples.data(), 0, 2}), 0.0);
  EXPECT_NEAR(AmplitudeDecibels(0.5), -6.0206, 1e-4);
}

// A quarter of the rate, sampled 45 degrees off its crests: every sample
// lies 3 dB below the peak the waveform reaches between them.
TEST(TuneObjectives, TruePeakSeesBetweenTheSamples) {
  constexpr int kRate = 48000, kFrames = kRate / 2;
  constexpr double kAmplitude = 0.5;
  std::vector<float> Samples(kFrames);
  for (int Frame = 0; Frame < kFrames; ++Frame)
    Samples[static_cast<std::size_t>(Frame)] =
        static_cast<float>(kAmplitude * std::sin(std::numbers::pi / 2 * Frame + std::numbers::pi / 4));
  const AudioStretch Audio{Samples.data(), kFrames, 1};
  EXPECT_NEAR(SamplePeak(Audio), kAmplitude / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(AmplitudeDecibels(TruePeak(Audio, kRate) / kAmplitude), 0.0, 0.2);
  // The steady second channel peaks lower at 0.1, so the result must equal that of the first
  // channel alone. Mixing samples of the two channels would change it.
  const std::vector<float> Stereo = Interleaved({Samples, std::vector<float>(kFrames, 0.1f)});
  EXPECT_NEAR(TruePeak({Stereo.data(), kFrames, 2}, kRate), TruePeak(Audio, kRate), 1e-9);
}

TEST(TuneObjectives, AgreementOfATrackWithItsReference) {
  const int Frames = 1000;
  const std::vector<float> Track = Sine(Frames, 0.5);
  const std::vector<float> Inverted = Sine(Frames, -0.5);
  // A quarter period ahead, the sine becomes a cosine. Over ten whole periods their product sums
  // to zero, hence no correlation.
  const std::vector<float> Quarter = Sine(Frames, 0.5, std::numbers::pi / 2);
  const AudioStretch Same{Track.data(), Frames, 1};
  const Agreement Equal = Compare(Same, Same);
  EXPECT_NEAR(Equal.Correlation(), 1.0, 1e-9);
  EXPECT_NEAR(Equal.DifferenceEnergy(), 0.0, 1e-9);
  // Adding a track to itself doubles the amplitude and quadruples the energy: 10 * log10(4) =
  // 6.0206 dB.
  EXPECT_NEAR(EnergyDecibels(Equal.SumEnergy() / Equal.TrackEnergy), 6.0206, 1e-3);
  EXPECT_NEAR(Compare(Same, {Inverted.data(), Frames, 1}).Correlation(), -1.0, 1e-9);
  EXPECT_NEAR(Compare(Same, {Quarter.data(), Frames, 1}).Correlation(), 0.0, 1e-6);
  // A mono reference pairs with both channels; only the common frames count.
  const std::vector<float> Stereo = Interleaved({Track, Inverted});
  // The left channel agrees with the reference and the right one opposes it equally, so the sum is
  // zero. The reference is counted once per track channel, which doubles its energy over the 500
  // common frames.
  const Agreement Paired = Compare({Stereo.data(), Frames, 2}, {Track.data(), Frames / 2, 1});
  EXPECT_NEAR(Paired.Correlation(), 0.0, 1e-9);
  EXPECT_NEAR(Paired.ReferenceEnergy, 2.0 * Compare({Track.data(), Frames / 2, 1}, {Track.data(), Frames / 2, 1}).ReferenceEnergy, 1e-9);
  EXPECT_EQ(Compare(Same, {Track.data(), Frames, 1}).Correlation(), Equal.Correlation());
  const std::vector<float> Silence(Frames, 0.0f);
  // A silent reference has no energy to divide by; the correlation is defined as 0 there.
  EXPECT_EQ(Compare(Same, {Silence.data(), Frames, 1}).Correlation(), 0.0);
}

TEST(TuneObjectives, TheLoudestStretch) {
  constexpr int kFrames = 20000, kBurst = 12000, kBurstFrames = 1000;
  std::vector<float> Stereo(2 * kFrames, 0.01f);
  // Index 2 * Frame + 1 puts the burst in the right channel only, so a search that looked at the
  // left one alone would miss it.
  for (int Frame = kBurst; Frame < kBurst + kBurstFrames; ++Frame) Stereo[static_cast<std::size_t>(2 * Frame + 1)] = 0.9f;
  const AudioStretch Audio{Stereo.data(), kFrames, 2};
  // The stretch is as long as the burst. Starting one frame earlier or later would trade a loud
  // frame for a quiet one, so the answer is unique.
  EXPECT_EQ(LoudestStretch(Audio, kBurstFrames), kBurst);
  EXPECT_EQ(LoudestStretch({Stereo.data(), kBurst, 2}, kBurstFrames), 0);  // all alike: the first
  EXPECT_EQ(LoudestStretch(Audio, 2 * kFrames), 0);                        // longer than the audio
}

// Partials of a struck string moved by Delay frames (any fraction) and
// turned by Angle: the reference a second microphone would hear, exactly.
constexpr int kLagRate = 48000;
constexpr int kLagFrames = kLagRate / 2;
// Frequency in hertz, amplitude, and phase in radians. The frequencies are not exact multiples of
// the lowest, so the sum does not repeat at its period.
constexpr double kPartials[][3] = {{110.0, 0.5, 0.3}, {220.7, 0.3, 1.9}, {331.5, 0.25, 4.0}, {587.0, 0.15, 2.2},
                                   {1244.0, 0.1, 0.7}, {2930.0, 0.05, 5.1}};

// A positive Delay makes the strike later. The angle is added to each partial's phase alike,
// unlike a delay, which turns high partials further than low ones.
std::vector<float> Struck(double Delay, double AngleDegrees) {
  std::vector<float> Samples(kLagFrames);
  for (int Frame = 0; Frame < kLagFrames; ++Frame) {
    // The shift goes into the formula's time and not into a sample index, so a delay of 3.3 frames
    // needs no interpolation.
    const double Time = (Frame - Delay) / kLagRate;
    // Struck twice, so that the envelope pins the lag down.
    const double Envelope = Time < 0.0 ? 0.0 : std::exp(-Time * 6.0) + (Time > 0.2 ? std::exp(-(Time - 0.2) * 9.0) : 0.0);
    double Value = 0.0;
    for (const auto& [Frequency, Amplitude, Phase] : kPartials)
      Value += Amplitude * std::cos(2.0 * std::numbers::pi * Frequency * Time + Phase + AngleDegrees * std::numbers::pi / 180.0);
    Samples[static_cast<std::size_t>(Frame)] = static_cast<float>(Envelope * Value);
  }
  return Samples;
}

// Wraps the difference into -180 to 180, so that an estimate of -180 matches an expected 180 and
// 359.8 lies 0.2 from 0.
double AngleBetween(double First, double Second) { return std::remainder(First - Second, 360.0); }

struct TLagCase {
  const char* Name;
  double Delay, Angle;
};

void PrintTo(const TLagCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Lag : public testing::TestWithParam<TLagCase> {};

TEST_P(Lag, FindsTheDelayAndTheTurnOfAReference) {
  const std::vector<float> Track = Struck(0.0, 0.0), Reference = Struck(GetParam().Delay, GetParam().Angle);
  // 20 ms at this rate, well beyond the longest delay in the table, 407 frames, so no case should
  // end at the window's edge.
  constexpr int64_t kMaxLag = 960;
  const LagEstimate Found = EstimateLag({Track.data(), kLagFrames, 1}, {Reference.data(), kLagFrames, 1}, kMaxLag);
  EXPECT_NEAR(Found.Best.Lag, GetParam().Delay, 0.1);
  EXPECT_EQ(Found.WholeLag, std::llround(Found.Best.Lag));
  // Less where a lag moves a strike out of the stretch.
  EXPECT_GT(Found.Best.Correlation, 0.95);
  EXPECT_TRUE(Found.Clear()) << Found.Best.Correlation << " against " << Found.Runner.Correlation;
  EXPECT_FALSE(Found.AtEdge);
  // A fraction of a frame turns each partial by its own amount: 0.3 frames is about 0.25 degrees
  // at 110 Hz but 6.6 at 2930 Hz. One angle within half a degree is therefore asked only of whole
  // delays.
  if (GetParam().Delay == std::round(GetParam().Delay)) {
    EXPECT_NEAR(AngleBetween(Found.AngleDegrees, GetParam().Angle), 0.0, 0.5);
  }
}

const TLagCase kLags[] = {
    {"Aligned", 0.0, 0.0},          {"TurnedOnly", 0.0, 123.5},      {"Later", 88.0, -60.0},
    {"Earlier", -407.0, 170.0},     {"Inverted", 12.0, 180.0},       {"FractionLater", 3.3, 45.0},
    {"FractionEarlier", -120.7, 0.0}, {"HalfASample", 0.5, 90.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Lag, testing::ValuesIn(kLags), CaseName);

// What the estimate cannot tell: silence, a steady tone (every period fits),
// and a lag beyond the window; channels pair as Compare pairs them.
TEST(LagEdges, TellsWhatItCannotKnow) {
  const std::vector<float> Track = Struck(0.0, 0.0);
  const std::vector<float> Silence(kLagFrames, 0.0f);
  const LagEstimate Silent = EstimateLag({Track.data(), kLagFrames, 1}, {Silence.data(), kLagFrames, 1}, 100);
  EXPECT_EQ(Silent.Best.Correlation, 0.0);

  const std::vector<float> Tone = Sine(kLagFrames, 0.5), LaterTone = Sine(kLagFrames, 0.5, 1.0);
  const LagEstimate Steady = EstimateLag({Tone.data(), kLagFrames, 1}, {LaterTone.data(), kLagFrames, 1}, 300);
  // The tone repeats every 100 frames, so a window of 300 either way holds several lags that fit
  // almost equally well. The runner-up comes close to the best, and Clear has to say no.
  EXPECT_GT(Steady.Runner.Correlation, 0.95 * Steady.Best.Correlation);

  EXPECT_FALSE(Steady.Clear());

  // Low-passed noise: no period a lag could be taken for, a lobe wide enough to reach into the window.
  std::vector<float> Noise = RandomSignal(kLagFrames, 3);
  constexpr float kSmoothing = 0.99f;
  // Runs in place and in rising order, since each sample needs its already smoothed predecessor.
  // For white input the correlation falls by 0.99 per frame, so 100 frames from the peak about
  // 0.37 of it is left.
  for (std::size_t Index = 1; Index < Noise.size(); ++Index) Noise[Index] += kSmoothing * Noise[Index - 1];
  std::vector<float> Far(Noise.size(), 0.0f);
  // Shifts the noise 500 frames later behind leading zeros; copying 500 samples fewer keeps the
  // copy inside Far. With the window ending at 400, the correlation is still climbing there.
  std::copy_n(Noise.begin(), Noise.size() - 500, Far.begin() + 500);
  const LagEstimate Beyond = EstimateLag({Noise.data(), kLagFrames, 1}, {Far.data(), kLagFrames, 1}, 400);
  EXPECT_TRUE(Beyond.AtEdge);
  EXPECT_EQ(Beyond.WholeLag, 400);

  // Tracks as they lie: the turn at lag 0 and nothing to compare it with.
  const std::vector<float> Turned = Struck(0.0, -75.0);
  // With a window of 0 the only lag is also both of its ends, yet that must not count as being at
  // the edge.
  const LagEstimate AsTheyLie = EstimateLag({Track.data(), kLagFrames, 1}, {Turned.data(), kLagFrames, 1}, 0);
  EXPECT_EQ(AsTheyLie.WholeLag, 0);
  EXPECT_NEAR(AngleBetween(AsTheyLie.AngleDegrees, -75.0), 0.0, 0.5);
  EXPECT_FALSE(AsTheyLie.AtEdge);

  // A mono track against a stereo reference whose right channel is inverted.
  std::vector<float> Stereo = Interleaved({Struck(40.0, 30.0), Struck(40.0, 210.0)});
  const LagEstimate Paired = EstimateLag({Track.data(), kLagFrames, 1}, {Stereo.data(), kLagFrames, 2}, 100);
  EXPECT_LT(Paired.Best.Correlation, 0.05);
  // Odd indices are the right channel. Flipping them makes both channels agree, and the delay and
  // turn come back.
  for (std::size_t Index = 1; Index < Stereo.size(); Index += 2) Stereo[Index] = -Stereo[Index];
  const LagEstimate Same = EstimateLag({Track.data(), kLagFrames, 1}, {Stereo.data(), kLagFrames, 2}, 100);
  EXPECT_NEAR(Same.Best.Lag, 40.0, 0.1);
  EXPECT_NEAR(AngleBetween(Same.AngleDegrees, 30.0), 0.0, 0.5);
}

}  // namespace
