// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/Tuning.h"

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/Progress.h"
#include "tools/vsttool/RenderLine.h"
#include "tools/vsttool/TuneAngles.h"
#include "tools/vsttool/TuneEvaluator.h"
#include "tools/vsttool/TuneGrid.h"
#include "tools/vsttool/TuneSearch.h"

namespace {

// The goal's measure of Audio; Reference for TuneGoal::AlignTo.
GoalReading Measure(const TuneJob& Job, const AudioStretch& Audio, const std::optional<AudioStretch>& Reference,
                    int SampleRate) {
  // Reference must hold a value for this goal, as it is dereferenced unchecked. The search lowers
  // Score, here the energy of the difference, while Shown is the correlation people read.
  if (Job.Goal == TuneGoal::AlignTo) {
    const Agreement Match = Compare(Audio, *Reference);
    return {Match.DifferenceEnergy(), Match.Correlation(), Match.SumEnergy(), Match.ReferenceEnergy};
  }
  const double Peak = Job.TruePeak ? TruePeak(Audio, SampleRate) : SamplePeak(Audio);
  // A level of 1 leaves the peak itself as the ratio. For the crest, a peak of 0.5 over an RMS of
  // 0.25 gives 2, about 6.02 dB.
  const double Level = Job.Goal == TuneGoal::LowestCrest ? Rms(Audio) : 1.0;
  // Silence has an RMS of 0 and gets the ratio 0 instead of a division by zero.
  const double Ratio = Level > 0.0 ? Peak / Level : 0.0;
  return {Ratio, AmplitudeDecibels(Ratio), 0.0, 0.0};
}

std::optional<AudioClip> ReadReference(const TuneJob& Job, const AudioClip& Input, std::vector<std::string>& Warnings) {
  if (Job.Goal != TuneGoal::AlignTo) return std::nullopt;
  AudioClip Reference = ReadAudioClip(Job.Reference);
  // Lags and excerpts are counted in frames, which mean the same time in both files only at one
  // rate.
  if (Reference.SampleRate != Input.SampleRate)
    throw std::invalid_argument(Job.Input + " runs at " + std::to_string(Input.SampleRate) + " Hz and " +
                                Job.Reference + " at " + std::to_string(Reference.SampleRate) +
                                " Hz: convert one to the other's rate");
  // Different lengths only warn, since Tune limits the excerpt to the frames both files have.
  if (Reference.Frames() != Input.Frames())
    Warnings.push_back(Job.Input + " has " + std::to_string(Input.Frames()) + " frames and " + Job.Reference + " " +
                       std::to_string(Reference.Frames()) + ": only the first " +
                       std::to_string(std::min(Input.Frames(), Reference.Frames())) + " are compared");
  return Reference;
}

constexpr double kMillisecondsPerSecond = 1000.0;
// Splits the normalised range, so that TextTakenBack can start from the end farther from the
// value.
constexpr float kMiddle = 0.5f;
// The estimate looks this many times as far as the window: a lag beyond it
// is told as such, not taken for a lag a period of the sound nearer.
constexpr int64_t kLookBeyond = 2;

std::string CorrelationText(double Correlation) { return FixedText(Correlation, 2); }

// "the reference 88.3 samples (2.00 ms) later than the input"
std::string ReferencePlace(double Lag, int SampleRate) {
  return "the reference " + LagText(Lag, SampleRate) + (Lag < 0.0 ? " earlier" : " later") + " than the input";
}

// Why the estimate gives no lag to trust, or nothing: silence, tracks that
// are not one source, two lags fitting nearly as well (a steady sound fits
// at every lag), or a best lag beyond the window.
std::pair<TuneVerdict, std::string> Judge(const TuneJob& Job, const Agreement& Energies, const TuneAlignment& Alignment,
                                          int SampleRate) {
  const LagEstimate& Estimate = Alignment.Estimate;
  const std::string Window = "within " + NumberText(Job.MaxLagMilliseconds) + " ms either way";
  // Tested first: silence correlates 0 and would otherwise be reported as unrelated tracks.
  if (Energies.TrackEnergy == 0.0 || Energies.ReferenceEnergy == 0.0)
    return {TuneVerdict::Silent, (Energies.TrackEnergy == 0.0 ? Job.Input : Job.Reference) +
                                     " is silent where the tracks are compared: there is nothing to line up"};
  if (Estimate.Best.Correlation < kLeastCorrelation)
    return {TuneVerdict::Unrelated,
            Job.Input + " and " + Job.Reference + " do not seem to be one source: " +
                (Alignment.MaxLag > 0 ? Window : std::string("as they lie")) + " they correlate " +
                CorrelationText(Estimate.Best.Correlation) + " at best, whatever the angle (less than " +
                CorrelationText(kLeastCorrelation) + ")"};
  // Only one lag was tried, so there is neither a rival nor a window edge to judge.
  if (Alignment.MaxLag == 0) return {TuneVerdict::Found, {}};
  // A best of 0.95 against a runner of 0.94 fails, as 1.02 times 0.94 is 0.9588.
  if (!Estimate.Clear())
    return {TuneVerdict::NoClearLag,
            "no clear time offset: with " + ReferencePlace(Estimate.Best.Lag, SampleRate) + " the tracks correlate " +
                CorrelationText(Estimate.Best.Correlation) + ", and nearly as well (" +
                CorrelationText(Estimate.Runner.Correlation) + ") with it " +
                LagText(Estimate.Runner.Lag, SampleRate) + (Estimate.Runner.Lag < 0.0 ? " earlier" : " later") +
                "; try another --excerpt, or --no-shift for tracks known to line up in time"};
  // At 44100 Hz a 10 ms window is 441 samples and the estimate looks as far as 882, so a best lag
  // of 600 is found and refused here.
  if (Estimate.AtEdge || std::abs(Estimate.WholeLag) > Alignment.MaxLag) {
    const double Milliseconds = std::abs(Estimate.Best.Lag) * kMillisecondsPerSecond / SampleRate;
    // The suggested window is twice the lag found, rounded up: 600 samples at 44100 Hz are 13.6
    // ms, which suggests 28.
    return {TuneVerdict::LagAtEdge,
            "the best match lies beyond the " + NumberText(Job.MaxLagMilliseconds) + " ms searched either way, with " +
                ReferencePlace(Estimate.Best.Lag, SampleRate) + (Estimate.AtEdge ? " or more" : "") +
                ": try --max-lag " + NumberText(std::ceil(Milliseconds * kLookBeyond))};
  }
  return {TuneVerdict::Found, {}};
}

// The offset between the input and the reference, and whether to trust it;
// once trusted, the evaluator renders the input moved by it.
void Align(const TuneJob& Job, TuneEvaluator& Evaluator, const AudioStretch& Target, TuneOutcome& Outcome) {
  const AudioStretch Track = Evaluator.Unprocessed();
  const auto MaxLag =
      static_cast<int64_t>(std::llround(Job.MaxLagMilliseconds * Outcome.SampleRate / kMillisecondsPerSecond));
  // Shift stays 0 and Moved empty until the estimate is trusted. The estimate is stored before it
  // is judged, so a refused outcome still carries its lag for the JSON.
  TuneAlignment& Alignment =
      Outcome.Alignment.emplace(TuneAlignment{EstimateLag(Track, Target, kLookBeyond * MaxLag), MaxLag, 0, {}});
  std::tie(Outcome.Verdict, Outcome.Refusal) = Judge(Job, Compare(Track, Target), Alignment, Outcome.SampleRate);
  if (Outcome.Verdict != TuneVerdict::Found) return;
  // The whole-sample lag is used, not the refined one, as the input moves by whole frames.
  Alignment.Shift = Alignment.Estimate.WholeLag;
  Evaluator.Move(Alignment.Shift);
  // Unprocessed is asked for again after Move, so this reads the moved input before the plug-in
  // turns it. It tells what the shift alone gains.
  Alignment.Moved = Measure(Job, Evaluator.Unprocessed(), Target, Outcome.SampleRate);
}

// The text the plug-in shows for Value when typing it gives back exactly Value.
std::optional<std::string> TextTakenBack(HostedPlugin& Plugin, int32_t Index, float Value) {
  Plugin.SetParameter(Index, Value);
  std::string Shown = Plugin.ParameterDisplay(Index);
  // A text of spaces alone ends up empty: both searches then find nothing, and npos + 1 wraps to
  // 0.
  Shown.erase(0, Shown.find_first_not_of(' '));
  Shown.erase(Shown.find_last_not_of(' ') + 1);
  // Typed from elsewhere, so that a text the plug-in ignores cannot pass.
  Plugin.SetParameter(Index, Value < kMiddle ? 1.0f : 0.0f);
  bool Exact = false;
  // A text the plug-in cannot take raises std::invalid_argument, which only means it is not exact;
  // other exceptions pass through.
  try {
    const ParameterSetting Typed{std::to_string(Index), Shown, true};
    Plugin.ApplySettings({&Typed, 1});
    // Compared without tolerance on purpose: a rounded display may land on a neighbouring value,
    // and the setting has to reproduce the tuned one.
    Exact = !Shown.empty() && Plugin.Parameter(Index) == Value;
  } catch (const std::invalid_argument&) {
  }
  // Typing may have left the parameter anywhere, so Value is set again whatever the result.
  Plugin.SetParameter(Index, Value);
  return Exact ? std::optional(Shown) : std::nullopt;
}

}  // namespace

// Gives the size alone, without sign; callers add "earlier" or "later". At 44100 Hz, 88 reads "88
// samples (2.00 ms)", 88.3 keeps one decimal, and 1 takes the singular.
std::string LagText(double Frames, int SampleRate) {
  const double Magnitude = std::abs(Frames);
  const bool Whole = Magnitude == std::round(Magnitude);
  return FixedText(Magnitude, Whole ? 0 : 1) + (Magnitude == 1.0 ? " sample (" : " samples (") +
         FixedText(Magnitude * kMillisecondsPerSecond / SampleRate, 2) + " ms)";
}

// Picks the excerpt, lines the tracks up, searches the grid and then words the result as a
// setting. The order matters, as the search has to render the input already moved. Requests that
// cannot be carried out throw std::invalid_argument, while tracks that do not fit come back as a
// verdict with a refusal text.
TuneOutcome Tune(const TuneJob& Job, std::ostream& Progress) {
  TuneOutcome Outcome{};
  const AudioClip Input = ReadAudioClip(Job.Input);
  if (Input.Frames() == 0) throw std::invalid_argument(Job.Input + " holds no audio");
  const std::optional<AudioClip> Reference = ReadReference(Job, Input, Outcome.Warnings);

  const int64_t Available = Reference ? std::min(Input.Frames(), Reference->Frames()) : Input.Frames();
  // An excerpt of 0 seconds asks for everything available.
  const int64_t Asked = static_cast<int64_t>(std::llround(Job.ExcerptSeconds * Input.SampleRate));
  Outcome.ExcerptFrames = Asked > 0 ? std::min(Available, Asked) : Available;
  // Searched only within the frames both files have, so the excerpt never runs past the end of a
  // shorter reference.
  Outcome.ExcerptFirst = LoudestStretch(Input.Stretch(0, Available), Outcome.ExcerptFrames);
  // Compared with the input's full length: an input of 100 frames against a reference of 80 does
  // not count as the whole file.
  Outcome.WholeFile = Outcome.ExcerptFrames == Input.Frames();
  Outcome.SampleRate = Input.SampleRate;

  TuneEvaluator Evaluator(Job.Plugin, Job.Settings, Input, Job.Parameter, Outcome.ExcerptFirst, Outcome.ExcerptFrames);
  std::optional<AudioStretch> Target;
  if (Reference) {
    if (Reference->Channels != 1 && Reference->Channels != Evaluator.OutputChannels())
      throw std::invalid_argument(Job.Reference + " has " + std::to_string(Reference->Channels) +
                                  " channels and the plug-in's output " + std::to_string(Evaluator.OutputChannels()) +
                                  ": give it one with as many or one channel");
    Target = Reference->Stretch(Outcome.ExcerptFirst, Outcome.ExcerptFrames);
  }

  HostedPlugin& Plugin = Evaluator.Plugin();
  const int32_t Parameter = Evaluator.Parameter();
  // Read before the calls below that show or render other values, so it is the value the parameter
  // started at.
  const float Start = Plugin.Parameter(Parameter);
  const TuneGrid Grid = GridFor(Plugin.ParameterProperties(Parameter));
  // Both ends round inwards: with 10 steps, 0.25 to 0.5 becomes steps 3 to 5.
  const SearchRange Range{Grid.StepAtOrAbove(Job.From), Grid.StepAtOrBelow(Job.To), Grid.CoarseStride};
  Outcome.PluginName = Plugin.Name();
  Outcome.ParameterName = Plugin.ParameterName(Parameter);
  // Bounds between two steps cross over: with 10 steps, 0.41 to 0.44 gives 5 and 4. FindLowest
  // clamps its seeds to the range and needs it in order.
  if (Range.First > Range.Last)
    throw std::invalid_argument("no step of " + Outcome.ParameterName + " lies between --from and --to");
  // Taken before Align moves the input, so it describes the files as they were given.
  Outcome.Before = Measure(Job, Evaluator.Unprocessed(), Target, Input.SampleRate);

  const std::optional<AngleSteps> Angles =
      AngleSteps::Read(Range, [&](int64_t Step) { return Evaluator.TextAt(Grid.Value(Step)); });
  std::vector<int64_t> Seeds;
  if (Target) {
    Align(Job, Evaluator, *Target, Outcome);
    if (Outcome.Verdict != TuneVerdict::Found) return Outcome;
    // Steps whose text shows the estimated angle let the search skip the coarse scan; without them
    // Seeds stays empty and the scan runs.
    if (Angles) Seeds = Angles->StepsShowing(Outcome.Alignment->Estimate.AngleDegrees);
  }

  // Keyed by value, not step, because the starting value may lie off the grid. References into a
  // std::map outlast later insertions, so Evaluate can return them.
  std::map<float, GoalReading> Readings;
  ProgressBar Bar(Progress, "tune", ExpectedEvaluations(Range, Seeds.size()));
  const auto Evaluate = [&](float Value) -> const GoalReading& {
    if (const auto Known = Readings.find(Value); Known != Readings.end()) return Known->second;
    const GoalReading& Reading =
        Readings.emplace(Value, Measure(Job, Evaluator.Render(Value), Target, Input.SampleRate)).first->second;
    Bar.Update(static_cast<int64_t>(Readings.size()));
    return Reading;
  };
  int64_t Best = FindLowest(Range, [&](int64_t Step) { return Evaluate(Grid.Value(Step)).Score; }, Seeds).Best;
  // A full turn is no turn: the lower end says so plainly.
  if (Angles && Angles->EndsMeet() && Best == Range.Last) Best = Range.First;
  Outcome.Value = Grid.Value(Best);
  // Usually a lookup, but it renders when the full turn was replaced by a lower end the search had
  // not scored.
  Outcome.After = Evaluate(Outcome.Value);
  // The start is tried only for the peak goals and wins only when strictly lower, so a tie keeps
  // the grid's value.
  if (Job.Goal != TuneGoal::AlignTo && Evaluate(Start).Score < Outcome.After.Score) {
    Outcome.Value = Start;
    Outcome.After = Evaluate(Start);
    Outcome.KeptStart = true;
  }
  // Counts distinct values, the start included where it was tried.
  Outcome.Evaluations = static_cast<int>(Readings.size());
  Outcome.ValueText = Evaluator.TextAt(Outcome.Value);
  const std::optional<std::string> Typed = TextTakenBack(Plugin, Parameter, Outcome.Value);
  // Prefers the text the plug-in shows, falling back to the normalised number when typing that
  // text does not give the value back.
  Outcome.Setting = {Job.Parameter, Typed.value_or(ExactText(Outcome.Value)), Typed.has_value()};
  // The estimate allowed for the best possible phase rotation, which the plug-in may not reach, so
  // the result is checked again. Value and After stay filled although the verdict is a refusal.
  if (Target && Outcome.After.Shown < kLeastCorrelation) {
    Outcome.Verdict = TuneVerdict::Unrelated;
    Outcome.Refusal = Job.Input + " and " + Job.Reference + " do not seem to be one source: at the best value of " +
                      Outcome.ParameterName + " they correlate " + CorrelationText(Outcome.After.Shown) +
                      " (less than " + CorrelationText(kLeastCorrelation) + ")";
  }
  return Outcome;
}
