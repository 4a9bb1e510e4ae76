// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_DspConvolution.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/Qor_Exception.h"

namespace {

// Input history before the first response: twice the largest partition.
constexpr std::int32_t InitialInputBufferSize = 131072;

// Rounds up to whole latency blocks: 300 samples at a latency of 128 give 427 / 128 = 3 blocks, so
// 384. A size of 0 stays 0, which BuildStages treats as having no response.
std::int32_t PaddedSize(std::int32_t size, std::int32_t latency) { return (size + latency - 1) / latency * latency; }

bool BitSet(std::int32_t value, std::int32_t bit) { return ((value >> bit) & 1) != 0; }

// Throws before the setters store anything, so a rejected order leaves the convolver as it was.
void CheckOrder(std::uint8_t order) {
  if (order > TLowLatencyConvolution32::HighestIRBlockOrder)
    throw Exception(FormatText("IR block order out of range (%d)", order));
}

}  // namespace

// No stages exist until a response is loaded. The history is sized here all the same, because
// ProcessChannels reads and writes both rings even without stages.
TLowLatencyConvolution32::TLowLatencyConvolution32(std::int32_t channelCount)
    : FChannels(static_cast<std::size_t>(channelCount)),
      FInputBufferSize(InitialInputBufferSize),
      FLatency(1 << DefaultMinimumIRBlockOrder) {
  ResetHistory(FInputBufferSize, FLatency);
}

TLowLatencyConvolution32::~TLowLatencyConvolution32() = default;

// The new minimum is not compared with the maximum, so it may end up above it; BuildStages settles
// that case.
void TLowLatencyConvolution32::SetMinimumIRBlockOrder(std::uint8_t order) {
  if (order == FMinimumIRBlockOrder) return;
  CheckOrder(order);
  FMinimumIRBlockOrder = order;
  MinimumIRBlockOrderChanged();
}

// The check against the minimum comes before the test for an unchanged value, so even the stored
// maximum is refused once the minimum has been raised above it.
void TLowLatencyConvolution32::SetMaximumIRBlockOrder(std::uint8_t order) {
  if (order < FMinimumIRBlockOrder)
    throw Exception("Maximum IR block order must be larger or equal the minimum IR block order!");
  CheckOrder(order);
  if (order == FMaximumIRBlockOrder) return;
  FMaximumIRBlockOrder = order;
  MaximumIRBlockOrderChanged();
}

void TLowLatencyConvolution32::MinimumIRBlockOrderChanged() {
  FLatency = 1 << FMinimumIRBlockOrder;
  // A position inside the old, longer block would not exist in the new one.
  FBlockPosition = 0;
  // The padded length can survive a change of latency: 1000 samples pad to 1024 at 128 as well as
  // at 256. The stages must be rebuilt even then, since their schedule and layout depend on the
  // latency.
  const std::int32_t padded = PaddedSize(FIRSize, FLatency);
  if (padded == FIRSizePadded) {
    BuildStages();
  } else {
    FIRSizePadded = padded;
    IRSizePaddedChanged();
  }
  // Both branches above have created new stages, which hold no spectra of the response until this
  // call.
  CalculateStageSpectra();
}

void TLowLatencyConvolution32::MaximumIRBlockOrderChanged() {
  BuildStages();
  CalculateStageSpectra();
}

// Callers set FIRSizePadded first, and FIRSize too if it changes. The copy is bounded by the old
// array, the new array and the real length, so neither growing nor shrinking runs past an end. The
// spectra are left to the caller.
void TLowLatencyConvolution32::IRSizePaddedChanged() {
  TAlignedArray<float> resized(static_cast<std::size_t>(FIRSizePadded));
  const std::size_t kept = std::min({FImpulseResponse.Count(), resized.Count(), static_cast<std::size_t>(FIRSize)});
  std::copy_n(FImpulseResponse.Data(), kept, resized.Data());
  FImpulseResponse = std::move(resized);
  BuildStages();
}

void TLowLatencyConvolution32::BuildStages() {
  // The stages go before the grid because grid stages hold a reference to it.
  FConvStages.clear();
  FGrid.reset();
  const std::int32_t padded = FIRSizePadded;
  const std::int32_t latency = FLatency;
  const std::int32_t minimum = FMinimumIRBlockOrder;
  if (padded == 0) {
    ResetHistory(FInputBufferSize, latency);
    return;
  }
  // One partition of each order from the minimum to `order` covers 2^(order+1) - latency samples,
  // and `rest` is what remains of the padded length. With 1024 samples at latency 128 the sum is
  // 1152, so order starts at 9 and rest at 128.
  std::int32_t order = std::bit_width(static_cast<std::uint32_t>(padded + latency)) - 2;
  std::int32_t rest = padded + latency - (1 << (order + 1));
  // A clear bit means the top stage would hold a single partition, so the next smaller size
  // becomes the top instead. In the example bit 9 of 128 is clear and order drops to 8.
  if (!BitSet(rest, order) && order > minimum) --order;
  // A maximum below the minimum is a caller's mistake; the minimum wins.
  order = std::max(std::min<std::int32_t>(order, FMaximumIRBlockOrder), minimum);
  // Recomputed for the final order; in the example 1152 - 512 = 640.
  rest = padded + latency - (1 << (order + 1));

  struct TLayout {
    std::int32_t Order;
    std::int32_t StartPos;
    std::int32_t Count;
  };
  std::vector<TLayout> layout;
  std::int32_t startPos = 0;
  for (std::int32_t stageOrder = minimum; stageOrder < order; ++stageOrder) {
    // Each size below the top gets one partition, plus a second if its bit is set in `rest`.
    // Having at least one of each puts every stage at or beyond B - L, which keeps OutputOffset()
    // from going negative. In the example bit 7 of 640 is set: two partitions of 128, leaving 512.
    const std::int32_t count = 1 + (BitSet(rest, stageOrder) ? 1 : 0);
    layout.push_back({stageOrder, startPos, count});
    startPos += (1 << stageOrder) * count;
    rest -= (1 << stageOrder) * (count - 1);
  }
  // The top stage takes all that is left, however many partitions a low maximum makes of it. In
  // the example 512 / 256 + 1 = 3 partitions from position 256, which end at 256 + 768 = 1024.
  layout.push_back({order, startPos, rest / (1 << order) + 1});

  // The latency grid, sized for the stages that work on it.
  std::int32_t framesKept = 0;
  std::int32_t blocksAhead = 0;
  for (const TLayout& stage : layout) {
    // This test must match the one that creates the stages below, or a grid stage could meet a
    // grid too small for it, or none.
    if (!TLowLatencyConvolutionStage32::BelongsOnGrid(1 << stage.Order, stage.Count, latency)) continue;
    framesKept = std::max(framesKept, TGridStage32::FramesSpanned(1 << stage.Order, latency));
    blocksAhead = std::max(blocksAhead, TGridStage32::BlocksReached(1 << stage.Order, stage.StartPos, stage.Count, latency));
  }
  const auto channelCount = static_cast<std::int32_t>(FChannels.size());
  if (framesKept > 0) FGrid = std::make_unique<TLatencyGrid32>(latency, channelCount, framesKept, blocksAhead);
  for (const TLayout& stage : layout) {
    if (TLowLatencyConvolutionStage32::BelongsOnGrid(1 << stage.Order, stage.Count, latency))
      FConvStages.push_back(std::make_unique<TGridStage32>(stage.Order, stage.StartPos, latency, stage.Count, *FGrid));
    else
      FConvStages.push_back(
          std::make_unique<TFrameStage32>(stage.Order, stage.StartPos, latency, stage.Count, channelCount));
  }

  // Twice the largest partition, the longest frame a stage reads. Being a power of two, it lets
  // the input position wrap by mask.
  FInputBufferSize = 1 << (order + 1);
  // The ring must hold the farthest sample a stage can write. A stage at 256 with B = 256 and L =
  // 128 has offset 128 and reaches 384, so the ring becomes 512.
  std::int32_t outputReach = latency;
  for (const auto& stage : FConvStages) outputReach = std::max(outputReach, stage->OutputOffset() + stage->PartitionSize());
  ResetHistory(FInputBufferSize, static_cast<std::int32_t>(std::bit_ceil(static_cast<std::uint32_t>(outputReach))));
}

// FBlockPosition is left alone; only a new latency can invalidate it, and
// MinimumIRBlockOrderChanged resets it then.
void TLowLatencyConvolution32::ResetHistory(std::int32_t inputBufferSize, std::int32_t outputRingSize) {
  for (TChannelHistory& history : FChannels) {
    history.Input.Resize(2 * static_cast<std::size_t>(inputBufferSize));
    history.Output.Resize(static_cast<std::size_t>(outputRingSize));
  }
  FOutputRingSize = outputRingSize;
  FInputPosition = 0;
  FOutputPosition = 0;
}

void TLowLatencyConvolution32::CalculateStageSpectra() {
  for (const auto& stage : FConvStages) stage->CalculateIRSpectrums(FImpulseResponse.Data());
}

void TLowLatencyConvolution32::LoadImpulseResponse(const float* data, std::int32_t sampleFrames) {
  if (sampleFrames < 0) throw Exception(FormatText("Invalid impulse response length (%d)", sampleFrames));
  if (sampleFrames != FIRSize) {
    // Must be stored before IRSizePaddedChanged, which limits its copy by it.
    FIRSize = sampleFrames;
    const std::int32_t padded = PaddedSize(FIRSize, FLatency);
    if (padded != FIRSizePadded) {
      FIRSizePadded = padded;
      IRSizePaddedChanged();
    }
    // Clears the tail of a longer predecessor when the padded length stays the same: going from
    // 1000 to 900 samples at latency 128 keeps 1024, and samples 900 to 999 would otherwise still
    // sound.
    std::fill(FImpulseResponse.begin() + FIRSize, FImpulseResponse.end(), 0.0f);
  }
  std::copy_n(data, FIRSize, FImpulseResponse.Data());
  CalculateStageSpectra();
}

void TLowLatencyConvolution32::LoadImpulseResponse(std::span<const float> data) {
  LoadImpulseResponse(data.data(), static_cast<std::int32_t>(data.size()));
}

// Response, spectra and buffer sizes are kept. The grid, the stage schedules and all positions
// restart together, since they are stepped in lockstep.
void TLowLatencyConvolution32::ClearHistory() {
  for (TChannelHistory& history : FChannels) {
    history.Input.Clear();
    history.Output.Clear();
  }
  if (FGrid) FGrid->ClearHistory();
  for (const auto& stage : FConvStages) stage->ClearHistory();
  FInputPosition = 0;
  FOutputPosition = 0;
  FBlockPosition = 0;
}

void TLowLatencyConvolution32::ProcessBlock(const float* input, float* output, std::int32_t sampleFrames) {
  ProcessChannels(&input, &output, sampleFrames);
}

// The returned sample belongs to the input of Latency() calls earlier.
float TLowLatencyConvolution32::ProcessSample32(float input) {
  float output;
  const float* inputs = &input;
  float* outputs = &output;
  ProcessChannels(&inputs, &outputs, 1);
  return output;
}

void TLowLatencyConvolution32::ProcessChannels(const float* const* inputs, float* const* outputs,
                                               std::int32_t sampleFrames) {
  const auto inputBufferSize = static_cast<std::size_t>(FInputBufferSize);
  std::int32_t position = 0;
  while (position < sampleFrames) {
    // A chunk never crosses a latency block end. With latency 128 and 100 samples already in the
    // block, a call of 200 runs as 28, 128 and 44. Both rings are whole multiples of the latency,
    // so a chunk does not wrap in them either.
    const std::int32_t chunk = std::min(sampleFrames - position, FLatency - FBlockPosition);
    const auto count = static_cast<std::size_t>(chunk);
    // All inputs are taken before any output is written: in place is safe.
    for (std::size_t channel = 0; channel < FChannels.size(); ++channel) {
      float* history = FChannels[channel].Input.Data() + FInputPosition + FBlockPosition;
      std::memcpy(history, inputs[channel] + position, count * sizeof(float));
      std::memcpy(history + inputBufferSize, inputs[channel] + position, count * sizeof(float));
    }
    for (std::size_t channel = 0; channel < FChannels.size(); ++channel)
      std::memcpy(outputs[channel] + position, FChannels[channel].Output.Data() + FOutputPosition + FBlockPosition,
                  count * sizeof(float));
    position += chunk;
    FBlockPosition += chunk;
    if (FBlockPosition == FLatency) {
      FinishLatencyBlock();
      FBlockPosition = 0;
    }
  }
}

void TLowLatencyConvolution32::FinishLatencyBlock() {
  const auto latency = static_cast<std::size_t>(FLatency);
  // The block just played is cleared before the position moves on, because its place becomes the
  // farthest future of the ring, where stages add to what they find.
  for (TChannelHistory& history : FChannels) std::fill_n(history.Output.Data() + FOutputPosition, latency, 0.0f);
  FOutputPosition = (FOutputPosition + FLatency) & (FOutputRingSize - 1);

  // One past the newest sample, in the upper copy of the input ring.
  const std::size_t newestEnd = static_cast<std::size_t>(FInputBufferSize + FInputPosition) + latency;
  const auto channelCount = static_cast<std::int32_t>(FChannels.size());
  const auto signalIn = [&](std::int32_t channel) { return FChannels[channel].Input.Data() + newestEnd; };
  const auto output = [&](std::int32_t channel) {
    return TOutputRing{FChannels[channel].Output.Data(), FOutputPosition, FOutputRingSize - 1};
  };
  // The newest frame has to be in the grid before any stage runs, as frame 0 of their products.
  if (FGrid)
    for (std::int32_t channel = 0; channel < channelCount; ++channel) FGrid->TakeFrame(channel, signalIn(channel));
  for (const auto& stage : FConvStages) {
    for (std::int32_t channel = 0; channel < channelCount; ++channel)
      stage->PerformConvolution(channel, signalIn(channel), output(channel));
    // The schedule is shared by the channels, so it steps only after the last one; earlier, the
    // remaining channels would see another block's turn.
    stage->Advance();
  }
  // Emitted after the stages, because some of the products they have just formed are due in this
  // very block.
  if (FGrid) {
    for (std::int32_t channel = 0; channel < channelCount; ++channel) FGrid->Emit(channel, output(channel));
    FGrid->Advance();
  }
  FInputPosition = (FInputPosition + FLatency) & (FInputBufferSize - 1);
}

void TLowLatencyConvolutionStereo32::ProcessBlock(float* left, float* right, std::int32_t sampleFrames) {
  // The right channel takes the first history, as the mono entry does.
  const float* inputs[] = {right, left};
  float* outputs[] = {right, left};
  ProcessChannels(inputs, outputs, sampleFrames);
}
