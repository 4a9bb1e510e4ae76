// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_DspConvolutionStages.h"

#include <algorithm>
#include <bit>

#include "dsp/Qor_BlockArithmetrics.h"

namespace {

// Spectra are laid out at strides of whole cache lines, so each one in an array begins on the same
// alignment as the first.
constexpr std::size_t FloatsPerCacheLine = QorBufferAlignment / sizeof(float);

std::size_t RoundUpToCacheLine(std::size_t count) {
  return (count + FloatsPerCacheLine - 1) / FloatsPerCacheLine * FloatsPerCacheLine;
}

// The product kernels work in whole vectors; the padding up to a cache line
// stays zero and need not be multiplied.
constexpr std::size_t FloatsPerProductStep = 8;

// A latency of 128 gives spectra of 2 * 128 + 2 = 258 floats, of which 264 are multiplied.
std::size_t RoundUpToProductStep(std::size_t count) {
  return (count + FloatsPerProductStep - 1) / FloatsPerProductStep * FloatsPerProductStep;
}

// Rounds the ring up to a power of two, so that indices wrap with a mask: 3 entries give 4 slots
// and mask 3. Zero entries still give one slot.
std::uint32_t RingMask(std::int32_t entries) {
  return std::bit_ceil(static_cast<std::uint32_t>(std::max(entries, 1))) - 1;
}

}  // namespace

// The count must not exceed the ring size, as only one wrap is handled. With Position 256, offset
// 128 and mask 511, a block of 256 starts at 384: 128 samples go to the end of the ring and 128 to
// its beginning.
void TOutputRing::Add(std::int32_t offset, const float* block, std::int32_t count) const {
  const std::int32_t start = (Position + offset) & Mask;
  const std::int32_t beforeWrap = std::min(count, Mask + 1 - start);
  BlockAdditionInplace32(Data + start, block, static_cast<std::size_t>(beforeWrap));
  if (beforeWrap < count) BlockAdditionInplace32(Data, block + beforeWrap, static_cast<std::size_t>(count - beforeWrap));
}

// The transform spans 2L samples: a latency of 128 has bit width 8, and 2^8 = 256. Each channel
// owns a full ring of frames and a full ring of accumulators, both indexed by the same block
// counter.
TLatencyGrid32::TLatencyGrid32(std::int32_t latency, std::int32_t channelCount, std::int32_t framesKept,
                               std::int32_t blocksAhead)
    : FFft(static_cast<std::uint8_t>(std::bit_width(static_cast<std::uint32_t>(latency)))),
      FLatency(latency),
      FSpectrumSize(2 * static_cast<std::size_t>(latency) + 2),
      FSpectrumStride(RoundUpToCacheLine(FSpectrumSize)),
      FProductCount(RoundUpToProductStep(FSpectrumSize)),
      FFrameMask(RingMask(framesKept)),
      FSlotMask(RingMask(blocksAhead)),
      FFrames(static_cast<std::size_t>(channelCount) * (FFrameMask + 1) * FSpectrumStride),
      FAccumulators(static_cast<std::size_t>(channelCount) * (FSlotMask + 1) * FSpectrumStride),
      FTime(2 * static_cast<std::size_t>(latency)) {
  // The 1/N of the inverse is folded into the response spectra.
  FFft.SetAutoScaleType(fsNone);
}

// The zeros in front of the piece make the first half of the circular result valid, which is the
// half Emit uses. FTime is scratch shared with Emit, so the two must not overlap in time.
void TLatencyGrid32::CalculateSpectrum(const float* piece, float* spectrum) {
  const auto latency = static_cast<std::size_t>(FLatency);
  std::fill_n(FTime.Data(), latency, 0.0f);
  std::copy_n(piece, latency, FTime.Data() + latency);
  FFft.PerformFFT(spectrum, FTime.Data());
  const auto scale = static_cast<float>(FFft.FFTSizeInverse());
  std::for_each(spectrum, spectrum + FSpectrumSize, [scale](float& value) { value *= scale; });
}

// Overwrites the oldest frame in the ring. It needs 2L readable samples before `signalIn`.
void TLatencyGrid32::TakeFrame(std::int32_t channel, const float* signalIn) {
  FFft.PerformFFT(Frame(channel, FBlock), signalIn - 2 * FLatency);
}

void TLatencyGrid32::Emit(std::int32_t channel, const TOutputRing& output) {
  float* due = Accumulator(channel, FBlock);
  FFft.PerformIFFTDestroyingInput(due, FTime.Data());
  // The slot comes round again for a later block and products are only ever added to it, so
  // leftovers of the inverse transform would be heard then.
  std::fill_n(due, FProductCount, 0.0f);
  // The pieces sit in the second half of their frames: the first L values
  // of the circular result are linear-convolution outputs.
  output.Add(0, FTime.Data(), FLatency);
}

void TLatencyGrid32::ClearHistory() {
  FFrames.Clear();
  FAccumulators.Clear();
  FBlock = 0;
}

TLowLatencyConvolutionStage32::TLowLatencyConvolutionStage32(std::int32_t partitionSize, std::int32_t startPos,
                                                             std::int32_t latency, std::int32_t count)
    : FPartitionSize(partitionSize),
      FOutputPos(startPos),
      FLatency(latency),
      FModAnd(partitionSize / latency - 1),
      FCount(count) {}

// On the grid each partition costs B/L products per block instead of one. At L = 128, three
// partitions of 256 add 3 * 1 = 3, within the order 9 of a 512-point transform, and use the grid;
// three of 1024 add 21, above 11, and get their own frames. A stage with B = L adds nothing and
// always qualifies.
bool TLowLatencyConvolutionStage32::BelongsOnGrid(std::int32_t partitionSize, std::int32_t count,
                                                  std::int32_t latency) {
  const std::int32_t extraProductsPerBlock = count * (partitionSize / latency - 1);
  const auto transformOrder = static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(partitionSize)));
  return extraProductsPerBlock <= transformOrder;
}

TFrameStage32::TFrameStage32(std::int32_t order, std::int32_t startPos, std::int32_t latency, std::int32_t count,
                             std::int32_t channelCount)
    : TLowLatencyConvolutionStage32(1 << order, startPos, latency, count),
      FFft(static_cast<std::uint8_t>(order + 1)),
      FSpectrumSize(2 * static_cast<std::size_t>(FPartitionSize) + 2),
      FSpectrumStride(RoundUpToCacheLine(FSpectrumSize)),
      FProductCount(RoundUpToProductStep(FSpectrumSize)),
      FIRSpectrums(static_cast<std::size_t>(count) * FSpectrumStride),
      FSignalFreq(FSpectrumStride),
      FConvolvedTime(2 * static_cast<std::size_t>(FPartitionSize)),
      FAccumulators(static_cast<std::size_t>(channelCount) * count * FSpectrumStride) {
  // CalculateIRSpectrums applies the 1/N factor to the partition spectra, so it costs nothing
  // while processing.
  FFft.SetAutoScaleType(fsNone);
}

void TFrameStage32::CalculateIRSpectrums(const float* impulseResponse) {
  const auto half = static_cast<std::size_t>(FPartitionSize);
  const auto scale = static_cast<float>(FFft.FFTSizeInverse());
  // The frame lives in the stage's own scratch: a reload allocates nothing.
  float* frame = FConvolvedTime.Data();
  for (std::int32_t partition = 0; partition < FCount; ++partition) {
    std::fill_n(frame, half, 0.0f);
    // Reads up to FOutputPos + FCount * B, which is why the response must be the padded one.
    std::copy_n(impulseResponse + FOutputPos + static_cast<std::size_t>(partition) * half, half, frame + half);
    float* spectrum = Spectrum(partition);
    FFft.PerformFFT(spectrum, frame);
    std::for_each(spectrum, spectrum + FSpectrumSize, [scale](float& value) { value *= scale; });
  }
}

// A product with partition p is due p activations from now, so it goes p slots beyond
// FRingPosition. With three partitions and FRingPosition 2, they go to slots 2, 0 and 1, and slot
// 2 is then complete.
void TFrameStage32::PerformConvolution(std::int32_t channel, const float* signalIn, const TOutputRing& output) {
  if (!WorksThisBlock()) return;
  FFft.PerformFFT(FSignalFreq.Data(), signalIn - 2 * FPartitionSize);
  TSpectrumProductBatch products(FSignalFreq.Data(), FProductCount);
  for (std::int32_t partition = 0; partition < FCount; ++partition)
    products.Add(Accumulator(channel, (FRingPosition + partition) % FCount), Spectrum(partition));
  // The batch may still hold up to three products; they must be in the accumulators before the
  // inverse transform reads one.
  products.Flush();
  float* due = Accumulator(channel, FRingPosition);
  FFft.PerformIFFTDestroyingInput(due, FConvolvedTime.Data());
  std::fill_n(due, FProductCount, 0.0f);
  // The partition sits in the second half of its frame, so the first B
  // values of the circular result are linear-convolution outputs.
  output.Add(OutputOffset(), FConvolvedTime.Data(), FPartitionSize);
}

void TFrameStage32::Advance() {
  // Tested before the base class steps FMod, so the ring moves once per activation and only after
  // all channels have used the old position.
  if (WorksThisBlock()) FRingPosition = (FRingPosition + 1) % FCount;
  TLowLatencyConvolutionStage32::Advance();
}

void TFrameStage32::ClearHistory() {
  FAccumulators.Clear();
  FRingPosition = 0;
  TLowLatencyConvolutionStage32::ClearHistory();
}

// The grid must outlive the stage and be sized with FramesSpanned and BlocksReached for it; a
// smaller ring would mix products of different blocks in one slot.
TGridStage32::TGridStage32(std::int32_t order, std::int32_t startPos, std::int32_t latency, std::int32_t count,
                           TLatencyGrid32& grid)
    : TLowLatencyConvolutionStage32(1 << order, startPos, latency, count),
      FGrid(grid),
      FPiecesPerPartition(FPartitionSize / latency),
      FPieceSpectra(static_cast<std::size_t>(count) * FPiecesPerPartition * grid.Stride()) {}

// Pieces are numbered through all partitions in response order: three partitions of 256 at L = 128
// make pieces 0 to 5. CalculateSpectrum uses the grid's scratch, so a reload allocates nothing.
void TGridStage32::CalculateIRSpectrums(const float* impulseResponse) {
  const std::int32_t pieces = FCount * FPiecesPerPartition;
  for (std::int32_t piece = 0; piece < pieces; ++piece)
    FGrid.CalculateSpectrum(impulseResponse + FOutputPos + piece * FLatency,
                            FPieceSpectra.Data() + static_cast<std::size_t>(piece) * FGrid.Stride());
}

// Signal and output are not used here: the input comes from frames the grid has already taken, and
// the results leave later through the grid's Emit.
void TGridStage32::PerformConvolution(std::int32_t channel, const float*, const TOutputRing&) {
  if (!WorksThisBlock()) return;
  // Piece r of a partition meets the input through the grid frames r to
  // r + B/L - 1 blocks back: together they span the partition's 2B frame.
  // Its products are due when the piece's output would leave.
  const std::int32_t firstDue = FOutputPos / FLatency;
  for (std::int32_t frame = 0; frame < FramesSpanned(FPartitionSize, FLatency); ++frame) {
    TSpectrumProductBatch products = FGrid.ProductsWithFrame(channel, frame);
    // Limits the places to those that pair with this frame. For B/L = 2, frame 0 meets place 0,
    // frame 1 places 0 and 1, and frame 2 place 1.
    const std::int32_t firstPlace = std::max(0, frame - FPiecesPerPartition + 1);
    const std::int32_t lastPlace = std::min(FPiecesPerPartition - 1, frame);
    for (std::int32_t partition = 0; partition < FCount; ++partition) {
      for (std::int32_t place = firstPlace; place <= lastPlace; ++place) {
        const std::int32_t piece = partition * FPiecesPerPartition + place;
        // An older frame brings the due block nearer. For a stage at 256 with L = 128, firstDue is
        // 2, so piece 1 with frame 2 is due 1 block ahead and piece 5 with frame 1 is due 6 ahead.
        // The result is never negative, because the stage starts at B - L or later and `place`
        // trails `frame` by at most B/L - 1.
        products.Add(FGrid.DueAccumulator(channel, firstDue + piece - frame),
                     FPieceSpectra.Data() + static_cast<std::size_t>(piece) * FGrid.Stride());
      }
    }
    // Each frame has its own batch, and the batch does not flush itself when it goes out of scope,
    // so up to three products would be lost here.
    products.Flush();
  }
}
