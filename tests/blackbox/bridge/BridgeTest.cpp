// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's bridge and request handlers, observed through the probe
// plug-in's effect record and the requests it sends to the host.
#include <cstring>
#include <limits>

#include "tests/blackbox/bridge/ProbeFixture.h"

namespace {

using namespace QorHost;
using EventList = std::vector<Probe::Event>;

TEST_F(ProbeTest, DeclarationIsAppliedThenInitializeThenCreate) {
  auto plugin = Create();
  EXPECT_EQ(plugin->EffectName(), "Probe");
  EXPECT_EQ(plugin->PlugCategory(), 3);
  EXPECT_EQ(plugin->Effect()->uniqueID, 0x51507262);
  EXPECT_EQ(TextCommand(*plugin, Probe::GetCreationLog), "initialize;create;");
}

TEST_F(ProbeTest, ProductStringFallsBackToTheEffectName) {
  auto plugin = Create();
  EXPECT_EQ(plugin->ProductString(), "Probe");
}

TEST_F(ProbeTest, ClassWithoutDeclarationRunsWithDefaults) {
  ChooseVariant(Probe::Undeclared);
  auto plugin = Create();
  const AEffect& effect = *plugin->Effect();
  // With no declaration to apply, the record has to carry the framework's own defaults, and the
  // instance must still open and close.
  EXPECT_EQ(effect.uniqueID, 0x4E6F4566);
  EXPECT_EQ(effect.flags, effFlagsCanReplacing);
  EXPECT_EQ(effect.numInputs, 2);
  EXPECT_EQ(effect.numOutputs, 2);
  EXPECT_EQ(effect.numParams, 0);
  EXPECT_EQ(effect.numPrograms, 0);
  EXPECT_EQ(effect.version, 1000);
  EXPECT_EQ(plugin->EffectName(), "");
  EXPECT_EQ(plugin->PlugCategory(), 0);
  plugin->Open();
  EXPECT_EQ(plugin->Close(), 1);
}

TEST_F(ProbeTest, FailingCreationCallbackStillGivesAnInstance) {
  ChooseVariant(Probe::FailingCreation);
  auto plugin = Create();
  EXPECT_EQ(TextCommand(*plugin, Probe::GetCreationLog), "initialize;create;");
  plugin->Open();
  EXPECT_EQ(plugin->Close(), 1);
  // The instance stays usable after the failure: opening and closing reach their callbacks in the
  // normal order.
  EXPECT_EQ(Events(), (EventList{Probe::Opened, Probe::Dispatched, Probe::Closed, Probe::Destroyed}));
}

TEST_F(ProbeTest, CloseRunsCloseBeforeDestroyAndSkipsTheDispatcherCallback) {
  auto plugin = Create();
  plugin->Open();
  FHost.Clear();
  EXPECT_EQ(plugin->Close(), 1);
  // The events of Open were cleared, so this is all that Close caused. A Dispatched entry here
  // would mean a callback on a module that is going away.
  EXPECT_EQ(Events(), (EventList{Probe::Closed, Probe::Destroyed}));
}

TEST_F(ProbeTest, DispatcherCallbackFollowsEveryOtherRequest) {
  auto plugin = Create();
  plugin->Open();
  plugin->VstVersion();
  plugin->Dispatch(80);
  // The numbers are the opcodes in the order sent; 80 goes out raw and is reported like the named
  // ones.
  EXPECT_EQ(EventNumbers(Probe::Dispatched), (std::vector<float>{effOpen, effGetVstVersion, 80}));
}

TEST_F(ProbeTest, ProcessingReachesTheModuleOnlyAfterOpen) {
  auto plugin = Create();
  AudioBuffer<float> inputs(2, 16, 0.25f), outputs(2, 16, 9.0f);
  plugin->ProcessReplacing(inputs, outputs);
  // Before Open the buffer keeps its 9.0 fill: the call neither processes nor silences the
  // outputs.
  EXPECT_EQ(outputs.Samples(0), std::vector<float>(16, 9.0f));
  plugin->Open();
  plugin->ProcessReplacing(inputs, outputs);
  // The probe doubles its input, so 0.25 comes out as 0.5. The number recorded with the event is
  // the block length.
  EXPECT_EQ(outputs.Samples(1), std::vector<float>(16, 0.5f));
  EXPECT_EQ(EventNumbers(Probe::Processed), std::vector<float>{16});
  float* channels[2] = {outputs.Channel(0), outputs.Channel(1)};
  // Calls the record's function directly to pass a negative frame count. The list checked next
  // still holds a single 16, so the call never reached the module.
  plugin->Effect()->processReplacing(plugin->Effect(), inputs.Pointers(), channels, -16);
  EXPECT_EQ(EventNumbers(Probe::Processed), std::vector<float>{16});
  // No callback for these kinds: outputs stay as they are.
  AudioBuffer<double> doubleInputs(2, 16, 1.0), doubleOutputs(2, 16, 9.0);
  plugin->ProcessDoubleReplacing(doubleInputs, doubleOutputs);
  plugin->ProcessAccumulating(inputs, outputs);
  EXPECT_EQ(doubleOutputs.Samples(0), std::vector<double>(16, 9.0));
  EXPECT_EQ(outputs.Samples(1), std::vector<float>(16, 0.5f));
}

TEST_F(ProbeTest, MainsChangedResumesWithMidiRequestAndSuspendsWithout) {
  auto plugin = Create();
  plugin->MainsChanged(true);
  // Resuming asks the host for MIDI once; after the clear, suspending must not ask at all.
  EXPECT_EQ(FHost.Count(audioMasterWantMidi), 1u);
  FHost.Clear();
  plugin->MainsChanged(false);
  EXPECT_EQ(FHost.Count(audioMasterWantMidi), 0u);
  EXPECT_EQ(Events(), (EventList{Probe::Suspended, Probe::Dispatched}));
  FHost.Clear();
  plugin->MainsChanged(true);
  EXPECT_EQ(Events(), (EventList{Probe::Resumed, Probe::Dispatched}));
}

TEST_F(ProbeTest, SampleRateAndBlockSizeCallbacksRunOnlyOnChange) {
  auto plugin = Create();
  // The rate request answers 1 and the block size request 0 whether or not anything changed, so
  // only the event lists show if a callback ran.
  EXPECT_EQ(plugin->SetSampleRate(48000.0f), 1);
  EXPECT_EQ(plugin->SetSampleRate(48000.0f), 1);
  EXPECT_EQ(plugin->SetBlockSize(256), 0);
  EXPECT_EQ(plugin->SetBlockSize(256), 0);
  // Sends both values at once. The size is still 256, so only the rate callback runs.
  EXPECT_EQ(plugin->Dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 96000.0f), 1);
  EXPECT_EQ(EventNumbers(Probe::SampleRateChanged), (std::vector<float>{48000.0f, 96000.0f}));
  EXPECT_EQ(EventNumbers(Probe::BlockSizeChanged), std::vector<float>{256.0f});
  // Values no processing can use are ignored.
  for (const float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()})
    EXPECT_EQ(plugin->SetSampleRate(rate), 1);
  // A size beyond 32 bits, where the pointer-sized Value has room for one.
  constexpr intptr_t kBeyond32Bits = sizeof(intptr_t) > sizeof(int32_t) ? std::numeric_limits<intptr_t>::max() : -1;
  for (const intptr_t size : {intptr_t{0}, intptr_t{-1}, kBeyond32Bits}) EXPECT_EQ(plugin->SetBlockSize(size), 0);
  EXPECT_EQ(EventNumbers(Probe::SampleRateChanged), (std::vector<float>{48000.0f, 96000.0f}));
  EXPECT_EQ(EventNumbers(Probe::BlockSizeChanged), std::vector<float>{256.0f});
  // The host's own rate is taken when it differs.
  FHost.SampleRate = 22050;
  Command(*plugin, Probe::SetSampleRateFromHost);
  // The second command finds 22050 already in place and adds no event, which leaves one such entry
  // in the list.
  Command(*plugin, Probe::SetSampleRateFromHost);
  EXPECT_EQ(EventNumbers(Probe::SampleRateChanged), (std::vector<float>{48000.0f, 96000.0f, 22050.0f}));
}

TEST_F(ProbeTest, CapabilitiesFollowTheDeclaredSet) {
  auto plugin = Create();
  uint32_t canDos = 1u << 26 | 1u << 27;  // bypass, hasCockosExtensions
  Command(*plugin, Probe::SetCanDos, &canDos);
  EXPECT_EQ(plugin->CanDo("bypass"), 1);
  // This capability answers with a marker value instead of 1, so a host cannot treat it as a plain
  // yes. A capability outside the declared set answers -1.
  EXPECT_EQ(plugin->CanDo("hasCockosExtensions"), static_cast<intptr_t>(0xBEEF0000u));
  EXPECT_EQ(plugin->CanDo("2in2out"), -1);
}

TEST_F(ProbeTest, UniqueIDTextFillsFromTheMostSignificantByte) {
  auto plugin = Create();
  char text[] = "Ab";
  Command(*plugin, Probe::SetUniqueID, text);
  // 'A' is 0x41 and 'b' is 0x62; they take the two highest bytes, and the missing characters
  // become zero.
  EXPECT_EQ(plugin->Effect()->uniqueID, 0x41620000);
  // Filled with 'x' so that the two zero bytes read back must have been written. The explicit
  // length of 4 below keeps them in the comparison.
  char readBack[4] = {'x', 'x', 'x', 'x'};
  Command(*plugin, Probe::GetUniqueID, readBack);
  EXPECT_EQ(std::string(readBack, 4), std::string("Ab\0\0", 4));
}

TEST_F(ProbeTest, VersionNumberSwitchesFormulaAtRelease100) {
  struct Case {
    int32_t Parts[3];
    int32_t Version;
  };
  // Below release 100 the parts are decimal: 2, 3, 4 gives 2000 + 300 + 4 = 2304. Release 100
  // would give 2400, the same as 2.4.0, so the formula changes to byte fields: 131072 + 768 + 100
  // = 131940.
  const Case cases[] = {{{2, 3, 4}, 2304}, {{2, 3, 99}, 2399}, {{2, 3, 100}, 2 * 65536 + 3 * 256 + 100}, {{1, 0, 0}, 1000}};
  auto plugin = Create();
  for (Case versionCase : cases) {
    Command(*plugin, Probe::SetVersion, versionCase.Parts);
    EXPECT_EQ(plugin->Effect()->version, versionCase.Version);
    EXPECT_EQ(plugin->VendorVersion(), versionCase.Version);
  }
}

TEST_F(ProbeTest, LongNamesAreBoundedAndNeverSplitACharacter) {
  auto plugin = Create();
  // 30 letters, then a two-byte degree sign that would straddle the 32-byte buffer's last byte.
  std::string name = std::string(30, 'n') + "\xC2\xB0" + "tail";
  Command(*plugin, Probe::SetEffectName, name.data());
  std::vector<char> buffer(kTextBufferSize, '#');
  plugin->Dispatch(effGetEffectName, 0, 0, buffer.data());
  // A cut after 31 bytes would leave the first half of the degree sign, so the text ends after the
  // 30 letters.
  EXPECT_STREQ(buffer.data(), std::string(30, 'n').c_str());
  // Every '#' beyond the name's limit must survive, which shows that nothing was written there,
  // not even padding.
  EXPECT_EQ(std::count(buffer.begin() + kMaxEffectNameLength, buffer.end(), '#'),
            static_cast<long>(kTextBufferSize - kMaxEffectNameLength));

  Command(*plugin, Probe::SetTruncateStrings, nullptr, 1.0f);
  // 29 letters and the two-byte sign make exactly 31 bytes, leaving one for the terminator. The
  // sign is kept whole and only "xyz" is dropped.
  std::string fitting = std::string(29, 'm') + "\xC2\xB0" + "xyz";
  Command(*plugin, Probe::SetEffectName, fitting.data());
  EXPECT_EQ(plugin->EffectName(), std::string(29, 'm') + "\xC2\xB0");
}

TEST_F(ProbeTest, HostProductIsAskedAgainWhileUnknown) {
  FHost.ProductString.reset();
  auto plugin = Create();
  // Creation may already have asked for the product, so later counts are taken relative to this
  // one.
  const std::size_t asked = FHost.Count(audioMasterGetProductString);
  EXPECT_EQ(TextCommand(*plugin, Probe::GetHostProduct), "Unknown");
  EXPECT_EQ(FHost.Count(audioMasterGetProductString), asked + 1);
  FHost.ProductString = "Late Host";
  EXPECT_EQ(TextCommand(*plugin, Probe::GetHostProduct), "Late Host");
  EXPECT_EQ(TextCommand(*plugin, Probe::GetHostProduct), "Late Host");
  // An unknown answer is not kept, so the second query asks again. "Late Host" is kept, and the
  // third query adds no request.
  EXPECT_EQ(FHost.Count(audioMasterGetProductString), asked + 2);
}

TEST_F(ProbeTest, ChannelCountChangeTellsTheHost) {
  auto plugin = Create();
  FHost.Clear();
  // The count is already 2, so setting it again must not bother the host; the change to 1 is
  // reported once.
  Command(*plugin, Probe::SetNumInputs, nullptr, 2.0f);
  EXPECT_EQ(FHost.Count(audioMasterIOChanged), 0u);
  Command(*plugin, Probe::SetNumInputs, nullptr, 1.0f);
  EXPECT_EQ(plugin->Effect()->numInputs, 1);
  EXPECT_EQ(FHost.Count(audioMasterIOChanged), 1u);
}

// Which hosts get object-pointer mode, and which get the I/O-changed request for a new delay.
struct HostCase {
  const char* Product;
  bool ObjectPointerMode;
  bool ToldAboutDelay;
};

class HostModes : public ProbeTest, public testing::WithParamInterface<HostCase> {};

TEST_P(HostModes, LookupModeAndDelayReport) {
  FHost.ProductString = GetParam().Product;
  auto plugin = Create();
  AEffect& effect = *plugin->Effect();
  // The two fields are exclusive: in object-pointer mode object is set and user is null, otherwise
  // it is the other way round.
  EXPECT_EQ(effect.user == nullptr, GetParam().ObjectPointerMode);
  EXPECT_EQ(effect.object != nullptr, GetParam().ObjectPointerMode);
  EXPECT_EQ(plugin->EffectName(), "Probe");
  // Calls made through the record have to find the module in either mode, before and after Open.
  EXPECT_EQ(effect.getParameter(&effect, 0), 0.0f);
  effect.setParameter(&effect, 0, 0.5f);
  plugin->Open();
  AudioBuffer<float> inputs(2, 8, 1.0f), outputs(2, 8);
  plugin->ProcessReplacing(inputs, outputs);
  EXPECT_EQ(outputs.Samples(0), std::vector<float>(8, 2.0f));

  FHost.Clear();
  Command(*plugin, Probe::SetInitialDelay, nullptr, 1152.0f);
  EXPECT_EQ(effect.initialDelay, 1152);
  // The delay is stored in the record for every host; only the request that announces it depends
  // on the product.
  EXPECT_EQ(FHost.Count(audioMasterIOChanged), GetParam().ToldAboutDelay ? 1u : 0u);
  // Repeating the same delay must not send a second request.
  Command(*plugin, Probe::SetInitialDelay, nullptr, 1152.0f);
  EXPECT_EQ(FHost.Count(audioMasterIOChanged), GetParam().ToldAboutDelay ? 1u : 0u);
  EXPECT_EQ(plugin->Close(), 1);
}

// The lookup mode searches for the host's name inside the listed names, not the reverse: "energy"
// is part of "energyXT", while "energyXT2" is longer and fails. An empty name is part of any text,
// yet must not match. The delay exception is stricter, since "energy" is still told.
const HostCase kHosts[] = {
    {"energyXT", true, false},
    {"Sound Forge Pro 10.0", true, true},
    {"energy", true, true},  // a part of a listed name is enough for the lookup mode
    {"energyXT2", false, true},
    {"Qor Test Host", false, true},
    {"", false, true},
};

// Tests are named by index because product names contain spaces and one is empty, which test names
// do not allow.
INSTANTIATE_TEST_SUITE_P(Products, HostModes, testing::ValuesIn(kHosts),
                         [](const testing::TestParamInfo<HostCase>& info) { return "Host" + std::to_string(info.index); });

TEST_F(ProbeTest, ForeignAndStaleRecordsAreNotDereferenced) {
  auto plugin = Create();
  AEffect& effect = *plugin->Effect();
  // A copy of the record is not the module's record, though it names the module.
  AEffect copy = effect;
  // The copy's module pointer is still good, so a refusal shows that the record's own address is
  // checked too.
  EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(copy.getParameter(&copy, 0), 0.0f);
  // A garbage module pointer.
  alignas(16) char garbage[256];
  std::memset(garbage, 0xA5, sizeof(garbage));
  copy.user = garbage;
  EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  // There is no result to compare; returning without a crash is the check.
  copy.setParameter(&copy, 0, 0.5f);
  // A record kept after its module was closed.
  AEffect stale = effect;
  EXPECT_EQ(plugin->Close(), 1);
  // The copy now names a destroyed module and has to be refused without reading through that
  // pointer.
  EXPECT_EQ(stale.dispatcher(&stale, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(stale.getParameter(&stale, 0), 0.0f);
}

TEST(ProbeUnload, DestroysModulesTheHostNeverClosedOnceAfterItsLastCall) {
  // Declared outside the block so that it outlives the library and can record the events sent
  // during unloading.
  RecordingHost host;
  {
    PluginLibrary library(kProbePlugin);
    PluginInstance first(library, host), second(library, host);
    // Only one of the two is opened; both must be destroyed at unload all the same, without a
    // Closed event.
    first.Open();
    first.Release();
    second.Release();
    host.Clear();
    // Shows that the library was loaded here, so that the opposite result after the block means it
    // was unloaded.
    EXPECT_TRUE(PluginLibrary::IsLoaded(kProbePlugin));
  }
  EXPECT_FALSE(PluginLibrary::IsLoaded(kProbePlugin));
  EXPECT_EQ(ProbeEvents(host), (EventList{Probe::Destroyed, Probe::Destroyed}));
}

}  // namespace
