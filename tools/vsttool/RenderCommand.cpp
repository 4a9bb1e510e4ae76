// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool render PLUGIN.so IN OUT [options]: runs an audio file through a
// plug-in block by block and writes the result.
//
// Channels: a file with as many channels as the plug-in has inputs goes
// straight in; a mono file feeds every input; a file with several channels
// through a one-input plug-in runs each channel through its own instance
// (dual mono) and keeps the channel count. The output otherwise has as many
// channels as the plug-in has outputs.
//
// By default the plug-in's reported delay is compensated: the output is
// aligned with the input and the delayed end is flushed out with silence, so
// the output is as long as the input (plus the tail the plug-in reports).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/HostedPlugin.h"
#include "tools/vsttool/Interruption.h"
#include "tools/vsttool/ParameterOptions.h"
#include "tools/vsttool/PendingFile.h"
#include "tools/vsttool/Progress.h"
#include "tools/vsttool/SoundFile.h"

namespace {

using QorHost::AudioBuffer;

constexpr int32_t kDefaultBlock = 512;
constexpr int32_t kLargestBlock = 1 << 20;

constexpr ToolOption kRenderOptions[] = {
    {"--block", "N", "hand the plug-in blocks of N samples, 1 to 1048576 (default 512)"},
    {"--no-delay-compensation", nullptr, "keep the plug-in's reported delay in the output"},
    {"--format", "NAME", "wav, aiff, flac, ogg, caf, w64, au or rf64 (default: OUT's extension, else IN's format)"},
    {"--encoding", "NAME", "pcm16, pcm24, pcm32, float, double or vorbis (default: IN's, where the format takes it)"},
};

struct RenderOptions {
  std::string Plugin, Input, Output;
  std::vector<ParameterSetting> Settings;
  int32_t Block = kDefaultBlock;
  bool CompensateDelay = true;
  std::string Format, Encoding;
};

// "1 channel", "2 channels".
std::string Counted(int Count, const std::string& Thing) {
  return std::to_string(Count) + " " + Thing + (Count == 1 ? "" : "s");
}

// Which file channel feeds which plug-in input, and where the outputs go.
struct ChannelRouting {
  int Instances;
  int OutputChannels;
  bool DualMono;

  ChannelRouting(int FileChannels, int Inputs, int Outputs) {
    if (Outputs < 1) throw std::invalid_argument("the plug-in has no outputs");
    DualMono = Inputs == 1 && FileChannels > 1;
    if (!DualMono && FileChannels != 1 && FileChannels != Inputs)
      throw std::invalid_argument("the file has " + Counted(FileChannels, "channel") + " and the plug-in " +
                                  Counted(Inputs, "input") + ": give it a file with " + Counted(Inputs, "channel") +
                                  " or one channel");
    Instances = DualMono ? FileChannels : 1;
    OutputChannels = DualMono ? FileChannels : Outputs;
  }
  int Source(int Instance, int Input) const { return DualMono ? Instance : Input; }
};

RenderOptions ReadOptions(const CommandLine& Line) {
  RenderOptions Options;
  Options.Plugin = Line.Positional[0];
  Options.Input = Line.Positional[1];
  Options.Output = Line.Positional[2];
  Options.Settings = Line.Settings;
  Options.Block = Line.Value("--block", 1, kLargestBlock, kDefaultBlock);
  Options.CompensateDelay = !Line.Has("--no-delay-compensation");
  Options.Format = Line.Text("--format");
  Options.Encoding = Line.Text("--encoding");
  return Options;
}

// Rendering onto the input would read what it has just overwritten: the
// files' identity counts, not their names (dir/../dir/b.wav, hard links).
void RefuseTheInputAsOutput(const RenderOptions& Options) {
  std::error_code Missing;
  if (std::filesystem::equivalent(Options.Input, Options.Output, Missing))
    throw std::invalid_argument(Options.Output + " is the input file " + Options.Input +
                                ": rendering onto it would destroy it; name another output");
}

// A file cut short is rendered as far as it goes, with a word on what is missing.
void WarnWhenCutShort(const SoundFile& Input, const std::string& Path, std::ostream& Err) {
  const std::optional<int64_t> Promised = Input.PromisedFrames();
  if (!Promised) return;
  char Line[256];
  std::snprintf(Line, sizeof(Line),
                "vsttool render: warning: %s is cut short: its header promises %lld frames (%.2f s), the file holds "
                "%lld (%.2f s); rendering what is there\n",
                Path.c_str(), static_cast<long long>(*Promised), static_cast<double>(*Promised) / Input.SampleRate(),
                static_cast<long long>(Input.Frames()), static_cast<double>(Input.Frames()) / Input.SampleRate());
  Err << Line;
}

// The render proper: reads, processes and writes block by block.
class Renderer {
 public:
  Renderer(const RenderOptions& Options, SoundFile& Input, HostedPlugin& Plugin, const ChannelRouting& Routing)
      : FOptions(Options), FInput(Input), FPlugin(Plugin), FRouting(Routing) {
    for (int Instance = 0; Instance < Routing.Instances; ++Instance) {
      FIn.emplace_back(static_cast<std::size_t>(Plugin.Inputs()), static_cast<std::size_t>(Options.Block));
      FOut.emplace_back(static_cast<std::size_t>(Plugin.Outputs()), static_cast<std::size_t>(Options.Block));
    }
  }

  // Answers how many output samples lie beyond full scale.
  int64_t Run(SoundFile& Output, std::ostream& Err) {
    const int64_t Skip = FOptions.CompensateDelay ? FPlugin.Delay() : 0;
    const int64_t Wanted = FInput.Frames() + FPlugin.Tail();
    ProgressBar Progress(Err, "render", Wanted);
    int64_t Skipped = 0, Written = 0, BeyondFullScale = 0;
    std::vector<float> Interleaved, Result;
    while (Written < Wanted) {
      ThrowIfInterrupted();
      const int64_t Read = FInput.Read(Interleaved, FOptions.Block);
      // Past the end of the file: silence flushes the delayed end out.
      std::fill(Interleaved.begin() + Read * FInput.Channels(), Interleaved.end(), 0.0f);
      ProcessBlock(Interleaved);
      const int64_t Drop = std::min<int64_t>(Skip - Skipped, FOptions.Block);
      Skipped += Drop;
      const int64_t Keep = std::min<int64_t>(FOptions.Block - Drop, Wanted - Written);
      Interleave(Drop, Keep, Result);
      BeyondFullScale += std::ranges::count_if(Result, [](float Sample) { return std::abs(Sample) > 1.0f; });
      Output.Write(Result, Keep);
      Written += Keep;
      Progress.Update(Written);
    }
    return BeyondFullScale;
  }

 private:
  void ProcessBlock(const std::vector<float>& Interleaved) {
    const int FileChannels = FInput.Channels();
    for (int Instance = 0; Instance < FRouting.Instances; ++Instance) {
      AudioBuffer<float>& In = FIn[static_cast<std::size_t>(Instance)];
      for (std::size_t Input = 0; Input < In.Channels(); ++Input) {
        const int Source = FileChannels == 1 ? 0 : FRouting.Source(Instance, static_cast<int>(Input));
        float* Channel = In.Channel(Input);
        for (int32_t Frame = 0; Frame < FOptions.Block; ++Frame)
          Channel[Frame] = Interleaved[static_cast<std::size_t>(Frame * FileChannels + Source)];
      }
      FPlugin.Process(Instance, In.Pointers(), FOut[static_cast<std::size_t>(Instance)].Pointers(), FOptions.Block);
    }
  }

  void Interleave(int64_t First, int64_t Count, std::vector<float>& Result) {
    const int Channels = FRouting.OutputChannels;
    Result.resize(static_cast<std::size_t>(Count * Channels));
    for (int Channel = 0; Channel < Channels; ++Channel) {
      const float* Samples = FRouting.DualMono ? FOut[static_cast<std::size_t>(Channel)].Channel(0)
                                               : FOut.front().Channel(static_cast<std::size_t>(Channel));
      for (int64_t Frame = 0; Frame < Count; ++Frame)
        Result[static_cast<std::size_t>(Frame * Channels + Channel)] = Samples[First + Frame];
    }
  }

  const RenderOptions& FOptions;
  SoundFile& FInput;
  HostedPlugin& FPlugin;
  const ChannelRouting& FRouting;
  std::vector<AudioBuffer<float>> FIn, FOut;
};

int RunRender(const CommandLine& Line, std::ostream& Out, std::ostream& Err) {
  const RenderOptions Options = ReadOptions(Line);
  RefuseTheInputAsOutput(Options);
  SoundFile Input = SoundFile::OpenRead(Options.Input);
  WarnWhenCutShort(Input, Options.Input, Err);
  const auto SampleRate = static_cast<float>(Input.SampleRate());
  PendingFile Pending(Options.Output);
  const int Major = OutputMajorFormat(Options.Output, Input.Format(), Options.Format, Err);
  // How many instances depends on the plug-in's inputs: ask one first.
  const ChannelRouting Routing = [&] {
    const HostedPlugin Probe(Options.Plugin, 1, SampleRate, Options.Block, {}, nullptr);
    return ChannelRouting(Input.Channels(), Probe.Inputs(), Probe.Outputs());
  }();
  HostedPlugin Plugin(Options.Plugin, Routing.Instances, SampleRate, Options.Block, Options.Settings, &Out);
  const int Format = OutputFormat(Input.Format(), Major, Routing.OutputChannels, Input.SampleRate(), Options.Encoding);

  SoundFile Output = SoundFile::OpenWrite(Pending.TemporaryPath().string(), Options.Output, Format,
                                          Routing.OutputChannels, Input.SampleRate());
  const int64_t BeyondFullScale = Renderer(Options, Input, Plugin, Routing).Run(Output, Err);
  Output.Close();
  Pending.Commit();
  if (BeyondFullScale > 0 && !IsFloatingPoint(Format))
    Err << "vsttool render: warning: " << BeyondFullScale
        << " samples beyond full scale were clipped; --encoding float keeps them\n";
  Out << "Rendered " << Options.Input << " through " << Plugin.Name() << " into " << Options.Output << " ("
      << Counted(Routing.OutputChannels, "channel") << ", " << Input.SampleRate() << " Hz, "
      << (Options.CompensateDelay ? "delay of " + std::to_string(Plugin.Delay()) + " samples compensated"
                                  : "delay not compensated")
      << ")\n";
  return kExitSuccess;
}

const ToolCommandRegistrar kRender({"render", "PLUGIN.so IN OUT",
                                    "run an audio file through a plug-in, its reported delay compensated",
                                    kRenderOptions,
                                    "vsttool render SorvantaPhaseStereo.so in.wav out.flac --set-text Phase=90",
                                    &RunRender});

}  // namespace
