// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a stretch of an input with candidate values of one parameter, the
// way render does (same routing, blocks and delay compensation), through one
// plug-in kept loaded: no file is written, and the plug-in is suspended,
// resumed and fed silence between two renders so that none hears another.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/vsttool/HostedPlugin.h"
#include "tools/vsttool/RenderLoop.h"
#include "tools/vsttool/TuneObjectives.h"

// A whole audio file in memory, interleaved.
struct AudioClip {
  int Channels = 0;
  int SampleRate = 0;
  std::vector<float> Samples;

  int64_t Frames() const { return Channels ? static_cast<int64_t>(Samples.size()) / Channels : 0; }
  // Count frames from First, fewer where the clip ends.
  AudioStretch Stretch(int64_t First, int64_t Count) const;
  // Count frames from First of the clip moved Shift frames later (earlier
  // when negative), its length kept: silence where the moved clip has none.
  void CopyMoved(int64_t Shift, int64_t First, int64_t Count, float* Interleaved) const;
};

// Raises SoundFileError.
AudioClip ReadAudioClip(const std::string& Path);

class TuneEvaluator {
 public:
  // Measures Count frames of Input from First; renders a margin around them
  // so that the stretch sounds as it does within the whole file. Raises as
  // HostedPlugin does, and std::invalid_argument for an unknown parameter.
  TuneEvaluator(const std::string& PluginPath, std::span<const ParameterSetting> Settings, const AudioClip& Input,
                const std::string& Parameter, int64_t First, int64_t Count);

  HostedPlugin& Plugin() { return *FPlugin; }
  int32_t Parameter() const { return FParameter; }
  int OutputChannels() const { return FRouting.OutputChannels; }
  // From now on, renders and measures the input moved Frames later (earlier
  // when negative), its length kept.
  void Move(int64_t Frames);
  // The measured frames of the input as they are (moved).
  AudioStretch Unprocessed() const;
  // The measured frames rendered with the parameter at the normalised Value.
  AudioStretch Render(float Value);
  // What the plug-in shows for the parameter at Value.
  std::string TextAt(float Value);

 private:
  const AudioClip& FInput;
  ChannelRouting FRouting;
  std::unique_ptr<HostedPlugin> FPlugin;
  std::unique_ptr<BlockRenderer> FRenderer;
  int32_t FParameter;
  int64_t FMeasureFirst, FMeasureFrames;
  int64_t FRenderFirst, FRenderFrames;
  int64_t FSettleFrames;
  bool FRenderedBefore = false;
  int64_t FShift = 0;
  std::vector<float> FOutput, FMoved;
};
