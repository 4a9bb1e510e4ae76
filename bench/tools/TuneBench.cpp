// SPDX-License-Identifier: GPL-3.0-or-later
// What vsttool tune costs on a three-minute stereo file at 44.1 kHz through
// the stereo build: one evaluation (a render of the default excerpt, the
// plug-in kept loaded), the estimate of the time offset, and a whole search
// for each kind of goal, with the evaluations it needs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <sstream>

#include "tools/vsttool/FileRender.h"
#include "tools/vsttool/SoundFile.h"
#include "tools/vsttool/TuneEvaluator.h"
#include "tools/vsttool/TuneLag.h"
#include "tools/vsttool/Tuning.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 180;
constexpr int kChannels = 2;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The second microphone's distance: 2 ms later.
constexpr int64_t kMicrophoneLag = 88;
constexpr double kMaxLagMilliseconds = 20.0;

// A kick on every beat over a plucked bass line, the two channels mixed apart.
std::vector<float> Song() {
  constexpr double kBeat = 0.5, kNote = 0.75, kFundamental = 55.0;
  std::vector<float> Samples(static_cast<std::size_t>(kRate) * kSeconds * kChannels);
  for (std::size_t Frame = 0; Frame < Samples.size() / kChannels; ++Frame) {
    const double Time = static_cast<double>(Frame) / kRate;
    // Seconds since the last kick and the last bass note: at 1.3 s, Hit is 0.3 and Pluck is 0.55.
    const double Hit = std::fmod(Time, kBeat), Pluck = std::fmod(Time, kNote);
    // The phase is the integral of a falling pitch, 45 + 110 * exp(-30 * Hit) Hz, so each kick
    // drops from 155 Hz towards 45 Hz.
    const double Kick = 0.45 * std::exp(-Hit * 18) * std::sin(kTwoPi * (45 * Hit + 110.0 / 30 * (1 - std::exp(-30 * Hit))));
    // The tone runs on Time, so only the envelope restarts with each note. Bass stays within 0.3 *
    // 1.5 = 0.45, which with the kick's 0.45 keeps the sum below full scale.
    const double Bass = 0.3 * std::exp(-Pluck * 3) * (std::sin(kTwoPi * kFundamental * Time) + 0.5 * std::sin(2 * kTwoPi * kFundamental * Time));
    Samples[kChannels * Frame] = static_cast<float>(Kick + Bass);
    Samples[kChannels * Frame + 1] = static_cast<float>(Kick - 0.5 * Bass);
  }
  return Samples;
}

// The song and a second "microphone" of it turned by 123.5 degrees, and one
// also 2 ms later, in a scratch folder.
class SongFiles {
 public:
  SongFiles() : FFolder(std::filesystem::temp_directory_path() / ("tune-bench-" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(FFolder);
    const std::vector<float> Samples = Song();
    SoundFile File = SoundFile::OpenWrite(Input(), Input(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, kChannels, kRate);
    File.Write(Samples, static_cast<int64_t>(Samples.size() / kChannels));
    File.Close();
    FileRenderJob Turned;
    Turned.Plugin = QOR_STEREO_PLUGIN;
    Turned.Input = Input();
    Turned.Output = Reference();
    Turned.Settings = {{"Phase", "123.5", true}};
    std::ostringstream Quiet;
    RenderFile(Turned, nullptr, Quiet);
    Turned.Output = LaterReference();
    Turned.InputShift = kMicrophoneLag;
    RenderFile(Turned, nullptr, Quiet);
  }
  ~SongFiles() {
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
  }

  std::string Input() const { return (FFolder / "song.wav").string(); }
  std::string Reference() const { return (FFolder / "microphone.wav").string(); }
  std::string LaterReference() const { return (FFolder / "later-microphone.wav").string(); }

 private:
  std::filesystem::path FFolder;
};

const SongFiles& Files() {
  static const SongFiles Made;
  return Made;
}

void BM_TuneEvaluation(benchmark::State& State) {
  const AudioClip Input = ReadAudioClip(Files().Input());
  const auto Excerpt = static_cast<int64_t>(kDefaultExcerptSeconds * kRate);
  TuneEvaluator Evaluator(QOR_STEREO_PLUGIN, {}, Input, "Phase", Input.Frames() / 2, Excerpt);
  float Value = 0.0f;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Evaluator.Render(Value).Samples);
    // Goes 0, 0.75, 0.25, 0.75 and so on, so no two renders in a row use the same setting.
    Value = Value < 0.5f ? 0.75f : 0.25f;
  }
  State.counters["excerpt_seconds"] = kDefaultExcerptSeconds;
  State.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(Excerpt), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TuneEvaluation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lag estimate alone, on the default excerpt or the whole file, over the lags tune looks at.
void BM_TuneLagEstimate(benchmark::State& State) {
  const AudioClip Input = ReadAudioClip(Files().Input()), Reference = ReadAudioClip(Files().LaterReference());
  const int64_t Frames = State.range(0) > 0 ? State.range(0) * kRate : Input.Frames();
  const auto MaxLag = static_cast<int64_t>(2.0 * kMaxLagMilliseconds * kRate / 1000.0);
  for (auto _ : State)
    benchmark::DoNotOptimize(EstimateLag(Input.Stretch(0, Frames), Reference.Stretch(0, Frames), MaxLag).Best.Lag);
  State.counters["seconds_estimated"] = static_cast<double>(Frames) / kRate;
}
BENCHMARK(BM_TuneLagEstimate)->Arg(static_cast<int64_t>(kDefaultExcerptSeconds))->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TuneCase {
  TuneGoal Goal;
  bool TruePeak;
  // The reference 2 ms later than the input.
  bool Later;
  // 0: the whole file.
  double ExcerptSeconds;
};

void BM_TuneThreeMinuteFile(benchmark::State& State, TuneCase Case) {
  TuneJob Job;
  Job.Plugin = QOR_STEREO_PLUGIN;
  Job.Input = Files().Input();
  Job.Reference = Case.Later ? Files().LaterReference() : Files().Reference();
  Job.Parameter = "Phase";
  Job.Goal = Case.Goal;
  Job.TruePeak = Case.TruePeak;
  Job.ExcerptSeconds = Case.ExcerptSeconds;
  std::ostringstream Quiet;
  int Evaluations = 0;
  for (auto _ : State) Evaluations = Tune(Job, Quiet).Evaluations;
  State.counters["evaluations"] = Evaluations;
  State.counters["seconds_per_evaluation"] =
      benchmark::Counter(Evaluations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
constexpr double kWholeFile = 0.0;
BENCHMARK_CAPTURE(BM_TuneThreeMinuteFile, AlignTo, {TuneGoal::AlignTo, false, false, kDefaultExcerptSeconds})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_TuneThreeMinuteFile, AlignToLater, {TuneGoal::AlignTo, false, true, kDefaultExcerptSeconds})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_TuneThreeMinuteFile, AlignToLaterWholeFile, {TuneGoal::AlignTo, false, true, kWholeFile})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_TuneThreeMinuteFile, LowestPeak, {TuneGoal::LowestPeak, false, false, kDefaultExcerptSeconds})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_TuneThreeMinuteFile, LowestTruePeak, {TuneGoal::LowestPeak, true, false, kDefaultExcerptSeconds})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
