// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool tune PLUGIN.so IN --param NAME GOAL [options]: finds the value of
// one parameter that lines the input up with a reference (and the time
// offset between them), or that lowers its peak or crest factor, and prints
// it with the render command that applies it. Exit code 3 when the tracks
// give no answer to trust.
#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/FileRender.h"
#include "tools/vsttool/TuneReport.h"
#include "tools/vsttool/Tuning.h"

namespace {

// Turns the command line into a TuneJob, has Tune search, and reports the outcome. ReadOptions
// refuses options that contradict each other before the search starts, and RunTune then checks the
// output path against the files to be read. Without an answer it returns early and renders
// nothing. With one, it renders first, if asked to, and prints the result last. Results go to Out,
// while warnings and refusals go to Err, so that Out can be piped as JSON.
constexpr double kLongestExcerptSeconds = 24.0 * 60.0 * 60.0;
constexpr double kLongestLagMilliseconds = 10000.0;

// A null second field marks an option without a value; ReadOptions asks for those with Has alone.
// The defaults in the help texts are written out by hand, so they must be changed together with
// the values ReadOptions passes.
constexpr ToolOption kTuneOptions[] = {
    {"--param", "NAME", "the parameter to tune, by name or index (needed)"},
    {"--align-to", "REF", "line IN up with REF, moved by the time offset found: the least difference (for a plug-in that keeps the level, the loudest sum); exit code 3 when the tracks give no answer"},
    {"--minimize-peak", nullptr, "lower IN's sample peak"},
    {"--minimize-crest", nullptr, "lower IN's peak-to-RMS ratio"},
    {"--true-peak", nullptr, "count the peaks between the samples too (4x oversampled)"},
    {"--from", "X", "search from the normalised value X (default 0)"},
    {"--to", "Y", "search up to the normalised value Y (default 1)"},
    {"--excerpt", "SECONDS", "search on the loudest SECONDS of IN (default 30; 0 takes the whole file)"},
    {"--max-lag", "MS", "look for a time offset of up to MS milliseconds either way (--align-to; default 20)"},
    {"--no-shift", nullptr, "take the tracks as they lie in time (--align-to)"},
    {"--render", "OUT", "write IN rendered with the value found (and moved by the offset found) to OUT"},
    {"--json", nullptr, "print the result as one JSON object"},
};
// The goals exclude each other: ReadOptions wants exactly one of them.
constexpr const char* kGoals[] = {"--align-to", "--minimize-peak", "--minimize-crest"};

// What one call asks for: the search itself in Job, and what to do with its result. Output is
// empty when no file is to be rendered.
struct TuneOptions {
  TuneJob Job;
  std::string Output;
  bool Json;
};

TuneOptions ReadOptions(const CommandLine& Line) {
  TuneOptions Options;
  TuneJob& Job = Options.Job;
  // Both positional arguments must be present here: the plug-in first, then the input.
  Job.Plugin = Line.Positional[0];
  Job.Input = Line.Positional[1];
  Job.Settings = Line.Settings;
  Job.Parameter = Line.Text("--param");
  if (Job.Parameter.empty()) throw std::invalid_argument("name the parameter to tune with --param NAME");
  // Counting catches both mistakes at once, no goal and more than one.
  if (std::ranges::count_if(kGoals, [&](const char* Goal) { return Line.Has(Goal); }) != 1)
    throw std::invalid_argument("give one of --align-to REF, --minimize-peak and --minimize-crest");
  // Exactly one goal is given by now, so what is neither of the first two must be
  // --minimize-crest.
  Job.Goal = Line.Has("--align-to") ? TuneGoal::AlignTo
             : Line.Has("--minimize-peak") ? TuneGoal::LowestPeak
                                           : TuneGoal::LowestCrest;
  Job.Reference = Line.Text("--align-to");
  Job.From = Line.Value("--from", 0.0f, 1.0f, 0.0f);
  Job.To = Line.Value("--to", 0.0f, 1.0f, 1.0f);
  // Equal ends pass this test; only a reversed range is refused.
  if (Job.From > Job.To) throw std::invalid_argument("--from lies above --to");
  Job.ExcerptSeconds = Line.Value("--excerpt", 0.0, kLongestExcerptSeconds, kDefaultExcerptSeconds, "seconds");
  Options.Output = Line.Text("--render");
  Options.Json = Line.Has("--json");
  Job.TruePeak = Line.Has("--true-peak");
  if (Job.TruePeak && Job.Goal == TuneGoal::AlignTo)
    throw std::invalid_argument("--true-peak goes with --minimize-peak or --minimize-crest");
  // These options mean something only for two tracks, so with another goal they are refused rather
  // than silently ignored.
  for (const char* Option : {"--max-lag", "--no-shift"})
    if (Line.Has(Option) && Job.Goal != TuneGoal::AlignTo) throw std::invalid_argument(std::string(Option) + " goes with --align-to");
  if (Line.Has("--max-lag") && Line.Has("--no-shift")) throw std::invalid_argument("give --max-lag or --no-shift, not both");
  // --no-shift becomes a largest lag of 0 ms, so the job needs no separate flag for it.
  Job.MaxLagMilliseconds = Line.Has("--no-shift") ? 0.0
                                                  : Line.Value("--max-lag", 0.0, kLongestLagMilliseconds,
                                                               kDefaultMaxLagMilliseconds, "ms");
  return Options;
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
  // With --json, Out still gets an object when there is no answer, so a script can read the
  // outcome as well as the exit code. The refusal goes to Err in either case.
  if (Outcome.Verdict != TuneVerdict::Found) {
    if (Options.Json) PrintTuneJson(Out, Job, Outcome);
    Err << "vsttool tune: " << Outcome.Refusal << '\n';
    return kExitNoAnswer;
  }
  if (!Options.Output.empty()) {
    FileRenderJob Render;
    Render.Command = "tune";
    Render.Plugin = Job.Plugin;
    Render.Input = Job.Input;
    Render.Output = Options.Output;
    Render.Settings = Job.Settings;
    // The value found joins the user's own settings, so the file is rendered with all of them.
    // Only Render's list grows; Job, which the report is printed from, stays as it was given.
    Render.Settings.push_back(Outcome.Setting);
    // Without an alignment InputShift keeps its default.
    if (Outcome.Alignment) Render.InputShift = Outcome.Alignment->Shift;
    // Comes before the report: if rendering throws, no result is printed for a file that was not
    // completed.
    RenderFile(Render, nullptr, Err);
  }
  if (Options.Json)
    PrintTuneJson(Out, Job, Outcome);
  else
    PrintTuneReport(Out, Job, Outcome, Options.Output);
  return kExitSuccess;
}

// Constructing this object registers the command, so nothing needs to refer to it by name.
const ToolCommandRegistrar kTune(
    {"tune", "PLUGIN.so IN",
     "find the time offset and the value of a parameter that line IN up with a reference, or the value that lowers its peak or crest factor",
     kTuneOptions, "vsttool tune SorvantaPhaseStereo.so bass-di.wav --param Phase --align-to bass-amp.wav", &RunTune});

}  // namespace
