// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool render PLUGIN.so IN OUT [options]: runs an audio file through a
// plug-in block by block and writes the result.
//
// By default the plug-in's reported delay is compensated: the output is
// aligned with the input and the delayed end is flushed out with silence, so
// the output is as long as the input (plus the tail the plug-in reports).
// Without compensation it is longer by the delay, the input's end flushed
// out all the same.
// How channels are routed: RenderLoop.h.
#include <ostream>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/FileRender.h"

namespace {

constexpr int32_t kLargestBlock = 1 << 20;

constexpr ToolOption kRenderOptions[] = {
    {"--block", "N", "hand the plug-in blocks of N samples, 1 to 1048576 (default 512)"},
    {"--no-delay-compensation", nullptr, "keep the plug-in's reported delay in the output"},
    {"--format", "NAME", "an extension libsndfile knows: wav, flac, ogg, opus, mp3, aiff, w64, au, ... (default: OUT's)"},
    {"--encoding", "NAME", "pcm16, pcm24, pcm32, float, double, vorbis or opus (default: OUT's, else IN's)"},
    {"--strip-metadata", nullptr, "leave IN's tags, broadcast info, cue points and instrument out (default: carry them)"},
};

FileRenderJob ReadOptions(const CommandLine& Line) {
  FileRenderJob Job;
  Job.Plugin = Line.Positional[0];
  Job.Input = Line.Positional[1];
  Job.Output = Line.Positional[2];
  Job.Settings = Line.Settings;
  Job.Block = Line.Value("--block", 1, kLargestBlock, kDefaultRenderBlock);
  Job.CompensateDelay = !Line.Has("--no-delay-compensation");
  Job.Format = Line.Text("--format");
  Job.Encoding = Line.Text("--encoding");
  Job.StripMetadata = Line.Has("--strip-metadata");
  return Job;
}

int RunRender(const CommandLine& Line, std::ostream& Out, std::ostream& Err) {
  const FileRenderJob Job = ReadOptions(Line);
  // Audio on standard output: what the tool says goes aside.
  std::ostream& Said = Job.Output == kStandardStream ? Err : Out;
  const FileRenderReport Report = RenderFile(Job, &Said, Err);
  Said << "Rendered " << InputName(Job.Input) << " through " << Report.PluginName << " into " << OutputName(Job.Output)
       << " ("
      << Counted(Report.Channels, "channel") << ", " << Report.SampleRate << " Hz, "
      << (Job.CompensateDelay ? "delay of " + std::to_string(Report.Delay) + " samples compensated"
                              : "delay not compensated")
      << ")\n";
  return kExitSuccess;
}

const ToolCommandRegistrar kRender({"render", "PLUGIN.so IN OUT",
                                    "run an audio file through a plug-in, its reported delay compensated "
                                    "(IN or OUT - is standard input or output)",
                                    kRenderOptions,
                                    "vsttool render SorvantaPhaseStereo.so in.wav out.flac --set-text Phase=90",
                                    &RunRender});

}  // namespace
