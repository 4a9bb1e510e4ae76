// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/Tuning.h"

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include "tools/vsttool/Progress.h"
#include "tools/vsttool/TuneEvaluator.h"
#include "tools/vsttool/TuneGrid.h"
#include "tools/vsttool/TuneSearch.h"

namespace {

// The goal's measure of Audio; Reference for TuneGoal::AlignTo.
GoalReading Measure(const TuneJob& Job, const AudioStretch& Audio, const std::optional<AudioStretch>& Reference,
                    int SampleRate) {
  // Reference is dereferenced unchecked: Tune fills it whenever the goal is AlignTo.
  if (Job.Goal == TuneGoal::AlignTo) {
    const Agreement Match = Compare(Audio, *Reference);
    return {Match.DifferenceEnergy(), Match.Correlation(), Match.SumEnergy(), Match.ReferenceEnergy};
  }
  const double Peak = Job.TruePeak ? TruePeak(Audio, SampleRate) : SamplePeak(Audio);
  // A level of 1 turns the ratio into the plain peak. For the crest factor, a peak of 0.8 over an
  // RMS of 0.2 gives 4, shown as about 12.04 dB.
  const double Level = Job.Goal == TuneGoal::LowestCrest ? Rms(Audio) : 1.0;
  // Silence has no RMS to divide by; it scores 0 and is shown as minus infinity.
  const double Ratio = Level > 0.0 ? Peak / Level : 0.0;
  return {Ratio, AmplitudeDecibels(Ratio), 0.0, 0.0};
}

std::optional<AudioClip> ReadReference(const TuneJob& Job, const AudioClip& Input, std::vector<std::string>& Warnings) {
  if (Job.Goal != TuneGoal::AlignTo) return std::nullopt;
  AudioClip Reference = ReadAudioClip(Job.Reference);
  // Compare pairs frames by index, which means the same moment only at equal rates. Differing
  // lengths merely warn, because Tune keeps to the frames both files have.
  if (Reference.SampleRate != Input.SampleRate)
    throw std::invalid_argument(Job.Input + " runs at " + std::to_string(Input.SampleRate) + " Hz and " +
                                Job.Reference + " at " + std::to_string(Reference.SampleRate) +
                                " Hz: convert one to the other's rate");
  if (Reference.Frames() != Input.Frames())
    Warnings.push_back(Job.Input + " has " + std::to_string(Input.Frames()) + " frames and " + Job.Reference + " " +
                       std::to_string(Reference.Frames()) + ": only the first " +
                       std::to_string(std::min(Input.Frames(), Reference.Frames())) + " are compared");
  return Reference;
}

}  // namespace

TuneOutcome Tune(const TuneJob& Job, std::ostream& Progress) {
  TuneOutcome Outcome{};
  const AudioClip Input = ReadAudioClip(Job.Input);
  if (Input.Frames() == 0) throw std::invalid_argument(Job.Input + " holds no audio");
  const std::optional<AudioClip> Reference = ReadReference(Job, Input, Outcome.Warnings);

  const int64_t Available = Reference ? std::min(Input.Frames(), Reference->Frames()) : Input.Frames();
  // At 48 kHz, 30 seconds ask for 1440000 frames. Zero or less takes everything available.
  const int64_t Asked = static_cast<int64_t>(std::llround(Job.ExcerptSeconds * Input.SampleRate));
  Outcome.ExcerptFrames = Asked > 0 ? std::min(Available, Asked) : Available;
  // Searching only the shared frames keeps the excerpt inside the reference too.
  Outcome.ExcerptFirst = LoudestStretch(Input.Stretch(0, Available), Outcome.ExcerptFrames);
  // Compared with the input's own length, so a shorter reference makes this false even when all
  // shared frames are used.
  Outcome.WholeFile = Outcome.ExcerptFrames == Input.Frames();
  Outcome.SampleRate = Input.SampleRate;

  TuneEvaluator Evaluator(Job.Plugin, Job.Settings, Input, Job.Parameter, Outcome.ExcerptFirst, Outcome.ExcerptFrames);
  std::optional<AudioStretch> Target;
  if (Reference) {
    // Checked only now because the output channel count comes from the routing of the plug-in. A
    // single channel is accepted since Compare pairs it with every output channel.
    if (Reference->Channels != 1 && Reference->Channels != Evaluator.OutputChannels())
      throw std::invalid_argument(Job.Reference + " has " + std::to_string(Reference->Channels) +
                                  " channels and the plug-in's output " + std::to_string(Evaluator.OutputChannels()) +
                                  ": give it one with as many or one channel");
    // Starts at the same frame as the evaluator's measured stretch, so equal indices line up.
    Target = Reference->Stretch(Outcome.ExcerptFirst, Outcome.ExcerptFrames);
  }

  HostedPlugin& Plugin = Evaluator.Plugin();
  const TuneGrid Grid = GridFor(Plugin.ParameterProperties(Evaluator.Parameter()));
  // Rounding inward keeps each tried value within the asked range. With 10 steps, 0.42 to 0.48
  // becomes first step 5 and last step 4, which is the empty range rejected below.
  const SearchRange Range{Grid.StepAtOrAbove(Job.From), Grid.StepAtOrBelow(Job.To), Grid.CoarseStride};
  Outcome.ParameterName = Plugin.ParameterName(Evaluator.Parameter());
  if (Range.First > Range.Last)
    throw std::invalid_argument("no step of " + Outcome.ParameterName + " lies between --from and --to");

  // The search returns just a score, so the full readings are kept here for the outcome.
  std::map<int64_t, GoalReading> Readings;
  ProgressBar Bar(Progress, "tune", ExpectedEvaluations(Range));
  const SearchResult Found = FindLowest(Range, [&](int64_t Step) {
    // Measured at once, because the next Render reuses the buffer behind this stretch.
    const GoalReading Reading = Measure(Job, Evaluator.Render(Grid.Value(Step)), Target, Input.SampleRate);
    Readings.emplace(Step, Reading);
    Bar.Update(static_cast<int64_t>(Readings.size()));
    return Reading.Score;
  });

  Outcome.PluginName = Plugin.Name();
  Outcome.Value = Grid.Value(Found.Best);
  Outcome.ValueText = Evaluator.TextAt(Outcome.Value);
  Outcome.Evaluations = Found.Evaluations;
  // Measured on the input itself, not on a render, so it shows what the plug-in as a whole
  // changes.
  Outcome.Before = Measure(Job, Evaluator.Unprocessed(), Target, Input.SampleRate);
  // The best step was scored during the search, so its reading exists and needs no further render.
  Outcome.After = Readings.at(Found.Best);
  return Outcome;
}
