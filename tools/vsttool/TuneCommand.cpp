// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool tune PLUGIN.so IN --param NAME GOAL [options]: finds the value of
// one parameter that lines the input up with a reference, or that lowers its
// peak or crest factor, and prints it with the render command that applies it.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/FileRender.h"
#include "tools/vsttool/RenderLine.h"
#include "tools/vsttool/TuneObjectives.h"
#include "tools/vsttool/Tuning.h"

namespace {

constexpr double kLongestExcerptSeconds = 24.0 * 60.0 * 60.0;
constexpr ToolOption kTuneOptions[] = {
    {"--param", "NAME", "the parameter to tune, by name or index (needed)"},
    {"--align-to", "REF", "line IN up with REF: the least difference (for a plug-in that keeps the level, the loudest sum)"},
    {"--minimize-peak", nullptr, "lower IN's sample peak"},
    {"--minimize-crest", nullptr, "lower IN's peak-to-RMS ratio"},
    {"--true-peak", nullptr, "count the peaks between the samples too (4x oversampled)"},
    {"--from", "X", "search from the normalised value X (default 0)"},
    {"--to", "Y", "search up to the normalised value Y (default 1)"},
    {"--excerpt", "SECONDS", "search on the loudest SECONDS of IN (default 30; 0 takes the whole file)"},
    {"--render", "OUT", "write IN rendered with the value found to OUT"},
};
constexpr const char* kGoals[] = {"--align-to", "--minimize-peak", "--minimize-crest"};

struct TuneOptions {
  TuneJob Job;
  std::string Output;
};

TuneOptions ReadOptions(const CommandLine& Line) {
  TuneOptions Options;
  TuneJob& Job = Options.Job;
  Job.Plugin = Line.Positional[0];
  Job.Input = Line.Positional[1];
  Job.Settings = Line.Settings;
  Job.Parameter = Line.Text("--param");
  if (Job.Parameter.empty()) throw std::invalid_argument("name the parameter to tune with --param NAME");
  if (std::ranges::count_if(kGoals, [&](const char* Goal) { return Line.Has(Goal); }) != 1)
    throw std::invalid_argument("give one of --align-to REF, --minimize-peak and --minimize-crest");
  Job.Goal = Line.Has("--align-to") ? TuneGoal::AlignTo
             : Line.Has("--minimize-peak") ? TuneGoal::LowestPeak
                                           : TuneGoal::LowestCrest;
  Job.Reference = Line.Text("--align-to");
  Job.From = Line.Value("--from", 0.0f, 1.0f, 0.0f);
  Job.To = Line.Value("--to", 0.0f, 1.0f, 1.0f);
  if (Job.From > Job.To) throw std::invalid_argument("--from lies above --to");
  Job.ExcerptSeconds = Line.Value("--excerpt", 0.0, kLongestExcerptSeconds, kDefaultExcerptSeconds, "seconds");
  Options.Output = Line.Text("--render");
  Job.TruePeak = Line.Has("--true-peak");
  if (Job.TruePeak && Job.Goal == TuneGoal::AlignTo)
    throw std::invalid_argument("--true-peak goes with --minimize-peak or --minimize-crest");
  return Options;
}

ParameterSetting TunedSetting(const TuneJob& Job, float Value) { return {Job.Parameter, ExactText(Value), false}; }

std::string RenderCommandLine(const TuneJob& Job, const std::string& Output, float Value) {
  std::vector<ParameterSetting> Settings = Job.Settings;
  Settings.push_back(TunedSetting(Job, Value));
  return ::RenderCommandLine(Job.Plugin, Job.Input, Output, Settings);
}

std::string Fixed(double Value, int Decimals) {
  char Text[48];
  std::snprintf(Text, sizeof(Text), "%.*f", Decimals, Value);
  return Text;
}

void PrintOutcome(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome, const std::string& Output) {
  constexpr int kCorrelationDecimals = 4, kDecibelDecimals = 2;
  const double Seconds = static_cast<double>(Outcome.ExcerptFrames) / Outcome.SampleRate;
  const double Start = static_cast<double>(Outcome.ExcerptFirst) / Outcome.SampleRate;
  Out << Outcome.ParameterName << " of " << Outcome.PluginName << ": " << Outcome.ValueText << " (normalised "
      << ExactText(Outcome.Value) << ")\n"
      << "Searched " << (Outcome.WholeFile ? "the whole file" : "the loudest " + Fixed(Seconds, 1) + " s from " + Fixed(Start, 2) + " s")
      << " in " << Outcome.Evaluations << " renders\n";
  const auto BeforeAfter = [](double Before, double After, int Decimals, const char* Unit) {
    return Fixed(Before, Decimals) + Unit + " before, " + Fixed(After, Decimals) + Unit + " after";
  };
  const GoalReading &Before = Outcome.Before, &After = Outcome.After;
  switch (Job.Goal) {
    case TuneGoal::AlignTo:
      Out << "Correlation with " << Job.Reference << ": "
          << BeforeAfter(Before.Shown, After.Shown, kCorrelationDecimals, "") << "; the sum changes by "
          << Fixed(EnergyDecibels(After.SumEnergy / Before.SumEnergy), kDecibelDecimals) << " dB\n"
          << "Difference from it, against its level: "
          << BeforeAfter(EnergyDecibels(Before.Score / Before.ReferenceEnergy),
                         EnergyDecibels(After.Score / After.ReferenceEnergy), kDecibelDecimals, " dB")
          << '\n';
      break;
    case TuneGoal::LowestPeak:
      Out << (Job.TruePeak ? "True peak: " : "Sample peak: ")
          << BeforeAfter(Before.Shown, After.Shown, kDecibelDecimals, Job.TruePeak ? " dBTP" : " dBFS") << '\n';
      break;
    case TuneGoal::LowestCrest:
      Out << (Job.TruePeak ? "Crest factor (true peak): " : "Crest factor: ") << BeforeAfter(Before.Shown, After.Shown, kDecibelDecimals, " dB") << '\n';
      break;
  }
  Out << (Output.empty() ? "Render it with:\n  " : "Rendered into " + Output + "; the same as:\n  ")
      << RenderCommandLine(Job, Output.empty() ? "OUT.wav" : Output, Outcome.Value) << '\n';
}

int RunTune(const CommandLine& Line, std::ostream& Out, std::ostream& Err) {
  const TuneOptions Options = ReadOptions(Line);
  const TuneJob& Job = Options.Job;
  // Before the search: the output must not replace a file it reads.
  if (!Options.Output.empty())
    for (const std::string& Source : {Job.Input, Job.Reference})
      if (!Source.empty()) RefuseAsOutput(Options.Output, Source);
  const TuneOutcome Outcome = Tune(Job, Err);
  for (const std::string& Warning : Outcome.Warnings) Err << "vsttool tune: warning: " << Warning << '\n';
  if (!Options.Output.empty()) {
    FileRenderJob Render;
    Render.Command = "tune";
    Render.Plugin = Job.Plugin;
    Render.Input = Job.Input;
    Render.Output = Options.Output;
    Render.Settings = Job.Settings;
    Render.Settings.push_back(TunedSetting(Job, Outcome.Value));
    RenderFile(Render, nullptr, Err);
  }
  PrintOutcome(Out, Job, Outcome, Options.Output);
  return kExitSuccess;
}

const ToolCommandRegistrar kTune(
    {"tune", "PLUGIN.so IN",
     "find the value of a parameter that lines IN up with a reference, or lowers its peak or crest factor",
     kTuneOptions, "vsttool tune SorvantaPhaseStereo.so bass-di.wav --param Phase --align-to bass-amp.wav", &RunTune});

}  // namespace
