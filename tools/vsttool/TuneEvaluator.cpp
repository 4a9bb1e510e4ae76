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

// A view into Samples, not a copy, so it holds only while the clip's samples stay in place. Of 100
// frames, 20 from frame 90 give 10. A negative First starts at 0 without shortening Count.
AudioStretch AudioClip::Stretch(int64_t First, int64_t Count) const {
  const int64_t Start = std::clamp<int64_t>(First, 0, Frames());
  return {Samples.data() + Start * Channels, std::min(Count, Frames() - Start), Channels};
}

void AudioClip::CopyMoved(int64_t Shift, int64_t First, int64_t Count, float* Interleaved) const {
  // Frames before the moved clip begins, then the clip's own, then silence.
  const int64_t Leading = std::clamp<int64_t>(Shift - First, 0, Count);
  const int64_t Source = First + Leading - Shift;
  // The first bound is what the clip still has, the second what fits before its unchanged end.
  // With 100 frames moved by -10, frames 80 to 99 take their sound from frame 90: 10 frames are
  // copied and 10 are silent. Moved by 10 instead, the clip's last 10 frames drop out.
  const int64_t Copied = std::clamp<int64_t>(std::min(Frames() - Source, Frames() - (First + Leading)), 0, Count - Leading);
  std::fill_n(Interleaved, Leading * Channels, 0.0f);
  if (Copied > 0) std::copy_n(Samples.data() + Source * Channels, Copied * Channels, Interleaved + Leading * Channels);
  std::fill_n(Interleaved + (Leading + Copied) * Channels, (Count - Leading - Copied) * Channels, 0.0f);
}

AudioClip ReadAudioClip(const std::string& Path) {
  SoundFile File = SoundFile::OpenRead(Path);
  AudioClip Clip{File.Channels(), File.SampleRate(), {}};
  // Read may deliver fewer frames than the file announces, so the clip is cut to what came.
  const int64_t Read = File.Read(Clip.Samples, File.Frames());
  Clip.Samples.resize(static_cast<std::size_t>(Read * Clip.Channels));
  return Clip;
}

// Members are built in the order the class declares them, and that order matters: the plug-in
// needs the routing's instance count, and the renderer needs both. Input is kept by reference and
// must outlive the evaluator.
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
  FSettleFrames = FRenderer->Delay() + FRenderer->Tail() + kSettleFrames;
  // The margin is cut at the file's ends. With 4096 settling frames, 5000 frames from 10000 render
  // from 5904 up to 19096, which is 13192 frames, if the input is that long.
  FRenderFirst = std::max<int64_t>(0, First - FSettleFrames);
  FRenderFrames = std::min(Input.Frames(), First + Count + FSettleFrames) - FRenderFirst;
}

AudioStretch TuneEvaluator::Render(float Value) {
  FPlugin->SetParameter(FParameter, Value);
  // The new value is set before the restart and the silence, so the plug-in settles with it. The
  // first render has nothing to clear.
  if (FRenderedBefore) {
    FPlugin->Restart();
    FRenderer->Flush(FSettleFrames);
  }
  FRenderedBefore = true;
  const int Channels = FRouting.OutputChannels;
  // The buffer is reused, so the stretch returned by one call must be done with before the next.
  FOutput.resize(static_cast<std::size_t>(FRenderer->OutputFrames(FRenderFrames) * Channels));
  int64_t Read = 0, Written = 0;
  FRenderer->Run(
      FRenderFrames,
      [&](std::vector<float>& Interleaved, int64_t Frames) {
        // The last block may be only partly filled: the buffer keeps its full size, and the
        // returned count tells how many frames are input.
        const int64_t Piece = std::min(Frames, FRenderFrames - Read);
        Interleaved.resize(static_cast<std::size_t>(Frames * FInput.Channels));
        FInput.CopyMoved(FShift, FRenderFirst + Read, Piece, Interleaved.data());
        Read += Piece;
        return Piece;
      },
      [&](const std::vector<float>& Interleaved, int64_t Frames) {
        std::copy_n(Interleaved.begin(), Frames * Channels, FOutput.begin() + Written * Channels);
        Written += Frames;
      });
  // Skips the margin rendered ahead of the measured frames; it is 0 when these start the file.
  const int64_t Offset = FMeasureFirst - FRenderFirst;
  return {FOutput.data() + Offset * Channels, FMeasureFrames, Channels};
}

void TuneEvaluator::Move(int64_t Frames) {
  // Render applies the shift by itself. FMoved holds the same window of the moved input without
  // the plug-in, for Unprocessed to return.
  FShift = Frames;
  FMoved.resize(static_cast<std::size_t>(FMeasureFrames * FInput.Channels));
  FInput.CopyMoved(FShift, FMeasureFirst, FMeasureFrames, FMoved.data());
}

AudioStretch TuneEvaluator::Unprocessed() const {
  // Without a shift the clip is viewed directly, and the stretch may be short at its end; a moved
  // one is padded with silence to the full count.
  return FShift == 0 ? FInput.Stretch(FMeasureFirst, FMeasureFrames)
                     : AudioStretch{FMoved.data(), FMeasureFrames, FInput.Channels};
}

std::string TuneEvaluator::TextAt(float Value) {
  // The parameter stays at Value afterwards; Render sets its own first, so the two can be called
  // in any order.
  FPlugin->SetParameter(FParameter, Value);
  return FPlugin->ParameterText(FParameter);
}
