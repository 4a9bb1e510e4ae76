// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool tune on cases with known answers, run as a separate program on the
// built plug-ins (and on a third-party plug-in when one is installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>

#include "tests/support/CaseName.h"
#include "tests/support/RandomSignal.h"
#include "tests/support/SkipForLackOf.h"
#include "tests/support/SkipOnWindows.h"
#include "tests/tools/ToolFixture.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 3.0;
constexpr int kFrames = static_cast<int>(kRate * kSeconds);
constexpr double kKnownAngle = 123.5;
constexpr double kFullTurn = 360.0;
constexpr double kHalfTurn = 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

TAudio Stereo(const std::function<std::pair<double, double>(double Time)>& Signal) {
  TAudio Audio{2, kRate, std::vector<float>(2 * kFrames)};
  for (int Frame = 0; Frame < kFrames; ++Frame) {
    const auto [Left, Right] = Signal(static_cast<double>(Frame) / kRate);
    Audio.Samples[2 * static_cast<std::size_t>(Frame)] = static_cast<float>(Left);
    Audio.Samples[2 * static_cast<std::size_t>(Frame) + 1] = static_cast<float>(Right);
  }
  return Audio;
}

// A kick on every beat and a noisy snare on every other, as two microphones hear them.
TAudio Drums() {
  const std::vector<float> Noise = RandomSignal(kFrames, 11);
  constexpr double kBeat = 0.5;
  return Stereo([&](double Time) {
    const double Hit = std::fmod(Time, kBeat);
    const double Kick = 0.45 * std::exp(-Hit * 18) * std::sin(kTwoPi * (45 * Hit + 110.0 / 30 * (1 - std::exp(-30 * Hit))));
    const bool SnareBeat = static_cast<int>(Time / kBeat) % 2 == 1;
    const double Snare =
        SnareBeat ? 0.2 * std::exp(-Hit * 35) * (Noise[static_cast<std::size_t>(Time * kRate)] + 0.5 * std::sin(kTwoPi * 190 * Hit)) : 0.0;
    return std::pair(Kick + Snare, Kick - 0.6 * Snare);
  });
}

// Notes of a bass: a bright 55 Hz tone, plucked every 0.75 s.
TAudio Bass() {
  constexpr double kNote = 0.75, kFundamental = 55.0;
  constexpr int kHarmonics = 8;
  return Stereo([&](double Time) {
    const double Envelope = std::exp(-std::fmod(Time, kNote) * 3.0) * (1.0 - std::exp(-std::fmod(Time, kNote) * 400.0));
    double Tone = 0.0;
    for (int Harmonic = 1; Harmonic <= kHarmonics; ++Harmonic) Tone += std::sin(kTwoPi * kFundamental * Harmonic * Time) / Harmonic;
    return std::pair(0.4 * Envelope * Tone, 0.3 * Envelope * Tone);
  });
}

// The waveform's harmonics over a period of kPeriod samples, as cosines.
constexpr int kPeriod = 400;
constexpr double kAmplitudes[] = {0.5, 0.3, 0.2, 0.1};
constexpr double kPhases[] = {0.0, 1.0, 2.0, 0.5};

// The waveform with every harmonic turned by Angle, as a phase rotator turns it.
double Asymmetric(int Frame, double AngleDegrees) {
  double Value = 0.0;
  for (std::size_t Harmonic = 0; Harmonic < std::size(kAmplitudes); ++Harmonic)
    Value += kAmplitudes[Harmonic] * std::cos(kTwoPi * double(Harmonic + 1) * Frame / kPeriod + kPhases[Harmonic] +
                                              AngleDegrees * std::numbers::pi / kHalfTurn);
  return Value;
}

// The angle (modulo half a turn: inverting keeps the peak) at which the waveform peaks lowest.
double LowestPeakAngle() {
  constexpr double kResolution = 0.05;
  double Best = 0.0, Lowest = INFINITY;
  for (double Angle = 0.0; Angle < kHalfTurn; Angle += kResolution) {
    double Peak = 0.0;
    for (int Frame = 0; Frame < kPeriod; ++Frame) Peak = std::max(Peak, std::abs(Asymmetric(Frame, Angle)));
    if (Peak < Lowest) std::tie(Lowest, Best) = std::pair(Peak, Angle);
  }
  return Best;
}

// Faded in and out so that the file's edges stay below its steady peak.
TAudio AsymmetricWave() {
  constexpr double kFade = 0.25;
  TAudio Audio{1, kRate, std::vector<float>(kFrames)};
  for (int Frame = 0; Frame < kFrames; ++Frame) {
    const double Time = static_cast<double>(Frame) / kRate;
    const double Edge = std::min({1.0, Time / kFade, (kSeconds - Time) / kFade});
    Audio.Samples[static_cast<std::size_t>(Frame)] =
        static_cast<float>(Asymmetric(Frame, 0.0) * std::pow(std::sin(Edge * std::numbers::pi / 2), 2));
  }
  return Audio;
}

double Peak(const TAudio& Audio) {
  double Largest = 0.0;
  for (const float Sample : Audio.Samples) Largest = std::max<double>(Largest, std::abs(Sample));
  return Largest;
}

double Rms(const TAudio& Audio) {
  double Energy = 0.0;
  for (const float Sample : Audio.Samples) Energy += double(Sample) * Sample;
  return std::sqrt(Energy / static_cast<double>(Audio.Samples.size()));
}

// Distance between two angles on a circle of Turn degrees.
double AngleDistance(double First, double Second, double Turn) {
  const double Difference = std::fmod(std::abs(First - Second), Turn);
  return std::min(Difference, Turn - Difference);
}

double Captured(const std::string& Output, const std::string& Pattern) {
  std::smatch Match;
  if (!std::regex_search(Output, Match, std::regex(Pattern))) {
    ADD_FAILURE() << "no " << Pattern << " in\n" << Output;
    return NAN;
  }
  return std::stod(Match[1]);
}

double NormalisedValue(const std::string& Output) { return Captured(Output, R"(\(normalised ([0-9.e-]+)\))"); }

class Tune : public TToolFixture {
 protected:
  // Runs tune and answers the normalised value it found.
  double Tuned(std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(), "tune");
    const TProcessResult Result = Tool(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Output;
    FOutput = Result.Output;
    return NormalisedValue(Result.Output);
  }
  const std::string& Output() const { return FOutput; }

 private:
  std::string FOutput;
};

struct TAlignCase {
  const char* Name;
  TAudio (*Signal)();
  // Noise added to the reference, in dB below its level; none when 0.
  double NoiseDecibels;
};

void PrintTo(const TAlignCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TuneAlign : public Tune, public testing::WithParamInterface<TAlignCase> {};

// A second microphone heard the same source turned by a known angle.
TEST_P(TuneAlign, FindsTheAngleAReferenceWasTurnedBy) {
  WriteAudio(Path("in.wav"), GetParam().Signal(), kFloatWav);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("ref.wav"), "--set-text", "Phase=123.5"}).ExitCode, 0);
  if (GetParam().NoiseDecibels != 0.0) {
    TAudio Reference = ReadAudio(Path("ref.wav"));
    const double Level = Rms(Reference) * std::pow(10.0, -GetParam().NoiseDecibels / 20.0) * std::sqrt(3.0);
    const std::vector<float> Noise = RandomSignal(Reference.Samples.size(), 5);
    for (std::size_t Index = 0; Index < Noise.size(); ++Index) Reference.Samples[Index] += static_cast<float>(Level * Noise[Index]);
    WriteAudio(Path("ref.wav"), Reference, kFloatWav);
  }
  const double Value = Tuned({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav")});
  EXPECT_LE(AngleDistance(Value * kFullTurn, kKnownAngle, kFullTurn), 0.5) << Output();
  EXPECT_GT(Captured(Output(), R"(: -?[0-9.]+ before, (-?[0-9.]+) after)"), 0.99) << Output();
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "ref.wav"}));
}

const TAlignCase kAlignCases[] = {
    {"Drums", &Drums, 0.0},
    {"Bass", &Bass, 0.0},
    {"DrumsWithNoise", &Drums, 30.0},
    {"BassWithNoise", &Bass, 30.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TuneAlign, testing::ValuesIn(kAlignCases), CaseName);

double PeakDecibels(const TAudio& Audio) { return 20.0 * std::log10(Peak(Audio)); }
double CrestDecibels(const TAudio& Audio) { return 20.0 * std::log10(Peak(Audio) / Rms(Audio)); }

struct TPeakCase {
  const char* Name;
  std::vector<std::string> Goal;
  const char* Unit;
  // What the written file measures, in the unit; null where the test has no measure of its own.
  double (*Measure)(const TAudio&);
};

void PrintTo(const TPeakCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TunePeak : public Tune, public testing::WithParamInterface<TPeakCase> {};

// The peak, the true peak and the crest factor (the level stays) are lowest at the same angle.
TEST_P(TunePeak, FindsTheAngleOfTheLowestPeakAndRendersIt) {
  WriteAudio(Path("in.wav"), AsymmetricWave(), kFloatWav);
  const std::string InputBytes = FileText(Path("in.wav"));
  std::vector<std::string> Arguments{kMonoPlugin, Path("in.wav"), "--param", "Phase", "--excerpt", "0", "--render", Path("out.wav")};
  Arguments.insert(Arguments.end(), GetParam().Goal.begin(), GetParam().Goal.end());
  const double Value = Tuned(Arguments);
  const double Expected = LowestPeakAngle();
  EXPECT_LE(AngleDistance(Value * kFullTurn, Expected, kHalfTurn), 1.0) << "expected " << Expected << "\n" << Output();
  // The file written is what render makes of the value printed, and measures as printed.
  std::ostringstream Setting;
  Setting.precision(9);
  Setting << "Phase=" << Value;
  ASSERT_EQ(Tool({"render", kMonoPlugin, Path("in.wav"), Path("again.wav"), "--set", Setting.str()}).ExitCode, 0);
  const TAudio Written = ReadAudio(Path("out.wav"));
  EXPECT_EQ(Written.Samples, ReadAudio(Path("again.wav")).Samples);
  const double After = Captured(Output(), std::string(R"(before, (-?[0-9.]+) )") + GetParam().Unit + " after");
  if (GetParam().Measure) {
    EXPECT_NEAR(After, GetParam().Measure(Written), 0.005) << Output();
  }
  EXPECT_EQ(FileText(Path("in.wav")), InputBytes);
}

const TPeakCase kPeakCases[] = {
    {"SamplePeak", {"--minimize-peak"}, "dBFS", &PeakDecibels},
    {"CrestFactor", {"--minimize-crest"}, "dB", &CrestDecibels},
    {"TruePeak", {"--minimize-peak", "--true-peak"}, "dBTP", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, TunePeak, testing::ValuesIn(kPeakCases), CaseName);

// Tracks of different lengths: the common part, with a warning.
TEST_F(Tune, ComparesTheCommonPartOfTracksOfDifferentLengths) {
  WriteAudio(Path("in.wav"), Drums(), kFloatWav);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("ref.wav"), "--set-text", "Phase=123.5"}).ExitCode, 0);
  TAudio Reference = ReadAudio(Path("ref.wav"));
  Reference.Samples.resize(Reference.Samples.size() / 2);
  WriteAudio(Path("ref.wav"), Reference, kFloatWav);
  const double Value = Tuned({kStereoPlugin, Path("in.wav"), "--param", "0", "--align-to", Path("ref.wav")});
  EXPECT_LE(AngleDistance(Value * kFullTurn, kKnownAngle, kFullTurn), 0.5) << Output();
  EXPECT_NE(Output().find("warning: "), std::string::npos) << Output();
  EXPECT_NE(Output().find("only the first"), std::string::npos) << Output();
}

// Within a range, and on a loudest excerpt.
TEST_F(Tune, SearchesOnlyTheRangeAndExcerptAskedFor) {
  WriteAudio(Path("in.wav"), Drums(), kFloatWav);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("ref.wav"), "--set-text", "Phase=123.5"}).ExitCode, 0);
  const double Value = Tuned({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav"),
                              "--from", "0.5", "--to", "0.75", "--excerpt", "1"});
  EXPECT_GE(Value, 0.5);
  EXPECT_LE(Value, 0.75);
  EXPECT_NE(Output().find("the loudest 1.0 s"), std::string::npos) << Output();
  const double Inside = Tuned({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav"),
                               "--from", "0.25", "--to", "0.5", "--excerpt", "1"});
  EXPECT_LE(AngleDistance(Inside * kFullTurn, kKnownAngle, kFullTurn), 0.5) << Output();
}

// A third-party plug-in with a gain: the gain a reference was made with.
TEST_F(Tune, MatchesTheGainOfAThirdPartyPlugin) {
  QOR_SKIP_ON_WINDOWS("the third-party plug-ins at hand are Linux libraries");
  std::error_code Missing;
  if (!std::filesystem::is_regular_file(kThirdPartyPlugin, Missing))
    QOR_SKIP_FOR_LACK_OF(std::string(kThirdPartyPlugin) + " is not installed (Debian package " + kThirdPartyPackage + ")");
  constexpr double kKnownGain = 0.3;
  WriteAudio(Path("in.wav"), Bass(), kFloatWav);
  ASSERT_EQ(Tool({"render", kThirdPartyPlugin, Path("in.wav"), Path("ref.wav"), "--set", "Wet Level=0", "--set",
                  "Dry Level=0.3"})
                .ExitCode,
            0);
  const double Value = Tuned({kThirdPartyPlugin, Path("in.wav"), "--set", "Wet Level=0", "--param", "Dry Level",
                              "--align-to", Path("ref.wav")});
  EXPECT_NEAR(Value, kKnownGain, 1e-3) << Output();
}

class TuneFailure : public TToolFailureFixture {};

TEST_P(TuneFailure, ExplainsAndLeavesNoOutput) {
  const TAudio Short{2, kRate, std::vector<float>(2 * kRate / 10, 0.1f)};
  WriteAudio(Path("in.wav"), Short, kFloatWav);
  WriteAudio(Path("ref48.wav"), TAudio{2, 48000, Short.Samples}, kFloatWav);
  WriteAudio(Path("three.wav"), TAudio{3, kRate, std::vector<float>(300)}, kFloatWav);
  ExpectRefusal({"tune"});
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "ref48.wav", "three.wav"}));
}

const TToolFailure kFailures[] = {
    {"NoParameter", {kStereoPlugin, "@in.wav", "--minimize-peak"}, 2, "--param NAME"},
    {"NoGoal", {kStereoPlugin, "@in.wav", "--param", "Phase"}, 2, "give one of"},
    {"TwoGoals", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--minimize-crest"}, 2, "give one of"},
    {"TruePeakOfAnAlignment", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@in.wav", "--true-peak"}, 2, "--true-peak goes with"},
    {"UnknownParameter", {kStereoPlugin, "@in.wav", "--param", "Colour", "--minimize-peak"}, 2, "no parameter named 'Colour'"},
    {"ReferenceAtAnotherRate", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@ref48.wav"}, 2, "48000 Hz"},
    {"ReferenceWithOtherChannels", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@three.wav"}, 2, "3 channels"},
    {"MissingReference", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@missing.wav"}, 1, "cannot read"},
    {"MissingInput", {kStereoPlugin, "@missing.wav", "--param", "Phase", "--minimize-peak"}, 1, "cannot read"},
    {"NoPlugin", {"@missing.so", "@in.wav", "--param", "Phase", "--minimize-peak"}, 1, "missing.so"},
    {"RangeTheWrongWayRound", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--from", "0.6", "--to", "0.4"}, 2, "--from lies above --to"},
    {"RangeBeyondOne", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--to", "1.5"}, 2, "--to"},
    {"RangeWithoutAStep", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--from", "0.3001", "--to", "0.3002"}, 2, "no step of Phase"},
    {"NegativeExcerpt", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--excerpt", "-1"}, 2, "--excerpt"},
    {"RenderOverTheInput", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--render", "@in.wav"}, 2, "would destroy it"},
    {"BadSetting", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--set", "Phase=2"}, 2, "from 0 to 1"},
    {"MissingFile", {kStereoPlugin, "--param", "Phase", "--minimize-peak"}, 2, "expected PLUGIN.so IN"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TuneFailure, testing::ValuesIn(kFailures), CaseName);

}  // namespace
