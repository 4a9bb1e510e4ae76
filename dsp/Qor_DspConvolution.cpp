// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_DspConvolution.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Qor_BlockArithmetrics.h"
#include "Qor_DspSpectrumArithmetrics.h"
#include "Qor_Exception.h"

namespace {

// Split spectra start every real and imaginary array on a cache line.
constexpr std::size_t FloatsPerCacheLine = QorBufferAlignment / sizeof(float);
// Input history before the first response: twice the largest partition.
constexpr std::int32_t InitialInputBufferSize = 131072;

std::size_t RoundUpToCacheLine(std::size_t count) {
  return (count + FloatsPerCacheLine - 1) / FloatsPerCacheLine * FloatsPerCacheLine;
}

std::int32_t PaddedSize(std::int32_t size, std::int32_t latency) { return (size + latency - 1) / latency * latency; }

bool BitSet(std::int32_t value, std::int32_t bit) { return ((value >> bit) & 1) != 0; }

void CheckOrder(std::uint8_t order) {
  if (order > TLowLatencyConvolution32::HighestIRBlockOrder)
    throw Exception(FormatText("IR block order out of range (%d)", order));
}

}  // namespace

TLowLatencyConvolutionStage32::TLowLatencyConvolutionStage32(std::int32_t order, std::int32_t startPos,
                                                             std::int32_t latency, std::int32_t count,
                                                             std::int32_t channelCount)
    : FFft(static_cast<std::uint8_t>(order + 1)),
      FFFTSize(FFft.FFTSize()),
      FFFTSizeHalf(FFFTSize / 2),
      FOutputPos(startPos),
      FLatency(latency),
      FModAnd(FFFTSizeHalf / latency - 1),
      FCount(count),
      FBinCount(static_cast<std::size_t>(FFFTSizeHalf) + 1),
      FBinStride(RoundUpToCacheLine(FBinCount)),
      FIRSpectrums(static_cast<std::size_t>(count) * 2 * FBinStride),
      FSignalFreq(2 * FBinCount),
      FSignalSplit(2 * FBinStride),
      FConvolvedTime(static_cast<std::size_t>(FFFTSize)),
      FAccumulators(static_cast<std::size_t>(channelCount) * count * 2 * FBinStride) {
  // The 1/N of the inverse is folded into the partition spectra.
  FFft.SetAutoScaleType(fsNone);
}

void TLowLatencyConvolutionStage32::CalculateIRSpectrums(const float* impulseResponse) {
  FModAnd = FFFTSizeHalf / FLatency - 1;
  const auto half = static_cast<std::size_t>(FFFTSizeHalf);
  const auto scale = static_cast<float>(FFft.FFTSizeInverse());
  // The frame lives in the stage's own scratch: a reload allocates nothing.
  float* frame = FConvolvedTime.Data();
  for (std::int32_t partition = 0; partition < FCount; ++partition) {
    std::fill_n(frame, half, 0.0f);
    std::copy_n(impulseResponse + FOutputPos + static_cast<std::size_t>(partition) * half, half, frame + half);
    FFft.PerformFFT(FSignalFreq.Data(), frame);
    for (float& value : FSignalFreq) value *= scale;
    float* spectrum = Spectrum(partition);
    SplitSpectrum(FSignalFreq.Data(), spectrum, spectrum + FBinStride, FBinCount);
  }
}

const float* TLowLatencyConvolutionStage32::PerformConvolution(std::int32_t channel, const float* signalIn) {
  if (FMod != 0) return nullptr;
  FFft.PerformFFT(FSignalFreq.Data(), signalIn - FFFTSize);
  float* signalReal = FSignalSplit.Data();
  float* signalImaginary = signalReal + FBinStride;
  SplitSpectrum(FSignalFreq.Data(), signalReal, signalImaginary, FBinCount);
  for (std::int32_t partition = 0; partition < FCount; ++partition) {
    float* accumulator = Accumulator(channel, (FRingPosition + partition) % FCount);
    const float* spectrum = Spectrum(partition);
    SpectrumMultiplyAccumulate32(accumulator, accumulator + FBinStride, signalReal, signalImaginary, spectrum,
                                 spectrum + FBinStride, FBinCount);
  }
  float* due = Accumulator(channel, FRingPosition);
  InterleaveSpectrum(due, due + FBinStride, FSignalFreq.Data(), FBinCount);
  std::fill_n(due, 2 * FBinStride, 0.0f);
  FFft.PerformIFFTDestroyingInput(FSignalFreq.Data(), FConvolvedTime.Data());
  // The partition sits in the second half of its frame, so the first B
  // values of the circular result are linear-convolution outputs.
  return FConvolvedTime.Data();
}

void TLowLatencyConvolutionStage32::Advance() {
  if (FMod == 0) FRingPosition = (FRingPosition + 1) % FCount;
  FMod = (FMod + 1) & FModAnd;
}

TLowLatencyConvolution32::TLowLatencyConvolution32(std::int32_t channelCount)
    : FChannels(static_cast<std::size_t>(channelCount)),
      FInputBufferSize(InitialInputBufferSize),
      FLatency(1 << DefaultMinimumIRBlockOrder) {
  ResetHistory(FInputBufferSize, FLatency);
}

TLowLatencyConvolution32::~TLowLatencyConvolution32() = default;

void TLowLatencyConvolution32::SetMinimumIRBlockOrder(std::uint8_t order) {
  if (order == FMinimumIRBlockOrder) return;
  CheckOrder(order);
  FMinimumIRBlockOrder = order;
  MinimumIRBlockOrderChanged();
}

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
  const std::int32_t padded = PaddedSize(FIRSize, FLatency);
  if (padded == FIRSizePadded) {
    BuildStages();
  } else {
    FIRSizePadded = padded;
    IRSizePaddedChanged();
  }
  CalculateStageSpectra();
}

void TLowLatencyConvolution32::MaximumIRBlockOrderChanged() {
  BuildStages();
  CalculateStageSpectra();
}

void TLowLatencyConvolution32::IRSizePaddedChanged() {
  TAlignedArray<float> resized(static_cast<std::size_t>(FIRSizePadded));
  const std::size_t kept = std::min({FImpulseResponse.Count(), resized.Count(), static_cast<std::size_t>(FIRSize)});
  std::copy_n(FImpulseResponse.Data(), kept, resized.Data());
  FImpulseResponse = std::move(resized);
  BuildStages();
}

void TLowLatencyConvolution32::BuildStages() {
  FConvStages.clear();
  const std::int32_t padded = FIRSizePadded;
  const std::int32_t latency = FLatency;
  const std::int32_t minimum = FMinimumIRBlockOrder;
  if (padded == 0) {
    ResetHistory(FInputBufferSize, latency);
    return;
  }
  std::int32_t order = std::bit_width(static_cast<std::uint32_t>(padded + latency)) - 2;
  std::int32_t rest = padded + latency - (1 << (order + 1));
  if (!BitSet(rest, order) && order > minimum) --order;
  // A maximum below the minimum is a caller's mistake; the minimum wins.
  order = std::max(std::min<std::int32_t>(order, FMaximumIRBlockOrder), minimum);
  rest = padded + latency - (1 << (order + 1));

  const auto channelCount = static_cast<std::int32_t>(FChannels.size());
  std::int32_t startPos = 0;
  for (std::int32_t stageOrder = minimum; stageOrder < order; ++stageOrder) {
    const std::int32_t count = 1 + (BitSet(rest, stageOrder) ? 1 : 0);
    FConvStages.push_back(
        std::make_unique<TLowLatencyConvolutionStage32>(stageOrder, startPos, latency, count, channelCount));
    startPos += (1 << stageOrder) * count;
    rest -= (1 << stageOrder) * (count - 1);
  }
  const std::int32_t lastCount = rest / (1 << order) + 1;
  FConvStages.push_back(std::make_unique<TLowLatencyConvolutionStage32>(order, startPos, latency, lastCount, channelCount));

  FInputBufferSize = 1 << (order + 1);
  std::int32_t outputReach = latency;
  for (const auto& stage : FConvStages) outputReach = std::max(outputReach, stage->OutputOffset() + stage->PartitionSize());
  ResetHistory(FInputBufferSize, static_cast<std::int32_t>(std::bit_ceil(static_cast<std::uint32_t>(outputReach))));
}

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
    FIRSize = sampleFrames;
    const std::int32_t padded = PaddedSize(FIRSize, FLatency);
    if (padded != FIRSizePadded) {
      FIRSizePadded = padded;
      IRSizePaddedChanged();
    }
    std::fill(FImpulseResponse.begin() + FIRSize, FImpulseResponse.end(), 0.0f);
  }
  std::copy_n(data, FIRSize, FImpulseResponse.Data());
  CalculateStageSpectra();
}

void TLowLatencyConvolution32::LoadImpulseResponse(std::span<const float> data) {
  LoadImpulseResponse(data.data(), static_cast<std::int32_t>(data.size()));
}

void TLowLatencyConvolution32::ProcessBlock(const float* input, float* output, std::int32_t sampleFrames) {
  ProcessChannels(&input, &output, sampleFrames);
}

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
  for (TChannelHistory& history : FChannels) std::fill_n(history.Output.Data() + FOutputPosition, latency, 0.0f);
  FOutputPosition = (FOutputPosition + FLatency) & (FOutputRingSize - 1);

  // One past the newest sample, in the upper copy of the input ring.
  const std::size_t newestEnd = static_cast<std::size_t>(FInputBufferSize + FInputPosition) + latency;
  for (const auto& stage : FConvStages) {
    for (TChannelHistory& history : FChannels) {
      const float* block = stage->PerformConvolution(static_cast<std::int32_t>(&history - FChannels.data()),
                                                     history.Input.Data() + newestEnd);
      if (block) AddToOutput(history, stage->OutputOffset(), block, stage->PartitionSize());
    }
    stage->Advance();
  }
  FInputPosition = (FInputPosition + FLatency) & (FInputBufferSize - 1);
}

void TLowLatencyConvolution32::AddToOutput(TChannelHistory& history, std::int32_t offset, const float* block,
                                           std::int32_t count) {
  const std::int32_t start = (FOutputPosition + offset) & (FOutputRingSize - 1);
  const std::int32_t beforeWrap = std::min(count, FOutputRingSize - start);
  float* ring = history.Output.Data();
  BlockAdditionInplace32(ring + start, block, static_cast<std::size_t>(beforeWrap));
  if (beforeWrap < count) BlockAdditionInplace32(ring, block + beforeWrap, static_cast<std::size_t>(count - beforeWrap));
}

void TLowLatencyConvolutionStereo32::ProcessBlock(float* left, float* right, std::int32_t sampleFrames) {
  // The right channel takes the first history, as the mono entry does.
  const float* inputs[] = {right, left};
  float* outputs[] = {right, left};
  ProcessChannels(inputs, outputs, sampleFrames);
}
