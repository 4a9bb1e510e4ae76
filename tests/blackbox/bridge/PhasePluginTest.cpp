// SPDX-License-Identifier: GPL-3.0-or-later
// Both deliverables as a host sees them, through the effect record only.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/CaseName.h"
#include "tests/support/PhaseBuilds.h"
#include "tests/support/PluginPaths.h"
#include "host/Qor_PluginInstance.h"

namespace {

using namespace QorHost;

// As an aggregate with a base, it is filled base first: the shared build description, then the ID
// that the record must carry.
struct BuildCase : TPhaseBuild {
  int32_t UniqueID;
};

const BuildCase kBuilds[] = {
    {kStereoBuild, 0x50686132},
    {kMonoBuild, 0x50686131},
};

// Each TEST_P body runs once for each entry of kBuilds, with a library, host and instance of its
// own. The fixture does not open the effect, so a test that needs it open calls Open itself.
class PhasePlugin : public testing::TestWithParam<BuildCase> {
 protected:
  // The order of these members matters: FPlugin is built from FLibrary and FHost, so both must be
  // declared above it. Destruction runs the other way round, so the instance goes while its
  // library and host still exist.
  PluginLibrary FLibrary{GetParam().Path};
  RecordingHost FHost;
  PluginInstance FPlugin{FLibrary, FHost};
  AEffect& Record() { return *FPlugin.Effect(); }
};

TEST_P(PhasePlugin, RecordHoldsTheBuildsDeclaration) {
  const AEffect& effect = Record();
  EXPECT_EQ(effect.magic, kEffectMagic);
  EXPECT_EQ(effect.numInputs, GetParam().Channels);
  EXPECT_EQ(effect.numOutputs, GetParam().Channels);
  EXPECT_EQ(effect.uniqueID, GetParam().UniqueID);
  // Compared for equality, not bit by bit: a flag added to the effect fails here until it is
  // listed.
  EXPECT_EQ(effect.flags, effFlagsHasEditor | effFlagsCanReplacing);
  EXPECT_EQ(effect.numParams, 3);
  EXPECT_EQ(effect.numPrograms, 6);
  EXPECT_EQ(effect.version, 1000);
  EXPECT_EQ(effect.ioRatio, 1.0f);
  EXPECT_EQ(effect.initialDelay, 0);
  EXPECT_EQ(effect.realQualities, 0);
  EXPECT_EQ(effect.offQualities, 0);
  EXPECT_EQ(effect.resvd1, 0);
  EXPECT_EQ(effect.resvd2, 0);
  EXPECT_EQ(effect.object, nullptr);
  EXPECT_NE(effect.user, nullptr);
  EXPECT_NE(effect.dispatcher, nullptr);
  EXPECT_NE(effect.process, nullptr);
  EXPECT_NE(effect.processReplacing, nullptr);
  EXPECT_NE(effect.processDoubleReplacing, nullptr);
  // The record's reserved tail must be all zeros; memcmp checks it in one go, whatever its size.
  const char zeros[sizeof(effect.future)] = {};
  EXPECT_EQ(std::memcmp(effect.future, zeros, sizeof(zeros)), 0);
}

TEST_P(PhasePlugin, ConnectingAsksVersionAndProductOnly) {
  EXPECT_EQ(FHost.Count(audioMasterVersion), 1u);
  EXPECT_EQ(FHost.Count(audioMasterGetProductString), 2u);
  // The total closes the list: 1 version request and 2 product requests make 3, so a request of
  // another kind during construction fails here.
  EXPECT_EQ(FHost.Requests().size(), 3u);
}

TEST_P(PhasePlugin, AnswersNamesCategoryAndVersions) {
  EXPECT_EQ(FPlugin.EffectName(), "Rotaphon");
  EXPECT_EQ(FPlugin.VendorString(), "Qor Audio Project");
  EXPECT_EQ(FPlugin.ProductString(), "Qor Effect Examples");
  EXPECT_EQ(FPlugin.PlugCategory(), 1);
  EXPECT_EQ(FPlugin.VendorVersion(), 1000);
  EXPECT_EQ(FPlugin.VstVersion(), 2400);
  EXPECT_EQ(FPlugin.Dispatch(effIdentify), 0x4E6F4566);
  EXPECT_EQ(FPlugin.Dispatch(effGetTailSize), 0);
  EXPECT_EQ(FPlugin.Dispatch(effKeysRequired), 1);
  EXPECT_EQ(FPlugin.Dispatch(effSetProcessPrecision, 0, 1), 0);
  EXPECT_EQ(FPlugin.Dispatch(effGetCurrentMidiProgram), -1);
  // The value itself comes back as the answer, hence a number that no fixed reply would match by
  // chance.
  EXPECT_EQ(FPlugin.Dispatch(effSetTotalSampleToProcess, 0, 12345), 12345);
}

TEST_P(PhasePlugin, NameRequestsWithoutBufferAnswerZero) {
  // These opcodes reply through the pointer argument, which is left out here; the answer must be 0
  // and nothing may be written.
  for (const int32_t opcode : {effGetEffectName, effGetVendorString, effGetProductString, effCanDo,
                               effGetInputProperties, effGetOutputProperties})
    EXPECT_EQ(FPlugin.Dispatch(opcode), 0) << "opcode " << opcode;
}

TEST_P(PhasePlugin, NamesStayWithinTheStandardsBuffers) {
  // Opcode and limit share one array of std::size_t, so the opcode is cast back to int32_t for the
  // call.
  const std::size_t sizes[][2] = {{effGetEffectName, kMaxEffectNameLength},
                                  {effGetVendorString, kMaxVendorStringLength},
                                  {effGetProductString, kMaxProductStringLength}};
  for (const auto& [opcode, size] : sizes) {
    // The '#' filling shows how far the effect writes. From index size to the end every mark must
    // survive: with a limit of 32 in a buffer of 256, that would be 224 marks. The terminating
    // zero has to fit within the limit too.
    std::vector<char> buffer(kTextBufferSize, '#');
    ASSERT_EQ(FPlugin.Dispatch(static_cast<int32_t>(opcode), 0, 0, buffer.data()), 1);
    EXPECT_EQ(std::count(buffer.begin() + static_cast<long>(size), buffer.end(), '#'),
              static_cast<long>(kTextBufferSize - size));
  }
}

struct CapabilityCase {
  const char* Text;
  // By the VST convention 1 means yes, -1 means no and 0 means the effect does not know the text.
  intptr_t Answer;
};

// Near misses guard the exact match: "2in2out" gives 1, but a trailing space or other capitals
// give 0, and "LiveWithoutToolbar" gives -1 where a small first letter gives 0. Both builds must
// give the same answers, so "2in2out" is 1 for the mono one as well.
TEST_P(PhasePlugin, CapabilitiesAreCaseSensitiveAndExact) {
  const CapabilityCase cases[] = {
      {"plugAsChannelInsert", 1}, {"plugAsSend", 1},     {"2in2out", 1},     {"2IN2OUT", 0},  {"2In2Out", 0},
      {"2in2out ", 0},            {"1in1out", -1},       {"bypass", -1},     {"receiveVstEvents", -1},
      {"hasCockosExtensions", 0}, {"LiveWithoutToolbar", -1},                {"liveWithoutToolbar", 0},
      {"", 0},                    {"shellCategory", 0},  {"noSuchThing", 0},
  };
  for (const CapabilityCase& capability : cases)
    EXPECT_EQ(FPlugin.CanDo(capability.Text), capability.Answer) << '"' << capability.Text << '"';
}

TEST_P(PhasePlugin, PinPropertiesFollowTheChannelCount) {
  const int32_t channels = GetParam().Channels;
  for (const bool input : {true, false}) {
    for (int32_t index = 0; index < channels; ++index) {
      const auto pin = input ? FPlugin.InputProperties(index) : FPlugin.OutputProperties(index);
      ASSERT_TRUE(pin) << index;
      // Indexes count from 0 and labels from 1: input 0 is "Input #1" with the short label "In1".
      const std::string number = std::to_string(index + 1);
      EXPECT_STREQ(pin->label, ((input ? "Input #" : "Output #") + number).c_str());
      EXPECT_STREQ(pin->shortLabel, ((input ? "In" : "Out") + number).c_str());
      EXPECT_EQ(pin->arrangementType, channels == 2 ? 1 : 0);
      EXPECT_EQ(pin->flags, channels == 2 ? kVstPinIsActive | kVstPinIsStereo : kVstPinIsActive);
    }
    // The first index past the end, the one after it and a negative one: for two channels 2, 3 and
    // -1. None may yield properties.
    for (const int32_t outside : {channels, channels + 1, -1})
      EXPECT_FALSE(input ? FPlugin.InputProperties(outside) : FPlugin.OutputProperties(outside)) << outside;
  }
}

TEST_P(PhasePlugin, UnknownOpcodesAnswerZero) {
  // Index, value and float are all 1, so a handler that merely echoed an argument would not answer
  // 0. The two extreme opcodes would expose a table lookup without a range check.
  for (const int32_t opcode : {80, 81, -1, 1000, INT32_MIN, INT32_MAX})
    EXPECT_EQ(FPlugin.Dispatch(opcode, 1, 1, nullptr, 1.0f), 0) << opcode;
}

TEST_P(PhasePlugin, BaseRequestsAnswerZero) {
  for (const int32_t opcode : {effEditDraw, effEditMouse, effEditKey, effCopyProgram, effGetCurrentPosition,
                               effGetDestinationBuffer, effGetErrorText, effIdle, effGetIcon, effSetViewPosition,
                               effGetMidiProgramName, effGetMidiProgramCategory, effHasMidiProgramsChanged,
                               effGetMidiKeyName, effGetSpeakerArrangement, effGetNumMidiInputChannels,
                               effGetNumMidiOutputChannels, effGetVu, effStartProcess, effStopProcess,
                               effSetBypass, effSetPanLaw, effSetEditKnobMode, effProcessVarIo})
    EXPECT_EQ(FPlugin.Dispatch(opcode), 0) << opcode;
}

TEST_P(PhasePlugin, RequestsWithFixedAnswers) {
  EXPECT_EQ(FPlugin.SetSampleRate(48000.0f), 1);
  EXPECT_EQ(FPlugin.SetBlockSize(512), 0);
  EXPECT_EQ(FPlugin.Dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f), 1);
  EXPECT_EQ(FPlugin.Dispatch(effConnectInput, 0, 1), 1);
  EXPECT_EQ(FPlugin.Dispatch(effConnectOutput, 1, 0), 1);
  EXPECT_EQ(FPlugin.Dispatch(effProcessEvents), 1);
  EXPECT_EQ(FPlugin.MainsChanged(false), 0);
  // The request carries two pointers, one in the value and one in the pointer argument; this
  // buffer serves as both. The answer is 1 only when both are present, and the last two calls each
  // leave one out.
  char arrangement[16] = {};
  EXPECT_EQ(FPlugin.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(arrangement), arrangement), 1);
  EXPECT_EQ(FPlugin.Dispatch(effSetSpeakerArrangement, 0, 0, arrangement), 0);
  EXPECT_EQ(FPlugin.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(arrangement), nullptr), 0);
}

TEST_P(PhasePlugin, ResumingAsksForMidiOnce) {
  FPlugin.MainsChanged(true);
  const auto requests = FHost.Requests(audioMasterWantMidi);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Value, 1);
  FPlugin.MainsChanged(false);
  // Still 1 after switching off: only the resume asks the host, not the suspend.
  EXPECT_EQ(FHost.Count(audioMasterWantMidi), 1u);
}

TEST_P(PhasePlugin, ProcessBeforeOpenLeavesOutputsUntouched) {
  const std::size_t channels = static_cast<std::size_t>(GetParam().Channels);
  // The outputs start at 7 and the inputs at 0.5, so silence (0), a copy (0.5) and an accumulated
  // sum (7.5) would each differ from the expected 7.
  AudioBuffer<float> inputs(channels, 64, 0.5f), outputs(channels, 64, 7.0f);
  AudioBuffer<double> doubleInputs(channels, 64, 0.5), doubleOutputs(channels, 64, 7.0);
  FPlugin.ProcessReplacing(inputs, outputs);
  FPlugin.ProcessAccumulating(inputs, outputs);
  FPlugin.ProcessDoubleReplacing(doubleInputs, doubleOutputs);
  for (std::size_t channel = 0; channel < channels; ++channel) {
    EXPECT_EQ(outputs.Samples(channel), std::vector<float>(64, 7.0f));
    EXPECT_EQ(doubleOutputs.Samples(channel), std::vector<double>(64, 7.0));
  }
}

TEST_P(PhasePlugin, NullArgumentsToTheEntriesAreHarmless) {
  AEffect& effect = Record();
  EXPECT_EQ(effect.dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(effect.getParameter(nullptr, 0), 0.0f);
  effect.setParameter(nullptr, 0, 0.5f);
  effect.process(nullptr, nullptr, nullptr, 64);
  effect.processReplacing(nullptr, nullptr, nullptr, 64);
  effect.processDoubleReplacing(nullptr, nullptr, nullptr, 64);
  // Opened from here on, because an effect that is not open leaves its outputs alone anyway and
  // the checks below would prove nothing.
  FPlugin.Open();
  float sample = 3.0f;
  // Both channels point at the same sample, so one comparison with 3 covers writes to either.
  float* channels[2] = {&sample, &sample};
  effect.processReplacing(&effect, nullptr, channels, 1);
  effect.processReplacing(&effect, channels, nullptr, 1);
  effect.processReplacing(&effect, channels, channels, 0);
  effect.process(&effect, nullptr, channels, 1);
  EXPECT_EQ(sample, 3.0f);
  // With three parameters the valid indexes are 0 to 2; reading outside them gives 0, and the
  // write to 1000 below only has to return.
  EXPECT_EQ(effect.getParameter(&effect, -1), 0.0f);
  EXPECT_EQ(effect.getParameter(&effect, 1000), 0.0f);
  effect.setParameter(&effect, 1000, 0.5f);
}

TEST_P(PhasePlugin, CloseAnswersOne) {
  FPlugin.Open();
  EXPECT_EQ(FPlugin.Close(), 1);
}

TEST_P(PhasePlugin, InstancesAreIndependent) {
  // The exported name "main" must lead to the very function that the library wrapper uses as its
  // entry.
  const EntryPoint otherEntry = reinterpret_cast<EntryPoint>(FLibrary.Symbol("main"));
  ASSERT_NE(otherEntry, nullptr);
  EXPECT_EQ(otherEntry, FLibrary.Entry());
  RecordingHost otherHost;
  PluginInstance other(FLibrary, otherHost);
  EXPECT_NE(other.Effect(), FPlugin.Effect());
  EXPECT_NE(other.Effect()->user, FPlugin.Effect()->user);
  // The second instance goes through a whole open and close while the first is alive; the first
  // must then still answer, open and close as usual.
  other.Open();
  EXPECT_EQ(other.Close(), 1);
  EXPECT_EQ(FPlugin.EffectName(), "Rotaphon");
  EXPECT_EQ(Record().uniqueID, GetParam().UniqueID);
  FPlugin.Open();
  EXPECT_EQ(FPlugin.Close(), 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, PhasePlugin, testing::ValuesIn(kBuilds), CaseName);

// Creation fails cleanly when the host does not answer.
TEST(PhasePluginCreation, HostAnsweringVersionZeroGetsNoEffect) {
  for (const char* path : {kStereoPlugin, kMonoPlugin}) {
    PluginLibrary library(path);
    RecordingHost host;
    // Set before the instance is built, since the version is asked for during construction. The
    // fixture builds its instance with an answering host, so this test does without it.
    host.Version = 0;
    EXPECT_THROW(PluginInstance(library, host), PluginError) << path;
    // A null host callback is refused in the same way: the entry returns no effect.
    EXPECT_EQ(library.Entry()(nullptr), nullptr) << path;
  }
}

}  // namespace
