// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool tune on cases with known answers, run as a separate program on the
// built plug-ins (and on a third-party plug-in when one is installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <regex>

#include "tests/support/CaseName.h"
#include "tests/support/RandomSignal.h"
#include "tests/support/SkipForLackOf.h"
#include "tests/support/SkipOnWindows.h"
#include "tests/tools/ToolFixture.h"
#include "tools/vsttool/Command.h"

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 2.0;
constexpr int kFrames = static_cast<int>(kRate * kSeconds);
constexpr double kKnownAngle = 123.5;
constexpr double kFullTurn = 360.0;
constexpr double kHalfTurn = 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr double kMillisecondsPerSecond = 1000.0;

// Signal is called once per frame in rising order, with the time in seconds, and answers the left
// and right sample.
TAudio Stereo(const std::function<std::pair<double, double>(double Time)>& Signal) {
  TAudio Audio{2, kRate, std::vector<float>(2 * kFrames)};
  for (int Frame = 0; Frame < kFrames; ++Frame) {
    const auto [Left, Right] = Signal(static_cast<double>(Frame) / kRate);
    Audio.Samples[2 * static_cast<std::size_t>(Frame)] = static_cast<float>(Left);
    Audio.Samples[2 * static_cast<std::size_t>(Frame) + 1] = static_cast<float>(Right);
  }
  return Audio;
}

// A sound as two microphones hear it, at a time from its start. Functions of
// time alone, so that a recording of them can be made later by any fraction
// of a sample.
using TSound = std::pair<double, double> (*)(double Time);

// Noise for a snare: partials at fixed random frequencies.
double SnareNoise(double Time) {
  constexpr int kPartials = 24;
  constexpr double kLowest = 150.0, kHighest = 9000.0;
  static const std::vector<std::pair<double, double>> Partials = [] {
    std::mt19937 Generator(11);
    std::uniform_real_distribution<double> Frequency(kLowest, kHighest), Phase(0.0, kTwoPi);
    std::vector<std::pair<double, double>> Drawn(kPartials);
    for (auto& [Hertz, Radians] : Drawn) std::tie(Hertz, Radians) = std::pair(Frequency(Generator), Phase(Generator));
    return Drawn;
  }();
  double Value = 0.0;
  for (const auto& [Hertz, Radians] : Partials) Value += std::sin(kTwoPi * Hertz * Time + Radians);
  return Value / std::sqrt(kPartials / 2.0);
}

// A kick on every beat and a noisy snare on every other.
std::pair<double, double> DrumHits(double Time) {
  constexpr double kBeat = 0.5, kSnareDecay = 35.0, kSnareLength = 0.25;
  const double Hit = std::fmod(Time, kBeat);
  const double Kick = 0.45 * std::exp(-Hit * 18) * std::sin(kTwoPi * (45 * Hit + 110.0 / 30 * (1 - std::exp(-30 * Hit))));
  const bool SnareBeat = static_cast<int>(Time / kBeat) % 2 == 1 && Hit < kSnareLength;
  const double Snare = SnareBeat ? 0.2 * std::exp(-Hit * kSnareDecay) * (SnareNoise(Time) + 0.5 * std::sin(kTwoPi * 190 * Hit)) : 0.0;
  return std::pair(Kick + Snare, Kick - 0.6 * Snare);
}

// A bass line, plucked and bright: B, D, C and E, above the lowest octave
// (where a rotator's turn is exact).
std::pair<double, double> BassLine(double Time) {
  constexpr double kNote = 0.5, kFundamentals[] = {61.7, 73.4, 65.4, 82.4};
  constexpr int kHarmonics = 8;
  const double Pluck = std::fmod(Time, kNote);
  const double Fundamental = kFundamentals[static_cast<std::size_t>(Time / kNote) % std::size(kFundamentals)];
  const double Envelope = std::exp(-Pluck * 3.0) * (1.0 - std::exp(-Pluck * 400.0));
  double Tone = 0.0;
  for (int Harmonic = 1; Harmonic <= kHarmonics; ++Harmonic) Tone += std::sin(kTwoPi * Fundamental * Harmonic * Pluck) / Harmonic;
  return std::pair(0.4 * Envelope * Tone, 0.3 * Envelope * Tone);
}

// Silence before the sound starts, so that a microphone may hear it earlier.
constexpr double kLeadIn = 0.05;

// The sound recorded Delay seconds later than by the first microphone (earlier when negative).
TAudio Recorded(TSound Sound, double Delay = 0.0) {
  return Stereo([&](double Time) {
    const double Since = Time - kLeadIn - Delay;
    return Since < 0.0 ? std::pair(0.0, 0.0) : Sound(Since);
  });
}

TAudio Drums() { return Recorded(&DrumHits); }
TAudio Bass() { return Recorded(&BassLine); }

// The waveform's harmonics over a period of kPeriod samples, as cosines.
constexpr int kPeriod = 400;
// Paired by index with kPhases, the first entry being the fundamental. Asymmetric takes its loop
// count from this array, so both must have the same length.
constexpr double kAmplitudes[] = {0.5, 0.3, 0.2, 0.1};
constexpr double kPhases[] = {0.0, 1.0, 2.0, 0.5};

// The waveform with every harmonic turned by Angle, as a phase rotator turns it.
double Asymmetric(int Frame, double AngleDegrees) {
  double Value = 0.0;
  // The angle is added to each harmonic unscaled, which is what sets a phase rotation apart from a
  // delay: a delay would turn the second harmonic twice as far as the first.
  for (std::size_t Harmonic = 0; Harmonic < std::size(kAmplitudes); ++Harmonic)
    Value += kAmplitudes[Harmonic] * std::cos(kTwoPi * double(Harmonic + 1) * Frame / kPeriod + kPhases[Harmonic] +
                                              AngleDegrees * std::numbers::pi / kHalfTurn);
  return Value;
}

// The angle (modulo half a turn: inverting keeps the peak) at which the waveform peaks lowest.
double LowestPeakAngle() {
  constexpr double kResolution = 0.05;
  double Best = 0.0, Lowest = INFINITY;
  // Half a turn is enough: adding 180 degrees negates every cosine, which leaves the absolute peak
  // as it was. The scan tries about 3600 angles.
  for (double Angle = 0.0; Angle < kHalfTurn; Angle += kResolution) {
    double Peak = 0.0;
    // The waveform repeats after kPeriod frames, so one period holds its peak.
    for (int Frame = 0; Frame < kPeriod; ++Frame) Peak = std::max(Peak, std::abs(Asymmetric(Frame, Angle)));
    // The strict comparison keeps the smaller angle when two peaks are equal.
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
    // Edge rises from 0 to 1 over the first quarter of a second and falls back over the last. The
    // squared sine below rounds the ramp: at 0.125 s Edge is 0.5 and the gain is also 0.5.
    const double Edge = std::min({1.0, Time / kFade, (kSeconds - Time) / kFade});
    Audio.Samples[static_cast<std::size_t>(Frame)] =
        static_cast<float>(Asymmetric(Frame, 0.0) * std::pow(std::sin(Edge * std::numbers::pi / 2), 2));
  }
  return Audio;
}

// Takes the largest magnitude over all channels together; no samples give 0.
double Peak(const TAudio& Audio) {
  double Largest = 0.0;
  for (const float Sample : Audio.Samples) Largest = std::max<double>(Largest, std::abs(Sample));
  return Largest;
}

// Averages over every sample of every channel, so the audio must hold at least one sample.
double Rms(const TAudio& Audio) {
  double Energy = 0.0;
  for (const float Sample : Audio.Samples) Energy += double(Sample) * Sample;
  return std::sqrt(Energy / static_cast<double>(Audio.Samples.size()));
}

// Distance between two angles on a circle of Turn degrees.
double AngleDistance(double First, double Second, double Turn) {
  // Takes the shorter way round: 359 and 2 on a turn of 360 differ by 357, which gives 3. On a
  // turn of 180, 10 and 190 count as the same angle.
  const double Difference = std::fmod(std::abs(First - Second), Turn);
  return std::min(Difference, Turn - Difference);
}

// Answers the first group of the first match as a number, so Pattern needs a group that matches
// only numeric text.
double Captured(const std::string& Output, const std::string& Pattern) {
  std::smatch Match;
  if (!std::regex_search(Output, Match, std::regex(Pattern))) {
    ADD_FAILURE() << "no " << Pattern << " in\n" << Output;
    // Comparisons with NAN are false, so the caller's own expectation fails as well instead of
    // passing on a made-up value.
    return NAN;
  }
  return std::stod(Match[1]);
}

// The pattern admits an exponent, since a small value may be printed like 1e-05.
double NormalisedValue(const std::string& Output) { return Captured(Output, R"(\(normalised ([0-9.e-]+)\))"); }

// The setting the printed render line ends with: {"--set-text", "Phase=123.5"}.
std::vector<std::string> PrintedSetting(const std::string& Output) {
  std::smatch Match;
  if (!std::regex_search(Output, Match, std::regex(R"((--set(?:-text)?) (\S+)\n)"))) {
    ADD_FAILURE() << "no render line in\n" << Output;
    return {};
  }
  return {Match[1], Match[2]};
}

// The fields of the flat JSON object on a line of Output: strings without
// their quotes and escapes, other values as written.
std::map<std::string, std::string> JsonFields(const std::string& Output) {
  std::map<std::string, std::string> Fields;
  const std::size_t Line = Output.starts_with('{') ? 0 : Output.find("\n{") + 1;
  if (Line == 0 && !Output.starts_with('{')) {
    ADD_FAILURE() << "no JSON object in\n" << Output;
    return Fields;
  }
  std::size_t At = Line + 1;
  const auto Skip = [&] { At = Output.find_first_not_of(" ", At); };
  const auto String = [&] {
    std::string Text;
    for (++At; At < Output.size() && Output[At] != '"'; ++At) {
      if (Output[At] != '\\') {
        Text += Output[At];
      } else if (Output[++At] == 'u') {
        Text += static_cast<char>(std::stoi(Output.substr(At + 1, 4), nullptr, 16));
        At += 4;
      } else {
        Text += Output[At] == 'n' ? '\n' : Output[At];
      }
    }
    ++At;
    return Text;
  };
  while (Skip(), At < Output.size() && Output[At] == '"') {
    const std::string Name = String();
    Skip();
    EXPECT_EQ(Output[At++], ':') << Output;
    Skip();
    if (Output[At] == '"') {
      Fields[Name] = String();
    } else {
      const std::size_t End = Output.find_first_of(",}", At);
      Fields[Name] = Output.substr(At, End - At);
      At = End;
    }
    Skip();
    if (Output[At] == ',') ++At;
  }
  EXPECT_EQ(Output[At], '}') << Output;
  return Fields;
}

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
  // Runs tune with --json, expecting the exit code, and answers its fields.
  std::map<std::string, std::string> TunedJson(std::vector<std::string> Arguments, int ExitCode = 0) {
    Arguments.insert(Arguments.begin(), "tune");
    Arguments.push_back("--json");
    const TProcessResult Result = Tool(Arguments);
    EXPECT_EQ(Result.ExitCode, ExitCode) << Result.Output;
    FOutput = Result.Output;
    return JsonFields(Result.Output);
  }
  const std::string& Output() const { return FOutput; }

  // A second microphone on the sound: later by Delay milliseconds, heard
  // through the stereo build turned by Angle, then as Change leaves it.
  void RecordReference(TSound Sound, double DelayMilliseconds, double Angle,
                       const std::function<void(TAudio&)>& Change = {}) {
    WriteAudio(Path("later.wav"), Recorded(Sound, DelayMilliseconds / kMillisecondsPerSecond), kFloatWav);
    std::ostringstream Setting;
    Setting << "Phase=" << Angle;
    ASSERT_EQ(Tool({"render", kStereoPlugin, Path("later.wav"), Path("ref.wav"), "--set-text", Setting.str()}).ExitCode, 0);
    std::filesystem::remove(PathFromUtf8(Path("later.wav")));
    if (!Change) return;
    TAudio Reference = ReadAudio(Path("ref.wav"));
    Change(Reference);
    WriteAudio(Path("ref.wav"), Reference, kFloatWav);
  }

 private:
  // Holds the last run only. Check Output() before calling Tuned again.
  std::string FOutput;
};

// Noise 30 dB below the audio's level.
void AddNoise(TAudio& Audio) {
  constexpr double kBelow = -30.0, kUniformRms = 1.0 / 1.7320508;
  const double Level = Rms(Audio) * std::pow(10.0, kBelow / 20.0) / kUniformRms;
  const std::vector<float> Noise = RandomSignal(Audio.Samples.size(), 5);
  for (std::size_t Index = 0; Index < Noise.size(); ++Index) Audio.Samples[Index] += static_cast<float>(Level * Noise[Index]);
}

// One-pole filters run forwards and then backwards: the colour of an
// amplifier or a far microphone without a phase turn of their own, so that
// the angle to find stays the one the reference was turned by.
void ZeroPhase(TAudio& Audio, double CornerHertz, bool HighPass) {
  const double Pole = std::exp(-kTwoPi * CornerHertz / kRate);
  for (int Channel = 0; Channel < Audio.Channels; ++Channel)
    for (const int Direction : {1, -1}) {
      double Low = 0.0;
      for (int Step = 0; Step < Audio.Frames(); ++Step) {
        const int Frame = Direction > 0 ? Step : Audio.Frames() - 1 - Step;
        float& Sample = Audio.Samples[static_cast<std::size_t>(Frame * Audio.Channels + Channel)];
        Low = (1.0 - Pole) * Sample + Pole * Low;
        Sample = static_cast<float>(HighPass ? Sample - Low : Low);
      }
    }
}

void Amplifier(TAudio& Audio) { ZeroPhase(Audio, 80.0, true); }
void FarMicrophone(TAudio& Audio) { ZeroPhase(Audio, 1500.0, false); }
void Inverted(TAudio& Audio) {
  for (float& Sample : Audio.Samples) Sample = -Sample;
}
void InvertedWithNoise(TAudio& Audio) {
  Inverted(Audio);
  AddNoise(Audio);
}
void FarWithNoise(TAudio& Audio) {
  FarMicrophone(Audio);
  AddNoise(Audio);
}

struct TAlignCase {
  const char* Name;
  TSound Sound;
  double DelayMilliseconds;
  double Angle;
  void (*Change)(TAudio&);
  // The angle to find: the turn, half a turn more for an inverted reference.
  double Expected;
  // Degrees it may be off: more where the reference is coloured.
  double Tolerance;
  // The least correlation after: less where the colour takes some of the sound away.
  double LeastAfter;
};

// gtest finds this by overload and prints the name instead of the bytes of the struct.
void PrintTo(const TAlignCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TuneAlign : public Tune, public testing::WithParamInterface<TAlignCase> {};

// A second microphone heard the source later (or earlier) and turned, maybe
// coloured, noisy or with its polarity inverted.
TEST_P(TuneAlign, FindsTheLagAndTheAngleOfASecondMicrophone) {
  const TAlignCase& Case = GetParam();
  WriteAudio(Path("in.wav"), Recorded(Case.Sound), kFloatWav);
  RecordReference(Case.Sound, Case.DelayMilliseconds, Case.Angle, Case.Change);
  const auto Result = TunedJson({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav")});
  const double Lag = Case.DelayMilliseconds * kRate / kMillisecondsPerSecond;
  EXPECT_NEAR(std::stod(Result.at("lag_samples")), Lag, 0.5) << Output();
  EXPECT_EQ(std::stod(Result.at("shift_samples")), std::round(std::stod(Result.at("lag_samples")))) << Output();
  EXPECT_LE(AngleDistance(std::stod(Result.at("normalised")) * kFullTurn, Case.Expected, kFullTurn), Case.Tolerance)
      << Output();
  EXPECT_GT(std::stod(Result.at("after")), Case.LeastAfter) << Output();
  EXPECT_EQ(Result.at("status"), "found");
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "ref.wav"}));
}

constexpr double kExact = 1.0, kColoured = 3.0, kClose = 0.99, kCloseColoured = 0.8;

const TAlignCase kAlignCases[] = {
    {"BassAligned", &BassLine, 0.0, 60.0, nullptr, 60.0, kExact, kClose},
    {"BassLaterByAFraction", &BassLine, 0.3, 60.0, nullptr, 60.0, kExact, kClose},
    {"BassEarlier", &BassLine, -1.0, 123.5, nullptr, 123.5, kExact, kClose},
    {"BassLater", &BassLine, 2.5, 250.0, nullptr, 250.0, kExact, kClose},
    {"BassFarEarlier", &BassLine, -7.0, 300.0, nullptr, 300.0, kExact, kClose},
    {"BassFarLater", &BassLine, 15.0, 60.0, nullptr, 60.0, kExact, kClose},
    {"BassThroughAnAmplifier", &BassLine, -2.5, 200.0, &Amplifier, 200.0, kColoured, kCloseColoured},
    {"BassFarMicrophone", &BassLine, 7.0, 45.0, &FarWithNoise, 45.0, kColoured, kCloseColoured},
    {"BassInverted", &BassLine, -15.0, 30.0, &Inverted, 210.0, kExact, kClose},
    {"DrumsAligned", &DrumHits, 0.0, 123.5, nullptr, 123.5, kExact, kClose},
    {"DrumsEarlierByAFraction", &DrumHits, -0.3, 60.0, nullptr, 60.0, kExact, kClose},
    {"DrumsLater", &DrumHits, 1.0, 300.0, nullptr, 300.0, kExact, kClose},
    {"DrumsEarlier", &DrumHits, -2.5, 10.0, &AddNoise, 10.0, kExact, kClose},
    {"DrumsThroughAnAmplifier", &DrumHits, 7.0, 90.0, &Amplifier, 90.0, kColoured, kCloseColoured},
    {"DrumsFarMicrophone", &DrumHits, -15.0, 270.0, &FarMicrophone, 270.0, kColoured, kCloseColoured},
    {"DrumsInverted", &DrumHits, 15.0, 60.0, &InvertedWithNoise, 240.0, kExact, kClose},
};

INSTANTIATE_TEST_SUITE_P(Cases, TuneAlign, testing::ValuesIn(kAlignCases), CaseName);

// The input moved as tune moves it: later by Frames (earlier when negative), the length kept.
TAudio Moved(const TAudio& Audio, int Frames) {
  TAudio Result{Audio.Channels, Audio.SampleRate, std::vector<float>(Audio.Samples.size(), 0.0f)};
  for (int Frame = std::max(0, Frames); Frame < Audio.Frames() && Frame - Frames < Audio.Frames(); ++Frame)
    for (int Channel = 0; Channel < Audio.Channels; ++Channel)
      Result.Samples[static_cast<std::size_t>(Frame * Audio.Channels + Channel)] =
          static_cast<float>(Audio.At(Frame - Frames, Channel));
  return Result;
}

// Either way: what tune writes is what render makes of the input moved by
// the lag printed, with the setting printed.
TEST_F(Tune, RendersTheInputMovedAndTurnedAsRenderDoes) {
  for (const double Delay : {2.5, -7.0}) {
    WriteAudio(Path("in.wav"), Drums(), kFloatWav);
    RecordReference(&DrumHits, Delay, 123.5);
    const auto Result = TunedJson(
        {kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav"), "--render", Path("out.wav")});
    const int Shift = std::stoi(Result.at("shift_samples"));
    EXPECT_EQ(Shift, std::lround(Delay * kRate / kMillisecondsPerSecond)) << Output();
    WriteAudio(Path("moved.wav"), Moved(Drums(), Shift), kFloatWav);
    const std::string Setting = Result.at("setting");
    ASSERT_EQ(Tool({"render", kStereoPlugin, Path("moved.wav"), Path("again.wav"),
                    Result.at("typed") == "true" ? "--set-text" : "--set", Setting})
                  .ExitCode,
              0);
    const TAudio Written = ReadAudio(Path("out.wav"));
    EXPECT_EQ(Written.Frames(), Drums().Frames());
    EXPECT_EQ(Written.Samples, ReadAudio(Path("again.wav")).Samples) << "moved by " << Shift;
  }
}

// Taken as they lie, a pair offset in time gets an angle alone, and a worse one.
TEST_F(Tune, TakesTheTracksAsTheyLieWithNoShift) {
  WriteAudio(Path("in.wav"), Bass(), kFloatWav);
  RecordReference(&BassLine, 1.0, 60.0);
  const auto Shifted = TunedJson({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav")});
  const auto AsTheyLie =
      TunedJson({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav"), "--no-shift"});
  EXPECT_EQ(AsTheyLie.at("shift_samples"), "0");
  EXPECT_LT(std::stod(AsTheyLie.at("after")), std::stod(Shifted.at("after")) - 0.05);
  // Tracks that line up need neither: a track against itself is turned by nothing.
  const double Itself = Tuned({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("in.wav")});
  EXPECT_EQ(Itself, 0.0) << Output();
  EXPECT_NE(Output().find("Phase of Rotaphon: 0\xC2\xB0"), std::string::npos) << Output();
  EXPECT_NE(Output().find("the tracks line up (within half a sample)"), std::string::npos) << Output();
  EXPECT_NE(Output().find("--set-text Phase=0\n"), std::string::npos) << Output();
}

// A lag beyond the window is told as such; a wider window finds it.
TEST_F(Tune, TellsALagBeyondTheWindow) {
  WriteAudio(Path("in.wav"), Drums(), kFloatWav);
  RecordReference(&DrumHits, 30.0, 60.0);
  const std::vector<std::string> Arguments{kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav")};
  EXPECT_EQ(TunedJson(Arguments, kExitNoAnswer).at("status"), "lag_at_edge");
  EXPECT_NE(Output().find("try --max-lag"), std::string::npos) << Output();
  std::vector<std::string> Wider = Arguments;
  Wider.insert(Wider.end(), {"--max-lag", "40"});
  EXPECT_NEAR(std::stod(TunedJson(Wider).at("lag_ms")), 30.0, 0.01) << Output();
}

struct TRefusalCase {
  const char* Name;
  TAudio (*Input)();
  TAudio (*Reference)();
  const char* Status;
  const char* Message;
};

void PrintTo(const TRefusalCase& Case, std::ostream* Out) { *Out << Case.Name; }

TAudio Silence() { return TAudio{2, kRate, std::vector<float>(2 * kFrames, 0.0f)}; }
// A steady tone: every period of it fits as well as the next.
TAudio Tone() {
  return Stereo([](double Time) { return std::pair(0.3 * std::sin(kTwoPi * 220.0 * Time), 0.3 * std::sin(kTwoPi * 220.0 * Time)); });
}
TAudio TurnedDrums() {
  TAudio Audio = Drums();
  Inverted(Audio);
  return Audio;
}

class TuneRefusal : public Tune, public testing::WithParamInterface<TRefusalCase> {};

// Tracks that give no answer: said plainly, a status of its own, nothing written.
TEST_P(TuneRefusal, SaysWhyAndWritesNothing) {
  WriteAudio(Path("in.wav"), GetParam().Input(), kFloatWav);
  WriteAudio(Path("ref.wav"), GetParam().Reference(), kFloatWav);
  const auto Result = TunedJson(
      {kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav"), "--render", Path("out.wav")},
      kExitNoAnswer);
  EXPECT_EQ(Result.at("status"), GetParam().Status);
  EXPECT_EQ(Result.at("value"), "null");
  EXPECT_NE(Result.at("message").find(GetParam().Message), std::string::npos) << Output();
  const auto Said = Output().find("\nvsttool tune: ");
  EXPECT_NE(Said, std::string::npos) << Output();
  EXPECT_LT(Output().find(GetParam().Message, Said), Output().find('\n', Said + 1)) << Output();
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "ref.wav"}));
}

const TRefusalCase kRefusals[] = {
    {"UnrelatedTracks", &Drums, &Bass, "unrelated", "do not seem to be one source"},
    {"SilentReference", &Drums, &Silence, "silent", "ref.wav is silent"},
    {"SilentInput", &Silence, &TurnedDrums, "silent", "in.wav is silent"},
    {"SteadyTone", &Tone, &Tone, "no_clear_lag", "no clear time offset"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TuneRefusal, testing::ValuesIn(kRefusals), CaseName);

// Relative to a full scale of 1.0, so a peak of 0.5 gives about -6.02.
double PeakDecibels(const TAudio& Audio) { return 20.0 * std::log10(Peak(Audio)); }
// A ratio of peak to RMS, which a change of gain alone leaves as it is.
double CrestDecibels(const TAudio& Audio) { return 20.0 * std::log10(Peak(Audio) / Rms(Audio)); }

// Goal holds the options that choose what to minimise. Unit goes into a regular expression, so it
// must be spelled as tune prints it.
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
  // The file written is what render makes of the setting printed, and measures as printed.
  std::vector<std::string> Again{"render", kMonoPlugin, Path("in.wav"), Path("again.wav")};
  std::ranges::copy(PrintedSetting(Output()), std::back_inserter(Again));
  ASSERT_EQ(Tool(Again).ExitCode, 0);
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

// An input already at its lowest peak, a range that misses it and a start
// that does better than the range: the start is kept, and both are said.
TEST_F(Tune, KeepsTheStartingValueNoValueTriedBeats) {
  WriteAudio(Path("wave.wav"), AsymmetricWave(), kFloatWav);
  std::ostringstream Lowest;
  Lowest << "Phase=" << LowestPeakAngle();
  ASSERT_EQ(Tool({"render", kMonoPlugin, Path("wave.wav"), Path("in.wav"), "--set-text", Lowest.str()}).ExitCode, 0);
  const std::vector<std::string> Arguments{kMonoPlugin, Path("in.wav"), "--param", "Phase", "--minimize-peak",
                                           "--set-text", "Phase=10", "--from", "0.1", "--to", "0.4"};
  const auto Result = TunedJson(Arguments);
  EXPECT_EQ(Result.at("status"), "kept");
  EXPECT_EQ(Result.at("value"), "10\xC2\xB0");
  EXPECT_GT(std::stod(Result.at("after")), std::stod(Result.at("before")));
  Tuned(Arguments);
  EXPECT_NE(Output().find("higher than the input's own"), std::string::npos) << Output();
  EXPECT_NE(Output().find("below the one Phase started at: kept at 10\xC2\xB0"), std::string::npos) << Output();
  EXPECT_NE(Output().find("--set-text Phase=10 --set-text Phase=10\n"), std::string::npos) << Output();
}

// Tracks of different lengths: the common part, with a warning.
TEST_F(Tune, ComparesTheCommonPartOfTracksOfDifferentLengths) {
  WriteAudio(Path("in.wav"), Drums(), kFloatWav);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("ref.wav"), "--set-text", "Phase=123.5"}).ExitCode, 0);
  TAudio Reference = ReadAudio(Path("ref.wav"));
  // Halves the interleaved samples from 264600 to 132300, which leaves 66150 whole stereo frames,
  // or 1.5 s. A cut at an odd count would split a frame.
  Reference.Samples.resize(Reference.Samples.size() / 2);
  WriteAudio(Path("ref.wav"), Reference, kFloatWav);
  // Names the parameter by its index, where the other tests use its name.
  const double Value = Tuned({kStereoPlugin, Path("in.wav"), "--param", "0", "--align-to", Path("ref.wav")});
  EXPECT_LE(AngleDistance(Value * kFullTurn, kKnownAngle, kFullTurn), 0.5) << Output();
  EXPECT_NE(Output().find("warning: "), std::string::npos) << Output();
  EXPECT_NE(Output().find("only the first"), std::string::npos) << Output();
}

// Within a range, and on a loudest excerpt.
TEST_F(Tune, SearchesOnlyTheRangeAndExcerptAskedFor) {
  WriteAudio(Path("in.wav"), Drums(), kFloatWav);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("ref.wav"), "--set-text", "Phase=123.5"}).ExitCode, 0);
  // The true value, about 0.343, lies outside 0.5 to 0.75, so a search that strayed from its range
  // would be drawn out of it and fail here.
  const double Value = Tuned({kStereoPlugin, Path("in.wav"), "--param", "Phase", "--align-to", Path("ref.wav"),
                              "--from", "0.5", "--to", "0.75", "--excerpt", "1"});
  EXPECT_GE(Value, 0.5);
  EXPECT_LE(Value, 0.75);
  EXPECT_NE(Output().find("the loudest 1.0 s"), std::string::npos) << Output();
  // This range does hold the true value, so one second of the track has to be enough to find it.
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
  WriteAudio(Path("ref44.wav"), TAudio{2, 44100, Short.Samples}, kFloatWav);
  WriteAudio(Path("three.wav"), TAudio{3, kRate, std::vector<float>(300)}, kFloatWav);
  ExpectRefusal({"tune"});
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "ref44.wav", "three.wav"}));
}

const TToolFailure kFailures[] = {
    {"NoParameter", {kStereoPlugin, "@in.wav", "--minimize-peak"}, 2, "--param NAME"},
    {"NoGoal", {kStereoPlugin, "@in.wav", "--param", "Phase"}, 2, "give one of"},
    {"TwoGoals", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--minimize-crest"}, 2, "give one of"},
    {"TruePeakOfAnAlignment", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@in.wav", "--true-peak"}, 2, "--true-peak goes with"},
    {"UnknownParameter", {kStereoPlugin, "@in.wav", "--param", "Colour", "--minimize-peak"}, 2, "no parameter named 'Colour'"},
    {"ReferenceAtAnotherRate", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@ref44.wav"}, 2, "44100 Hz"},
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
    {"LagWithoutAReference", {kStereoPlugin, "@in.wav", "--param", "Phase", "--minimize-peak", "--max-lag", "5"}, 2, "--max-lag goes with --align-to"},
    {"LagAndNoShift", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@in.wav", "--max-lag", "5", "--no-shift"}, 2, "not both"},
    {"NegativeLag", {kStereoPlugin, "@in.wav", "--param", "Phase", "--align-to", "@in.wav", "--max-lag", "-1"}, 2, "--max-lag needs"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TuneFailure, testing::ValuesIn(kFailures), CaseName);

}  // namespace
