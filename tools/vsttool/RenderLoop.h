// SPDX-License-Identifier: GPL-3.0-or-later
// The render loop the commands share: which file channel feeds which plug-in
// input, processing block by block, and the plug-in's reported delay
// compensated so that the output lines up with the input.
//
// Channels: a file with as many channels as the plug-in has inputs goes
// straight in; a mono file feeds every input; a file with several channels
// through a one-input plug-in runs each channel through its own instance
// (dual mono) and keeps the channel count. The output otherwise has as many
// channels as the plug-in has outputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "tools/vsttool/HostedPlugin.h"
#include "tools/vsttool/Interruption.h"

// Which file channel feeds which plug-in input, and where the outputs go.
struct ChannelRouting {
  int Instances;
  int OutputChannels;
  bool DualMono;
  // The inputs a mono file feeds where the plug-in has several; 0 otherwise.
  int SharedInputs;

  // Raises std::invalid_argument when the file's channels do not fit the plug-in.
  ChannelRouting(int FileChannels, int Inputs, int Outputs);
  int Source(int Instance, int Input) const { return DualMono ? Instance : Input; }
};

// The routing for a file of FileChannels through the plug-in at Path (asks one instance).
ChannelRouting RoutingFor(const std::string& Path, int FileChannels, float SampleRate, int32_t Block);

// A length for BlockRenderer::Run: a stream whose header knows none ends where it ends.
inline constexpr int64_t kUntilTheInputEnds = std::numeric_limits<int64_t>::max();

class BlockRenderer {
 public:
  // Keeps references to the plug-in and the routing.
  BlockRenderer(HostedPlugin& Plugin, const ChannelRouting& Routing, int FileChannels, int32_t Block,
                bool CompensateDelay);

  // Frames a render of InputFrames writes: the input plus the plug-in's tail,
  // and its delay where that is kept, so that the input's end is flushed out.
  int64_t OutputFrames(int64_t InputFrames) const { return InputFrames + FTail + (FCompensateDelay ? 0 : FDelay); }
  int64_t Delay() const { return FDelay; }
  int64_t Tail() const { return FTail; }

  // Renders InputFrames frames, or with kUntilTheInputEnds as many as Read
  // gives before it first reads short. Read(Interleaved, Frames) resizes
  // Interleaved to Frames frames, fills it and answers how many it read
  // (fewer at the end); Write(Interleaved, Frames) takes each block of
  // output. Raises Interrupted between two blocks once a signal arrived.
  template <typename Reader, typename Writer>
  void Run(int64_t InputFrames, Reader&& Read, Writer&& Write) {
    const int64_t Skip = FCompensateDelay ? FDelay : 0;
    std::optional<int64_t> Wanted;  // known once the input's length is
    if (InputFrames != kUntilTheInputEnds) Wanted = OutputFrames(InputFrames);
    int64_t Taken = 0, Skipped = 0, Written = 0;
    while (!Wanted || Written < *Wanted) {
      ThrowIfInterrupted();
      const int64_t Got = Read(FInterleaved, FBlock);
      Taken += Got;
      if (!Wanted && Got < FBlock) Wanted = OutputFrames(Taken);
      // Past the end of the input: silence flushes the delayed end out.
      std::fill(FInterleaved.begin() + Got * FFileChannels, FInterleaved.end(), 0.0f);
      ProcessBlock();
      const int64_t Drop = std::min<int64_t>(Skip - Skipped, FBlock);
      Skipped += Drop;
      const int64_t Keep = std::min<int64_t>(FBlock - Drop, Wanted.value_or(Written + FBlock) - Written);
      Interleave(Drop, Keep);
      Write(FResult, Keep);
      Written += Keep;
    }
  }

  // Runs Frames of silence through every instance and drops the output.
  void Flush(int64_t Frames);

 private:
  void ProcessBlock();
  void Interleave(int64_t First, int64_t Count);

  HostedPlugin& FPlugin;
  const ChannelRouting& FRouting;
  int FFileChannels;
  int32_t FBlock;
  bool FCompensateDelay;
  int64_t FDelay, FTail;
  std::vector<QorHost::AudioBuffer<float>> FIn, FOut;
  std::vector<float> FInterleaved, FResult;
};
