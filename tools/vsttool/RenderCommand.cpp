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
#include <ostream>
#include <stdexcept>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/HostedPlugin.h"
#include "tools/vsttool/ParameterOptions.h"
#include "tools/vsttool/PendingFile.h"
#include "tools/vsttool/Progress.h"
#include "tools/vsttool/SoundFile.h"

namespace {

using QorHost::AudioBuffer;

constexpr int32_t kDefaultBlock = 512;
constexpr int32_t kLargestBlock = 1 << 20;

struct RenderOptions {
  std::string Plugin, Input, Output;
  std::vector<ParameterSetting> Settings;
  int32_t Block = kDefaultBlock;
  bool CompensateDelay = true;
  std::string Format, Encoding;
};

// Which file channel feeds which plug-in input, and where the outputs go.
struct ChannelRouting {
  int Instances;
  int OutputChannels;
  bool DualMono;

  ChannelRouting(int FileChannels, int Inputs, int Outputs) {
    if (Outputs < 1) throw std::invalid_argument("the plug-in has no outputs");
    DualMono = Inputs == 1 && FileChannels > 1;
    if (!DualMono && FileChannels != 1 && FileChannels != Inputs)
      throw std::invalid_argument("the file has " + std::to_string(FileChannels) + " channels and the plug-in " +
                                  std::to_string(Inputs) + " inputs: give it a file with " +
                                  std::to_string(Inputs) + " channels or one channel");
    Instances = DualMono ? FileChannels : 1;
    OutputChannels = DualMono ? FileChannels : Outputs;
  }
  int Source(int Instance, int Input) const { return DualMono ? Instance : Input; }
};

RenderOptions ParseOptions(std::span<const std::string> Arguments) {
  RenderOptions Options;
  std::vector<std::string> Rest;
  Options.Settings = TakeParameterSettings(Arguments, Rest);
  const std::vector<std::string> Files = TakeOptions(Rest, [&](const std::string& Option, const auto& Value) {
    if (Option == "--block")
      Options.Block = ParseNumberOption(Option, Value(), 1, kLargestBlock);
    else if (Option == "--no-delay-compensation")
      Options.CompensateDelay = false;
    else if (Option == "--format")
      Options.Format = Value();
    else if (Option == "--encoding")
      Options.Encoding = Value();
    else
      return false;
    return true;
  });
  if (Files.size() != 3) throw std::invalid_argument("expected PLUGIN.so IN OUT");
  Options.Plugin = Files[0];
  Options.Input = Files[1];
  Options.Output = Files[2];
  return Options;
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

int RunRender(std::span<const std::string> Arguments, std::ostream& Out, std::ostream& Err) {
  const RenderOptions Options = ParseOptions(Arguments);
  SoundFile Input = SoundFile::OpenRead(Options.Input);
  const auto SampleRate = static_cast<float>(Input.SampleRate());
  // How many instances depends on the plug-in's inputs: ask one first.
  const ChannelRouting Routing = [&] {
    const HostedPlugin Probe(Options.Plugin, 1, SampleRate, Options.Block, {});
    return ChannelRouting(Input.Channels(), Probe.Inputs(), Probe.Outputs());
  }();
  HostedPlugin Plugin(Options.Plugin, Routing.Instances, SampleRate, Options.Block, Options.Settings);
  const int Format =
      OutputFormat(Input.Format(), Routing.OutputChannels, Input.SampleRate(), Options.Format, Options.Encoding);

  PendingFile Pending(Options.Output);
  SoundFile Output = SoundFile::OpenWrite(Pending.TemporaryPath().string(), Options.Output, Format,
                                          Routing.OutputChannels, Input.SampleRate());
  const int64_t BeyondFullScale = Renderer(Options, Input, Plugin, Routing).Run(Output, Err);
  Output.Close();
  Pending.Commit();
  if (BeyondFullScale > 0 && !IsFloatingPoint(Format))
    Err << "vsttool render: warning: " << BeyondFullScale
        << " samples beyond full scale were clipped; --encoding float keeps them\n";
  Out << "Rendered " << Options.Input << " through " << Plugin.Name() << " into " << Options.Output << " ("
      << Routing.OutputChannels << " channels, " << Input.SampleRate() << " Hz, "
      << (Options.CompensateDelay ? "delay of " + std::to_string(Plugin.Delay()) + " samples compensated"
                                  : "delay not compensated")
      << ")\n";
  return kExitSuccess;
}

const ToolCommandRegistrar kRender(
    {"render",
     "PLUGIN.so IN OUT [--set NAME=VALUE] [--set-text NAME=TEXT]... [--block N] [--no-delay-compensation] "
     "[--format NAME] [--encoding NAME]",
     "run an audio file through a plug-in, its reported delay compensated",
     &RunRender});

}  // namespace
