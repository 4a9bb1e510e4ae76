// SPDX-License-Identifier: GPL-3.0-or-later
// Processing modes, the block adapter and outgoing MIDI, through the record's process entries.
#include <limits>

#include "tests/blackbox/framework/FrameworkFixture.h"

namespace {

using namespace QorHost;
using FrameworkTest::Command;

// Feeds known samples through the accumulating, replacing and double precision entries and checks
// the output frame by frame. A test first picks the callbacks or the processing mode by command,
// then processes buffers whose prefilled output values show whether the module replaced, added or
// left them alone. The block adapter is checked with a running ramp cut into uneven host blocks.
// Delay announcements are read from the effect record and the host's requests, and outgoing MIDI
// from the batches that the fixture captured.
constexpr std::size_t kChannels = 2;

// The ramp starts at 1, so no input sample equals the zeros expected before the delay has passed,
// and channels lie 100000 apart, so a swap would show. Start continues the ramp from one host
// block to the next. The values stay well below 2^24, where a float still holds every whole
// number.
template <typename Sample>
void FillRamp(AudioBuffer<Sample>& Buffer, std::size_t Start) {
  for (std::size_t Channel = 0; Channel < Buffer.Channels(); ++Channel)
    for (std::size_t Frame = 0; Frame < Buffer.Frames(); ++Frame)
      Buffer.Channel(Channel)[Frame] = static_cast<Sample>(1 + Start + Frame + 100000 * Channel);
}

class TProcessingModule : public TFrameworkFixture {
 protected:
  void SetUp() override {
    Create(FrameworkTest::Programs);
    Instance->Open();
  }

  // Each call sets all three callbacks: a bit that is missing clears its callback, so 0 leaves the
  // module with none.
  void Callbacks(intptr_t Bits) { Command(FrameworkTest::AssignCallbacks, static_cast<float>(Bits)); }
  void Mode(int Mode) { Command(FrameworkTest::SetProcessingMode, static_cast<float>(Mode)); }
};

TEST_F(TProcessingModule, AccumulatingEntryReplacesWithItsOwnCallbackAndAddsWithTheReplacingOne) {
  AudioBuffer<float> Input(kChannels, 64, 2.0f);
  Callbacks(FrameworkTest::OnProcessBit);
  AudioBuffer<float> Replaced(kChannels, 64, 5.0f);
  Instance->ProcessAccumulating(Input, Replaced);
  // With its own callback the accumulating entry writes what the callback wrote, so the 5 that was
  // there is gone and not added to.
  EXPECT_EQ(Replaced.Samples(1)[10], 2.0f);

  Callbacks(FrameworkTest::OnProcess32ReplacingBit);
  AudioBuffer<float> Added(kChannels, 3000, 5.0f);  // longer than the module's block size
  AudioBuffer<float> LongInput(kChannels, 3000, 2.0f);
  Instance->ProcessAccumulating(LongInput, Added);
  // Here the framework does the adding: 5 + 2 = 7. The frames probed are the first, the last and
  // the two on either side of 1024.
  for (std::size_t Frame : {0, 1023, 1024, 2999}) EXPECT_EQ(Added.Samples(0)[Frame], 7.0f) << Frame;

  Callbacks(0);
  AudioBuffer<float> Untouched(kChannels, 64, 5.0f);
  Instance->ProcessAccumulating(Input, Untouched);
  Instance->ProcessReplacing(Input, Untouched);
  // Without a callback neither entry writes, so the prefilled 5 survives both calls.
  EXPECT_EQ(Untouched.Samples(0)[0], 5.0f);
}

TEST_F(TProcessingModule, DoublePrecisionReachesOnlyTheDoubleCallback) {
  Callbacks(FrameworkTest::OnProcessBit | FrameworkTest::OnProcess32ReplacingBit);
  AudioBuffer<double> Input(kChannels, 32, 0.25);
  AudioBuffer<double> Output(kChannels, 32, 9.0);
  Instance->ProcessDoubleReplacing(Input, Output);
  // The two single precision callbacks are no substitute for the missing double one, and the
  // output keeps its 9.
  EXPECT_EQ(Output.Samples(0)[0], 9.0);
  Callbacks(FrameworkTest::OnProcess64ReplacingBit);
  Instance->ProcessDoubleReplacing(Input, Output);
  EXPECT_EQ(Output.Samples(1)[31], 0.25);
}

TEST_F(TProcessingModule, CopyMuteAndQueueModesServeEveryEntry) {
  AudioBuffer<float> Input(kChannels, 100, 0.5f);
  AudioBuffer<double> Input64(kChannels, 100, 0.5);
  Mode(2);  // copy
  AudioBuffer<float> Copied(kChannels, 100, 9.0f);
  Instance->ProcessAccumulating(Input, Copied);
  // Copy mode replaces even through the accumulating entry; adding would have given 9.5.
  EXPECT_EQ(Copied.Samples(1)[99], 0.5f);

  Mode(3);  // mute
  AudioBuffer<double> Muted(kChannels, 100, 9.0);
  Instance->ProcessDoubleReplacing(Input64, Muted);
  for (std::size_t Channel = 0; Channel < kChannels; ++Channel)
    for (double Sample : Muted.Samples(Channel)) ASSERT_EQ(Sample, 0.0);

  Command(FrameworkTest::UseQueueComponent);  // switches to the queue mode
  AudioBuffer<float> Tripled(kChannels, 2500, 9.0f);
  AudioBuffer<float> LongInput(kChannels, 2500, 0.5f);
  Instance->ProcessReplacing(LongInput, Tripled);
  // The component triples the samples in place, 0.5 * 3 = 1.5, and the frames beyond 1024 show
  // that a long block is handled to its end.
  for (std::size_t Frame : {0, 1500, 2499}) EXPECT_EQ(Tripled.Samples(1)[Frame], 1.5f) << Frame;
  AudioBuffer<double> Tripled64(kChannels, 100, 9.0);
  Instance->ProcessDoubleReplacing(Input64, Tripled64);
  EXPECT_EQ(Tripled64.Samples(0)[50], 1.5);
}

// Every entry runs the effect with denormals counted as zero (they slow the
// arithmetic down several times), and gives the host its own mode back.
TEST_F(TProcessingModule, DenormalsCountAsZeroWhileTheEffectRunsAndOnlyThen) {
  Command(FrameworkTest::UseQueueComponent);  // triples every sample
  // Three times the smallest denormal is still a number above zero in ordinary arithmetic, so a
  // zero in the output shows that denormals were flushed. Added starts at 0 so that nothing else
  // hides the result.
  const float Tiny = std::numeric_limits<float>::denorm_min();
  const double TinyDouble = std::numeric_limits<double>::denorm_min();
  AudioBuffer<float> Input(kChannels, 64, Tiny), Replaced(kChannels, 64, 9.0f), Added(kChannels, 64, 0.0f);
  AudioBuffer<double> Input64(kChannels, 64, TinyDouble), Replaced64(kChannels, 64, 9.0);
  Instance->ProcessReplacing(Input, Replaced);
  Instance->ProcessAccumulating(Input, Added);
  Instance->ProcessDoubleReplacing(Input64, Replaced64);
  EXPECT_EQ(Replaced.Samples(1)[10], 0.0f);
  EXPECT_EQ(Added.Samples(0)[63], 0.0f);
  EXPECT_EQ(Replaced64.Samples(0)[0], 0.0);
  // The volatile read keeps the compiler from working out the product in advance, so the
  // multiplication runs in the mode the calls left behind.
  volatile float HostSample = Tiny;
  EXPECT_NE(HostSample * 3.0f, 0.0f) << "the host's floating-point mode must come back";
}

// Hosts announce up to 2^31 - 1 frames; the work space of the accumulating
// fallback and of the queue mode stays small and long blocks go through it in
// pieces, every frame of them.
TEST_F(TProcessingModule, LongBlocksAfterAHugeAnnouncementAreWorkedThroughWhole) {
  constexpr std::size_t kLongBlock = std::size_t{1} << 20;
  // The probes cover both ends, the neighbours 16383 and 16384, and a frame just past 65536, where
  // a piece that was skipped or started at the wrong place would show.
  const std::size_t Probes[] = {0, 16383, 16384, 65537, kLongBlock - 1};
  Dispatch(effSetBlockSize, 0, INT32_MAX);
  Dispatch(effMainsChanged, 0, 1);
  AudioBuffer<float> Input(kChannels, kLongBlock, 0.5f);

  Callbacks(FrameworkTest::OnProcess32ReplacingBit);
  AudioBuffer<float> Added(kChannels, kLongBlock, 5.0f);
  Instance->ProcessAccumulating(Input, Added);
  for (std::size_t Frame : Probes) EXPECT_EQ(Added.Samples(1)[Frame], 5.5f) << Frame;

  Command(FrameworkTest::UseQueueComponent);
  AudioBuffer<float> Tripled(kChannels, kLongBlock, 9.0f);
  Instance->ProcessReplacing(Input, Tripled);
  for (std::size_t Frame : Probes) EXPECT_EQ(Tripled.Samples(0)[Frame], 1.5f) << Frame;
}

// Overlap must stay below Size, since a block has to bring at least one new sample.
struct TBlockCase {
  int32_t Size;
  int32_t Overlap;
};

// The adapter must hand the callback whole blocks that begin with the previous
// block's last Overlap samples, whatever the host's block lengths; the test
// callback moves each block later by Overlap, so the output is the input
// delayed by exactly Size samples, and zero before that.
TEST_F(TProcessingModule, BlockAdapterDelaysByTheBlockAndCarriesTheOverlap) {
  // {64, 63} moves on by a single sample per block, and {1, 0} is the smallest block there is.
  const TBlockCase Cases[] = {{1024, 0}, {1024, 256}, {64, 63}, {1, 0}};
  // The lengths add up to 4723 frames and lie below, at and above the largest block size of 1024,
  // so blocks fill up across several calls as well as within one.
  const std::size_t HostBlocks[] = {100, 37, 511, 1000, 3, 1, 1024, 2047};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(::testing::Message() << "size " << Case.Size << " overlap " << Case.Overlap);
    // Clearing here keeps the notifications and callback reports of the previous case out of the
    // checks below.
    Host.Clear();
    Create(FrameworkTest::Programs);
    Instance->Open();
    Callbacks(FrameworkTest::OnProcess32ReplacingBit);
    Command(FrameworkTest::SetBlockModeSize, static_cast<float>(Case.Size));
    Mode(1);
    Command(FrameworkTest::SetBlockModeOverlap, static_cast<float>(Case.Overlap));
    // The framework announces only its own share of the delay. For {1024, 256} that is 768, and
    // the test callback adds the other 256, which makes the 1024 samples checked below.
    EXPECT_EQ(Instance->Effect()->initialDelay, Case.Size - Case.Overlap);
    EXPECT_GE(Host.Count(audioMasterIOChanged), 1u);

    std::size_t Done = 0;
    for (std::size_t Length : HostBlocks) {
      AudioBuffer<float> Input(kChannels, Length);
      AudioBuffer<float> Output(kChannels, Length, -1.0f);
      FillRamp(Input, Done);
      Instance->ProcessReplacing(Input, Output);
      for (std::size_t Channel = 0; Channel < kChannels; ++Channel)
        for (std::size_t Frame = 0; Frame < Length; ++Frame) {
          const std::size_t Position = Done + Frame;
          // With Size 64, position 64 on channel 1 expects 1 + 64 - 64 + 100000 = 100001, the
          // first input sample of that channel.
          const float Expected =
              Position < static_cast<std::size_t>(Case.Size)
                  ? 0.0f
                  : static_cast<float>(1 + Position - Case.Size + 100000 * Channel);
          ASSERT_EQ(Output.Samples(Channel)[Frame], Expected) << "at " << Position;
        }
      Done += Length;
    }
    // However the host cut its blocks, each callback must have received exactly Size frames.
    for (const auto& Report : Reports(FrameworkTest::ProcessCallback)) EXPECT_EQ(Report.Number, Case.Size);
  }
}

TEST_F(TProcessingModule, BlockModeDelayFollowsTheLargerDelay) {
  Callbacks(FrameworkTest::OnProcess32ReplacingBit);
  Mode(1);
  EXPECT_EQ(Instance->Effect()->initialDelay, 1024);
  // The announced delay is the larger of the module's own and the block adapter's: 3000 wins over
  // 1024 here, and 10 loses to it below.
  Command(FrameworkTest::SetInitialDelay, 3000.0f);
  EXPECT_EQ(Instance->Effect()->initialDelay, 3000);
  Command(FrameworkTest::SetBlockModeOverlap, 2000.0f);  // not below the block size: refused
  // While 3000 was the larger value, a changed overlap would not have been visible. Lowering it to
  // 10 brings the block's share forward, and 1024 shows that the overlap is still 0.
  Command(FrameworkTest::SetInitialDelay, 10.0f);
  EXPECT_EQ(Instance->Effect()->initialDelay, 1024);
  Command(FrameworkTest::SetBlockModeSize, 0.0f);  // refused
  EXPECT_EQ(Instance->Effect()->initialDelay, 1024);
}

TEST_F(TProcessingModule, EnergyXTLearnsOfTheDelayOnlyThroughTheRecord) {
  Host.ProductString = "energyXT";
  // SetUp has already connected an instance, so a new one is needed that meets the host under this
  // name.
  Create(FrameworkTest::Programs);
  Instance->Open();
  // Drops the requests made while creating and opening, so that the count below covers the mode
  // change alone.
  Host.Clear();
  Callbacks(FrameworkTest::OnProcess32ReplacingBit);
  Mode(1);
  EXPECT_EQ(Instance->Effect()->initialDelay, 1024);
  EXPECT_EQ(Host.Count(audioMasterIOChanged), 0u);
}

TEST_F(TProcessingModule, QueuedMidiIsSentOncePerBlock) {
  AudioBuffer<float> Input(kChannels, 16);
  AudioBuffer<float> Output(kChannels, 16);
  Callbacks(FrameworkTest::OnProcess32ReplacingBit | FrameworkTest::OnProcessBit);
  Instance->ProcessReplacing(Input, Output);
  EXPECT_EQ(Host.Count(audioMasterProcessEvents), 0u);

  Command(FrameworkTest::QueuePitchBend, -1.0f);
  Instance->ProcessReplacing(Input, Output);
  // The bend setting stays on, so both process calls run a callback that queues one bend, and each
  // call sends its own batch.
  Instance->ProcessAccumulating(Input, Output);
  ASSERT_EQ(MidiBatches.size(), 2u);
  for (const auto& Batch : MidiBatches) {
    ASSERT_EQ(Batch.size(), 1u);
    // 0xE0 is a pitch bend on channel 0. The value is split into seven-bit halves, low one first:
    // 63 * 128 + 127 = 8191, one below the centre of 8192.
    EXPECT_EQ(Batch[0], (std::array<uint8_t, 3>{0xE0, 127, 63}));
  }

  MidiBatches.clear();
  Command(FrameworkTest::QueueNotes, 1030.0f);
  Instance->ProcessReplacing(Input, Output);
  ASSERT_EQ(MidiBatches.size(), 1u);
  // The callback queues 1030 notes and, as the setting is still on, one bend. One batch of 1023
  // events is sent and no second one follows in the same call.
  EXPECT_EQ(MidiBatches[0].size(), 1023u);
  EXPECT_EQ(MidiBatches[0][0], (std::array<uint8_t, 3>{0x91, 60, 100}));
}

TEST_F(TProcessingModule, IncomingEventListsAreAnsweredAndSkipMissingEvents) {
  TVstMidiEvent Note{};
  Note.type = kVstMidiType;
  Note.byteSize = 24;
  // Spells out an event list with room for two pointers. The second is null but still counted in
  // numEvents, so the module has to pass over it.
  struct {
    int32_t numEvents;
    intptr_t reserved;
    TVstEvent* events[2];
  } List{2, 0, {reinterpret_cast<TVstEvent*>(&Note), nullptr}};
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &List), 1);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, nullptr), 1);
  EXPECT_EQ(Dispatch(effGetCurrentMidiProgram), -1);
}

}  // namespace
