// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "tests/support/MallocCounter.h"
#include "tests/support/RandomSignal.h"
#include "dsp/Qor_DspConvolution.h"
#include "dsp/Qor_DspComplexProducts.h"
#include "common/Qor_Exception.h"

namespace {

// Two to the power of 7, the default minimum block order. Tests that leave the orders alone expect
// input sample t to be heard first at output t + 128.
constexpr std::int32_t DefaultLatency = 128;

// The linear convolution of the IR with the input, delayed, in double.
std::vector<double> DelayedConvolution(const std::vector<float>& ir, const std::vector<float>& input,
                                       std::int32_t latency) {
  // The first latency samples keep this zero, so the reference also demands silence before the
  // first input can arrive. With a latency as long as the input, the whole result stays zero.
  std::vector<double> output(input.size(), 0.0);
  for (std::size_t time = static_cast<std::size_t>(latency); time < output.size(); ++time) {
    // Cannot wrap below zero, because time starts at the latency. At latency 128 and time 130,
    // newest is 2 and the sum is ir[0] * input[2] + ir[1] * input[1] + ir[2] * input[0].
    const std::size_t newest = time - static_cast<std::size_t>(latency);
    double sum = 0;
    // The bound tap <= newest keeps the unsigned index newest - tap from wrapping while the
    // response is still running in.
    for (std::size_t tap = 0; tap < ir.size() && tap <= newest; ++tap) sum += double(ir[tap]) * input[newest - tap];
    output[time] = sum;
  }
  return output;
}

// Float rounding of an FFT convolution grows with the size of the sum.
double ToleranceFor(const std::vector<float>& ir) {
  // The start value 0.0 makes the running sum a double; an integer or float start would truncate
  // or round it at each tap.
  const double absoluteSum = std::accumulate(ir.begin(), ir.end(), 0.0, [](double sum, float tap) { return sum + std::fabs(tap); });
  // The constant term keeps a usable margin for responses whose absolute sum is close to zero. A
  // sum of 1000 allows 4e-4 + 1e-6 = 4.01e-4.
  return 4e-7 * absoluteSum + 1e-6;
}

// The assertions end only this function when they fail; the calling test goes on with its next
// case. The sizes are compared first because the loop indexes both vectors by the length of
// actual.
void ExpectClose(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t index = 0; index < actual.size(); ++index)
    ASSERT_NEAR(actual[index], expected[index], tolerance) << "at sample " << index;
}

// Host block sizes, repeated until the signal is used up.
std::vector<std::int32_t> BlockPlan(std::size_t total, const std::vector<std::int32_t>& pattern) {
  // The sizes add up to exactly total, and a total of zero gives an empty plan. The pattern needs
  // at least one nonzero entry, since a zero is planned as an empty block and brings the end no
  // nearer.
  std::vector<std::int32_t> plan;
  std::size_t done = 0;
  for (std::size_t index = 0; done < total; ++index) {
    // Cuts the last block to what is left: 1000 samples with the pattern {300} give 300, 300, 300,
    // 100. With {5, 0, 300} and 10 samples the plan is 5, 0, 5.
    const auto size = static_cast<std::int32_t>(std::min<std::size_t>(pattern[index % pattern.size()], total - done));
    plan.push_back(size);
    done += static_cast<std::size_t>(size);
  }
  return plan;
}

// Streams the input through either overload of ProcessBlock. The convolver keeps its state between
// calls, so a caller who wants a stream from silence passes one that has processed nothing.
std::vector<float> RunMono(TLowLatencyConvolution32& convolver, const std::vector<float>& input,
                           const std::vector<std::int32_t>& pattern, bool inPlace) {
  // A value no expected result holds here, so a sample that the convolver fails to write shows up
  // in the comparison instead of passing as silence.
  std::vector<float> output(input.size(), 123.0f);
  // The in-place run overwrites this copy, which leaves the caller's input intact for the
  // reference and for further runs.
  std::vector<float> buffer = input;
  std::size_t position = 0;
  for (std::int32_t size : BlockPlan(input.size(), pattern)) {
    if (inPlace)
      convolver.ProcessBlock(buffer.data() + position, size);
    else
      convolver.ProcessBlock(input.data() + position, output.data() + position, size);
    position += static_cast<std::size_t>(size);
  }
  return inPlace ? buffer : output;
}

// Holds both channels of a run. It is filled with the input first and then overwritten, since the
// stereo calls here work in place.
struct StereoOutput {
  std::vector<float> Left;
  std::vector<float> Right;
};

// Plans the blocks from the left length alone, so right must be at least as long as left. Copies
// of both go in, and the same buffers come back as the result.
StereoOutput RunStereo(TLowLatencyConvolutionStereo32& convolver, const std::vector<float>& left,
                       const std::vector<float>& right, const std::vector<std::int32_t>& pattern) {
  StereoOutput output{left, right};
  std::size_t position = 0;
  for (std::int32_t size : BlockPlan(left.size(), pattern)) {
    convolver.ProcessBlock(output.Left.data() + position, output.Right.data() + position, size);
    position += static_cast<std::size_t>(size);
  }
  return output;
}

// One convolver stage reduced to plain numbers: Count partitions of PartitionSize taps each, from
// tap StartPosition on. The defaulted comparison lets whole layouts be compared as vectors.
struct StageLayout {
  std::int32_t PartitionSize;
  std::int32_t Count;
  std::int32_t StartPosition;
  bool operator==(const StageLayout&) const = default;
};

// Takes values, not references to the stages, so a layout recorded before a reload can be compared
// with the one after it.
std::vector<StageLayout> LayoutOf(const TLowLatencyConvolution32& convolver) {
  std::vector<StageLayout> layout;
  for (const auto& stage : convolver.Stages())
    layout.push_back({stage->PartitionSize(), stage->Count(), stage->StartPosition()});
  return layout;
}

// GoogleTest finds this by argument-dependent lookup when a layout comparison fails, and prints a
// stage as "128 x 2 at 0" rather than as raw bytes.
void PrintTo(const StageLayout& stage, std::ostream* stream) {
  *stream << stage.PartitionSize << " x " << stage.Count << " at " << stage.StartPosition;
}

// Sizes below, at and just above the latency of 128, and far larger ones. The last pattern mixes
// them and holds an empty block, which must neither disturb the stream nor move it on.
const std::vector<std::vector<std::int32_t>> HostBlockPatterns = {
    {1}, {2}, {3}, {17}, {127}, {128}, {129}, {1000}, {4096}, {5, 0, 300, 1, 128, 64, 999, 2, 256, 7},
};

}  // namespace

TEST(LowLatencyConvolution, CreationHasNoResponseAndTheDefaultLatency) {
  TLowLatencyConvolution32 convolver;
  EXPECT_EQ(convolver.Latency(), DefaultLatency);
  EXPECT_EQ(convolver.IRSize(), 0);
  EXPECT_EQ(convolver.MinimumIRBlockOrder(), 7);
  EXPECT_EQ(convolver.MaximumIRBlockOrder(), 16);
  // Twice the largest partition allowed: 2 * 2^16 = 131072. Once a response is loaded, the size
  // follows the largest partition in use, as the partition tables show.
  EXPECT_EQ(convolver.InputBufferSize(), 131072);
  EXPECT_TRUE(convolver.Stages().empty());
}

// Pins the padding, the split into stages and the input buffer for chosen lengths. Lengths round
// up to whole blocks of 128, so 300 becomes 384, and the buffer is twice the largest partition.
// For 2048 taps the stages hold 2 * 128 + 1 * 256 + 3 * 512 = 2048. A maximum order of 8 stops the
// growth at 256, giving 2 * 128 + 7 * 256.
TEST(LowLatencyConvolution, PartitionTables) {
  const struct {
    std::int32_t IRSize;
    std::uint8_t MaximumOrder;
    std::int32_t Padded;
    std::vector<StageLayout> Stages;
    std::int32_t InputBufferSize;
  } cases[] = {
      {2048, 16, 2048, {{128, 2, 0}, {256, 1, 256}, {512, 3, 512}}, 1024},
      {1000, 16, 1024, {{128, 2, 0}, {256, 3, 256}}, 512},
      {300, 16, 384, {{128, 3, 0}}, 256},
      {5000, 16, 5120, {{128, 2, 0}, {256, 1, 256}, {512, 1, 512}, {1024, 4, 1024}}, 2048},
      {2048, 8, 2048, {{128, 2, 0}, {256, 7, 256}}, 512},
      {2048, 7, 2048, {{128, 16, 0}}, 256},
      {1, 16, 128, {{128, 1, 0}}, 256},
      {65536, 16, 65536, {{128, 2, 0}, {256, 1, 256}, {512, 1, 512}, {1024, 1, 1024}, {2048, 1, 2048},
                          {4096, 1, 4096}, {8192, 1, 8192}, {16384, 3, 16384}}, 32768},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(::testing::Message() << "IR " << entry.IRSize << ", maximum order " << int(entry.MaximumOrder));
    TLowLatencyConvolution32 convolver;
    // Set while nothing is loaded, so the load below builds its stages under this limit straight
    // away. Changing orders on a loaded convolver is covered by another test.
    convolver.SetMaximumIRBlockOrder(entry.MaximumOrder);
    convolver.LoadImpulseResponse(RandomSignal(static_cast<std::size_t>(entry.IRSize), 1));
    EXPECT_EQ(convolver.IRSizePadded(), entry.Padded);
    EXPECT_EQ(LayoutOf(convolver), entry.Stages);
    EXPECT_EQ(convolver.InputBufferSize(), entry.InputBufferSize);
    // Every partition of size B starts at least B - L into the response.
    std::int32_t covered = 0;
    for (const auto& stage : convolver.Stages()) {
      // A negative offset would mean that a partition's result is due before the stage has
      // collected the input frame it needs.
      EXPECT_GE(stage->OutputOffset(), 0);
      covered += stage->PartitionSize() * stage->Count();
    }
    // The total shows that the stages hold the padded response exactly; together with the start
    // positions in the table, this rules out gaps and overlaps.
    EXPECT_EQ(covered, entry.Padded);
  }
}

TEST(LowLatencyConvolution, ImpulseGivesTheResponseAfterTheLatency) {
  const std::vector<float> ir = RandomSignal(2048, 2);
  std::vector<float> input(4096, 0.0f);
  // A single one at time 0 makes the output the response itself, so a misplaced or missing
  // partition shows directly at its own taps.
  input[0] = 1.0f;
  for (const auto& pattern : {std::vector<std::int32_t>{1}, std::vector<std::int32_t>{100, 3, 700}}) {
    TLowLatencyConvolution32 convolver;
    convolver.LoadImpulseResponse(ir);
    const std::vector<float> output = RunMono(convolver, input, pattern, false);
    for (std::size_t index = 0; index < output.size(); ++index) {
      // The response occupies samples 128 to 2175. Everything before and after, up to 4095, must
      // be silent, which also catches partitions that wrap around or sound twice.
      const double expected = index >= 128 && index < 128 + ir.size() ? ir[index - 128] : 0.0;
      ASSERT_NEAR(output[index], expected, 1e-6) << "at " << index;
    }
  }
}

TEST(LowLatencyConvolution, MonoIsTheDelayedLinearConvolutionForAnyHostBlocks) {
  for (std::size_t irSize : {2048u, 300u, 5000u}) {
    const std::vector<float> ir = RandomSignal(irSize, static_cast<unsigned>(irSize));
    // Longer than the response by far, so that after the run-in every tap contributes and each
    // stage works through many frames: 300 taps get 2900 samples, 5000 taps get 17000.
    const std::vector<float> input = RandomSignal(3 * irSize + 2000, 3);
    // Computed once per response, because the result may depend neither on the host's block sizes
    // nor on working in place.
    const std::vector<double> expected = DelayedConvolution(ir, input, DefaultLatency);
    for (const auto& pattern : HostBlockPatterns) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "IR " << irSize << ", first block " << pattern[0]
                                          << (inPlace ? ", in place" : ""));
        // A new convolver for each run, since history left from the previous pattern would sound
        // into this one.
        TLowLatencyConvolution32 convolver;
        convolver.LoadImpulseResponse(ir);
        ExpectClose(RunMono(convolver, input, pattern, inPlace), expected, ToleranceFor(ir));
      }
    }
  }
}

TEST(LowLatencyConvolution, PortableKernelsGiveTheSameResult) {
  const std::vector<float> ir = RandomSignal(5000, 30);
  const std::vector<float> input = RandomSignal(12000, 31);
  // Binds the spectrum arithmetic anew with an empty argument before the convolver exists, so that
  // loading and streaming both run on what that selects.
  SpectrumArithmeticBindings().Rebind({});
  TLowLatencyConvolution32 convolver;
  convolver.LoadImpulseResponse(ir);
  const std::vector<float> output = RunMono(convolver, input, {100, 37}, false);
  // Restores the processor's own kernels before the comparison, so a mismatch found below leaves
  // no changed binding to the tests that follow.
  SpectrumArithmeticBindings().RebindProcessorSpecific();
  ExpectClose(output, DelayedConvolution(ir, input, DefaultLatency), ToleranceFor(ir));
}

TEST(LowLatencyConvolution, SampleBySampleMatchesBlocks) {
  const std::vector<float> ir = RandomSignal(1000, 4);
  const std::vector<float> input = RandomSignal(3000, 5);
  TLowLatencyConvolution32 blocks;
  TLowLatencyConvolution32 samples;
  blocks.LoadImpulseResponse(ir);
  samples.LoadImpulseResponse(ir);
  // Blocks of 77 do not divide 128, so block ends fall at changing places within a latency block,
  // while the other convolver moves one sample at a time.
  const std::vector<float> expected = RunMono(blocks, input, {77}, false);
  for (std::size_t index = 0; index < input.size(); ++index)
    ASSERT_EQ(samples.ProcessSample32(input[index]), expected[index]) << "at " << index;
}

// Checks that changed orders alter the latency and the partitioning but not the convolution
// itself.
TEST(LowLatencyConvolution, OtherOrdersKeepTheResultExact) {
  const struct {
    std::uint8_t MinimumOrder;
    std::uint8_t MaximumOrder;
  } cases[] = {{7, 7}, {7, 8}, {6, 16}, {8, 9}, {4, 5}};
  const std::vector<float> ir = RandomSignal(2048, 6);
  const std::vector<float> input = RandomSignal(7000, 7);
  for (const auto& entry : cases) {
    SCOPED_TRACE(::testing::Message() << "orders " << int(entry.MinimumOrder) << " to " << int(entry.MaximumOrder));
    TLowLatencyConvolution32 convolver;
    convolver.LoadImpulseResponse(ir);
    // Set after the load, so that both setters rebuild a loaded convolver.
    if (entry.MinimumOrder < convolver.MinimumIRBlockOrder()) {
      // The minimum must not exceed the maximum after either call. For orders 4 to 5 the minimum
      // has to fall first, because a maximum of 5 is refused while the minimum is still 7.
      convolver.SetMinimumIRBlockOrder(entry.MinimumOrder);
      convolver.SetMaximumIRBlockOrder(entry.MaximumOrder);
    } else {
      convolver.SetMaximumIRBlockOrder(entry.MaximumOrder);
      convolver.SetMinimumIRBlockOrder(entry.MinimumOrder);
    }
    // The latency is one block of the minimum order: 16 samples for order 4, 256 for order 8. The
    // reference is delayed by the same amount.
    const std::int32_t latency = 1 << entry.MinimumOrder;
    EXPECT_EQ(convolver.Latency(), latency);
    ExpectClose(RunMono(convolver, input, {100, 37}, false), DelayedConvolution(ir, input, latency), ToleranceFor(ir));
  }
}

TEST(LowLatencyConvolution, MaximumBelowMinimumIsRefused) {
  TLowLatencyConvolution32 convolver;
  convolver.LoadImpulseResponse(RandomSignal(2048, 8));
  try {
    // One below the default minimum of 7. The response is loaded beforehand, so the checks after
    // the refusal can tell whether its stages survived.
    convolver.SetMaximumIRBlockOrder(6);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Maximum IR block order must be larger or equal the minimum IR block order!");
  }
  EXPECT_EQ(convolver.MaximumIRBlockOrder(), 16);
  // The three stages of a 2048-tap response at default orders are still there, so the refusal came
  // before anything was torn down.
  EXPECT_EQ(convolver.Stages().size(), 3u);
  // The same rule from the other side: 200 lies above the maximum of 16. The latency check after
  // it shows that the minimum order was not stored.
  EXPECT_THROW(convolver.SetMinimumIRBlockOrder(200), Exception);
  EXPECT_EQ(convolver.Latency(), DefaultLatency);
}

TEST(LowLatencyConvolution, WithoutAResponseTheOutputIsSilent) {
  const std::vector<float> input = RandomSignal(1000, 9);
  TLowLatencyConvolution32 unloaded;
  // Run in place, so the noise in the buffer must be overwritten with zeros; returning without
  // touching the buffer would fail.
  EXPECT_EQ(RunMono(unloaded, input, {129}, true), std::vector<float>(input.size(), 0.0f));
  TLowLatencyConvolution32 empty;
  empty.LoadImpulseResponse(RandomSignal(500, 10));
  // A null pointer with length zero unloads the response. The separate output buffer of the next
  // run starts at 123, so silence has to be written there too.
  empty.LoadImpulseResponse(nullptr, 0);
  EXPECT_TRUE(empty.Stages().empty());
  EXPECT_EQ(RunMono(empty, input, {64}, false), std::vector<float>(input.size(), 0.0f));
  // Only a length of zero means no response; a negative one is refused.
  EXPECT_THROW(empty.LoadImpulseResponse(nullptr, -1), Exception);
}

// What the convolver promises for a reload of the same length: a product of
// an input frame and a partition is formed when the partition's stage takes
// that frame, with the response in force then. So tap k meets input sample
// t at the first activation of its stage after t plus k's place in its partition.
std::vector<double> ReloadReference(const TLowLatencyConvolution32& layout, const std::vector<float>& before,
                                    const std::vector<float>& after, std::size_t reloadTime,
                                    const std::vector<float>& input) {
  // Signed 64-bit values throughout, because the earliest time computed below can be negative for
  // the first input samples.
  const std::int64_t latency = layout.Latency();
  std::vector<std::int64_t> activationOf(before.size());
  std::vector<std::int64_t> placeInPartition(before.size());
  std::vector<std::int64_t> partitionSize(before.size());
  for (const auto& stage : layout.Stages())
    for (std::int64_t tap = stage->StartPosition();
         tap < stage->StartPosition() + std::int64_t{stage->PartitionSize()} * stage->Count() &&
         tap < std::int64_t(before.size());
         ++tap) {
      partitionSize[tap] = stage->PartitionSize();
      // Tap 300 in the stage of 256-sample partitions that starts at 256 has place 44. Taps at the
      // same place in later partitions of that stage share the value.
      placeInPartition[tap] = (tap - stage->StartPosition()) % stage->PartitionSize();
    }
  std::vector<double> output(input.size(), 0.0);
  for (std::int64_t time = latency; time < std::int64_t(input.size()); ++time) {
    double sum = 0;
    // Both responses are indexed by the same tap, so before and after must have equal length; the
    // caller pads the shorter one with zeros.
    for (std::int64_t tap = 0; tap < std::int64_t(before.size()) && tap <= time - latency; ++tap) {
      const std::int64_t sample = time - latency - tap;
      // Stages take frames at L, L + B, L + 2B, ... samples.
      const std::int64_t earliest = sample + placeInPartition[tap] + 1 - latency;
      // Rounds up to the stage's next activation, with zero for samples the first one already
      // covers. At latency 128, sample 1000 and place 44 give earliest 917, and with partitions of
      // 256 that makes 4 blocks.
      const std::int64_t blocks = earliest <= 0 ? 0 : (earliest + partitionSize[tap] - 1) / partitionSize[tap];
      // Continuing that example, 128 + 4 * 256 = 1152, the first activation by which 1000 + 44 + 1
      // = 1045 samples have come in.
      const std::int64_t activation = latency + blocks * partitionSize[tap];
      // An activation exactly at the reload time still uses the old response, because the block
      // ending there was processed before the load. The product at 1152 therefore keeps its old
      // weight for a reload at 1280.
      const float weight = activation > std::int64_t(reloadTime) ? after[tap] : before[tap];
      sum += double(weight) * input[sample];
    }
    output[time] = sum;
  }
  return output;
}

// A response of another length that pads to the same length reloads as one
// of the same length, its missing taps zero: no tap of the old one may stay
// (lengths pad to whole latency blocks: 1921 to 2048 pads as 2048 does).
TEST(LowLatencyConvolution, SamePaddedLengthReloadKeepsHistoryAndOldContributions) {
  // Reload times on the latency grid, such as 1280 = 10 * 128, and off it, such as 3 * 128 + 37 =
  // 421. The new lengths include the shortest that pad alike: 1921 to 2048 and 4993 to 5120.
  const struct {
    std::size_t IRSize;
    std::size_t NewIRSize;
    std::size_t ReloadTime;
  } cases[] = {{2048, 2048, 1280}, {2048, 2048, 3 * 128 + 37}, {2048, 2048, 4000}, {5000, 5000, 2 * 1024 + 3 * 128},
               {5000, 5000, 6000 + 77}, {2048, 2000, 1280}, {2048, 1921, 3 * 128 + 37}, {2000, 2048, 4000},
               {5000, 4993, 6000 + 77}};
  const std::vector<float> input = RandomSignal(12000, 13);
  for (const auto& entry : cases) {
    const std::size_t reloadTime = entry.ReloadTime;
    SCOPED_TRACE(::testing::Message() << "IR " << entry.IRSize << " then " << entry.NewIRSize << ", reload after "
                                      << reloadTime << " samples");
    const std::vector<float> first = RandomSignal(entry.IRSize, 11);
    const std::vector<float> second = RandomSignal(entry.NewIRSize, 12);
    TLowLatencyConvolution32 convolver;
    convolver.LoadImpulseResponse(first);
    const std::vector<StageLayout> layout = LayoutOf(convolver);
    std::vector<float> output(input.size());
    convolver.ProcessBlock(input.data(), output.data(), static_cast<std::int32_t>(reloadTime));
    {
      // The inner scope limits the count to the reload; the vectors and the first load allocate
      // outside it.
      TMallocCounter counter;
      convolver.LoadImpulseResponse(second);
      EXPECT_EQ(counter.Allocations(), 0) << "a reload of the same padded length must not allocate";
    }
    // Fatal, since the reference below reads the stages from the reloaded convolver and holds only
    // if they are those that processed the first part.
    ASSERT_EQ(LayoutOf(convolver), layout);
    convolver.ProcessBlock(input.data() + reloadTime, output.data() + reloadTime,
                           static_cast<std::int32_t>(input.size() - reloadTime));
    // Both responses over the longer of the two lengths.
    const std::size_t taps = std::max(first.size(), second.size());
    // Zero padding gives both responses the common length ReloadReference needs, and makes taps
    // missing from the shorter one count as silence.
    std::vector<float> before = first, after = second;
    before.resize(taps, 0.0f);
    after.resize(taps, 0.0f);
    const std::vector<double> expected = ReloadReference(convolver, before, after, reloadTime, input);
    ExpectClose(output, expected, ToleranceFor(before));
    // Long after the reload only the new response is heard.
    const std::vector<double> settled = DelayedConvolution(second, input, DefaultLatency);
    // By then, products formed with the old response have left the output. For 2048 taps reloaded
    // at 1280 the check begins at 1280 + 4096 = 5376.
    for (std::size_t index = reloadTime + 2 * taps; index < input.size(); ++index)
      ASSERT_NEAR(output[index], settled[index], ToleranceFor(second)) << "at " << index;
  }
}

TEST(LowLatencyConvolution, OtherLengthReloadStartsFromSilence) {
  const std::vector<float> first = RandomSignal(2048, 14);
  const std::vector<float> second = RandomSignal(1000, 15);
  const std::vector<float> input = RandomSignal(5000, 16);
  // Thirteen samples past the block edge at 1024, so the reload meets a partly filled block and
  // output still waiting to be played.
  constexpr std::size_t reloadTime = 1000 + 37;
  TLowLatencyConvolution32 convolver;
  convolver.LoadImpulseResponse(first);
  std::vector<float> output(input.size());
  convolver.ProcessBlock(input.data(), output.data(), reloadTime);
  convolver.LoadImpulseResponse(second);
  EXPECT_EQ(LayoutOf(convolver), (std::vector<StageLayout>{{128, 2, 0}, {256, 3, 256}}));
  convolver.ProcessBlock(input.data() + reloadTime, output.data() + reloadTime,
                         static_cast<std::int32_t>(input.size() - reloadTime));
  // History and pending output are gone: the new response hears only the
  // input from the reload on.
  std::vector<float> heard = input;
  // Zeros replace the input from before the reload but keep its length, so reference and output
  // share one time axis.
  std::fill_n(heard.begin(), reloadTime, 0.0f);
  const std::vector<double> expected = DelayedConvolution(second, heard, DefaultLatency);
  // Compares only from the reload on; what came earlier belongs to the first response. The
  // reference also expects 128 silent samples right after the reload.
  std::vector<float> after(output.begin() + reloadTime, output.end());
  ExpectClose(after, std::vector<double>(expected.begin() + reloadTime, expected.end()), ToleranceFor(second));
}

// After ClearHistory the stream is a fresh one: bit for bit what a new
// convolver with the same response gives, whatever the schedule's position,
// on the grid and in frame stages alike.
TEST(LowLatencyConvolutionStereo, ClearedHistoryIsAFreshStream) {
  const struct {
    std::size_t IRSize;
    std::uint8_t MaximumOrder;
    // The counts 1037, 3077 and 385 all end inside a latency block, so there is a partly filled
    // block to clear as well as past frames.
    std::size_t StreamedBefore;
  } cases[] = {{2048, TLowLatencyConvolution32::DefaultMaximumIRBlockOrder, 1000 + 37},
               {5000, TLowLatencyConvolution32::DefaultMaximumIRBlockOrder, 3 * 1024 + 5},
               {8192, 8, 128 * 3 + 1}};
  const std::vector<float> before = RandomSignal(6000, 40);
  const std::vector<float> left = RandomSignal(12000, 41);
  const std::vector<float> right = RandomSignal(12000, 42);
  for (const auto& entry : cases) {
    SCOPED_TRACE(::testing::Message() << "IR " << entry.IRSize << ", cleared after " << entry.StreamedBefore);
    const std::vector<float> ir = RandomSignal(entry.IRSize, 43);
    TLowLatencyConvolutionStereo32 used, fresh;
    for (TLowLatencyConvolutionStereo32* convolver : {&used, &fresh}) {
      // Both convolvers get the same orders and response, which leaves the earlier stream as the
      // only difference between them.
      convolver->SetMaximumIRBlockOrder(entry.MaximumOrder);
      convolver->LoadImpulseResponse(ir);
    }
    std::vector<float> heardLeft(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(entry.StreamedBefore));
    std::vector<float> heardRight = heardLeft;
    // Overwrites the two copies, whose contents are not looked at again; the call serves to fill
    // histories and pending output.
    used.ProcessBlock(heardLeft.data(), heardRight.data(), static_cast<std::int32_t>(entry.StreamedBefore));
    {
      TMallocCounter counter;
      used.ClearHistory();
      EXPECT_EQ(counter.Allocations(), 0);
    }
    // The same pattern for both runs, so that an exact comparison tests the clearing alone and not
    // the block handling.
    const StereoOutput expected = RunStereo(fresh, left, right, {300});
    const StereoOutput output = RunStereo(used, left, right, {300});
    EXPECT_EQ(output.Left, expected.Left);
    EXPECT_EQ(output.Right, expected.Right);
  }
}

TEST(LowLatencyConvolution, StreamingAndSameLengthReloadAllocateNothing) {
  TLowLatencyConvolutionStereo32 stereo;
  TLowLatencyConvolution32 mono;
  const std::vector<float> ir = RandomSignal(2048, 17);
  stereo.LoadImpulseResponse(ir);
  mono.LoadImpulseResponse(ir);
  std::vector<float> left = RandomSignal(8192, 18);
  std::vector<float> right = RandomSignal(8192, 19);
  // Starts counting after the loads and the signals, which allocate. From here to the end,
  // streaming in blocks, single samples and reloads must manage with the memory they hold.
  TMallocCounter counter;
  std::size_t position = 0;
  // The sizes add up to 5498, within the 8192 samples available. They step around the block edge,
  // span many blocks at once and include an empty call.
  for (std::int32_t size : {1, 127, 128, 129, 1000, 4096, 0, 17}) {
    stereo.ProcessBlock(left.data() + position, right.data() + position, size);
    mono.ProcessBlock(right.data() + position, size);
    mono.ProcessSample32(left[position]);
    // Reloading after each block puts the reload at changing positions of the schedule, not only
    // at its start.
    stereo.LoadImpulseResponse(ir);
    mono.LoadImpulseResponse(ir);
    position += static_cast<std::size_t>(size);
  }
  EXPECT_EQ(counter.Allocations(), 0);
}

TEST(LowLatencyConvolutionStereo, EachChannelIsTheMonoResult) {
  const std::vector<float> ir = RandomSignal(2048, 20);
  const std::vector<float> left = RandomSignal(7000, 21);
  const std::vector<float> right = RandomSignal(7000, 22);
  for (const auto& pattern : HostBlockPatterns) {
    SCOPED_TRACE(::testing::Message() << "first block " << pattern[0]);
    TLowLatencyConvolutionStereo32 stereo;
    stereo.LoadImpulseResponse(ir);
    const StereoOutput output = RunStereo(stereo, left, right, pattern);
    TLowLatencyConvolution32 leftMono;
    TLowLatencyConvolution32 rightMono;
    leftMono.LoadImpulseResponse(ir);
    rightMono.LoadImpulseResponse(ir);
    // Exact equality: processing two channels together must not change either result by even a
    // rounding step.
    EXPECT_EQ(output.Left, RunMono(leftMono, left, pattern, false));
    EXPECT_EQ(output.Right, RunMono(rightMono, right, pattern, false));
  }
  TLowLatencyConvolutionStereo32 stereo;
  stereo.LoadImpulseResponse(ir);
  // Ties the stereo result to the direct reference as well, since agreement with the mono class
  // alone would not show an error common to both.
  ExpectClose(RunStereo(stereo, left, right, {300}).Left, DelayedConvolution(ir, left, DefaultLatency), ToleranceFor(ir));
}

TEST(LowLatencyConvolutionStereo, IdenticalInputsGiveIdenticalOutputs) {
  const std::vector<float> input = RandomSignal(6000, 23);
  TLowLatencyConvolutionStereo32 stereo;
  stereo.LoadImpulseResponse(RandomSignal(5000, 24));
  // The first two blocks fill one latency block exactly, 100 + 28 = 128, and the third crosses
  // several, so the channels are compared on and off the block edges.
  const StereoOutput output = RunStereo(stereo, input, input, {100, 28, 513});
  EXPECT_EQ(output.Left, output.Right);
}

TEST(LowLatencyConvolutionStereo, SameLengthReloadKeepsBothHistories) {
  const std::vector<float> first = RandomSignal(2048, 25);
  const std::vector<float> second = RandomSignal(2048, 26);
  const std::vector<float> left = RandomSignal(6000, 27);
  const std::vector<float> right = RandomSignal(6000, 28);
  // Lies 80 samples into a latency block, 15 * 128 + 80, so both channels have a partly filled
  // block when the response changes.
  constexpr std::size_t reloadTime = 2000;
  TLowLatencyConvolutionStereo32 stereo;
  stereo.LoadImpulseResponse(first);
  // Starts as a copy of the inputs; the second call still finds unprocessed input from reloadTime
  // on, because the first wrote only up to there.
  StereoOutput output{left, right};
  stereo.ProcessBlock(output.Left.data(), output.Right.data(), reloadTime);
  stereo.LoadImpulseResponse(second);
  stereo.ProcessBlock(output.Left.data() + reloadTime, output.Right.data() + reloadTime,
                      static_cast<std::int32_t>(left.size() - reloadTime));
  // The stereo object supplies the stage layout and latency for the reference; each channel is
  // then checked against its own input, so mixed-up histories would fail.
  ExpectClose(output.Left, ReloadReference(stereo, first, second, reloadTime, left), ToleranceFor(first));
  ExpectClose(output.Right, ReloadReference(stereo, first, second, reloadTime, right), ToleranceFor(first));
}
