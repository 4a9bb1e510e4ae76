// SPDX-License-Identifier: GPL-3.0-or-later
// What opening does as the host sees it, the initial programs, the parameter
// texts of the engine, and requests in unusual orders.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"
#include "tests/blackbox/effect/PhaseEffect.h"

namespace {

using namespace QorHost;

// Drives plug-in instances through the host's side of the interface, from before the open request
// to a second one, and checks what the host is told and what comes out. The fixture leaves its
// instance unopened, so each test decides when Open runs. Where a test needs an instance that is
// already open, as a reference or as a neighbour, it makes a TPhaseEffect.
constexpr std::size_t kBlock = 512;
// With a full turn of 360 degrees this is 0.125, which a float holds exactly, so the tests can
// compare without a tolerance.
constexpr float kInitialNormalisedPhase = 45.0f / kFullTurn;

class Lifecycle : public testing::TestWithParam<TPhaseBuild> {
 protected:
  // An instance that has not been opened yet.
  RecordingHost FHost;
  PluginLibrary FLibrary{GetParam().Path};
  // Declared last because it is built from the library and the host; members are destroyed in
  // reverse order, so the instance goes before both.
  PluginInstance FPlugin{FLibrary, FHost};
  AEffect& Effect() { return *FPlugin.Effect(); }
};

TEST_P(Lifecycle, OpenReportsTheDelayAndAutomatesEveryParameter) {
  // Drops whatever the host recorded while the instance was made, so that the requests below come
  // from Open alone.
  FHost.Clear();
  FPlugin.Open();
  EXPECT_EQ(Effect().initialDelay, kReportedDelay);
  EXPECT_GE(FHost.Count(audioMasterIOChanged), 1u);
  const std::vector<HostRequest> Automated = FHost.Requests(audioMasterAutomate);
  // Has to stop the test on failure, since the lines below index the three entries.
  ASSERT_EQ(Automated.size(), 3u);
  EXPECT_EQ(Automated[0].Index, 0);
  EXPECT_EQ(Automated[0].Opt, kInitialNormalisedPhase);
  for (const int32_t Switch : {1, 2}) {
    EXPECT_EQ(Automated[static_cast<std::size_t>(Switch)].Index, Switch);
    EXPECT_EQ(Automated[static_cast<std::size_t>(Switch)].Opt, 0.0f);
  }
}

TEST_P(Lifecycle, EveryProgramStartsAtFortyFiveDegreesWithTheSwitchesOff) {
  FPlugin.Open();
  for (intptr_t Program = 0; Program < Effect().numPrograms; ++Program) {
    FPlugin.Dispatch(effSetProgram, 0, Program);
    EXPECT_EQ(FPlugin.Parameter(0), kInitialNormalisedPhase) << "program " << Program;
    EXPECT_EQ(FPlugin.Parameter(1), 0.0f) << "program " << Program;
    EXPECT_EQ(FPlugin.Parameter(2), 0.0f) << "program " << Program;
  }
}

TEST_P(Lifecycle, TheSwitchesReadTheirTwoTexts) {
  FPlugin.Open();
  const struct {
    int32_t Index;
    const char* Off;
    const char* On;
  } Switches[] = {{1, "Off", "On"}, {2, "Standard", "Extended"}};
  for (const auto& Switch : Switches) {
    EXPECT_EQ(FPlugin.ParameterDisplay(Switch.Index), Switch.Off);
    FPlugin.SetParameter(Switch.Index, 1.0f);
    EXPECT_EQ(FPlugin.ParameterDisplay(Switch.Index), Switch.On);
    // A value below one half reads as off again, so the text follows the current value and does
    // not stick once switched on.
    FPlugin.SetParameter(Switch.Index, 0.4f);
    EXPECT_EQ(FPlugin.ParameterDisplay(Switch.Index), Switch.Off);
  }
}

// Before the open request the record does not forward audio; the instance
// is then closed without ever having been opened.
TEST_P(Lifecycle, ProcessingBeforeOpenLeavesTheOutputsAlone) {
  const auto Channels = static_cast<std::size_t>(GetParam().Channels);
  // The fill of 3 differs from every likely result: silence would leave 0, a copy of the input 1,
  // and adding the input 4.
  AudioBuffer<float> In(Channels, kBlock, 1.0f), Out(Channels, kBlock, 3.0f);
  FPlugin.ProcessReplacing(In, Out);
  FPlugin.ProcessAccumulating(In, Out);
  for (std::size_t Channel = 0; Channel < Channels; ++Channel) EXPECT_EQ(Out.Samples(Channel), std::vector<float>(kBlock, 3.0f));
}

TEST_P(Lifecycle, ASecondOpenStartsAfreshAtFortyFiveDegrees) {
  FPlugin.Open();
  // Moves the phase to 270 degrees, so a second open that kept old values would not match the
  // reference at 45.
  FPlugin.SetParameter(0, 0.75f);
  TPhaseEffect Reference(GetParam());
  const TChannels Input = OnEveryChannel(RandomSignal(8 * kBlock, 5), GetParam().Channels);
  FPlugin.Open();
  AudioBuffer<float> In = ToBuffer(Input), Out(Input.size(), Input[0].size());
  FPlugin.ProcessReplacing(In, Out);
  // One block of all 4096 frames, as above: the same partitioning makes the same sums, so the
  // outputs can be compared exactly.
  const TChannels Expected = Reference.Process(Input, Input[0].size());
  for (std::size_t Channel = 0; Channel < Input.size(); ++Channel) EXPECT_EQ(Out.Samples(Channel), Expected[Channel]);
}

TEST_P(Lifecycle, InstancesDoNotShareState) {
  TPhaseEffect First(GetParam()), Second(GetParam());
  // First stays alive at 180 degrees while Second runs; a shared parameter or kernel would pull
  // Second's response away from 45 degrees.
  First.SetPhase(180.0f);
  const TChannels Output = Second.Process(OnEveryChannel(Impulse(4 * 1024), GetParam().Channels), kBlock);
  EXPECT_LT(ImpulseResponseError(Output[0], 0, 45.0f, false), kKernelTolerance);
}

INSTANTIATE_TEST_SUITE_P(Builds, Lifecycle, testing::ValuesIn(kBothBuilds), CaseName);

}  // namespace
