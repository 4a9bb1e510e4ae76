// SPDX-License-Identifier: GPL-3.0-or-later
// The stages of the partitioned convolver. A stage holds all partitions of
// one size B and works once every B samples; every input frame is multiplied
// by the partition spectra in force when the stage takes it.
//
// Large stages transform their own 2B-sample frames. Small stages gain
// nothing from a transform of their own: they work on the latency grid, the
// transforms of one latency block L shared by all of them, splitting each
// partition into B/L pieces of L and combining each piece with the B/L
// grid frames that its partition's frame spans. The products are the same
// sums, formed at the same moments with the same spectra.
#pragma once

#include <cstdint>

#include "dsp/Qor_DspFft.h"
#include "dsp/Qor_DspComplexProducts.h"
#include "common/Qor_MemoryUtils.h"

// A channel's output accumulator: a ring whose `Position` leaves next.
struct TOutputRing {
  float* Data;
  std::int32_t Position;
  std::int32_t Mask;

  // Adds `count` samples that belong `offset` samples ahead.
  void Add(std::int32_t offset, const float* block, std::int32_t count) const;
};

// The shared transforms of one latency block: per channel a delay line of
// input frame spectra and accumulators keyed by the block they are due in.
class TLatencyGrid32 {
 public:
  TLatencyGrid32(std::int32_t latency, std::int32_t channelCount, std::int32_t framesKept,
                 std::int32_t blocksAhead);

  // The scaled spectrum of one piece of L samples of the response, Stride()
  // floats.
  void CalculateSpectrum(const float* piece, float* spectrum);
  std::size_t Stride() const { return FSpectrumStride; }

  // At a block end: the spectrum of the newest 2L samples before `signalIn`.
  void TakeFrame(std::int32_t channel, const float* signalIn);
  // Products with the frame taken `framesBack` blocks ago; their
  // destinations are DueAccumulator()s.
  TSpectrumProductBatch ProductsWithFrame(std::int32_t channel, std::int32_t framesBack) {
    return TSpectrumProductBatch(Frame(channel, FBlock - static_cast<std::uint32_t>(framesBack)), FProductCount);
  }
  // The sum of the products due `blocksAhead` blocks from now.
  float* DueAccumulator(std::int32_t channel, std::int32_t blocksAhead) {
    return Accumulator(channel, FBlock + static_cast<std::uint32_t>(blocksAhead));
  }
  // Adds what is due now to the next L output samples.
  void Emit(std::int32_t channel, const TOutputRing& output);
  // Once per block, after every channel.
  void Advance() { ++FBlock; }
  // Back to the state of a fresh grid.
  void ClearHistory();

 private:
  float* Frame(std::int32_t channel, std::uint32_t block) {
    return FFrames.Data() +
           (static_cast<std::size_t>(channel) * (FFrameMask + 1) + (block & FFrameMask)) * FSpectrumStride;
  }
  float* Accumulator(std::int32_t channel, std::uint32_t block) {
    return FAccumulators.Data() +
           (static_cast<std::size_t>(channel) * (FSlotMask + 1) + (block & FSlotMask)) * FSpectrumStride;
  }

  TRealFft32 FFft;
  std::int32_t FLatency;
  std::size_t FSpectrumSize;    // 2L + 2 floats
  std::size_t FSpectrumStride;  // rounded up to whole cache lines
  std::size_t FProductCount;    // rounded up to whole vectors only
  std::uint32_t FFrameMask;
  std::uint32_t FSlotMask;
  std::uint32_t FBlock = 0;          // counts blocks; rings index it by mask
  TAlignedArray<float> FFrames;      // per channel and frame: its spectrum
  TAlignedArray<float> FAccumulators;
  TAlignedArray<float> FTime;        // 2L: response frames and inverse results
};

class TLowLatencyConvolutionStage32 {
 public:
  virtual ~TLowLatencyConvolutionStage32() = default;

  // Spectra of the partitions of `impulseResponse` (the padded response).
  virtual void CalculateIRSpectrums(const float* impulseResponse) = 0;
  // At a latency block end, for one channel; `signalIn` points one past
  // the channel's newest input sample.
  virtual void PerformConvolution(std::int32_t channel, const float* signalIn, const TOutputRing& output) = 0;
  // Steps the schedule; once per block, after every channel.
  virtual void Advance() { FMod = (FMod + 1) & FModAnd; }
  // Back to the schedule's start with nothing accumulated.
  virtual void ClearHistory() { FMod = 0; }

  std::int32_t Count() const { return FCount; }
  std::int32_t Latency() const { return FLatency; }
  std::int32_t PartitionSize() const { return FPartitionSize; }
  std::int32_t StartPosition() const { return FOutputPos; }
  // Where the stage's results land, counted from the next sample to leave.
  std::int32_t OutputOffset() const { return FOutputPos + FLatency - FPartitionSize; }

  // Small stages are cheaper on the latency grid: their extra products cost
  // less than transforms of their own (about log2(2B) of them per block).
  static bool BelongsOnGrid(std::int32_t partitionSize, std::int32_t count, std::int32_t latency);

 protected:
  TLowLatencyConvolutionStage32(std::int32_t partitionSize, std::int32_t startPos, std::int32_t latency,
                                std::int32_t count);
  bool WorksThisBlock() const { return FMod == 0; }

  std::int32_t FPartitionSize;
  std::int32_t FOutputPos;
  std::int32_t FLatency;
  std::int32_t FMod = 0;
  std::int32_t FModAnd;
  std::int32_t FCount;
};

// A stage with its own 2B-point transform. Its products meet in a ring of
// frequency-domain accumulators, one per partition, so that one inverse
// transform serves each activation.
class TFrameStage32 final : public TLowLatencyConvolutionStage32 {
 public:
  TFrameStage32(std::int32_t order, std::int32_t startPos, std::int32_t latency, std::int32_t count,
                std::int32_t channelCount);

  void CalculateIRSpectrums(const float* impulseResponse) override;
  void PerformConvolution(std::int32_t channel, const float* signalIn, const TOutputRing& output) override;
  void Advance() override;
  void ClearHistory() override;

 private:
  float* Accumulator(std::int32_t channel, std::int32_t slot) {
    return FAccumulators.Data() + (static_cast<std::size_t>(channel) * FCount + slot) * FSpectrumStride;
  }
  float* Spectrum(std::int32_t partition) {
    return FIRSpectrums.Data() + static_cast<std::size_t>(partition) * FSpectrumStride;
  }

  TRealFft32 FFft;
  std::int32_t FRingPosition = 0;  // accumulator whose output is due next
  std::size_t FSpectrumSize;       // 2B + 2 floats
  std::size_t FSpectrumStride;
  std::size_t FProductCount;
  TAlignedArray<float> FIRSpectrums;    // per partition, scaled
  TAlignedArray<float> FSignalFreq;     // spectrum of the input frame
  TAlignedArray<float> FConvolvedTime;  // 2B: the inverse result, and the frame for the IR spectra
  TAlignedArray<float> FAccumulators;   // per channel, FCount ring slots
};

// A stage worked on the latency grid.
class TGridStage32 final : public TLowLatencyConvolutionStage32 {
 public:
  TGridStage32(std::int32_t order, std::int32_t startPos, std::int32_t latency, std::int32_t count,
               TLatencyGrid32& grid);

  void CalculateIRSpectrums(const float* impulseResponse) override;
  void PerformConvolution(std::int32_t channel, const float* signalIn, const TOutputRing& output) override;

  // What the grid must keep for such a stage: the grid frames one partition
  // frame spans, and how many blocks ahead its products can be due.
  static std::int32_t FramesSpanned(std::int32_t partitionSize, std::int32_t latency) {
    return 2 * (partitionSize / latency) - 1;
  }
  static std::int32_t BlocksReached(std::int32_t partitionSize, std::int32_t startPos, std::int32_t count,
                                    std::int32_t latency) {
    return (startPos + count * partitionSize) / latency;
  }

 private:
  TLatencyGrid32& FGrid;
  std::int32_t FPiecesPerPartition;  // B / L
  TAlignedArray<float> FPieceSpectra;
};
