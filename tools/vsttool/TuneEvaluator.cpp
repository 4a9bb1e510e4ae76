// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/TuneEvaluator.h"

#include <algorithm>

#include "tools/vsttool/FileRender.h"
#include "tools/vsttool/SoundFile.h"

namespace {

// Frames beyond the plug-in's delay and tail that let its state settle: the
// margin around an excerpt and the silence between two renders.
constexpr int64_t kSettleFrames = 4096;

}  // namespace

// Returns a view into Samples, not a copy, so it holds only while the clip lives and its buffer
// stays put. Clamping the start makes a First past the end give zero frames: in a 100-frame clip,
// (90, 20) gives 10 frames and (120, 5) gives none.
AudioStretch AudioClip::Stretch(int64_t First, int64_t Count) const {
  const int64_t Start = std::clamp<int64_t>(First, 0, Frames());
  return {Samples.data() + Start * Channels, std::min(Count, Frames() - Start), Channels};
}

AudioClip ReadAudioClip(const std::string& Path) {
  SoundFile File = SoundFile::OpenRead(Path);
  AudioClip Clip{File.Channels(), File.SampleRate(), {}};
  const int64_t Read = File.Read(Clip.Samples, File.Frames());
  // Frames() is derived from the buffer size, so the buffer is cut to what was really read.
  Clip.Samples.resize(static_cast<std::size_t>(Read * Clip.Channels));
  return Clip;
}

// The members build on each other in declaration order: routing, then plug-in, then renderer.
// Input is kept by reference and must outlive the evaluator.
TuneEvaluator::TuneEvaluator(const std::string& PluginPath, std::span<const ParameterSetting> Settings,
                             const AudioClip& Input, const std::string& Parameter, int64_t First, int64_t Count)
    : FInput(Input),
      FRouting(RoutingFor(PluginPath, Input.Channels, static_cast<float>(Input.SampleRate), kDefaultRenderBlock)),
      FPlugin(std::make_unique<HostedPlugin>(PluginPath, FRouting.Instances, static_cast<float>(Input.SampleRate),
                                             kDefaultRenderBlock, Settings, nullptr)),
      FRenderer(std::make_unique<BlockRenderer>(*FPlugin, FRouting, Input.Channels, kDefaultRenderBlock, true)),
      FParameter(FPlugin->ParameterIndex(Parameter)),
      FMeasureFirst(First),
      FMeasureFrames(Count) {
  // With a delay of 512 and a tail of 1000 the margin is 5608 frames. Measuring 48000 frames from
  // 10000 then renders 59216 frames from 4392, less where the file begins or ends sooner.
  FSettleFrames = FRenderer->Delay() + FRenderer->Tail() + kSettleFrames;
  FRenderFirst = std::max<int64_t>(0, First - FSettleFrames);
  FRenderFrames = std::min(Input.Frames(), First + Count + FSettleFrames) - FRenderFirst;
}

AudioStretch TuneEvaluator::Render(float Value) {
  // Set before the flush, so the silence already runs at the new value.
  FPlugin->SetParameter(FParameter, Value);
  if (FRenderedBefore) {
    FPlugin->Restart();
    FRenderer->Flush(FSettleFrames);
  }
  FRenderedBefore = true;
  const int Channels = FRouting.OutputChannels;
  // Sized up front because the sink below copies without growing it. The returned stretch points
  // in here, so the next Render overwrites it.
  FOutput.resize(static_cast<std::size_t>(FRenderer->OutputFrames(FRenderFrames) * Channels));
  int64_t Read = 0, Written = 0;
  FRenderer->Run(
      FRenderFrames,
      [&](std::vector<float>& Interleaved, int64_t Frames) {
        const AudioStretch Piece = FInput.Stretch(FRenderFirst + Read, std::min(Frames, FRenderFrames - Read));
        Interleaved.resize(static_cast<std::size_t>(Frames * FInput.Channels));
        std::copy_n(Piece.Samples, Piece.Frames * FInput.Channels, Interleaved.begin());
        Read += Piece.Frames;
        return Piece.Frames;
      },
      [&](const std::vector<float>& Interleaved, int64_t Frames) {
        std::copy_n(Interleaved.begin(), Frames * Channels, FOutput.begin() + Written * Channels);
        Written += Frames;
      });
  // Skips the leading margin, which is shorter than FSettleFrames when the excerpt starts near the
  // beginning of the file.
  const int64_t Offset = FMeasureFirst - FRenderFirst;
  return {FOutput.data() + Offset * Channels, FMeasureFrames, Channels};
}

// Leaves the plug-in at Value; Render sets its own value each time.
std::string TuneEvaluator::TextAt(float Value) {
  FPlugin->SetParameter(FParameter, Value);
  return FPlugin->ParameterText(FParameter);
}
