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

#include "Qor_Classes.h"
#include "Qor_DspFftReal2ComplexFftw.h"
#include "Qor_MemoryUtils.h"

// All partitions of one size. Every input frame is multiplied by the spectra
// in force when it arrives; the products meet in a ring of frequency-domain
// accumulators, one per partition, so one inverse FFT serves each activation.
class TLowLatencyConvolutionStage32 {
 public:
  // Partitions of 2^order samples, the first at IR offset startPos.
  TLowLatencyConvolutionStage32(std::int32_t order, std::int32_t startPos, std::int32_t latency, std::int32_t count,
                                std::int32_t channelCount);

  // Spectra of the partitions of `impulseResponse` (the padded response).
  void CalculateIRSpectrums(const float* impulseResponse);
  // Once per latency block and channel; `signalIn` points one past the
  // newest input sample. Gives the PartitionSize() output samples that
  // belong at OutputOffset(), or null when the stage rests this block.
  const float* PerformConvolution(std::int32_t channel, const float* signalIn);
  // Steps the schedule; once per block, after every channel.
  void Advance();

  std::int32_t Count() const { return FCount; }
  std::int32_t Latency() const { return FLatency; }
  std::int32_t PartitionSize() const { return FFFTSizeHalf; }
  std::int32_t StartPosition() const { return FOutputPos; }
  // Where the stage's output lands, counted from the next sample to leave.
  std::int32_t OutputOffset() const { return FOutputPos + FLatency - FFFTSizeHalf; }
  bool WorksThisBlock() const { return FMod == 0; }

 private:
  float* Accumulator(std::int32_t channel, std::int32_t slot) {
    return FAccumulators.Data() + (static_cast<std::size_t>(channel) * FCount + slot) * 2 * FBinStride;
  }
  float* Spectrum(std::int32_t partition) {
    return FIRSpectrums.Data() + static_cast<std::size_t>(partition) * 2 * FBinStride;
  }

  TFftReal2ComplexFftwFloat32 FFft;
  std::int32_t FFFTSize;
  std::int32_t FFFTSizeHalf;
  std::int32_t FOutputPos;
  std::int32_t FLatency;
  std::int32_t FMod = 0;
  std::int32_t FModAnd;
  std::int32_t FCount;
  std::int32_t FRingPosition = 0;  // accumulator whose output is due next
  std::size_t FBinCount;           // B + 1
  std::size_t FBinStride;          // FBinCount rounded up to whole cache lines
  TAlignedArray<float> FIRSpectrums;    // per partition: real parts, imaginary parts
  TAlignedArray<float> FSignalFreq;     // CCS spectrum of the input frame, then of the output
  TAlignedArray<float> FSignalSplit;    // the input frame's spectrum, split
  TAlignedArray<float> FConvolvedTime;  // 2B: the time-domain result, and the frame for the IR spectra
  TAlignedArray<float> FAccumulators;   // per channel and partition, split spectra
};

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
  void AddToOutput(TChannelHistory& history, std::int32_t offset, const float* block, std::int32_t count);

  TAlignedArray<float> FImpulseResponse;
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
