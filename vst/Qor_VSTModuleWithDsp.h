// SPDX-License-Identifier: GPL-3.0-or-later
// The module layer for processing: the author's audio callbacks, resolved
// through a processing mode (direct, block-adapted, copy, mute or a queue of
// processing components) into the callbacks the host entries call.
#pragma once

#include "vst/Qor_ChannelBuffers.h"
#include "vst/Qor_ProcessingComponent.h"
#include "vst/Qor_VSTModuleWithPrograms.h"

enum TProcessingMode : int32_t { pmNormal = 0, pmBlockSave = 1, pmCopy = 2, pmMute = 3, pmDspQueue = 4 };

// The buffers of one sample width.
template <typename Sample>
struct TProcessWorkspace {
  // The block adapter's input and output blocks.
  TChannelBuffers<Sample> BlockIn, BlockOut;
  // Work space of the accumulating fallback and the queue mode, sized off the
  // audio path; longer host blocks are worked through in pieces of its length.
  TChannelBuffers<Sample> Scratch;
  std::vector<Sample*> InputPieces;
};

class TDspVSTModule : public TVSTModuleWithPrograms {
 public:
  TDspVSTModule();
  ~TDspVSTModule() override;

  void SetDeclaredProperty(const TDeclaredProperty& property) override;

  const TProcessAudioEvent& OnProcess() const { return FOnProcess; }
  void SetOnProcess(const TProcessAudioEvent& Value);
  const TProcessAudioEvent& OnProcess32Replacing() const { return FOnProcess32Replacing; }
  void SetOnProcess32Replacing(const TProcessAudioEvent& Value);
  const TProcessDoubleEvent& OnProcess64Replacing() const { return FOnProcess64Replacing; }
  void SetOnProcess64Replacing(const TProcessDoubleEvent& Value);

  TProcessingMode ProcessingMode() const { return FProcessingMode; }
  void SetProcessingMode(TProcessingMode Value);
  int32_t BlockModeSize() const { return FBlockModeSize; }
  virtual void SetBlockModeSize(int32_t Value);
  int32_t BlockModeOverlap() const { return FBlockModeOverlap; }
  virtual void SetBlockModeOverlap(int32_t Value);
  TQorProcessingComponent* DspDirectProcessItem() const { return FDspDirectProcessItem; }
  // Raises an error for a component that is not registered.
  virtual void SetDspDirectProcessItem(TQorProcessingComponent* Value);

  void RegisterDSPItem(TQorProcessingComponent* Item);
  void UnRegisterDSPItem(TQorProcessingComponent* Item);
  const TQorProcessingComponentList& DspQueueList() const { return FDspQueueList; }

  bool HostIOChanged() override;
  intptr_t HostCallOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) override;
  // Every block runs with denormals flushed to zero, whatever the effect.
  void HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) override;
  void HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) override;
  void HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) override;

 protected:
  void InitialDelayChanged() override;
  void SampleRateChanged() override;
  void BlockSizeChanged() override;
  void NumInputsChanged() override;
  void NumOutputsChanged() override;
  void ProcessMidiEvent(const TVstMidiEvent& MidiEvent) override;

 private:
  template <typename Sample>
  TProcessEvent<Sample> Resolve(const TProcessEvent<Sample>& Author, TProcessEvent<Sample> BlockAdapter);
  void ResolveProcessCallbacks();
  void RebuildBlockBuffers();
  void RebuildScratchBuffers();
  int32_t BlockModeDelay() const { return FBlockModeSize - FBlockModeOverlap; }
  // The delay the record carries: the larger of InitialDelay and the block latency in block mode.
  int32_t ReportedDelay() const;
  void UpdateReportedDelay();
  int32_t MaxChannels() const;
  template <typename Sample>
  TProcessWorkspace<Sample>& Workspace();

  // The resolved callbacks of the modes.
  void BlockAdaptProcess(float** Inputs, float** Outputs, int32_t SampleFrames);
  void BlockAdapt32(float** Inputs, float** Outputs, int32_t SampleFrames);
  void BlockAdapt64(double** Inputs, double** Outputs, int32_t SampleFrames);
  template <typename Sample>
  void BlockAdapt(const TProcessEvent<Sample>& Callback, Sample** Inputs, Sample** Outputs, int32_t SampleFrames);
  template <typename Sample>
  void CopyInputs(Sample** Inputs, Sample** Outputs, int32_t SampleFrames);
  template <typename Sample>
  void MuteOutputs(Sample** Inputs, Sample** Outputs, int32_t SampleFrames);
  template <typename Sample>
  void ProcessQueue(Sample** Inputs, Sample** Outputs, int32_t SampleFrames);
  void AccumulateReplacing(float** Inputs, float** Outputs, int32_t SampleFrames);

  int32_t FBlockModeSize = 1024;
  int32_t FBlockModeOverlap = 0;
  TProcessingMode FProcessingMode = pmNormal;
  int32_t FBlockPosition = 0;
  TQorProcessingComponentList FDspQueueList;
  TProcessWorkspace<float> FWorkspace32;
  TProcessWorkspace<double> FWorkspace64;
  TProcessAudioEvent FOnProcess;
  TProcessAudioEvent FOnProcess32Replacing;
  TProcessDoubleEvent FOnProcess64Replacing;
  TQorProcessingComponent* FDspDirectProcessItem = nullptr;
};
