// SPDX-License-Identifier: GPL-3.0-or-later
// Low-latency partitioned convolution: the exact linear convolution with an
// impulse response of any length, delayed by 2^MinimumIRBlockOrder samples.
// The response is cut into partitions growing in powers of two; each size is
// one overlap-save stage that works only once per its own partition length.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/Qor_Classes.h"
#include "dsp/Qor_DspConvolutionStages.h"
#include "common/Qor_MemoryUtils.h"

class TLowLatencyConvolution32 : public TObject {
 public:
  static constexpr std::uint8_t DefaultMinimumIRBlockOrder = 7;
  static constexpr std::uint8_t DefaultMaximumIRBlockOrder = 16;
  // Beyond this the 32-bit sizes would overflow.
  static constexpr std::uint8_t HighestIRBlockOrder = 24;

  TLowLatencyConvolution32() : TLowLatencyConvolution32(1) {}
  ~TLowLatencyConvolution32() override;

  std::uint8_t MinimumIRBlockOrder() const { return FMinimumIRBlockOrder; }
  void SetMinimumIRBlockOrder(std::uint8_t order);
  std::uint8_t MaximumIRBlockOrder() const { return FMaximumIRBlockOrder; }
  // Raises below the minimum order; the value is then not stored.
  void SetMaximumIRBlockOrder(std::uint8_t order);
  std::int32_t Latency() const { return FLatency; }
  std::int32_t IRSize() const { return FIRSize; }
  std::int32_t IRSizePadded() const { return FIRSizePadded; }
  std::int32_t InputBufferSize() const { return FInputBufferSize; }
  const std::vector<std::unique_ptr<TLowLatencyConvolutionStage32>>& Stages() const { return FConvStages; }

  // A response of the loaded length only replaces the partition spectra and
  // allocates nothing; another padded length rebuilds and clears the history.
  void LoadImpulseResponse(const float* data, std::int32_t sampleFrames);
  void LoadImpulseResponse(std::span<const float> data);
  // Forgets the signal heard so far: the stream goes on as a fresh one with
  // the loaded response. Allocates nothing.
  void ClearHistory();

  // Input and output may be the same buffer.
  void ProcessBlock(const float* input, float* output, std::int32_t sampleFrames);
  void ProcessBlock(float* inplace, std::int32_t sampleFrames) { ProcessBlock(inplace, inplace, sampleFrames); }
  float ProcessSample32(float input);

 protected:
  explicit TLowLatencyConvolution32(std::int32_t channelCount);

  // Every channel's samples, `inputs[channel]` into `outputs[channel]`.
  void ProcessChannels(const float* const* inputs, float* const* outputs, std::int32_t sampleFrames);

 private:
  // Input history as a ring written twice (at p and p + size), so that the
  // newest 2B samples of any stage are always one contiguous frame.
  // Output accumulator as a ring; index FOutputPosition leaves next.
  struct TChannelHistory {
    TAlignedArray<float> Input;
    TAlignedArray<float> Output;
  };

  void CalculateStageSpectra();
  void MinimumIRBlockOrderChanged();
  void MaximumIRBlockOrderChanged();
  void BuildStages();
  void IRSizePaddedChanged();
  void ResetHistory(std::int32_t inputBufferSize, std::int32_t outputRingSize);
  void FinishLatencyBlock();

  TAlignedArray<float> FImpulseResponse;
  std::unique_ptr<TLatencyGrid32> FGrid;  // outlives the stages that work on it
  std::vector<std::unique_ptr<TLowLatencyConvolutionStage32>> FConvStages;
  std::vector<TChannelHistory> FChannels;
  std::int32_t FInputBufferSize;
  std::int32_t FOutputRingSize = 0;
  std::int32_t FInputPosition = 0;   // ring index where the current latency block starts
  std::int32_t FOutputPosition = 0;  // ring index of the current block's first output
  std::int32_t FBlockPosition = 0;
  std::int32_t FIRSize = 0;
  std::int32_t FIRSizePadded = 0;
  std::int32_t FLatency;
  std::uint8_t FMinimumIRBlockOrder = DefaultMinimumIRBlockOrder;
  std::uint8_t FMaximumIRBlockOrder = DefaultMaximumIRBlockOrder;
};

// Two channels through one set of stages; the stages step once per block.
class TLowLatencyConvolutionStereo32 final : public TLowLatencyConvolution32 {
 public:
  TLowLatencyConvolutionStereo32() : TLowLatencyConvolution32(2) {}

  // Both channels in place.
  void ProcessBlock(float* left, float* right, std::int32_t sampleFrames);
};
