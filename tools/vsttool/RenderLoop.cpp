// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/RenderLoop.h"

#include "tools/vsttool/CommandOptions.h"

#include <stdexcept>
#include <string>

// Decides how file channels map to plug-in instances and moves interleaved audio through them in
// blocks of fixed size. The routing is worked out first, and BlockRenderer sizes one input and one
// output buffer per instance from it. For each block, ProcessBlock spreads FInterleaved over the
// inputs and runs the instances; Interleave then gathers a stretch of their outputs into FResult.
// The buffers are reused, so a block's output must be taken before the next one runs.
ChannelRouting::ChannelRouting(int FileChannels, int Inputs, int Outputs) {
  if (Outputs < 1) throw std::invalid_argument("the plug-in has no outputs");
  // A stereo file into one input gives two instances and two output channels; a mono file keeps to
  // one instance.
  DualMono = Inputs == 1 && FileChannels > 1;
  if (!DualMono && FileChannels != 1 && FileChannels != Inputs)
    throw std::invalid_argument("the file has " + Counted(FileChannels, "channel") + " and the plug-in " +
                                Counted(Inputs, "input") + ": give it a file with " + Counted(Inputs, "channel") +
                                " or one channel, or a plug-in with one input (a mono build), which runs each "
                                "channel through its own instance");
  SharedInputs = FileChannels == 1 && Inputs > 1 ? Inputs : 0;
  Instances = DualMono ? FileChannels : 1;
  OutputChannels = DualMono ? FileChannels : Outputs;
}

ChannelRouting RoutingFor(const std::string& Path, int FileChannels, float SampleRate, int32_t Block) {
  // The probe gets no settings and is gone on return; only its channel counts are used.
  const HostedPlugin Probe(Path, 1, SampleRate, Block, {}, nullptr);
  return ChannelRouting(FileChannels, Probe.Inputs(), Probe.Outputs());
}

BlockRenderer::BlockRenderer(HostedPlugin& Plugin, const ChannelRouting& Routing, int FileChannels, int32_t Block,
                             bool CompensateDelay)
    : FPlugin(Plugin),
      FRouting(Routing),
      FFileChannels(FileChannels),
      FBlock(Block),
      FCompensateDelay(CompensateDelay),
      FDelay(Plugin.Delay()),
      FTail(Plugin.Tail()) {
  for (int Instance = 0; Instance < Routing.Instances; ++Instance) {
    FIn.emplace_back(static_cast<std::size_t>(Plugin.Inputs()), static_cast<std::size_t>(Block));
    FOut.emplace_back(static_cast<std::size_t>(Plugin.Outputs()), static_cast<std::size_t>(Block));
  }
}

void BlockRenderer::Flush(int64_t Frames) {
  // Runs whole blocks, so Frames is rounded up: 1000 frames in blocks of 512 process 1024.
  for (int64_t Done = 0; Done < Frames; Done += FBlock) {
    ThrowIfInterrupted();
    FInterleaved.assign(static_cast<std::size_t>(FBlock * FFileChannels), 0.0f);
    ProcessBlock();
  }
}

void BlockRenderer::ProcessBlock() {
  for (int Instance = 0; Instance < FRouting.Instances; ++Instance) {
    QorHost::AudioBuffer<float>& In = FIn[static_cast<std::size_t>(Instance)];
    for (std::size_t Input = 0; Input < In.Channels(); ++Input) {
      const int Source = FFileChannels == 1 ? 0 : FRouting.Source(Instance, static_cast<int>(Input));
      float* Channel = In.Channel(Input);
      for (int32_t Frame = 0; Frame < FBlock; ++Frame)
        Channel[Frame] = FInterleaved[static_cast<std::size_t>(Frame * FFileChannels + Source)];
    }
    FPlugin.Process(Instance, In.Pointers(), FOut[static_cast<std::size_t>(Instance)].Pointers(), FBlock);
  }
}

void BlockRenderer::Interleave(int64_t First, int64_t Count) {
  const int Channels = FRouting.OutputChannels;
  FResult.resize(static_cast<std::size_t>(Count * Channels));
  for (int Channel = 0; Channel < Channels; ++Channel) {
    // In dual mono each instance supplies one channel, its first output.
    const float* Samples = FRouting.DualMono ? FOut[static_cast<std::size_t>(Channel)].Channel(0)
                                             : FOut.front().Channel(static_cast<std::size_t>(Channel));
    // First passes over what delay compensation drops: with a delay of 700 and blocks of 512, the
    // first block yields nothing and the second starts at 188.
    for (int64_t Frame = 0; Frame < Count; ++Frame)
      FResult[static_cast<std::size_t>(Frame * Channels + Channel)] = Samples[First + Frame];
  }
}
