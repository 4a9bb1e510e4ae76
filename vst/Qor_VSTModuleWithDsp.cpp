// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTModuleWithDsp.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "vst/Qor_FlushDenormals.h"
#include "vst/Qor_VSTIdentifiers.h"

namespace {

// Work-space length while the host has not named a usable block size.
constexpr int32_t kDefaultScratchFrames = 1024;
// Hosts announce their largest block, some 2^31 - 1 frames for offline work:
// the work space never grows past this and longer blocks go through it in
// pieces. Pieces this long cost no more per sample than whole blocks
// (bench_framework_process).
constexpr int32_t kMaxScratchFrames = 16384;

// Ties the identifier a declaration uses for ProcessingMode to its enum value. A new mode needs an
// entry here as well as its own case in Resolve.
const TIdentifierName kProcessingModeNames[] = {
    {"pmNormal", pmNormal}, {"pmBlockSave", pmBlockSave}, {"pmCopy", pmCopy},
    {"pmMute", pmMute},     {"pmDspQueue", pmDspQueue},
};

template <typename Sample>
void CopySamples(const Sample* Source, Sample* Destination, int32_t Count) {
  // Hosts may pass one buffer as input and output. The samples are then already in place, and
  // copy_n does not allow a destination that begins inside the source range.
  if (Source != Destination) std::copy_n(Source, Count, Destination);
}

using TModule = TDspVSTModule;
using TPropertySetter = void (*)(TModule&, const TDeclaredProperty&);

}  // namespace

// Gives the work space a length before the host names a block size. The block adapter's buffers
// are not needed yet, since the mode starts as pmNormal.
TDspVSTModule::TDspVSTModule() { RebuildScratchBuffers(); }

TDspVSTModule::~TDspVSTModule() = default;

void TDspVSTModule::SetDeclaredProperty(const TDeclaredProperty& property) {
  // Built on the first call and shared by all modules. The entries go through the public setters,
  // so a declared value rebuilds buffers and resolves callbacks just as one set at run time does.
  static const std::map<std::string_view, TPropertySetter> setters = {
      {"BlockModeSize", [](TModule& m, const TDeclaredProperty& p) { m.SetBlockModeSize(DeclaredInt32(p)); }},
      {"BlockModeOverlap", [](TModule& m, const TDeclaredProperty& p) { m.SetBlockModeOverlap(DeclaredInt32(p)); }},
      {"ProcessingMode",
       [](TModule& m, const TDeclaredProperty& p) {
         m.SetProcessingMode(static_cast<TProcessingMode>(IdentifierValue(kProcessingModeNames, p)));
       }},
      {"OnProcess", [](TModule& m, const TDeclaredProperty& p) { m.SetOnProcess(m.FindMethod<TProcessAudioEvent>(p)); }},
      {"OnProcess32Replacing",
       [](TModule& m, const TDeclaredProperty& p) {
         m.SetOnProcess32Replacing(m.FindMethod<TProcessAudioEvent>(p));
       }},
      {"OnProcess64Replacing",
       [](TModule& m, const TDeclaredProperty& p) {
         m.SetOnProcess64Replacing(m.FindMethod<TProcessDoubleEvent>(p));
       }},
  };
  const auto found = setters.find(property.Name);
  // Names this layer does not know go to the base layer.
  if (found == setters.end()) return TVSTModuleWithPrograms::SetDeclaredProperty(property);
  found->second(*this, property);
}

// Setters

void TDspVSTModule::SetOnProcess(const TProcessAudioEvent& Value) {
  if (Value == FOnProcess) return;
  FOnProcess = Value;
  // The host entries call the resolved callbacks, not the F fields, so each change of an author
  // callback has to be resolved again.
  ResolveProcessCallbacks();
}

void TDspVSTModule::SetOnProcess32Replacing(const TProcessAudioEvent& Value) {
  if (Value == FOnProcess32Replacing) return;
  FOnProcess32Replacing = Value;
  ResolveProcessCallbacks();
}

void TDspVSTModule::SetOnProcess64Replacing(const TProcessDoubleEvent& Value) {
  if (Value == FOnProcess64Replacing) return;
  FOnProcess64Replacing = Value;
  ResolveProcessCallbacks();
}

// The buffers are brought in line with the new mode before its callbacks are installed, so the
// block adapter is not in place before its blocks have been built.
void TDspVSTModule::SetProcessingMode(TProcessingMode Value) {
  if (Value == FProcessingMode) return;
  FProcessingMode = Value;
  RebuildBlockBuffers();
  // Needed when block mode is left: RebuildBlockBuffers then returns before its own update. With
  // size 1024 and overlap 256 the 768 samples of latency are withdrawn here, back to InitialDelay.
  UpdateReportedDelay();
  ResolveProcessCallbacks();
}

void TDspVSTModule::SetBlockModeSize(int32_t Value) {
  if (Value <= 0) return;
  FBlockModeSize = Value;
  // An overlap as long as the block would never let the adapter advance.
  if (FBlockModeOverlap >= FBlockModeSize) FBlockModeOverlap = 0;
  // New samples go in behind the overlap region at the front of the block. The rebuild sets this
  // position too, but only in pmBlockSave.
  FBlockPosition = FBlockModeOverlap;
  RebuildBlockBuffers();
}

void TDspVSTModule::SetBlockModeOverlap(int32_t Value) {
  // The overlap has to stay below the current size, so set the size first: 1536 is ignored while
  // the size is 1024 and accepted once it is 2048. FBlockPosition is left alone, and a running
  // adapter starts from the new overlap after its next full block.
  if (Value < 0 || Value >= FBlockModeSize) return;
  FBlockModeOverlap = Value;
  UpdateReportedDelay();
}

void TDspVSTModule::SetDspDirectProcessItem(TQorProcessingComponent* Value) {
  if (Value == FDspDirectProcessItem) return;
  // Clearing the item keeps the mode. A queue without a direct item passes its inputs through, see
  // ProcessQueue.
  if (!Value) {
    FDspDirectProcessItem = nullptr;
    return;
  }
  // Raised before anything is changed, so the previous item and mode remain in force.
  if (!FDspQueueList.Contains(Value)) throw Exception("DspDirectProcessItem has to be the first item of a queue");
  FDspDirectProcessItem = Value;
  SetProcessingMode(pmDspQueue);
}

void TDspVSTModule::RegisterDSPItem(TQorProcessingComponent* Item) {
  if (!Item) return;
  if (!FDspQueueList.Contains(Item)) {
    FDspQueueList.Add(Item);
    // In queue mode the first component registered becomes the direct item; later ones leave that
    // choice alone.
    if (FProcessingMode == pmDspQueue && !FDspDirectProcessItem) FDspDirectProcessItem = Item;
  }
  // Also done for a component that is already registered, so registering it again brings its rate
  // and channel count up to date.
  Item->SetSampleRate(SampleRate());
  Item->SetChannels(MaxChannels());
}

void TDspVSTModule::UnRegisterDSPItem(TQorProcessingComponent* Item) {
  FDspQueueList.Remove(Item);
  // Runs after the removal, so the replacement comes from the remaining components and the pointer
  // does not keep referring to the one that left. With an empty list it becomes null.
  if (Item == FDspDirectProcessItem) FDspDirectProcessItem = FDspQueueList.Count() > 0 ? FDspQueueList[0] : nullptr;
}

// The work space holds inputs and outputs in the same channels, so it needs the larger side: 1
// input and 2 outputs give 2.
int32_t TDspVSTModule::MaxChannels() const { return std::max(FEffect.numInputs, FEffect.numOutputs); }

// Settings that depend on the channels, the rate or the block

bool TDspVSTModule::HostIOChanged() {
  const bool Answer = TVSTModuleWithPrograms::HostIOChanged();
  FDspQueueList.SetChannels(MaxChannels());
  return Answer;
}

intptr_t TDspVSTModule::HostCallOpen(int32_t Index, intptr_t Value, void* Ptr, float Opt) {
  // The entry may have written the channel counts straight into the record.
  RebuildBlockBuffers();
  RebuildScratchBuffers();
  return TVSTModuleWithPrograms::HostCallOpen(Index, Value, Ptr, Opt);
}

void TDspVSTModule::HostCallProcess(float** inputs, float** outputs, int32_t sampleFrames) {
  // Has to be a named local: it lives until the base call has returned, while a temporary would
  // end before the processing starts.
  const TFlushDenormals Flush;
  TVSTModuleWithPrograms::HostCallProcess(inputs, outputs, sampleFrames);
}

void TDspVSTModule::HostCallProcess32Replacing(float** inputs, float** outputs, int32_t sampleFrames) {
  const TFlushDenormals Flush;
  TVSTModuleWithPrograms::HostCallProcess32Replacing(inputs, outputs, sampleFrames);
}

void TDspVSTModule::HostCallProcess64Replacing(double** inputs, double** outputs, int32_t sampleFrames) {
  const TFlushDenormals Flush;
  TVSTModuleWithPrograms::HostCallProcess64Replacing(inputs, outputs, sampleFrames);
}

int32_t TDspVSTModule::ReportedDelay() const {
  // The larger delay counts, not the sum. With size 1024 and overlap 256 the block latency is 768:
  // an InitialDelay of 100 reports 768, one of 2000 reports 2000.
  return FProcessingMode == pmBlockSave ? std::max(InitialDelay(), BlockModeDelay()) : InitialDelay();
}

void TDspVSTModule::InitialDelayChanged() {
  // The record is written first, so a host that reads it in answer to the report finds the new
  // delay.
  FEffect.InitialDelay = ReportedDelay();
  ReportIOChanged();
}

// The host hears of every change of the block latency, also when it shrinks.
void TDspVSTModule::UpdateReportedDelay() {
  if (FEffect.InitialDelay != ReportedDelay()) InitialDelayChanged();
}

void TDspVSTModule::SampleRateChanged() {
  // The components get the new rate before the base handles the change, so anything the base calls
  // meets them already updated.
  FDspQueueList.SetSampleRate(SampleRate());
  TVSTModuleWithPrograms::SampleRateChanged();
}

void TDspVSTModule::BlockSizeChanged() {
  RebuildScratchBuffers();
  TVSTModuleWithPrograms::BlockSizeChanged();
}

void TDspVSTModule::NumInputsChanged() {
  TVSTModuleWithPrograms::NumInputsChanged();
  // Both sets depend on the channel counts. Outside block mode the first call just releases its
  // buffers.
  RebuildBlockBuffers();
  RebuildScratchBuffers();
}

void TDspVSTModule::NumOutputsChanged() {
  TVSTModuleWithPrograms::NumOutputsChanged();
  RebuildBlockBuffers();
  RebuildScratchBuffers();
}

void TDspVSTModule::ProcessMidiEvent(const TVstMidiEvent& MidiEvent) {
  // An event that the queue components filter out goes no further and does not reach the base
  // handling.
  if (!FDspQueueList.FilterMidiEvent(MidiEvent)) TVSTModuleWithPrograms::ProcessMidiEvent(MidiEvent);
}

void TDspVSTModule::RebuildBlockBuffers() {
  // Only the block adapter uses these buffers, so the other modes give the memory back.
  if (FProcessingMode != pmBlockSave) {
    FWorkspace32.BlockIn.Release();
    FWorkspace32.BlockOut.Release();
    FWorkspace64.BlockIn.Release();
    FWorkspace64.BlockOut.Release();
    return;
  }
  FWorkspace32.BlockIn.Resize(FEffect.numInputs, FBlockModeSize);
  FWorkspace32.BlockOut.Resize(FEffect.numOutputs, FBlockModeSize);
  FWorkspace64.BlockIn.Resize(FEffect.numInputs, FBlockModeSize);
  FWorkspace64.BlockOut.Resize(FEffect.numOutputs, FBlockModeSize);
  // The blocks are new, so filling starts over behind the overlap.
  FBlockPosition = FBlockModeOverlap;
  // Covers a new block size while the mode is on; SetBlockModeSize relies on this call for its
  // latency report.
  UpdateReportedDelay();
}

void TDspVSTModule::RebuildScratchBuffers() {
  // A host block of 512 gives 512 frames, one of 2^31 - 1 gives 16384, and a size of 0 gives 1024.
  const int32_t Frames = BlockSize() > 0 ? std::min(BlockSize(), kMaxScratchFrames) : kDefaultScratchFrames;
  FWorkspace32.Scratch.Resize(MaxChannels(), Frames);
  FWorkspace64.Scratch.Resize(MaxChannels(), Frames);
  // A negative count would turn into a huge size in the cast, hence the lower bound of 0. The
  // pointer lists get their full length here so that AccumulateReplacing need not allocate while
  // processing.
  FWorkspace32.InputPieces.assign(static_cast<std::size_t>(std::max(FEffect.numInputs, 0)), nullptr);
  FWorkspace64.InputPieces.assign(static_cast<std::size_t>(std::max(FEffect.numInputs, 0)), nullptr);
}

// These specializations have to stand before the templates below that call Workspace, because C++
// requires a specialization to be declared before its first use.
template <>
TProcessWorkspace<float>& TDspVSTModule::Workspace<float>() {
  return FWorkspace32;
}
template <>
TProcessWorkspace<double>& TDspVSTModule::Workspace<double>() {
  return FWorkspace64;
}

// Resolution

template <typename Sample>
TProcessEvent<Sample> TDspVSTModule::Resolve(const TProcessEvent<Sample>& Author, TProcessEvent<Sample> BlockAdapter) {
  switch (FProcessingMode) {
    case pmNormal: return Author;
    // A missing author callback stays empty instead of being wrapped, so ResolveProcessCallbacks
    // can still see that there is none and use the replacing one. The three modes below need no
    // author callback at all.
    case pmBlockSave: return Author ? BlockAdapter : Author;
    case pmCopy: return TProcessEvent<Sample>(this, &TDspVSTModule::CopyInputs<Sample>);
    case pmMute: return TProcessEvent<Sample>(this, &TDspVSTModule::MuteOutputs<Sample>);
    case pmDspQueue: return TProcessEvent<Sample>(this, &TDspVSTModule::ProcessQueue<Sample>);
  }
  // Reached only by a value outside the enumeration, which is treated like pmNormal.
  return Author;
}

void TDspVSTModule::ResolveProcessCallbacks() {
  // The replacing callbacks are set first because the fallback below asks for the resolved 32-bit
  // one. With just OnProcess32Replacing set in block mode, that is BlockAdapt32, and the
  // accumulating entry becomes AccumulateReplacing, which calls it.
  SetOnProcess32ReplacingEx(Resolve(FOnProcess32Replacing, TProcessAudioEvent(this, &TDspVSTModule::BlockAdapt32)));
  SetOnProcess64ReplacingEx(Resolve(FOnProcess64Replacing, TProcessDoubleEvent(this, &TDspVSTModule::BlockAdapt64)));
  TProcessAudioEvent Accumulating = Resolve(FOnProcess, TProcessAudioEvent(this, &TDspVSTModule::BlockAdaptProcess));
  // Without an accumulating callback the replacing one serves, its result added to the outputs.
  if (!Accumulating && OnProcess32ReplacingEx())
    Accumulating = TProcessAudioEvent(this, &TDspVSTModule::AccumulateReplacing);
  SetOnProcessEx(Accumulating);
}

// The callbacks of the modes

void TDspVSTModule::BlockAdaptProcess(float** Inputs, float** Outputs, int32_t SampleFrames) {
  BlockAdapt(FOnProcess, Inputs, Outputs, SampleFrames);
}

void TDspVSTModule::BlockAdapt32(float** Inputs, float** Outputs, int32_t SampleFrames) {
  BlockAdapt(FOnProcess32Replacing, Inputs, Outputs, SampleFrames);
}

void TDspVSTModule::BlockAdapt64(double** Inputs, double** Outputs, int32_t SampleFrames) {
  BlockAdapt(FOnProcess64Replacing, Inputs, Outputs, SampleFrames);
}

// Collects host samples into blocks of BlockModeSize for the callback; the
// outputs carry the previous block's results, so the signal is delayed by
// BlockModeSize - BlockModeOverlap samples.
template <typename Sample>
void TDspVSTModule::BlockAdapt(const TProcessEvent<Sample>& Callback, Sample** Inputs, Sample** Outputs,
                               int32_t SampleFrames) {
  TProcessWorkspace<Sample>& Work = Workspace<Sample>();
  const int32_t Size = FBlockModeSize, Overlap = FBlockModeOverlap;
  if (Work.BlockIn.Frames() != Size) return;  // buffers not built for this size
  // The channel counts in the record can change before the blocks are rebuilt, so the smaller
  // count keeps the copies within both.
  const int32_t InputCount = std::min(FEffect.numInputs, Work.BlockIn.ChannelCount());
  const int32_t OutputCount = std::min(FEffect.numOutputs, Work.BlockOut.ChannelCount());
  auto Exchange = [&](int32_t HostPosition, int32_t Count) {
    // Every input is stored before any output is written, so a host may use the same buffers for
    // both. Input and output use the same block position: the slot that takes a new sample gives
    // up the previous result.
    for (int32_t Channel = 0; Channel < InputCount; ++Channel)
      std::copy_n(Inputs[Channel] + HostPosition, Count, Work.BlockIn[Channel] + FBlockPosition);
    for (int32_t Channel = 0; Channel < OutputCount; ++Channel)
      std::copy_n(Work.BlockOut[Channel] + FBlockPosition, Count, Outputs[Channel] + HostPosition);
  };
  int32_t Position = 0;
  while (Position < SampleFrames) {
    const int32_t Remaining = SampleFrames - Position;
    // With size 4 and overlap 1, five host samples meet position 1: three fill slots 1 to 3 and
    // the callback runs. The other two go to slots 1 and 2 and fetch the results for host samples
    // 0 and 1, a delay of 3. A block that is filled exactly is processed at once, not on the next
    // call.
    if (Remaining + FBlockPosition < Size) {
      Exchange(Position, Remaining);
      FBlockPosition += Remaining;
      return;
    }
    // At least 1, since the setters keep the overlap below the size; this is what lets the loop
    // advance.
    const int32_t Filling = Size - FBlockPosition;
    Exchange(Position, Filling);
    Callback(Work.BlockIn.Pointers(), Work.BlockOut.Pointers(), Size);
    // Moves the last Overlap inputs to the front for the next block. The ranges may overlap, as
    // with size 4 and overlap 3, but the copy runs forward to a lower address, which copy_n
    // allows.
    for (int32_t Channel = 0; Channel < Work.BlockIn.ChannelCount(); ++Channel)
      std::copy_n(Work.BlockIn[Channel] + Size - Overlap, Overlap, Work.BlockIn[Channel]);
    Position += Filling;
    FBlockPosition = Overlap;
  }
}

template <typename Sample>
void TDspVSTModule::CopyInputs(Sample** Inputs, Sample** Outputs, int32_t SampleFrames) {
  // Only channels that exist on both sides are copied.
  const int32_t Channels = std::min(FEffect.numInputs, FEffect.numOutputs);
  for (int32_t Channel = 0; Channel < Channels; ++Channel) CopySamples(Inputs[Channel], Outputs[Channel], SampleFrames);
}

template <typename Sample>
void TDspVSTModule::MuteOutputs(Sample**, Sample** Outputs, int32_t SampleFrames) {
  // The host's buffers may hold old data, so silence has to be written.
  for (int32_t Channel = 0; Channel < FEffect.numOutputs; ++Channel) std::fill_n(Outputs[Channel], SampleFrames, Sample(0));
}

// The direct item processes the inputs in place in the work space; the outputs take the result.
template <typename Sample>
void TDspVSTModule::ProcessQueue(Sample** Inputs, Sample** Outputs, int32_t SampleFrames) {
  TChannelBuffers<Sample>& Scratch = Workspace<Sample>().Scratch;
  const int32_t Channels = Scratch.ChannelCount();
  const int32_t InputCount = std::min(FEffect.numInputs, Channels);
  const int32_t OutputCount = std::min(FEffect.numOutputs, Channels);
  const auto* Item = FDspDirectProcessItem;
  const TProcessQueueEvent<Sample>* Process = nullptr;
  if (Item) {
    // The two event types differ, so the choice is made at compile time; an ordinary if would have
    // to compile both assignments for each sample type.
    if constexpr (std::is_same_v<Sample, float>) Process = &Item->FProcessQueueSAA;
    else Process = &Item->FProcessQueueDAA;
  }
  // An empty work space would give pieces of 0 frames and an endless loop, hence the second
  // condition. With 16384 frames a block of 40000 runs as 16384, 16384 and 7232.
  for (int32_t Done = 0; Done < SampleFrames && Scratch.Frames() > 0;) {
    const int32_t Piece = std::min(Scratch.Frames(), SampleFrames - Done);
    for (int32_t Channel = 0; Channel < Channels; ++Channel) {
      // Channels without an input are cleared, or the component would be handed what the previous
      // piece left there.
      if (Channel < InputCount) std::copy_n(Inputs[Channel] + Done, Piece, Scratch[Channel]);
      else std::fill_n(Scratch[Channel], Piece, Sample(0));
    }
    // Without an item or a handler the copied inputs go to the outputs unchanged.
    if (Process && *Process) (*Process)(Scratch.Pointers(), Piece);
    for (int32_t Channel = 0; Channel < OutputCount; ++Channel) std::copy_n(Scratch[Channel], Piece, Outputs[Channel] + Done);
    Done += Piece;
  }
}

void TDspVSTModule::AccumulateReplacing(float** Inputs, float** Outputs, int32_t SampleFrames) {
  TProcessWorkspace<float>& Work = FWorkspace32;
  // The callback writes every output the record declares: the work space must hold them all.
  if (FEffect.numOutputs > Work.Scratch.ChannelCount() ||
      FEffect.numInputs > static_cast<int32_t>(Work.InputPieces.size()))
    return;
  for (int32_t Done = 0; Done < SampleFrames && Work.Scratch.Frames() > 0;) {
    const int32_t Piece = std::min(Work.Scratch.Frames(), SampleFrames - Done);
    // The inputs are not copied; the pointers step through the host's own buffers.
    for (int32_t Channel = 0; Channel < FEffect.numInputs; ++Channel)
      Work.InputPieces[static_cast<std::size_t>(Channel)] = Inputs[Channel] + Done;
    // Clears the last piece's result, which would be added again wherever the callback writes
    // nothing.
    for (int32_t Channel = 0; Channel < FEffect.numOutputs; ++Channel) std::fill_n(Work.Scratch[Channel], Piece, 0.0f);
    OnProcess32ReplacingEx()(Work.InputPieces.data(), Work.Scratch.Pointers(), Piece);
    // Adds to what the host has in the buffer: 0.5 there and 0.25 from the callback give 0.75.
    for (int32_t Channel = 0; Channel < FEffect.numOutputs; ++Channel)
      for (int32_t Frame = 0; Frame < Piece; ++Frame) Outputs[Channel][Done + Frame] += Work.Scratch[Channel][Frame];
    Done += Piece;
  }
}
