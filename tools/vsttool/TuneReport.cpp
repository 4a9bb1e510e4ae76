// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneReport.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/RenderLine.h"
#include "tools/vsttool/TuneObjectives.h"

namespace {

// Turns a TuneOutcome into output, either lines of text for a reader or one JSON object for a
// program. The text goes from the value found through the time offset, the searched excerpt and
// the goal's readings to a render command, and takes for granted that a value was found. The JSON
// serves every verdict and writes null for what a refused outcome does not hold. Both take their
// readings as measured; only ratios, units and wording are worked out here.
constexpr int kCorrelationDecimals = 4, kDecibelDecimals = 2, kSecondsDecimals = 1, kStartDecimals = 2;
constexpr double kMillisecondsPerSecond = 1000.0;
// What the render line calls the input once moved.
constexpr const char* kMovedName = "MOVED.wav";

std::string RenderCommandLine(const TuneJob& Job, const TuneOutcome& Outcome, const std::string& Input,
                              const std::string& Output) {
  std::vector<ParameterSetting> Settings = Job.Settings;
  Settings.push_back(Outcome.Setting);
  // The leading :: picks the function of the same name outside this unnamed namespace, which takes
  // the plug-in and the settings instead of a job.
  return ::RenderCommandLine(Job.Plugin, Input, Output, Settings);
}

// 0 stands both for no alignment and for tracks that already line up, so callers treat the two
// alike: nothing to move.
int64_t Shift(const TuneOutcome& Outcome) { return Outcome.Alignment ? Outcome.Alignment->Shift : 0; }

// "88 samples (2.00 ms) later"
std::string MovedText(int64_t Frames, int SampleRate) {
  // LagText drops the sign, so the direction has to come from the word: -88 gives "earlier".
  return LagText(static_cast<double>(Frames), SampleRate) + (Frames < 0 ? " earlier" : " later");
}

void PrintTime(std::ostream& Out, const TuneAlignment& Alignment, int SampleRate) {
  // With a window of 0 no offset was searched, so there is none to report.
  if (Alignment.MaxLag == 0) return;
  // Shift is a whole number of samples and the refined lag lies at most half a sample from it,
  // hence the wording.
  if (Alignment.Shift == 0) {
    Out << "In time: the tracks line up (within half a sample)\n";
    return;
  }
  // The refined lag is printed beside the whole shift: a lag of 88.3 samples goes with an input
  // moved by 88.
  const double Lag = Alignment.Estimate.Best.Lag;
  Out << "In time: the reference is " << LagText(Lag, SampleRate) << (Lag < 0.0 ? " earlier" : " later")
      << " than the input; searched with the input moved " << MovedText(Alignment.Shift, SampleRate) << '\n';
}

// Unit follows the number directly, so a unit brings its own leading space, as " dB" does.
std::string BeforeAfter(double Before, double After, int Decimals, const char* Unit) {
  return FixedText(Before, Decimals) + Unit + " before, " + FixedText(After, Decimals) + Unit + " after";
}

void PrintAgreement(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome) {
  const GoalReading &Before = Outcome.Before, &After = Outcome.After;
  // For this goal Shown is the correlation and Score the energy of the difference, which is why
  // the two lines below treat them differently.
  Out << "Correlation with " << Job.Reference << ": " << BeforeAfter(Before.Shown, After.Shown, kCorrelationDecimals, "");
  if (Shift(Outcome) != 0) Out << " (" << FixedText(Outcome.Alignment->Moved.Shown, kCorrelationDecimals) << " moved, not turned)";
  // A sum with twice the energy reads as about 3.01 dB. The difference is divided by the
  // reference's energy, so -20 dB means a hundredth of it is left.
  Out << "; the sum changes by " << FixedText(EnergyDecibels(After.SumEnergy / Before.SumEnergy), kDecibelDecimals)
      << " dB\n"
      << "Difference from it, against its level: "
      << BeforeAfter(EnergyDecibels(Before.Score / Before.ReferenceEnergy),
                     EnergyDecibels(After.Score / After.ReferenceEnergy), kDecibelDecimals, " dB")
      << '\n';
}

const char* PeakName(const TuneJob& Job) {
  if (Job.Goal == TuneGoal::LowestPeak) return Job.TruePeak ? "true peak" : "sample peak";
  return Job.TruePeak ? "crest factor (true peak)" : "crest factor";
}

void PrintPeak(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome) {
  // A crest factor is a ratio of peak to level, so its unit has no full-scale reference.
  const char* Unit = Job.Goal == TuneGoal::LowestCrest ? " dB" : Job.TruePeak ? " dBTP" : " dBFS";
  std::string Name = PeakName(Job);
  // Works because each name PeakName returns begins with a lower-case ASCII letter.
  Name.front() = static_cast<char>(Name.front() - 'a' + 'A');
  Out << Name << ": " << BeforeAfter(Outcome.Before.Shown, Outcome.After.Shown, kDecibelDecimals, Unit);
  // Even the best value can score above the unprocessed input, as the plug-in itself may raise the
  // peak.
  if (Outcome.After.Score > Outcome.Before.Score) Out << ": higher than the input's own, at every value tried";
  Out << '\n';
  if (Outcome.KeptStart)
    Out << "No value tried lowers the " << PeakName(Job) << " below the one " << Outcome.ParameterName
        << " started at: kept at " << Outcome.ValueText << '\n';
}

void PrintRender(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome, const std::string& Output) {
  const int64_t Frames = Shift(Outcome);
  // Built even for a shift of 0, but used only in the branches where Frames is not 0.
  const std::string Moved = Job.Input + " moved " + MovedText(Frames, Outcome.SampleRate);
  // The render command carries no shift, so a moved input needs a file name of its own there.
  const std::string Input = Frames != 0 ? kMovedName : Job.Input;
  if (!Output.empty())
    Out << "Rendered into " << Output << (Frames != 0 ? ": " + Moved + ", then the same as" : "; the same as")
        << ":\n  " << RenderCommandLine(Job, Outcome, Input, Output) << '\n';
  else if (Frames != 0)
    Out << "Render it with --render OUT.wav, or with " << Moved << " as " << kMovedName << ":\n  "
        << RenderCommandLine(Job, Outcome, Input, "OUT.wav") << '\n';
  else
    Out << "Render it with:\n  " << RenderCommandLine(Job, Outcome, Input, "OUT.wav") << '\n';
}

// JSON text: a string with its escapes, and numbers (null when not finite).
std::string JsonString(std::string_view Text) {
  std::string Quoted = "\"";
  for (const char Character : Text) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays as it is.
    if (Character == '"' || Character == '\\') {
      Quoted += '\\';
      Quoted += Character;
    } else if (static_cast<unsigned char>(Character) < ' ') {
      char Escape[8];
      std::snprintf(Escape, sizeof(Escape), "\\u%04x", static_cast<unsigned>(Character));
      Quoted += Escape;
    } else {
      Quoted += Character;
    }
  }
  return Quoted + '"';
}

std::string JsonNumber(double Value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(Value)) return "null";
  char Text[32];
  // Ten significant digits without trailing zeros: 88 prints as 88, a third as 0.3333333333.
  std::snprintf(Text, sizeof(Text), "%.10g", Value);
  return Text;
}

const char* StatusName(const TuneOutcome& Outcome) {
  switch (Outcome.Verdict) {
    // KeptStart is a kind of Found, told apart only by this name.
    case TuneVerdict::Found: return Outcome.KeptStart ? "kept" : "found";
    case TuneVerdict::Silent: return "silent";
    case TuneVerdict::Unrelated: return "unrelated";
    case TuneVerdict::LagAtEdge: return "lag_at_edge";
    case TuneVerdict::NoClearLag: return "no_clear_lag";
  }
  return "";
}

const char* GoalName(TuneGoal Goal) {
  switch (Goal) {
    case TuneGoal::AlignTo: return "align";
    case TuneGoal::LowestPeak: return "peak";
    case TuneGoal::LowestCrest: return "crest";
  }
  return "";
}

}  // namespace

// Never looks at Verdict: call it only for Found, as Tune returns early from a refused alignment
// with Value, ValueText and After still empty.
void PrintTuneReport(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome, const std::string& Output) {
  const double Seconds = static_cast<double>(Outcome.ExcerptFrames) / Outcome.SampleRate;
  const double Start = static_cast<double>(Outcome.ExcerptFirst) / Outcome.SampleRate;
  Out << Outcome.ParameterName << " of " << Outcome.PluginName << ": " << Outcome.ValueText << " (normalised "
      << NumberText(Outcome.Value) << ")\n";
  if (Outcome.Alignment) PrintTime(Out, *Outcome.Alignment, Outcome.SampleRate);
  Out << "Searched "
      << (Outcome.WholeFile ? "the whole file"
                            : "the loudest " + FixedText(Seconds, kSecondsDecimals) + " s from " +
                                  FixedText(Start, kStartDecimals) + " s")
      << " in " << Outcome.Evaluations << " renders\n";
  if (Job.Goal == TuneGoal::AlignTo) {
    PrintAgreement(Out, Job, Outcome);
    const int64_t Frames = Shift(Outcome);
    Out << "In a host: " << (Frames != 0 ? "move " + Job.Input + ' ' + MovedText(Frames, Outcome.SampleRate) + ", then " : "")
        << "set " << Outcome.ParameterName << " to " << Outcome.ValueText << '\n';
  } else {
    PrintPeak(Out, Job, Outcome);
  }
  PrintRender(Out, Job, Outcome, Output);
}

void PrintTuneJson(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome) {
  const bool Found = Outcome.Verdict == TuneVerdict::Found;
  std::string Fields;
  // Value must already be JSON text; only the name is quoted here.
  const auto Add = [&](const char* Name, const std::string& Value) {
    Fields += (Fields.empty() ? "" : ", ") + JsonString(Name) + ": " + Value;
  };
  Add("status", JsonString(StatusName(Outcome)));
  Add("message", Found ? "null" : JsonString(Outcome.Refusal));
  Add("goal", JsonString(GoalName(Job.Goal)));
  Add("parameter", JsonString(Outcome.ParameterName));
  Add("value", Found ? JsonString(Outcome.ValueText) : "null");
  Add("normalised", Found ? JsonNumber(Outcome.Value) : "null");
  Add("setting", Found ? JsonString(Outcome.Setting.Parameter + '=' + Outcome.Setting.Value) : "null");
  Add("typed", Found ? (Outcome.Setting.Typed ? "true" : "false") : "null");
  // Measured before the tracks are judged, so it is given whatever the verdict.
  Add("before", JsonNumber(Outcome.Before.Shown));
  Add("after", Found ? JsonNumber(Outcome.After.Shown) : "null");
  if (const std::optional<TuneAlignment>& Alignment = Outcome.Alignment) {
    // Silence has no lag.
    const bool Estimated = Outcome.Verdict != TuneVerdict::Silent;
    const double Lag = Alignment->Estimate.Best.Lag;
    Add("lag_samples", Estimated ? JsonNumber(Lag) : "null");
    Add("lag_ms", Estimated ? JsonNumber(Lag * kMillisecondsPerSecond / Outcome.SampleRate) : "null");
    // Null unless found: a verdict that turns to Unrelated after the search leaves a shift in
    // Alignment that should not be used.
    Add("shift_samples", Found ? JsonNumber(static_cast<double>(Alignment->Shift)) : "null");
    Add("after_shift", Found ? JsonNumber(Alignment->Moved.Shown) : "null");
    Add("angle_estimate_degrees", Estimated ? JsonNumber(Alignment->Estimate.AngleDegrees) : "null");
  }
  Add("renders", JsonNumber(Outcome.Evaluations));
  Out << '{' << Fields << "}\n";
}
